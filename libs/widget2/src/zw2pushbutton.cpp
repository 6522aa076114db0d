#include "zw2pushbutton.h"

#include "zw2buttonbehaviour_p.h"
#include "zw2buttoninteraction.h"
#include "zorbelicon.h"
#include "zorcontrast.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QtMath>

namespace ZorWidget2 {

using Internal::ButtonInteraction::blendColor;

namespace {

QAccessibleInterface *pushButtonAccessibleFactory(const QString &, QObject *object)
{
    auto *button = qobject_cast<PushButton *>(object);
    if (!button)
        return nullptr;
    return new Internal::ClickableAccessible(
        button, [button] { return button->text(); }, [button] { button->click(); });
}

void removePushButtonFactory()
{
    QAccessible::removeFactory(pushButtonAccessibleFactory);
}

struct StatusColors
{
    QColor rest, hover, label, border, borderHover;
};

StatusColors statusColors(const SemanticTheme &t, PushButton::Status status)
{
    switch (status) {
    case PushButton::Recommended:
        return {t.accent, t.accentHover, t.accentForeground, t.accent, t.accentHover};
    case PushButton::Warning:
        return {t.warning, t.warningHover, t.warningForeground, t.warning, t.warningHover};
    case PushButton::Error:
        return {t.danger, t.dangerHover, t.dangerForeground, t.danger, t.dangerHover};
    case PushButton::Success:
        return {t.success, t.successHover, t.successForeground, t.success, t.successHover};
    case PushButton::Normal:
        break;
    }
    return {t.formFieldBg, t.formFieldBgHover, t.foreground, t.divider, t.divider};
}

// A status fill too light for its label gives way to a readable shade of
// it, hovered a little deeper.
StatusColors readableStatusColors(const SemanticTheme &t, PushButton::Status status)
{
    StatusColors colors = statusColors(t, status);
    if (status == PushButton::Normal)
        return colors;
    const QColor rest = readableFill(colors.rest, colors.label);
    if (rest != colors.rest) {
        colors.rest = colors.border = rest;
        colors.hover = colors.borderHover = rest.darker(110);
    }
    return colors;
}

} // namespace

void EnsurePushButtonAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(pushButtonAccessibleFactory);
        qAddPostRoutine(removePushButtonFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

PushButton::PushButton(QWidget *parent)
    : PushButton(QString(), Normal, parent)
{
}

PushButton::PushButton(const QString &text, QWidget *parent)
    : PushButton(text, Normal, parent)
{
}

PushButton::PushButton(const QString &text, Status status, QWidget *parent)
    : BaseWidget(parent), m_text(text), m_status(status)
{
    init();
}

PushButton::~PushButton() = default;

void PushButton::init()
{
    m_animation = new QPropertyAnimation(this, "interactionProgress", this);
    m_behaviour = std::make_unique<Internal::ButtonBehaviour>(
        this, [this] { updateInteractionState(); }, [this] { Q_EMIT sigClicked(); });
    static const int statusType = qRegisterMetaType<Status>("ZorWidget2::PushButton::Status");
    Q_UNUSED(statusType)
    EnsurePushButtonAccessibility();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    updateMetrics();
}

void PushButton::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateMetrics();
    if (accessibleName().isEmpty() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    Q_EMIT sigTextChanged(text);
}

void PushButton::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    update();
    Q_EMIT sigStatusChanged(status);
}

void PushButton::setAppearance(Appearance appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    updateMetrics();
}

void PushButton::setHorizontalPadding(double padding)
{
    if (!qIsFinite(padding))
        return;
    padding = qMax(0.0, padding);
    if (padding == m_horizontalPadding || qFuzzyCompare(padding, m_horizontalPadding))
        return;
    m_horizontalPadding = padding;
    updateMetrics();
}

void PushButton::setIconChar(QChar ch)
{
    if (ch == m_iconChar)
        return;
    m_iconChar = ch;
    updateMetrics();
}

void PushButton::setIconRotation(double degrees)
{
    if (!qIsFinite(degrees) || qFuzzyCompare(degrees, m_iconRotation) || degrees == m_iconRotation)
        return;
    m_iconRotation = degrees;
    update();
}

bool PushButton::isFocusVisible() const
{
    return m_behaviour->focusVisible;
}

void PushButton::click()
{
    if (isEnabled())
        Q_EMIT sigClicked();
}

void PushButton::setInteractionProgress(double progress)
{
    progress = qBound(0.0, progress, 2.0);
    if (progress == m_interactionProgress || qFuzzyCompare(progress, m_interactionProgress))
        return;
    m_interactionProgress = progress;
    update();
}

void PushButton::clearPressState()
{
    m_behaviour->clearPressState();
}

QFont PushButton::labelFont() const
{
    const double r = PixelRatio();
    QFont f = font();
    f.setPixelSize(qMax(1, qRound((m_appearance == Link ? 12 : 13) * r)));
    f.setWeight(m_appearance == Toolbar || m_appearance == EmbeddedAccent ? QFont::Medium : QFont::Normal);
    return f;
}

QSize PushButton::sizeHint() const
{
    const double r = PixelRatio();
    const double t = QFontMetricsF(labelFont()).horizontalAdvance(m_text);
    const double g = m_iconChar.isNull() ? 0 : 22 * r;
    const int w = qCeil(t + g + 2 * m_horizontalPadding * r);
    int h = qRound(24 * r);
    if (m_appearance == EmbeddedAccent)
        h = qRound(32 * r) - 2 * qRound(r);
    else if (m_appearance == Toolbar)
        h = qRound(28 * r);
    return QSize(w, h);
}

QSize PushButton::minimumSizeHint() const
{
    return sizeHint();
}

void PushButton::updateMetrics()
{
    m_iconPath = m_iconChar.isNull() ? QPainterPath() : getZorbelIconFontPath(m_iconChar, 16 * PixelRatio());
    const QSize s = sizeHint();
    setFixedHeight(s.height());
    if (m_lastAutoWidth < 0 || m_lastAutoWidth == width())
        resize(s);
    m_lastAutoWidth = s.width();
    updateGeometry();
    update();
}

void PushButton::updateInteractionState()
{
    const double target = m_behaviour->target();
    Internal::animateProgress(this, m_animation, m_interactionProgress, target,
                              Internal::ButtonInteraction::transitionDuration(m_interactionProgress, target),
                              AnimationEnable(), [this](double v) { setInteractionProgress(v); });
}

void PushButton::onPixelRatioChanged()
{
    updateMetrics();
}

void PushButton::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateMetrics();
    else if (event->type() == QEvent::EnabledChange)
        m_behaviour->enabledChanged();
}

