#include "zorscreenpixels.h"

#include "zordevicepointer.h"

#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMutex>
#include <QScreen>
#include <QThread>
#include <QVector>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace {

struct ScreenScale
{
    QRect logical;
    QRect device;
    qreal ratio = 1.0;
};

struct ScreenScales
{
    QMutex mutex;
    QVector<ScreenScale> screens;
    bool following = false;
};

ScreenScales &scales()
{
    static ScreenScales s;
    return s;
}

bool onGuiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return qobject_cast<QGuiApplication *>(app) && QThread::currentThread() == app->thread();
}

void readScreens()
{
    QVector<ScreenScale> list;
    for (QScreen *screen : QGuiApplication::screens()) {
        ScreenScale s;
        s.logical = screen->geometry();
        s.ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
        s.device = QRect(s.logical.topLeft(), QSize(qRound(s.logical.width() * s.ratio),
                                                    qRound(s.logical.height() * s.ratio)));
        list << s;
    }
    ScreenScales &s = scales();
    QMutexLocker lock(&s.mutex);
    s.screens = list;
}

void followScreen(QScreen *screen)
{
    QObject::connect(screen, &QScreen::geometryChanged, qApp, [] { readScreens(); });
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, qApp, [] { readScreens(); });
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, qApp, [] { readScreens(); });
}

void ensureFollowing()
{
    if (!onGuiThread())
        return;
    ScreenScales &s = scales();
    {
        QMutexLocker lock(&s.mutex);
        if (s.following)
            return;
        s.following = true;
    }
    for (QScreen *screen : QGuiApplication::screens())
        followScreen(screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, [](QScreen *screen) {
        followScreen(screen);
        readScreens();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp, [] { readScreens(); });
    readScreens();
}

// The screen a point lies on, by the given rectangle of each; the nearest one
// for a point on none. Null without screens or under no scale at all.
const ScreenScale *screenFor(const QVector<ScreenScale> &screens, const QPoint &point, bool byDevice)
{
    const ScreenScale *nearest = nullptr;
    qint64 best = -1;
    for (const ScreenScale &s : screens) {
        const QRect r = byDevice ? s.device : s.logical;
        if (r.contains(point))
            return &s;
        const qint64 dx = point.x() < r.left() ? r.left() - point.x() : std::max(0, point.x() - r.right());
        const qint64 dy = point.y() < r.top() ? r.top() - point.y() : std::max(0, point.y() - r.bottom());
        const qint64 distance = dx * dx + dy * dy;
        if (best < 0 || distance < best) {
            best = distance;
            nearest = &s;
        }
    }
    return nearest;
}

QVector<ScreenScale> currentScreens()
{
    ensureFollowing();
    ScreenScales &s = scales();
    // Qt may change a screen's ratio without a signal (a monitor plugged in
    // takes the factor named for it once another screen's DPI changes): the
    // GUI thread reads the screens as they are now, and keeps them for the
    // workers.
    if (onGuiThread())
        readScreens();
    {
        QMutexLocker lock(&s.mutex);
        if (s.following)
            return s.screens;
    }
    // Asked on a worker before the GUI thread ever was: the screens as they
    // are now, once, rather than no scale at all.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        readScreens();
    QMutexLocker lock(&s.mutex);
    return s.screens;
}

int toLogical(int value, int origin, qreal ratio)
{
    return origin + int(std::lround((value - origin) / ratio));
}

int toDevice(qreal value, int origin, qreal ratio)
{
    return origin + int(std::lround((value - origin) * ratio));
}

qreal toExactLogical(int value, int origin, qreal ratio)
{
    return origin + (value - origin) / ratio;
}

} // namespace

void zorFollowScreenPixels()
{
    ensureFollowing();
}

