#include "zorwindowmapping.h"

#include <QElapsedTimer>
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