void PushButton::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const double w = width(), h = height();
    const double P = qBound(0.0, m_interactionProgress, 2.0);
    const double a = qMin(P, 1.0);
    const double b = qMax(P - 1, 0.0);
    const bool enabled = isEnabled();
    QPainter painter(this);

    if (m_appearance == Link) {
        painter.setOpacity(enabled ? 1.0 : 0.45);
        painter.setPen(enabled ? readableText(theme, blendColor(theme.accent, theme.accentHover, a)) : theme.muted);
        QFont f = labelFont();
        f.setUnderline(enabled && (m_behaviour->hovered || m_behaviour->focusVisible));
        painter.setFont(f);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
        return;
    }

    const StatusColors colors = readableStatusColors(theme, m_status);
    QColor fill = blendColor(colors.rest, colors.hover, a);
    if (m_appearance == Toolbar)
        fill = blendColor(fill, colors.hover.darker(110), b);
    else if (m_appearance == EmbeddedAccent)
        fill = blendColor(blendColor(theme.surfaceTransparent, theme.accentSoft, a), theme.surfaceQuaternary, b);
    const QColor border = blendColor(colors.border, colors.borderHover, a);

    const double penWidth = 1.333 * r;
    double inset = 0;
    double radius = 0;
    if (m_appearance == Filled) {
        inset = penWidth / 2 + 0.5 * r * b;
        radius = 5.333 * r;
    } else if (m_appearance == Toolbar) {
        inset = penWidth / 2;
        radius = 4 * r;
    } else {
        radius = qMax(0.0, 6 * r - qRound(r));
    }
    const QRectF shapeRect(inset, inset, w - 2 * inset, h - 2 * inset);
    const bool embedded = m_appearance == EmbeddedAccent;

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(enabled ? 1.0 : 0.5);
    if (embedded) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(sideRoundedRectPath(shapeRect, true, radius));
    } else {
        painter.setPen(QPen(QBrush(border), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(fill);
        painter.drawRoundedRect(shapeRect, radius, radius);
    }

    if (m_behaviour->focusVisible && enabled) {
        const QColor ringColor = embedded ? theme.accent : (m_status == Normal ? theme.focus : colors.label);
        const double ringWidth = qMax(2 * r, 2.0);
        const double d = qMax(2 * r, ringWidth / 2);
        const QRectF ring(d, d, w - 2 * d, h - 2 * d);
        const double ringRadius = qMax(0.0, radius - d);
        painter.setPen(QPen(ringColor, ringWidth));
        painter.setBrush(Qt::NoBrush);
        if (embedded)
            painter.drawPath(sideRoundedRectPath(ring, true, ringRadius));
        else
            painter.drawRoundedRect(ring, ringRadius, ringRadius);
    }

    const QFont f = labelFont();
    QColor labelColor = colors.label;
    if (embedded && enabled) {
        // The accent reads on the page and on the soft fill shown over it.
        labelColor = ZorContrast::readableShade(readableText(theme, theme.accent), shownOver(fill, theme.surface));
    } else if (embedded) {
        labelColor = theme.muted;
    }
    const double y = m_appearance == Filled ? 0.5 * r * b : 0;
    QRectF labelRect(m_horizontalPadding * r, y, w - 2 * m_horizontalPadding * r, h);
    if (!m_iconChar.isNull()) {
        const double t = QFontMetricsF(f).horizontalAdvance(m_text);
        const double s = (w - (t + 22 * r)) / 2;
        if (!m_iconPath.isEmpty()) {
            const QPointF centre(s + 8 * r, h / 2);
            QTransform transform;
            transform.translate(centre.x(), centre.y());
            transform.rotate(m_iconRotation);
            transform.translate(-m_iconPath.boundingRect().center().x(), -m_iconPath.boundingRect().center().y());
            painter.setPen(Qt::NoPen);
            painter.setBrush(labelColor);
            painter.drawPath(transform.map(m_iconPath));
        }
        labelRect = QRectF(s + 22 * r, y, t, h);
    }
    painter.setFont(f);
    painter.setPen(labelColor);
    // Beside a glyph the label box is exactly the text's advance: rounding it
    // down would elide a label that fits.
    const QString shown = QFontMetricsF(f).elidedText(m_text, Qt::ElideRight, qCeil(labelRect.width()));
    painter.drawText(labelRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

} // namespace ZorWidget2