QPoint zorLogicalFromDevice(const QPoint &device)
{
    const QVector<ScreenScale> screens = currentScreens();
    const ScreenScale *s = screenFor(screens, device, true);
    if (!s || s->ratio == 1.0)
        return device;
    const QPoint o = s->logical.topLeft();
    return QPoint(toLogical(device.x(), o.x(), s->ratio), toLogical(device.y(), o.y(), s->ratio));
}

QRect zorLogicalFromDevice(const QRect &device)
{
    if (device.isNull())
        return device;
    const QVector<ScreenScale> screens = currentScreens();
    const ScreenScale *s = screenFor(screens, device.center(), true);
    if (!s || s->ratio == 1.0)
        return device;
    const QPoint o = s->logical.topLeft();
    const int left = toLogical(device.left(), o.x(), s->ratio);
    const int top = toLogical(device.top(), o.y(), s->ratio);
    const int right = toLogical(device.left() + device.width(), o.x(), s->ratio);
    const int bottom = toLogical(device.top() + device.height(), o.y(), s->ratio);
    return QRect(left, top, right - left, bottom - top);
}

QPoint zorDeviceFromLogical(const QPoint &logical)
{
    const QVector<ScreenScale> screens = currentScreens();
    const ScreenScale *s = screenFor(screens, logical, false);
    if (!s || s->ratio == 1.0)
        return logical;
    const QPoint o = s->logical.topLeft();
    return QPoint(toDevice(logical.x(), o.x(), s->ratio), toDevice(logical.y(), o.y(), s->ratio));
}

QRect zorDeviceFromLogical(const QRect &logical)
{
    return logical.isNull() ? logical : zorDeviceFromExactLogical(QRectF(logical));
}

QRectF zorExactLogicalFromDevice(const QRect &device)
{
    return zorExactLogicalFromDeviceOn(device, device.center());
}

QRectF zorExactLogicalFromDeviceOn(const QRect &device, const QPoint &on)
{
    if (device.isNull())
        return QRectF();
    const QVector<ScreenScale> screens = currentScreens();
    const ScreenScale *s = screenFor(screens, on, true);
    if (!s || s->ratio == 1.0)
        return QRectF(device);
    const QPoint o = s->logical.topLeft();
    const QPointF topLeft(toExactLogical(device.left(), o.x(), s->ratio), toExactLogical(device.top(), o.y(), s->ratio));
    const QPointF farCorner(toExactLogical(device.left() + device.width(), o.x(), s->ratio),
                            toExactLogical(device.top() + device.height(), o.y(), s->ratio));
    return QRectF(topLeft, farCorner);
}

QRect zorDeviceFromExactLogical(const QRectF &logical)
{
    if (logical.isNull())
        return QRect();
    const QVector<ScreenScale> screens = currentScreens();
    const QPointF centre = logical.center();
    const ScreenScale *s = screenFor(screens, QPoint(int(std::floor(centre.x())), int(std::floor(centre.y()))), false);
    const qreal ratio = s ? s->ratio : 1.0;
    const QPoint o = s ? s->logical.topLeft() : QPoint();
    const int left = toDevice(logical.left(), o.x(), ratio);
    const int top = toDevice(logical.top(), o.y(), ratio);
    const int right = toDevice(logical.left() + logical.width(), o.x(), ratio);
    const int bottom = toDevice(logical.top() + logical.height(), o.y(), ratio);
    return QRect(left, top, right - left, bottom - top);
}

QRect zorDeskDeviceRect()
{
    QRect desk;
    for (const ScreenScale &s : currentScreens())
        desk |= s.device;
    return desk;
}

QPointF zorNearestDeviceCorner(const QPointF &logical)
{
    const QVector<ScreenScale> screens = currentScreens();
    const ScreenScale *s = screenFor(screens, QPoint(int(std::floor(logical.x())), int(std::floor(logical.y()))), false);
    const qreal ratio = s ? s->ratio : 1.0;
    const QPoint o = s ? s->logical.topLeft() : QPoint();
    return QPointF(toExactLogical(toDevice(logical.x(), o.x(), ratio), o.x(), ratio),
                   toExactLogical(toDevice(logical.y(), o.y(), ratio), o.y(), ratio));
}

