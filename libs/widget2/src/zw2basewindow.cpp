#include "zw2basewindow.h"

#include "zw2basewidget.h"
#include "zw2themecontrol.h"
#include "zw2windowtitlebar.h"
#include "zorpixelratio.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWindow>

namespace ZorWidget2 {

namespace {
const char kMouseResizeProperty[] = "_zorWidget2MouseResizeEnabled";
constexpr int kMaximizeBit = 4;
} // namespace

BaseWindow::BaseWindow(QWidget *parent)
    : QWidget(parent)
{
    m_pixelRatio = getPixelRatio(this) * ThemeControl::instance()->uiScaleFactor();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Takes the free height while there is no main widget, so the title
    // bar stays at the top.
    m_filler = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_layout->addSpacerItem(m_filler);
    m_group = new WindowTitleBarButtonGroup(this);

    // Frameless: the window draws its own title area and window buttons, so
    // the window manager must not add a second title bar.
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setMouseTracking(true);
    bindButtonGroup();
    connect(ThemeControl::instance(), &ThemeControl::sigUiScaleFactorChanged, this, &BaseWindow::refreshPixelRatio);
    connect(ThemeControl::instance(), &ThemeControl::sigThemeChanged, this, &BaseWindow::sigThemeChanged);
    updateTitleBarButtonGroupGeometry();
    ThemeControl::instance()->addWindowToManage(this);
}

BaseWindow::~BaseWindow()
{
    ThemeControl::instance()->removeWindowFromManage(this);
}

WindowTitleBar *BaseWindow::windowTitleBar() const
{
    return m_group ? qobject_cast<WindowTitleBar *>(m_group->parent()) : nullptr;
}

void BaseWindow::bindButtonGroup()
{
    m_group->installEventFilter(this);
    const QList<QWidget *> descendants = m_group->findChildren<QWidget *>();
    for (QWidget *w : descendants)
        w->installEventFilter(this);
    if (WindowTitleBar *bar = windowTitleBar())
        bar->installEventFilter(this);
    connect(m_group, &WindowTitleBarButtonGroup::sigControlButtonChanged, this, [this] {
        updateTitleBarButtonGroupGeometry();
        syncPlatformTitleBar();
    });
    connect(m_group, &WindowTitleBarButtonGroup::sigMinimizeRequested, this, &BaseWindow::minimizeWindow);
    connect(m_group, &WindowTitleBarButtonGroup::sigMaximizeRestoreRequested, this, &BaseWindow::toggleMaximized);
}

void BaseWindow::unbindButtonGroup()
{
    m_group->removeEventFilter(this);
    const QList<QWidget *> descendants = m_group->findChildren<QWidget *>();
    for (QWidget *w : descendants)
        w->removeEventFilter(this);
    disconnect(m_group, nullptr, this, nullptr);
}

void BaseWindow::setWindowTitleBar(WindowTitleBar *titleBar)
{
    if (!titleBar || titleBar == windowTitleBar())
        return;
    auto *owner = qobject_cast<BaseWindow *>(titleBar->window());
    if (owner && owner != this) {
        qWarning("[BaseWindow::setWindowTitleBar] WindowTitleBar already belongs to another BaseWindow");
        return;
    }
    const bool wasTopmost = m_group && m_group->isTopmost();
    if (m_group)
        unbindButtonGroup();
    if (WindowTitleBar *old = windowTitleBar()) {
        old->removeEventFilter(this);
        disconnect(this, nullptr, old, nullptr);
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    } else if (m_group) {
        m_group->hide();
        m_group->deleteLater();
    }

    titleBar->setParent(this);
    if (!m_titleBarOverlay)
        m_layout->insertWidget(0, titleBar);
    m_group = titleBar->buttonGroup();
    m_group->syncTopmostState(wasTopmost);
    bindButtonGroup();
    connect(this, &QWidget::windowTitleChanged, titleBar, &WindowTitleBar::setTitle);
    titleBar->setTitle(windowTitle());
    BaseWidget::refreshPixelRatioMetrics(titleBar);
    titleBar->show();
    updateTitleBarButtonGroupGeometry();
    syncPlatformTitleBar();
}

void BaseWindow::setWindowTitleBarOverlay(bool overlay)
{
    if (overlay == m_titleBarOverlay)
        return;
    m_titleBarOverlay = overlay;
    if (WindowTitleBar *bar = windowTitleBar()) {
        if (overlay)
            m_layout->removeWidget(bar);
        else
            m_layout->insertWidget(0, bar);
    }
    m_layout->activate();
    updateTitleBarButtonGroupGeometry();
}

void BaseWindow::setMainWidget(QWidget *widget)
{
    if (widget == m_mainWidget)
        return;
    if (QWidget *old = m_mainWidget) {
        old->removeEventFilter(this);
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_mainWidget = widget;
    if (widget) {
        widget->setParent(this);
        BaseWidget::refreshPixelRatioMetrics(widget);
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
        m_layout->insertWidget(m_layout->indexOf(m_filler), widget, 1);
        widget->show();
    }
    m_filler->changeSize(0, 0, QSizePolicy::Minimum, widget ? QSizePolicy::Minimum : QSizePolicy::Expanding);
    m_layout->invalidate();
    if (m_group)
        m_group->raise();
    if (WindowTitleBar *bar = windowTitleBar())
        bar->raise();
}

const SemanticTheme &BaseWindow::ColorTheme() const
{
    ThemeControl *control = ThemeControl::instance();
    switch (m_themeMode) {
    case LightMode:
        return control->colorTheme(ThemeControl::Light);
    case DarkMode:
        return control->colorTheme(ThemeControl::Dark);
    case FollowSettings:
        break;
    }
    return control->currentColorTheme();
}

void BaseWindow::setThemeMode(ThemeMode mode)
{
    if (int(mode) < 0 || int(mode) > 2) {
        qWarning("[BaseWindow::setThemeMode] Invalid theme mode");
        return;
    }
    if (mode == m_themeMode)
        return;
    m_themeMode = mode;
    m_refreshingTheme = true;
    BaseWidget::refreshTheme(this);
    m_refreshingTheme = false;
    Q_EMIT sigThemeChanged();
}

bool BaseWindow::isMouseResizeEnabled() const
{
    const QVariant value = property(kMouseResizeProperty);
    return value.isValid() ? value.toBool() : true;
}

void BaseWindow::setMouseResizeEnabled(bool enabled)
{
    if (enabled == isMouseResizeEnabled())
        return;
    setProperty(kMouseResizeProperty, enabled);
    if (!enabled) {
        m_resizing = false;
        m_fallbackResize = false;
        m_resizeEdges = {};
        unsetCursor();
    }
    if (windowHandle())
        syncPlatformTitleBar();
}

void BaseWindow::refreshPixelRatio()
{
    const double ratio = getPixelRatio(this) * ThemeControl::instance()->uiScaleFactor();
    if (qFuzzyCompare(ratio, m_pixelRatio))
        return;
    m_pixelRatio = ratio;
    BaseWidget::refreshPixelRatioMetrics(this);
    m_layout->invalidate();
    updateTitleBarButtonGroupGeometry();
    syncPlatformTitleBar();
    updateGeometry();
    update();
    Q_EMIT sigPixelRatioChanged(ratio);
}

void BaseWindow::schedulePixelRatioRefresh()
{
    if (m_pixelRatioRefreshPending)
        return;
    m_pixelRatioRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_pixelRatioRefreshPending = false;
        refreshPixelRatio();
    });
}

