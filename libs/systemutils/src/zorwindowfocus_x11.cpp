#include "zorwindowfocus_p.h"

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"

#include <xcb/shape.h>

#include <QWidget>
#include <QX11Info>

#include <algorithm>

namespace {

xcb_connection_t *qtConnection() { return QX11Info::connection(); }

} // namespace

QList<quint64> zorManagedWindowsFrontFirst()
{
    QList<quint64> ids;
    xcb_connection_t *c = qtConnection();
    if (!c)
        return ids;
    const QVector<xcb_window_t> stacking = zorClientStacking(c, QX11Info::appRootWindow());
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
        ids.append(*it);
    return ids;
}

// The window and the frames a window manager put around it, up to the root.
QVector<xcb_window_t> windowAndFrames(xcb_connection_t *c, xcb_window_t window)
{
    QVector<xcb_window_t> chain;
    for (xcb_window_t w = window; w != XCB_WINDOW_NONE;) {
        ZorXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree || w == tree->root)
            break;
        chain.append(w);
        w = tree->parent;
    }
    return chain;
}

namespace {

// Whether one of `windows` is stacked above `top` among the root's children.
bool anyStackedAbove(xcb_connection_t *c, const QList<quint64> &windows, xcb_window_t top)
{
    ZorXcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, QX11Info::appRootWindow()), nullptr));
    if (!tree)
        return true;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const auto position = [&](xcb_window_t w) { return int(std::find(children, children + count, w) - children); };
    const int at = position(top);
    return std::any_of(windows.cbegin(), windows.cend(), [&](quint64 w) {
        const int other = position(xcb_window_t(w));
        return other < count && other > at;
    });
}

// Has a compositing manager paint a window anew where it stands. Some
// (xfwm4's) repaint after a restack only the part of the moved window that
// nothing covers, so a window another one was moved below keeps showing
// the other one until it draws again; its frame may never. A shape set
// anew to what it is makes them repaint the whole window.
void repaintWholeWindow(xcb_connection_t *c, xcb_window_t window)
{
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present)
        return;
    ZorXcbReply<xcb_shape_query_extents_reply_t> extents(
        xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, window), nullptr));
    if (!extents)
        return;
    xcb_shape_combine(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_BOUNDING, window, 0, 0, window);
    // A window without a shape of its own keeps none.
    if (!extents->bounding_shaped)
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_PIXMAP_NONE);
}

} // namespace

void zorStackBelow(const QList<quint64> &windows, quint64 window)
{
    xcb_connection_t *c = qtConnection();
    if (!c)
        return;
    const QVector<xcb_window_t> chain = windowAndFrames(c, xcb_window_t(window));
    if (chain.isEmpty() || !anyStackedAbove(c, windows, chain.last()))
        return;
    for (quint64 w : windows) {
        const uint32_t values[] = {chain.last(), XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, xcb_window_t(w), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    repaintWholeWindow(c, chain.last());
    xcb_flush(c);
}

void zorRaiseToTop(const QList<quint64> &windows)
{
    xcb_connection_t *c = qtConnection();
    if (!c)
        return;
    for (quint64 w : windows) {
        const uint32_t values[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, xcb_window_t(w), XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    xcb_flush(c);
}

void zorSetInputTransparent(quint64 window, bool transparent)
{
    xcb_connection_t *c = qtConnection();
    if (!c)
        return;
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present) {
        qWarning("[SetWindowPassthroughMouse] The X server has no shape extension");
        return;
    }
    // The frame takes clicks too, so it lets them through as well.
    for (xcb_window_t w : windowAndFrames(c, xcb_window_t(window))) {
        if (transparent)
            xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0, 0, nullptr);
        else
            xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, w, 0, 0, XCB_PIXMAP_NONE);
    }
    xcb_flush(c);
}

quint64 zorActiveWindowId()
{
    xcb_connection_t *c = qtConnection();
    return c ? zorActiveWindow(c, QX11Info::appRootWindow()).value_or(0) : 0;
}

void zorReleaseInputFocus(const QList<quint64> &windows)
{
    xcb_connection_t *c = qtConnection();
    if (!c || windows.isEmpty())
        return;
    ZorXcbReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus || !windows.contains(quint64(focus->focus)))
        return;
    // Stamped with the user's last act: the server ignores it when the
    // window manager has moved the focus since (to a window the act made).
    // Not to no window: xfwm4 takes a focus on the root without a window for
    // one that vanished too.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                        xcb_timestamp_t(QX11Info::appUserTime()));
    xcb_flush(c);
}

void zorActivateWindowId(quint64 window)
{
    xcb_connection_t *c = qtConnection();
    if (!c)
        return;
    // As a pager asks, with the server's time of now: a request without a
    // time xfwm4 takes for an application's, focusing with the last time it
    // has seen, which the X server refuses when the focus moved later (a
    // window manager behind on its events).
    zorSendRootMessage(c, QX11Info::appRootWindow(), xcb_window_t(window), zorInternAtom(c, "_NET_ACTIVE_WINDOW"),
                       {2, uint32_t(QX11Info::getTimestamp()), 0, 0, 0});
    xcb_flush(c);
}