namespace {

// A widget's point as a global logical one: through its window's geometry,
// or, for a widget shown in a graphics view (a proxy widget's), through the
// view it shows in.
// Of the views of a proxy's scene, the one whose viewport shows scenePoint:
// a scene shown by a view per monitor (the capture's) has a widget in one
// of them. The first view when none shows it; null without a view.
const QGraphicsView *viewShowing(const QGraphicsProxyWidget *proxy, const QPointF &scenePoint)
{
    const QList<QGraphicsView *> views = proxy->scene() ? proxy->scene()->views() : QList<QGraphicsView *>();
    for (const QGraphicsView *view : views) {
        const QRectF shown = view->viewportTransform().inverted().mapRect(QRectF(view->viewport()->rect()));
        if (shown.contains(scenePoint))
            return view;
    }
    return views.isEmpty() ? nullptr : views.first();
}

QPointF toGlobal(const QWidget *widget, const QPointF &point)
{
    const QWidget *window = widget->window();
    const QPointF inWindow = point + QPointF(widget->mapTo(window, QPoint(0, 0)));
    if (const QGraphicsProxyWidget *proxy = window->graphicsProxyWidget()) {
        const QPointF scenePoint = proxy->mapToScene(inWindow);
        if (const QGraphicsView *view = viewShowing(proxy, scenePoint))
            return toGlobal(view->viewport(), view->viewportTransform().map(scenePoint));
    }
    return inWindow + QPointF(window->geometry().topLeft());
}

QPointF fromGlobal(const QWidget *widget, const QPointF &global)
{
    const QWidget *window = widget->window();
    QPointF inWindow = global - QPointF(window->geometry().topLeft());
    if (const QGraphicsProxyWidget *proxy = window->graphicsProxyWidget()) {
        // The view showing the proxy's own place: a global point maps
        // through the one view the widget is seen in.
        if (const QGraphicsView *view = viewShowing(proxy, proxy->mapToScene(proxy->boundingRect().center()))) {
            const QPointF inViewport = fromGlobal(view->viewport(), global);
            inWindow = proxy->mapFromScene(view->viewportTransform().inverted().map(inViewport));
        }
    }
    return inWindow - QPointF(widget->mapTo(window, QPoint(0, 0)));
}

} // namespace

QPointF zorWidgetFromGlobal(const QWidget *widget, const QPointF &global)
{
    return widget ? fromGlobal(widget, global) : global;
}

QPoint zorWidgetFromGlobal(const QWidget *widget, const QPoint &global)
{
    return widget ? fromGlobal(widget, QPointF(global)).toPoint() : global;
}

QPoint zorGlobalFromWidget(const QWidget *widget, const QPoint &point)
{
    return widget ? toGlobal(widget, QPointF(point)).toPoint() : point;
}

namespace {

// The screen a top-level window's native window is on, as Qt has it now.
const QScreen *windowScreen(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    if (const QWindow *handle = window ? window->windowHandle() : nullptr; handle && handle->screen())
        return handle->screen();
    return window ? window->screen() : QGuiApplication::primaryScreen();
}

// The screen Qt's QWindow::setGeometry maps a geometry by: the window's own
// while it holds the geometry's centre, else the first that holds it, else
// the last the geometry meets.
const QScreen *screenForGeometry(const QWidget *widget, const QRect &geometry)
{
    const QScreen *current = windowScreen(widget);
    const QPoint centre = geometry.center();
    if (!current || current->geometry().contains(centre))
        return current;
    const QScreen *fallback = current;
    for (const QScreen *screen : current->virtualSiblings()) {
        if (screen->geometry().contains(centre))
            return screen;
        if (screen->geometry().intersects(geometry))
            fallback = screen;
    }
    return fallback;
}

ZorWindowPlane planeOf(const QScreen *screen)
{
    ZorWindowPlane plane;
    plane.screen = screen;
    if (screen) {
        plane.origin = QPointF(screen->geometry().topLeft());
        plane.ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    }
    return plane;
}

// The device point of a global logical point, by the screen it lies on.
QPointF deviceOfGlobal(const QPointF &global)
{
    const QVector<ScreenScale> screens = currentScreens();
    const ScreenScale *s = screenFor(screens, QPoint(int(std::floor(global.x())), int(std::floor(global.y()))), false);
    const qreal ratio = s ? s->ratio : 1.0;
    const QPointF o = s ? QPointF(s->logical.topLeft()) : QPointF();
    return o + (global - o) * ratio;
}

} // namespace

