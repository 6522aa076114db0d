#include "zorxinput_x11.h"

#include "zorxcb_x11.h"

#include <xcb/res.h>
#include <xcb/xtest.h>

void zorFakeMotion(xcb_connection_t *c, xcb_window_t root, const QPoint &pos, uint32_t delayMs)
{
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, delayMs, root, int16_t(pos.x()), int16_t(pos.y()), XCB_NONE);
}

void zorFakeButton(xcb_connection_t *c, uint8_t button, bool press, uint32_t delayMs)
{
    xcb_test_fake_input(c, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, delayMs, XCB_NONE, 0, 0, XCB_NONE);
}

void zorFakeKey(xcb_connection_t *c, uint8_t keycode, bool press, uint32_t delayMs)
{
    xcb_test_fake_input(c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, delayMs, XCB_NONE, 0, 0, XCB_NONE);
}

bool zorHasXTest(xcb_connection_t *c)
{
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_test_id);
    return ext && ext->present;
}

ZorXcbConnection *zorInputConnection()
{
    static ZorXcbConnection connection;
    return connection.isValid() && zorHasXTest(connection.get()) ? &connection : nullptr;
}

void zorSendRootMessage(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                        const std::array<uint32_t, 5> &data)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

namespace {

xcb_atom_t atomOr(xcb_connection_t *c, xcb_atom_t atom, const char *name)
{
    return atom != XCB_ATOM_NONE ? atom : zorInternAtom(c, name);
}

} // namespace

std::optional<xcb_window_t> zorActiveWindow(xcb_connection_t *c, xcb_window_t root, xcb_atom_t activeAtom)
{
    const QVector<uint32_t> values =
        zorGetCardinals(c, root, atomOr(c, activeAtom, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (values.isEmpty())
        return std::nullopt;
    return values.front();
}

QVector<xcb_window_t> zorClientStacking(xcb_connection_t *c, xcb_window_t root, xcb_atom_t stackingAtom)
{
    return zorGetCardinals(c, root, atomOr(c, stackingAtom, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

qint64 zorWindowPid(xcb_connection_t *c, xcb_window_t window, xcb_atom_t pidAtom)
{
    const QVector<uint32_t> pid = zorGetCardinals(c, window, atomOr(c, pidAtom, "_NET_WM_PID"));
    if (!pid.isEmpty() && pid.front() > 0)
        return pid.front();

    // Clients that do not set _NET_WM_PID: ask the server which local process
    // opened the connection that created the window.
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_res_id);
    if (!ext || !ext->present)
        return 0;
    xcb_res_client_id_spec_t spec = {window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_generic_error_t *error = nullptr;
    ZorXcbReply<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), &error));
    std::free(error);
    if (!reply)
        return 0;
    for (xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && xcb_res_client_id_value_value_length(it.data) >= 1)
            return *xcb_res_client_id_value_value(it.data);
    }
    return 0;
}
