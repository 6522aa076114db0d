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