void BaseWindow::scheduleThemeRefresh()
{
    if (m_themeRefreshPending)
        return;
    m_themeRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_themeRefreshPending = false;
        // Style sheets set by the widgets or by listeners while the window
        // refreshes raise StyleChange; those must not schedule another turn.
        m_refreshingTheme = true;
        BaseWidget::refreshTheme(this);
        Q_EMIT sigThemeChanged();
        m_refreshingTheme = false;
    });
}

void BaseWindow::bindPixelRatioScreen(QScreen *screen)
{
    disconnect(m_screenConnection);
    if (screen)
        m_screenConnection = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                                     &BaseWindow::schedulePixelRatioRefresh);
}

void BaseWindow::notifyPixelRatioChanged(QWidget *widget)
{
    BaseWidget::refreshPixelRatioMetrics(widget);
}

void BaseWindow::notifyMoveStart()
{
    if (m_moving)
        return;
    m_moving = true;
    Q_EMIT sigMoveStart();
}

void BaseWindow::notifyMoveEnd()
{
    if (!m_moving)
        return;
    m_moving = false;
    Q_EMIT sigMoveEnd();
    schedulePixelRatioRefresh();
}

void BaseWindow::finishMouseInteraction()
{
    m_resizing = false;
    m_fallbackResize = false;
    m_resizeEdges = {};
    notifyMoveEnd();
    m_fallbackMove = false;
    unsetCursor();
}

