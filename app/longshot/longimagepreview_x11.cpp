#include "longimagepreview.h"

#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The child of the root that holds window: the window manager's frame
// around it, or the window itself; XCB_NONE when it cannot be told.
xcb_window_t topLevelFrame(xcb_connection_t *c, xcb_window_t window)
{
    xcb_window_t current = window;
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr);
        if (!tree)
            return XCB_NONE;
        const xcb_window_t root = tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == XCB_NONE)
            return current;
        current = parent;
    }
    return XCB_NONE;
}

} // namespace

void LongImagePreview::stackBelow(const QWidget *window)
{
    if (!window || !QX11Info::isPlatformX11() || !isVisible() || !window->isVisible())
        return;
    xcb_connection_t *c = QX11Info::connection();
    const xcb_window_t frame = topLevelFrame(c, xcb_window_t(window->winId()));
    if (frame == XCB_NONE || frame == xcb_window_t(winId()))
        return;
    // An override-redirect window is restacked by the server directly.
    const uint32_t values[] = {frame, XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, xcb_window_t(winId()), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(c);
}
