// Text input focus of other applications (AT-SPI) and pasting into it
// (XTest), behind ZorFocusUtils. AT-SPI headers first: GLib's "signals"
// members must not meet Qt's macro.
#include <atspi/atspi.h>

#include "zorplatformhooks.h"
#include "zortouchpadpinch_x11_p.h"

#include "zoratspiaccess.h"
#include "zorfocusutils.h"
#include "zorxcb_x11.h"
#include "zorxinput_x11.h"

#include <xcb/xcb_keysyms.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QQueue>
#include <QTextEdit>

#include <unistd.h>

namespace {

constexpr int kMaxVisited = 3000;
constexpr xcb_keysym_t kControlL = 0xffe3;
constexpr xcb_keysym_t kLowerV = 0x0076;

int activeWindowPid()
{
    ZorXcbConnection connection;
    if (!connection.isValid())
        return -1;
    const std::vector<xcb_atom_t> atoms = zorInternAtoms(connection.get(), {"_NET_ACTIVE_WINDOW", "_NET_WM_PID"}, true);
    const QVector<uint32_t> active = zorGetCardinals(connection.get(), connection.root(), atoms[0], XCB_ATOM_WINDOW);
    if (active.isEmpty() || active.first() == XCB_WINDOW_NONE)
        return -1;
    const QVector<uint32_t> pid = zorGetCardinals(connection.get(), active.first(), atoms[1]);
    return pid.isEmpty() ? -1 : int(pid.first());
}

bool ownFocusTakesText()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (auto *combo = qobject_cast<QComboBox *>(focus))
        return combo->isEditable();
    return qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus)
           || qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus);
}

bool hasState(AtspiAccessible *accessible, AtspiStateType state)
{
    AtspiStateSet *states = atspi_accessible_get_state_set(accessible);
    const bool has = states && atspi_state_set_contains(states, state);
    if (states)
        g_object_unref(states);
    return has;
}

bool takesText(AtspiAccessible *accessible)
{
    GError *error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(accessible, &error);
    g_clear_error(&error);
    switch (role) {
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_DOCUMENT_WEB:
        return true;
    case ATSPI_ROLE_COMBO_BOX:
        return hasState(accessible, ATSPI_STATE_EDITABLE);
    default:
        return false;
    }
}

AtspiAccessible *applicationOf(int pid)
{
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    AtspiAccessible *match = nullptr;
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop, &error);
    g_clear_error(&error);
    for (gint i = 0; i < count && !match; ++i) {
        AtspiAccessible *application = atspi_accessible_get_child_at_index(desktop, i, &error);
        g_clear_error(&error);
        if (!application)
            continue;
        if (int(atspi_accessible_get_process_id(application, &error)) == pid && !error)
            match = application;
        else
            g_object_unref(application);
        g_clear_error(&error);
    }
    g_object_unref(desktop);
    return match;
}

// Breadth-first through the showing part of the application's tree, bounded.
// Takes the reference to `application`. The lock is held for one node at a
// time, so the element finder's thread is never held off for a whole walk.
bool focusedElementTakesText(AtspiAccessible *application)
{
    QQueue<AtspiAccessible *> queue;
    queue.enqueue(application);
    bool result = false;
    bool found = false;
    for (int visited = 0; !queue.isEmpty() && !found && visited < kMaxVisited; ++visited) {
        ZorAtspiLock lock;
        AtspiAccessible *node = queue.dequeue();
        if (hasState(node, ATSPI_STATE_FOCUSED)) {
            found = true;
            result = takesText(node);
        } else if (node == application || hasState(node, ATSPI_STATE_SHOWING)) {
            GError *error = nullptr;
            const gint count = atspi_accessible_get_child_count(node, &error);
            g_clear_error(&error);
            for (gint i = 0; i < count; ++i) {
                if (AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, &error))
                    queue.enqueue(child);
                g_clear_error(&error);
            }
        }
        g_object_unref(node);
    }
    ZorAtspiLock lock;
    for (AtspiAccessible *left : queue)
        g_object_unref(left);
    return result;
}

class ZorFocusBackendX11 : public ZorFocusBackend
{
public:
    bool hasSystemInputFocus() override
    {
        const int pid = activeWindowPid();
        if (pid <= 0)
            return false;
        // Our own process answers AT-SPI on this very thread: ask Qt instead.
        if (pid == int(getpid()))
            return ownFocusTakesText();
        if (!ZorAtspiAccess::ready())
            return false;
        AtspiAccessible *application = nullptr;
        {
            ZorAtspiLock lock;
            application = applicationOf(pid);
        }
        return application && focusedElementTakesText(application);
    }

    bool pasteToFocusedInput() override
    {
        ZorXcbConnection *connection = zorInputConnection();
        if (!connection) {
            qWarning() << "[ZorFocusBackendX11::pasteToFocusedInput] No XTest connection";
            return false;
        }
        xcb_connection_t *c = connection->get();
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
        if (!symbols)
            return false;
        xcb_keycode_t *control = xcb_key_symbols_get_keycode(symbols, kControlL);
        xcb_keycode_t *v = xcb_key_symbols_get_keycode(symbols, kLowerV);
        const bool sent = control && v && *control && *v;
        if (sent) {
            zorFakeKey(c, *control, true);
            zorFakeKey(c, *v, true);
            zorFakeKey(c, *v, false);
            zorFakeKey(c, *control, false);
            // A round trip: the server has taken the events when it answers.
            ZorXcbReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        } else {
            qWarning() << "[ZorFocusBackendX11::pasteToFocusedInput] No key code for Control or V";
        }
        std::free(control);
        std::free(v);
        xcb_key_symbols_free(symbols);
        return sent && !xcb_connection_has_error(c);
    }
};

} // namespace

void zorRegisterPlatformHooks()
{
    ZorFocusUtils::setBackend(std::make_shared<ZorFocusBackendX11>());
    zorRegisterTouchpadPinchBackend();
}
