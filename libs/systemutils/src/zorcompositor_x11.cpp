#include "zorcompositor.h"

#include "zorxcb_x11.h"

#include <QByteArray>
#include <QX11Info>

namespace {

int s_override = -1;

// Whether the compositing manager's selection of `screenNumber` has an
// owner: one round trip, the atom interned once per connection.
bool selectionOwned(xcb_connection_t *connection, int screenNumber, xcb_atom_t *atom)
{
    if (*atom == XCB_ATOM_NONE) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
        *atom = zorInternAtom(connection, name.constData());
        if (*atom == XCB_ATOM_NONE)
            return false;
    }
    ZorXcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, *atom), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

int displayScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    return dot > colon && colon >= 0 ? display.mid(dot + 1).toInt() : 0;
}

} // namespace

bool ZorHasCompositor()
{
    if (s_override >= 0)
        return s_override == 1;
    // In the program the question goes over Qt's own connection: menus and
    // popups ask it as they are made, several times before the tray icon
    // shows, and a connection of their own cost a connect and a set-up
    // each time.
    if (QX11Info::isPlatformX11()) {
        static xcb_atom_t atom = XCB_ATOM_NONE;
        return selectionOwned(QX11Info::connection(), QX11Info::appScreen(), &atom);
    }
    // Before any window system is up (or under another platform plug-in
    // with a display at hand): a connection of our own, for this question.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    ZorXcbConnection connection;
    if (!connection.isValid())
        return false;
    xcb_atom_t atom = XCB_ATOM_NONE;
    return selectionOwned(connection.get(), displayScreenNumber(), &atom);
}

void ZorSetCompositorOverride(int answer)
{
    s_override = answer < 0 ? -1 : (answer > 0 ? 1 : 0);
}