bool BaseWindow::beginResize(Qt::Edges edges, const QPoint &globalPos)
{
    m_resizing = true;
    m_resizeEdges = edges;
    m_pressStartGeometry = geometry();
    m_pressGlobalPos = globalPos;
    QWindow *handle = windowHandle();
    m_fallbackResize = !handle || !handle->startSystemResize(edges);
    return true;
}

void BaseWindow::minimizeWindow()
{
    showMinimized();
}

void BaseWindow::toggleMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

QPoint BaseWindow::windowPosition(QWidget *widget, const QPoint &pos) const
{
    return widget == this ? pos : widget->mapTo(const_cast<BaseWindow *>(this), pos);
}

int BaseWindow::titleAreaHeight() const
{
    if (WindowTitleBar *bar = windowTitleBar())
        return bar->height();
    return m_group ? m_group->height() : 0;
}

Qt::Edges BaseWindow::resizeEdgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    if (!isMouseResizeEnabled() || isMaximized() || isFullScreen())
        return edges;
    const int m = qRound(5 * m_pixelRatio);
    if (minimumWidth() < maximumWidth()) {
        if (pos.x() >= 0 && pos.x() < m)
            edges |= Qt::LeftEdge;
        else if (pos.x() >= width() - m && pos.x() < width())
            edges |= Qt::RightEdge;
    }
    if (minimumHeight() < maximumHeight()) {
        if (pos.y() >= 0 && pos.y() < m)
            edges |= Qt::TopEdge;
        else if (pos.y() >= height() - m && pos.y() < height())
            edges |= Qt::BottomEdge;
    }
    return edges;
}

bool BaseWindow::hasInteractiveWidgetAt(const QPoint &pos) const
{
    QWidget *child = childAt(pos);
    if (!child)
        return false;
    QWidget *deeper = child;
    while (deeper) {
        child = deeper;
        deeper = child->childAt(child->mapFrom(const_cast<BaseWindow *>(this), pos));
    }
    if (child == this || child == m_mainWidget || child == windowTitleBar() || child == m_group || !child->isEnabled())
        return false;
    return !child->testAttribute(Qt::WA_TransparentForMouseEvents);
}

bool BaseWindow::canStartWindowDrag(const QPoint &pos) const
{
    WindowTitleBar *bar = windowTitleBar();
    if (bar && !bar->isEnabled())
        return false;
    if (pos.x() < 0 || pos.x() >= width() || pos.y() < 0 || pos.y() >= titleAreaHeight())
        return false;
    return !resizeEdgesAt(pos) && !hasInteractiveWidgetAt(pos);
}

