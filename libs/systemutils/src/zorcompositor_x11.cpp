#include "zorcompositor.h"

#include "zorxcb_x11.h"

#include <QByteArray>

namespace {
int s_override = -1;
} // namespace

bool ZorHasCompositor()
{
    if (s_override >= 0)
        return s_override == 1;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // A connection of our own: this runs before windows show, and the query
    // is one round trip.
    ZorXcbConnection connection;
    if (!connection.isValid())
        return false;
    int screenNumber = 0;
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    if (dot > colon && colon >= 0)
        screenNumber = display.mid(dot + 1).toInt();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    const xcb_atom_t atom = zorInternAtom(connection.get(), name.constData());
    if (atom == XCB_ATOM_NONE)
        return false;
    ZorXcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection.get(), xcb_get_selection_owner(connection.get(), atom), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

void ZorSetCompositorOverride(int answer)
{
    s_override = answer < 0 ? -1 : (answer > 0 ? 1 : 0);
}
