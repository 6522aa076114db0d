#include "zw2iconbutton.h"

#include "zw2buttonbehaviour_p.h"
#include "zw2buttoninteraction.h"
#include "zorbelicon.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace ZorWidget2 {

using Internal::ButtonInteraction::blendColor;

namespace {

QAccessibleInterface *iconButtonAccessibleFactory(const QString &, QObject *object)
{
    auto *button = qobject_cast<IconButton *>(object);
    if (!button)
        return nullptr;
    return new Internal::ClickableAccessible(button, nullptr, [button] { button->click(); });
}

void removeIconButtonFactory()
{
    QAccessible::removeFactory(iconButtonAccessibleFactory);
}

} // namespace

void EnsureIconButtonAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(iconButtonAccessibleFactory);
        qAddPostRoutine(removeIconButtonFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

IconButton::IconButton(QWidget *parent)
    : IconButton(QChar(), parent)
{
}

IconButton::IconButton(const QChar &iconChar, QWidget *parent)
    : BaseWidget(parent), m_animation(new QPropertyAnimation(this, "interactionProgress", this)), m_iconChar(iconChar)
{
    m_behaviour = std::make_unique<Internal::ButtonBehaviour>(
        this, [this] { updateInteractionState(); }, [this] { Q_EMIT sigClicked(); });
    EnsureIconButtonAccessibility();
    setAccessibleName(QCoreApplication::translate("ZorWidget2::IconButton", "Icon button"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    setFixedSize(sizeHint());
}

IconButton::~IconButton() = default;

void IconButton::setIconChar(const QChar &ch)
{
    if (ch == m_iconChar)
        return;
    m_iconChar = ch;
    m_cachedGlyphSize = -1;
    m_iconPath = QPainterPath();
    update();
}

void IconButton::click()
{
    if (isEnabled())
        Q_EMIT sigClicked();
}

bool IconButton::isFocusVisible() const
{
    return m_behaviour->focusVisible;
}

void IconButton::setInteractionProgress(double progress)
{
    progress = qBound(0.0, progress, 2.0);
    if (progress == m_interactionProgress || qFuzzyCompare(progress, m_interactionProgress))
        return;
    m_interactionProgress = progress;
    update();
}

void IconButton::clearPressState()
{
    m_behaviour->clearPressState();
}

QSize IconButton::sizeHint() const
{
    const int side = qRound(24 * PixelRatio());
    return QSize(side, side);
}

QSize IconButton::minimumSizeHint() const
{
    return sizeHint();
}

void IconButton::updateMetrics()
{
    setFixedSize(sizeHint());
}

void IconButton::updateInteractionState()
{
    const double target = m_behaviour->target();
    Internal::animateProgress(this, m_animation, m_interactionProgress, target,
                              Internal::ButtonInteraction::transitionDuration(m_interactionProgress, target),
                              AnimationEnable(), [this](double v) { setInteractionProgress(v); });
}

void IconButton::onPixelRatioChanged()
{
    m_cachedGlyphSize = -1;
    m_iconPath = QPainterPath();
    updateMetrics();
}

void IconButton::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_behaviour->enabledChanged();
}

void IconButton::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const double P = m_interactionProgress;
    QColor fill = theme.surfaceTransparent;
    if (P > 2)
        fill = theme.onSurfaceFocus;
    else if (P > 1)
        fill = blendColor(theme.onSurfaceHover, theme.onSurfaceFocus, P - 1);
    else if (P > 0)
        fill = blendColor(theme.surfaceTransparent, theme.onSurfaceHover, P);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const double radius = 5.333 * r;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);

    if (m_behaviour->focusVisible && isEnabled()) {
        const double pw = qMax(r, 1.0);
        const double i = pw / 2;
        painter.setPen(QPen(theme.focus, pw));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(i, i, width() - 2 * i, height() - 2 * i), radius, radius);
    }

    if (m_iconChar.isNull())
        return;
    const double size = 16 * r;
    if (!qFuzzyCompare(m_cachedGlyphSize, size)) {
        m_iconPath = getZorbelIconFontPath(m_iconChar, size);
        m_cachedGlyphSize = size;
    }
    if (m_iconPath.isEmpty())
        return;
    const QPointF centre((width() - 1) / 2, (height() - 1) / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.muted);
    painter.drawPath(m_iconPath.translated(centre - m_iconPath.boundingRect().center()));
}

} // namespace ZorWidget2
