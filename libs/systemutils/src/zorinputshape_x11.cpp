#include "zorinputshape.h"

#include <QVector>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

xcb_connection_t *connectionFor(QWidget *widget)
{
    if (!widget || !QX11Info::isPlatformX11())
        return nullptr;
    return QX11Info::connection();
}

double deviceRatio(QWidget *widget)
{
    const QWindow *window = widget->window()->windowHandle();
    return window ? window->devicePixelRatio() : 1.0;
}

} // namespace

bool SetWindowInputShape(QWidget *widget, const QRegion &region)
{
    xcb_connection_t *c = connectionFor(widget);
    if (!c)
        return false;
    const auto window = xcb_window_t(widget->window()->winId());
    const double ratio = deviceRatio(widget);
    QVector<xcb_rectangle_t> rects;
    for (const QRect &rect : region) {
        const int left = int(std::floor(rect.left() * ratio));
        const int top = int(std::floor(rect.top() * ratio));
        const int right = int(std::ceil((rect.right() + 1) * ratio));
        const int bottom = int(std::ceil((rect.bottom() + 1) * ratio));
        rects.append({int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)});
    }
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                         uint32_t(rects.size()), rects.constData());
    xcb_flush(c);
    return true;
}

bool SetWindowShowsNothing(QWidget *widget)
{
    xcb_connection_t *c = connectionFor(widget);
    if (!c)
        return false;
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(widget->window()->winId()), 0, 0, 0, nullptr);
    xcb_flush(c);
    return true;
}

bool ClearWindowInputShape(QWidget *widget)
{
    xcb_connection_t *c = connectionFor(widget);
    if (!c)
        return false;
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, xcb_window_t(widget->window()->winId()), 0, 0,
                   XCB_NONE);
    xcb_flush(c);
    return true;
}

QRegion WindowInputShape(QWidget *widget)
{
    xcb_connection_t *c = connectionFor(widget);
    if (!c)
        return QRegion();
    const auto cookie =
        xcb_shape_get_rectangles(c, xcb_window_t(widget->window()->winId()), XCB_SHAPE_SK_INPUT);
    std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
        xcb_shape_get_rectangles_reply(c, cookie, nullptr), &std::free);
    if (!reply)
        return QRegion();
    const double ratio = deviceRatio(widget);
    QRegion region;
    const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(reply.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
    for (int i = 0; i < count; ++i) {
        region += QRect(int(rects[i].x / ratio), int(rects[i].y / ratio), int(std::ceil(rects[i].width / ratio)),
                        int(std::ceil(rects[i].height / ratio)));
    }
    return region;
}