void BaseWindow::updateResizeCursor(Qt::Edges edges)
{
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom))
        setCursor(Qt::SizeFDiagCursor);
    else if ((left && bottom) || (right && top))
        setCursor(Qt::SizeBDiagCursor);
    else if (left || right)
        setCursor(Qt::SizeHorCursor);
    else if (top || bottom)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void BaseWindow::applyFallbackResize(const QPoint &globalPos)
{
    const QRect r = m_pressStartGeometry;
    const QPoint d = globalPos - m_pressGlobalPos;
    auto clampW = [this](int w) { return qMax(qMin(w, maximumWidth()), minimumWidth()); };
    auto clampH = [this](int h) { return qMax(qMin(h, maximumHeight()), minimumHeight()); };
    QRect g = r;
    if (m_resizeEdges & Qt::LeftEdge) {
        const int w = clampW(r.width() - d.x());
        g.setLeft(r.right() - w + 1);
        g.setWidth(w);
    } else if (m_resizeEdges & Qt::RightEdge) {
        g.setWidth(clampW(r.width() + d.x()));
    }
    if (m_resizeEdges & Qt::TopEdge) {
        const int h = clampH(r.height() - d.y());
        g.setTop(r.bottom() - h + 1);
        g.setHeight(h);
    } else if (m_resizeEdges & Qt::BottomEdge) {
        g.setHeight(clampH(r.height() + d.y()));
    }
    setGeometry(g);
}

bool BaseWindow::handleMousePress(QMouseEvent *event, const QPoint &pos)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const Qt::Edges edges = resizeEdgesAt(pos);
    if (edges)
        return beginResize(edges, event->globalPos());
    if (!canStartWindowDrag(pos))
        return false;
    notifyMoveStart();
    m_pressStartGeometry = geometry();
    m_pressGlobalPos = event->globalPos();
    QWindow *handle = windowHandle();
    m_fallbackMove = !handle || !handle->startSystemMove();
    return true;
}

bool BaseWindow::handleMouseMove(QMouseEvent *event, const QPoint &pos)
{
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    if (m_resizing) {
        if (m_fallbackResize && leftHeld)
            applyFallbackResize(event->globalPos());
        return true;
    }
    if (m_moving) {
        if (m_fallbackMove && leftHeld) {
            move(m_pressStartGeometry.topLeft() + (event->globalPos() - m_pressGlobalPos));
            return true;
        }
        // The window manager ran the move and kept the release to itself.
        if (!m_fallbackMove && !leftHeld)
            finishMouseInteraction();
        else
            return true;
    }
    updateResizeCursor(resizeEdgesAt(pos));
    return false;
}

bool BaseWindow::handleMouseRelease(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (m_moving) {
        m_resizing = false;
        m_fallbackResize = false;
        m_resizeEdges = {};
        notifyMoveEnd();
    } else if (m_resizing) {
        m_resizing = false;
        m_fallbackResize = false;
        m_resizeEdges = {};
    } else {
        return false;
    }
    m_fallbackMove = false;
    unsetCursor();
    return true;
}

bool BaseWindow::handleMouseDoubleClick(QMouseEvent *event, const QPoint &pos)
{
    // A double click on a button of the title area stays the button's.
    if (event->button() != Qt::LeftButton || !canStartWindowDrag(pos))
        return false;
    if (m_group && (m_group->controlButton() & kMaximizeBit))
        toggleMaximized();
    return true;
}