ZorWindowPlane zorWindowPlane(const QWidget *window)
{
    // Qt tells a window of its new screen only once the server has moved
    // it: the plane of a geometry the program has just set is the one Qt
    // mapped it by.
    const QWidget *top = window ? window->window() : nullptr;
    return planeOf(top ? screenForGeometry(top, top->geometry()) : QGuiApplication::primaryScreen());
}

ZorWindowPlane zorWindowPlaneFor(const QWidget *window, const QRect &geometry)
{
    return planeOf(screenForGeometry(window, geometry));
}

ZorWindowPlane zorScreenPlaneAtDevice(const QPointF &device)
{
    const QScreen *nearest = QGuiApplication::primaryScreen();
    qreal best = -1;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const ZorWindowPlane plane = planeOf(screen);
        const QRectF rect(plane.origin, QSizeF(screen->geometry().size()) * plane.ratio);
        if (rect.contains(device))
            return plane;
        const qreal dx = std::max({rect.left() - device.x(), 0.0, device.x() - rect.right()});
        const qreal dy = std::max({rect.top() - device.y(), 0.0, device.y() - rect.bottom()});
        if (best < 0 || dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return planeOf(nearest);
}

QPointF zorWindowPlaneFromGlobal(const QWidget *window, const QPointF &global)
{
    return zorWindowPlane(window).fromDevice(deviceOfGlobal(global));
}

QPointF zorGlobalFromWindowPlane(const QWidget *window, const QPointF &plane)
{
    const QPointF device = zorWindowPlane(window).toDevice(plane);
    const QVector<ScreenScale> screens = currentScreens();
    const ScreenScale *s = screenFor(screens, QPoint(int(std::floor(device.x())), int(std::floor(device.y()))), true);
    const qreal ratio = s ? s->ratio : 1.0;
    const QPointF o = s ? QPointF(s->logical.topLeft()) : QPointF();
    return o + (device - o) / ratio;
}

QPointF zorWindowPlaneOfPointer(const QWidget *window)
{
    return zorWindowPlane(window).fromDevice(QPointF(zorDevicePointerNow()));
}

QPoint zorPopupPointForGlobal(const QWidget *owner, const QPoint &global)
{
    if (!owner || !owner->window()->graphicsProxyWidget())
        return global;
    // Qt maps the pop-up's point back into the scene by the inverse of its
    // own mapToGlobal: the owner's point through that mapping lands there.
    return owner->mapToGlobal(zorWidgetFromGlobal(owner, global));
}

void zorPlaceEmbeddedPopup(QWidget *popup, const QPoint &global)
{
    QGraphicsProxyWidget *proxy = popup ? popup->graphicsProxyWidget() : nullptr;
    auto *barProxy = proxy ? qgraphicsitem_cast<QGraphicsProxyWidget *>(proxy->parentItem()) : nullptr;
    if (!barProxy || !barProxy->widget())
        return;
    // The bar's proxy keeps the bar's own points as its item points.
    const QPointF at = zorWidgetFromGlobal(barProxy->widget(), QPointF(global));
    if (proxy->pos() != at)
        proxy->setPos(at);
}
