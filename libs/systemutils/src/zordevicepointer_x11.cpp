#include "zordevicepointer.h"

#include <QCursor>
#include <QPointF>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

QPoint zorDevicePointerNow()
{
    if (QX11Info::isPlatformX11()) {
        xcb_connection_t *c = QX11Info::connection();
        const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(c, QX11Info::appRootWindow());
        const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(c, cookie, nullptr), &std::free);
        if (reply)
            return QPoint(reply->root_x, reply->root_y);
    }
    return zorDevicePointerFromGlobal(QPointF(QCursor::pos()));
}

void zorPutDevicePointer(const QPoint &device)
{
    if (QX11Info::isPlatformX11()) {
        xcb_connection_t *c = QX11Info::connection();
        xcb_warp_pointer(c, XCB_NONE, QX11Info::appRootWindow(), 0, 0, 0, 0, int16_t(device.x()), int16_t(device.y()));
        xcb_flush(c);
        return;
    }
    QCursor::setPos(zorGlobalOfDevicePointer(device).toPoint());
}