bool BaseWindow::isFilteredMouseSource(QObject *watched) const
{
    if (watched == m_mainWidget)
        return true;
    QWidget *root = windowTitleBar() ? static_cast<QWidget *>(windowTitleBar()) : m_group.data();
    if (!root || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    return w == root || root->isAncestorOf(w);
}

bool BaseWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_group) {
        if (type == QEvent::Resize)
            updateTitleBarButtonGroupGeometry();
        if (type == QEvent::Resize || type == QEvent::EnabledChange)
            syncPlatformTitleBar();
    } else if (watched == windowTitleBar() && (type == QEvent::Resize || type == QEvent::EnabledChange)) {
        syncPlatformTitleBar();
    }
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease
         || type == QEvent::MouseButtonDblClick)
        && isFilteredMouseSource(watched)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = windowPosition(static_cast<QWidget *>(watched), mouse->pos());
        bool consumed = false;
        switch (type) {
        case QEvent::MouseButtonPress:
            consumed = handleMousePress(mouse, pos);
            break;
        case QEvent::MouseMove:
            consumed = handleMouseMove(mouse, pos);
            break;
        case QEvent::MouseButtonRelease:
            consumed = handleMouseRelease(mouse);
            break;
        default:
            consumed = handleMouseDoubleClick(mouse, pos);
            break;
        }
        if (consumed) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BaseWindow::mousePressEvent(QMouseEvent *event)
{
    if (handleMousePress(event, event->pos()))
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void BaseWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (handleMouseRelease(event))
        event->accept();
    else
        QWidget::mouseReleaseEvent(event);
}

void BaseWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (handleMouseDoubleClick(event, event->pos()))
        event->accept();
    else
        QWidget::mouseDoubleClickEvent(event);
}

void BaseWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (handleMouseMove(event, event->pos()))
        event->accept();
    else
        QWidget::mouseMoveEvent(event);
}

void BaseWindow::leaveEvent(QEvent *event)
{
    if (!m_moving && !m_resizing)
        unsetCursor();
    QWidget::leaveEvent(event);
}

void BaseWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    const SemanticTheme &theme = ColorTheme();
    QPainter painter(this);
    painter.fillRect(rect(), theme.surface);
    const double w = m_pixelRatio;
    painter.setPen(QPen(theme.surfaceQuaternary, w, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2));
}

void BaseWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTitleBarButtonGroupGeometry();
}

void BaseWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    disconnect(m_windowConnection);
    if (QWindow *handle = windowHandle()) {
        m_windowConnection = connect(handle, &QWindow::screenChanged, this, [this](QScreen *screen) {
            bindPixelRatioScreen(screen);
            schedulePixelRatioRefresh();
        });
        bindPixelRatioScreen(handle->screen());
    }
    refreshPixelRatio();
    updateTitleBarButtonGroupGeometry();
    syncPlatformTitleBar();
}

bool BaseWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    return QWidget::nativeEvent(eventType, message, result);
}

void BaseWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        finishMouseInteraction();
        updateTitleBarButtonGroupGeometry();
        syncPlatformTitleBar();
        update();
    }
}

void BaseWindow::updateTitleBarButtonGroupGeometry()
{
    if (WindowTitleBar *bar = windowTitleBar()) {
        if (m_titleBarOverlay)
            bar->setGeometry(0, 0, width(), bar->sizeHint().height());
        bar->updateControlGeometry();
        bar->raise();
    } else if (m_group) {
        m_group->move(0, 0);
        m_group->raise();
    }
}

void BaseWindow::syncPlatformTitleBar()
{
    if (!m_group)
        return;
    if (!windowHandle()) {
        // Not shown yet: place the window buttons without the native window.
        m_group->configureWindowButtons(m_group->controlButton(), titleAreaHeight(), m_group->isEnabled());
        return;
    }
    ConfigureMacWindowTitleBar(this, m_group->controlButton(), titleAreaHeight(), isMouseResizeEnabled(),
                               m_group->isEnabled());
}

void ConfigureMacWindowTitleBar(QWidget *widget, int controlButton, double titleHeight, bool resizable,
                                bool enabled)
{
    Q_UNUSED(resizable) // the window's own edge handling reads the same switch
    if (!widget || !widget->windowHandle()) {
        qWarning("[MacWindowTitleBarUtils::ConfigureMacWindowTitleBar] Native window is unavailable");
        return;
    }
    auto *window = qobject_cast<BaseWindow *>(widget->window());
    if (!window || !window->windowTitleBarButtonGroup())
        return;
    window->windowTitleBarButtonGroup()->configureWindowButtons(controlButton, titleHeight, enabled);
}

} // namespace ZorWidget2
