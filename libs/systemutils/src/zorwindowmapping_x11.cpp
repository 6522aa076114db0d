#include "zorwindowmapping.h"

#include "zorscreenpixels.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QThread>
#include <QVector>
#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

bool anyViewable(xcb_connection_t *c, const QVector<xcb_window_t> &windows)
{
    QVector<xcb_get_window_attributes_cookie_t> cookies;
    for (xcb_window_t window : windows)
        cookies.append(xcb_get_window_attributes(c, window));
    bool viewable = false;
    for (const auto &cookie : cookies) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(c, cookie, nullptr), &std::free);
        viewable = viewable || (reply && reply->map_state == XCB_MAP_STATE_VIEWABLE);
    }
    return viewable;
}

// The window that stands for `window` on the root: the window manager's
// frame around it while it is managed, the window itself otherwise.
xcb_window_t topLevelOf(xcb_connection_t *c, xcb_window_t window)
{
    for (;;) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
}

} // namespace

bool WaitUntilUnmapped(const QList<QWidget *> &widgets, int timeoutMs)
{
    if (!QX11Info::isPlatformX11())
        return true;
    xcb_connection_t *c = QX11Info::connection();
    QVector<xcb_window_t> windows;
    for (QWidget *widget : widgets) {
        if (widget && widget->testAttribute(Qt::WA_WState_Created))
            windows.append(xcb_window_t(widget->winId()));
    }
    if (windows.isEmpty())
        return true;
    // A managed window leaves the screen with its frame, which the window
    // manager unmaps only once it has seen the window go: until then the
    // frame's background (black) shows where the window was.
    for (xcb_window_t &window : windows)
        window = topLevelOf(c, window);
    xcb_flush(c);
    QElapsedTimer clock;
    clock.start();
    while (anyViewable(c, windows)) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

namespace {

// After the window manager reported a window's place (Qt's spontaneous
// move), reads the place from the server a moment later and hands it to Qt
// where the two part. A move the program made since stands.
class PlaceEcho : public QObject
{
public:
    explicit PlaceEcho(QWidget *window) : QObject(window), m_window(window)
    {
        m_settle.setSingleShot(true);
        m_settle.setInterval(kSettleMs);
        connect(&m_settle, &QTimer::timeout, this, &PlaceEcho::check);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::Move)
            return false;
        if (event->spontaneous()) {
            m_reported = m_window->geometry().topLeft();
            m_settle.start();
        } else {
            m_settle.stop();
        }
        return false;
    }

private:
    void check()
    {
        xcb_connection_t *c = QX11Info::connection();
        if (!c || !m_window || !m_window->isVisible() || m_window->geometry().topLeft() != m_reported)
            return;
        const auto window = xcb_window_t(m_window->winId());
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, QX11Info::appRootWindow(), 0, 0),
                                            nullptr),
            &std::free);
        if (!origin)
            return;
        const QPoint server(origin->dst_x, origin->dst_y);
        const QPoint known = zorDeviceFromLogical(m_reported);
        // A scale's rounding parts them by a pixel or two; that is left be.
        if ((server - known).manhattanLength() <= kRoundingPx)
            return;
        qInfo("[KeepPlaceInStepWithServer] Qt was told a window is at %d,%d, the server has it at %d,%d (device px)",
              known.x(), known.y(), server.x(), server.y());
        m_window->move(m_window->pos() + zorLogicalFromDevice(server) - m_reported);
    }

    static constexpr int kSettleMs = 250;
    static constexpr int kRoundingPx = 3;
    QPointer<QWidget> m_window;
    QPoint m_reported;
    QTimer m_settle;
};

} // namespace

void KeepPlaceInStepWithServer(QWidget *window)
{
    if (!window || !QX11Info::isPlatformX11())
        return;
    // PlaceEcho has no meta-object of its own: findChild would take any
    // plain QObject child (another helper's) for it.
    for (QObject *child : window->children()) {
        if (dynamic_cast<PlaceEcho *>(child))
            return;
    }
    new PlaceEcho(window);
}
