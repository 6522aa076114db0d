#include "zw2windowtitlebar.h"

#include "zw2themecontrol.h"
#include "zorbelicon.h"
#include "zorwindowlevel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QtMath>

namespace ZorWidget2 {

namespace {

// Room the group keeps at its left for the three window buttons.
constexpr double kWindowButtonSlot = 66;
constexpr double kWindowButtonSize = 18;
constexpr double kWindowButtonIcon = 12;
constexpr int kTopmostBit = 1;
constexpr int kMinimizeBit = 2;
constexpr int kMaximizeBit = 4;
constexpr int kCloseBit = 8;

WindowTitleBar *owningTitleBar(const QWidget *button)
{
    for (QObject *o = button->parent(); o; o = o->parent()) {
        if (auto *bar = qobject_cast<WindowTitleBar *>(o))
            return bar;
        if (o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            break;
    }
    return nullptr;
}

QChar glyphFor(WindowTitleButton::Role role, bool maximized)
{
    switch (role) {
    case WindowTitleButton::Topmost:
        return QChar(0xE6C4);
    case WindowTitleButton::Minimize:
        return QChar(0xE6C6);
    case WindowTitleButton::MaximizeRestore:
        return QChar(maximized ? 0xE6C5 : 0xE6C7);
    case WindowTitleButton::Close:
        return QChar(0xE6C8);
    }
    return QChar();
}

} // namespace

// ---------------------------------------------------------------------------

WindowTitleButton::WindowTitleButton(Role role, QWidget *parent)
    : QAbstractButton(parent), m_role(role)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void WindowTitleButton::setMaximized(bool maximized)
{
    if (maximized == m_maximized)
        return;
    m_maximized = maximized;
    update();
}

void WindowTitleButton::setNativeHovered(bool hovered)
{
    if (hovered == m_nativeHovered)
        return;
    m_nativeHovered = hovered;
    update();
}

void WindowTitleButton::setPinned(bool pinned)
{
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    update();
}

void WindowTitleButton::paintEvent(QPaintEvent *)
{
    const WindowTitleBar *bar = owningTitleBar(this);
    const SemanticTheme theme = bar ? bar->controlTheme() : ThemeControl::instance()->colorTheme(this);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const bool hot = isEnabled() && (underMouse() || m_nativeHovered);
    QColor glyphColor = theme.foreground;

    // The window buttons are small squares: round their fill a little.
    const double radius = m_role == Topmost ? 0.0 : height() / 5.0;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    if (m_role == Close && (hot || isDown())) {
        painter.fillPath(shape, isDown() ? theme.dangerHover : theme.danger);
        glyphColor = theme.dangerForeground;
    } else if (isDown()) {
        painter.fillPath(shape, theme.onSurfaceFocus);
    } else if (hot) {
        painter.fillPath(shape, theme.onSurfaceHover);
    }
    if (m_role == Topmost && m_pinned)
        glyphColor = theme.accent;

    QPainterPath glyph = getZorbelIconFontPath(glyphFor(m_role, m_maximized), iconSize().height());
    if (glyph.isEmpty())
        return;
    glyph.translate(QRectF(rect()).center() - glyph.boundingRect().center());
    painter.fillPath(glyph, glyphColor);
}

// ---------------------------------------------------------------------------

WindowTitleBarButtonGroup::WindowTitleBarButtonGroup(QWidget *parent)
    : BaseWidget(parent)
{
    setObjectName(QStringLiteral("windowTitleBarButtonGroup"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_spacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_layout->addSpacerItem(m_spacer);
    m_topmostButton = new WindowTitleButton(WindowTitleButton::Topmost, this);
    m_topmostButton->setObjectName(QStringLiteral("windowTopmostButton"));
    m_topmostButton->setAccessibleName(tr("Keep window on top"));
    m_topmostButton->setToolTip(tr("Keep window on top"));
    m_layout->addWidget(m_topmostButton);
    connect(m_topmostButton, &QAbstractButton::clicked, this, &WindowTitleBarButtonGroup::toggleTopmost);

    const WindowTitleButton::Role roles[3] = {WindowTitleButton::Close, WindowTitleButton::Minimize,
                                              WindowTitleButton::MaximizeRestore};
    const char *names[3] = {"windowCloseButton", "windowMinimizeButton", "windowMaximizeButton"};
    const QString accessible[3] = {tr("Close"), tr("Minimize"), tr("Maximize")};
    for (int i = 0; i < 3; ++i) {
        m_windowButtons[i] = new WindowTitleButton(roles[i], this);
        m_windowButtons[i]->setObjectName(QLatin1String(names[i]));
        m_windowButtons[i]->setAccessibleName(accessible[i]);
        m_windowButtons[i]->setToolTip(accessible[i]);
    }
    connect(m_windowButtons[0], &QAbstractButton::clicked, this, [this] {
        if (QWidget *w = window(); w != this)
            w->close();
    });
    connect(m_windowButtons[1], &QAbstractButton::clicked, this, &WindowTitleBarButtonGroup::sigMinimizeRequested);
    connect(m_windowButtons[2], &QAbstractButton::clicked, this,
            &WindowTitleBarButtonGroup::sigMaximizeRestoreRequested);

    updateMetrics();
    setControlButton(15);
}

WindowTitleButton *WindowTitleBarButtonGroup::windowButton(WindowTitleButton::Role role) const
{
    switch (role) {
    case WindowTitleButton::Close:
        return m_windowButtons[0];
    case WindowTitleButton::Minimize:
        return m_windowButtons[1];
    case WindowTitleButton::MaximizeRestore:
        return m_windowButtons[2];
    case WindowTitleButton::Topmost:
        break;
    }
    return m_topmostButton;
}

void WindowTitleBarButtonGroup::setControlButton(int buttonFlag)
{
    const int bits = buttonFlag & 15;
    if (bits == m_controlButton)
        return;
    m_controlButton = bits;
    m_topmostButton->setVisible(bits & kTopmostBit);
    updateMetrics();
    Q_EMIT sigControlButtonChanged(bits);
}

void WindowTitleBarButtonGroup::setButtonHeight(double height)
{
    if (!qIsFinite(height) || height <= 0) {
        qWarning("[WindowTitleBarButtonGroup::setButtonHeight] Invalid button height");
        return;
    }
    if (height == m_buttonHeight)
        return;
    m_buttonHeight = height;
    updateMetrics();
}

void WindowTitleBarButtonGroup::syncTopmostState(bool topmost)
{
    m_topmost = topmost;
    m_topmostButton->setPinned(topmost);
}

void WindowTitleBarButtonGroup::onPixelRatioChanged()
{
    updateMetrics();
}

bool WindowTitleBarButtonGroup::event(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        configureWindowButtons(m_controlButton, m_windowButtonTitleHeight, isEnabled());
    return BaseWidget::event(event);
}

void WindowTitleBarButtonGroup::updateMetrics()
{
    const double p = PixelRatio();
    const int h = qMax(1, qRound(m_buttonHeight * p));
    const int icon = qMax(1, qRound(24 * p));
    m_topmostButton->setIconSize(QSize(icon, icon));
    const int spacerWidth = qRound(kWindowButtonSlot * p);
    m_spacer->changeSize(spacerWidth, h, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_topmostButton->setFixedSize(qMax(1, qRound(m_buttonHeight * 28 / 32 * p)), h);
    const int width = spacerWidth + ((m_controlButton & kTopmostBit) ? m_topmostButton->width() : 0);
    setFixedSize(width, h);
    m_layout->invalidate();
    m_layout->activate();
    configureWindowButtons(m_controlButton, m_windowButtonTitleHeight, isEnabled());
}

void WindowTitleBarButtonGroup::configureWindowButtons(int controlButton, double titleHeight, bool enabled)
{
    m_windowButtonTitleHeight = titleHeight;
    const bool bitEnabled[3] = {true, bool(controlButton & kMinimizeBit), bool(controlButton & kMaximizeBit)};
    for (int i = 0; i < 3; ++i)
        m_windowButtons[i]->setEnabled(enabled && bitEnabled[i]);
    m_windowButtons[0]->setVisible(controlButton & kCloseBit);
    m_windowButtons[1]->setVisible(true);
    m_windowButtons[2]->setVisible(true);
    m_windowButtons[2]->setMaximized(window()->isMaximized());
    placeWindowButtons();
}

void WindowTitleBarButtonGroup::placeWindowButtons()
{
    const double p = PixelRatio();
    const int size = qMax(1, qRound(kWindowButtonSize * p));
    const int icon = qMax(1, qRound(kWindowButtonIcon * p));
    // Centred in the window's title height (the group's own height until the
    // window says otherwise); the title area starts at the window's top.
    const double title = m_windowButtonTitleHeight > 0 ? m_windowButtonTitleHeight : height();
    const int groupTop = qobject_cast<WindowTitleBar *>(parentWidget()) ? y() : 0;
    const int top = qRound((title - size) / 2.0) - groupTop;
    for (int i = 0; i < 3; ++i) {
        WindowTitleButton *button = m_windowButtons[i];
        button->setFixedSize(size, size);
        button->setIconSize(QSize(icon, icon));
        button->move(qRound((i * 20 + 6 + (20 - kWindowButtonSize) / 2) * p), top);
        button->raise();
    }
}

void WindowTitleBarButtonGroup::moveEvent(QMoveEvent *event)
{
    BaseWidget::moveEvent(event);
    placeWindowButtons();
}

void WindowTitleBarButtonGroup::toggleTopmost()
{
    m_topmost = !m_topmost;
    SetWindowTopmost(window(), m_topmost, ZorWindowType(0));
    m_topmostButton->setPinned(m_topmost);
    Q_EMIT sigTopmostChanged(m_topmost);
}

// ---------------------------------------------------------------------------

WindowTitleBar::WindowTitleBar(QWidget *parent)
    : BaseWidget(parent)
{
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("windowTitleBarTitleLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setFocusPolicy(Qt::NoFocus);

    m_group = new WindowTitleBarButtonGroup(this);
    m_group->installEventFilter(this);

    setObjectName(QStringLiteral("windowTitleBar"));
    setAccessibleName(tr("Window title bar"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(m_group, &WindowTitleBarButtonGroup::sigTopmostChanged, this, &WindowTitleBar::sigTopmostChanged);
    connect(m_group, &WindowTitleBarButtonGroup::sigMinimizeRequested, this, &WindowTitleBar::sigMinimizeRequested);
    connect(m_group, &WindowTitleBarButtonGroup::sigMaximizeRestoreRequested, this,
            &WindowTitleBar::sigMaximizeRestoreRequested);
    connect(m_group, &WindowTitleBarButtonGroup::sigControlButtonChanged, this, [this](int bits) {
        if (!(bits & kCloseBit)) {
            m_group->setControlButton(bits | kCloseBit);
            return;
        }
        updateControlGeometry();
        Q_EMIT sigControlButtonChanged(bits);
    });

    updateMetrics();
    m_group->setControlButton(15);
    updateTitlePalette();
}

void WindowTitleBar::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleDescription(title);
    m_label->setAccessibleName(title);
    updateTitleDisplay();
    Q_EMIT sigTitleChanged(title);
}

void WindowTitleBar::setAppearance(Appearance appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    updateTitlePalette();
    update();
    const QList<WindowTitleButton *> buttons = m_group->findChildren<WindowTitleButton *>();
    for (WindowTitleButton *button : buttons)
        button->update();
}

SemanticTheme WindowTitleBar::controlTheme() const
{
    switch (m_appearance) {
    case OverlayOnDark:
        return genDarkSemanticTheme();
    case OverlayOnLight:
        return genLightSemanticTheme();
    case Standard:
        break;
    }
    return ColorTheme();
}

int WindowTitleBar::controlButton() const
{
    return m_group->controlButton();
}

void WindowTitleBar::setControlButton(int buttonFlag)
{
    m_group->setControlButton((buttonFlag & 7) | kCloseBit);
}

bool WindowTitleBar::isTopmostButtonVisible() const
{
    return controlButton() & kTopmostBit;
}

bool WindowTitleBar::isMinimizeButtonVisible() const
{
    return controlButton() & kMinimizeBit;
}

bool WindowTitleBar::isMaximizeButtonVisible() const
{
    return controlButton() & kMaximizeBit;
}

void WindowTitleBar::setTopmostButtonVisible(bool visible)
{
    setButtonVisible(kTopmostBit, visible);
}

void WindowTitleBar::setMinimizeButtonVisible(bool visible)
{
    setButtonVisible(kMinimizeBit, visible);
}

void WindowTitleBar::setMaximizeButtonVisible(bool visible)
{
    setButtonVisible(kMaximizeBit, visible);
}

void WindowTitleBar::setButtonVisible(int buttonFlag, bool visible)
{
    int bits = controlButton() & 7;
    bits = visible ? (bits | buttonFlag) : (bits & ~buttonFlag);
    m_group->setControlButton((bits & 7) | kCloseBit);
}

bool WindowTitleBar::isTopmost() const
{
    return m_group->isTopmost();
}

void WindowTitleBar::setDividerVisible(bool visible)
{
    if (visible == m_dividerVisible)
        return;
    m_dividerVisible = visible;
    update();
    Q_EMIT sigDividerVisibleChanged(visible);
}

void WindowTitleBar::setControlsTopAligned(bool topAligned)
{
    if (topAligned == m_controlsTopAligned)
        return;
    m_controlsTopAligned = topAligned;
    updateControlGeometry();
}

void WindowTitleBar::releaseCenterWidget()
{
    disconnect(m_centerDestroyed);
    if (m_centerWidget)
        m_centerWidget->removeEventFilter(this);
    m_centerWidget = nullptr;
    m_label->show();
    updateControlGeometry();
}

void WindowTitleBar::setCenterWidget(QWidget *widget)
{
    if (widget == m_label)
        widget = nullptr;
    if (widget == m_centerWidget)
        return;
    if (widget && (widget == this || widget->isAncestorOf(this))) {
        qWarning("[WindowTitleBar::setCenterWidget] Invalid center widget hierarchy");
        return;
    }
    if (widget) {
        const QList<WindowTitleBar *> bars = widget->parentWidget()
            ? widget->parentWidget()->window()->findChildren<WindowTitleBar *>()
            : QList<WindowTitleBar *>();
        for (WindowTitleBar *other : bars) {
            if (other != this && other->m_centerWidget == widget)
                other->releaseCenterWidget();
        }
    }
    QWidget *old = m_centerWidget;
    if (old && widget && old->isAncestorOf(widget))
        widget->setParent(this);
    if (old) {
        disconnect(m_centerDestroyed);
        old->removeEventFilter(this);
        old->hide();
        old->deleteLater();
    }
    m_centerWidget = widget;
    if (widget) {
        if (widget->parentWidget() != this)
            widget->setParent(this);
        BaseWidget::refreshPixelRatioMetrics(widget);
        widget->installEventFilter(this);
        m_centerDestroyed = connect(widget, &QObject::destroyed, this, [this] {
            m_centerWidget = nullptr;
            m_label->show();
            updateControlGeometry();
        });
        widget->show();
        m_label->hide();
    } else {
        m_label->show();
    }
    updateControlGeometry();
}

void WindowTitleBar::updateControlGeometry()
{
    const int y = m_controlsTopAligned ? 0 : qMax(0, (height() - m_group->height()) / 2);
    m_group->move(0, y);
    m_group->raise();
    updateCenterGeometry();
}

void WindowTitleBar::updateCenterGeometry()
{
    const double p = PixelRatio();
    const int W = width();
    const int H = height();
    const int side = qMin(W / 2, qRound(128 * p));
    const QRect area(side, 0, qMax(0, W - 2 * side), H);
    if (!m_centerWidget) {
        m_label->setGeometry(area);
    } else {
        QSize hint = m_centerWidget->sizeHint();
        if (hint.width() < 0)
            hint.setWidth(area.width());
        if (hint.height() < 0)
            hint.setHeight(H);
        const int w = qMin(qMax(hint.width(), m_centerWidget->minimumWidth()),
                           qMin(area.width(), m_centerWidget->maximumWidth()));
        const int h = qMin(qMax(hint.height(), m_centerWidget->minimumHeight()),
                           qMin(H, m_centerWidget->maximumHeight()));
        const int x = (area.left() + area.right()) / 2 - (w - 1) / 2;
        const int top = (H - 1) / 2 - (h - 1) / 2;
        m_centerWidget->setGeometry(x, top, w, h);
        m_centerWidget->raise();
    }
    updateTitleDisplay();
}

void WindowTitleBar::updateTitleDisplay()
{
    const int width = m_label->width();
    const QString shown = width > 0 ? QFontMetrics(m_label->font()).elidedText(m_title, Qt::ElideRight, width)
                                    : QString();
    m_label->setText(shown);
    m_label->setToolTip(shown != m_title ? m_title : QString());
}

void WindowTitleBar::updateTitlePalette()
{
    const SemanticTheme theme = controlTheme();
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, theme.foreground);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, theme.foreground);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, theme.muted);
    m_label->setPalette(palette);
}

void WindowTitleBar::updateMetrics()
{
    const double p = PixelRatio();
    QFont font = this->font();
    font.setPixelSize(qMax(1, qRound(13 * p)));
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    setFixedHeight(minimumSizeHint().height());
    updateControlGeometry();
    updateGeometry();
}

QSize WindowTitleBar::sizeHint() const
{
    return QSize(0, qRound(32 * PixelRatio()));
}

QSize WindowTitleBar::minimumSizeHint() const
{
    return sizeHint();
}

bool WindowTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_group && event->type() == QEvent::Resize) {
        updateControlGeometry();
    } else if (watched == m_centerWidget && m_centerWidget) {
        const QEvent::Type t = event->type();
        if (t == QEvent::LayoutRequest || t == QEvent::FontChange || t == QEvent::StyleChange)
            updateCenterGeometry();
    }
    return BaseWidget::eventFilter(watched, event);
}

void WindowTitleBar::paintEvent(QPaintEvent *)
{
    const SemanticTheme theme = controlTheme();
    const double p = PixelRatio();
    QPainter painter(this);
    if (m_appearance == Standard)
        painter.fillRect(rect(), theme.surface);
    if (m_dividerVisible) {
        painter.setPen(QPen(theme.divider, p, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const double y = height() - p / 2;
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }
}

void WindowTitleBar::resizeEvent(QResizeEvent *event)
{
    BaseWidget::resizeEvent(event);
    updateControlGeometry();
}

void WindowTitleBar::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
    } else if (event->type() == QEvent::EnabledChange) {
        m_group->setEnabled(isEnabled());
        m_label->setEnabled(isEnabled());
        updateTitlePalette();
    }
}

void WindowTitleBar::onPixelRatioChanged()
{
    updateMetrics();
}

void WindowTitleBar::onThemeChanged()
{
    updateTitlePalette();
}

} // namespace ZorWidget2
