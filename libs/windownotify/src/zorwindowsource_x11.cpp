#include "zorwindowsource_x11_p.h"

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"


#include <unistd.h>

namespace {

class ZorWindowSourceX11 final : public ZorWindowSource
{
public:
    ZorWindowSourceX11()
    {
        if (!m_conn.isValid())
            return;
        m_atoms = zorInternAtoms(m_conn.get(), {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP",
                                                "_NET_WM_WINDOW_TYPE_DOCK", "_NET_ACTIVE_WINDOW", "_NET_WM_PID"});
        // The window manager announces each change of the front window as a
        // property change on the root window.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_conn.get(), m_conn.root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_conn.get());
    }

    int changeDescriptor() override { return m_conn.isValid() ? xcb_get_file_descriptor(m_conn.get()) : -1; }

    bool takeChanges() override
    {
        bool changed = false;
        while (ZorXcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_conn.get())}) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            changed = changed || notify->atom == m_atoms[ActiveWindow];
        }
        return changed;
    }

    std::optional<QVector<ZorWindowEntry>> windowsFrontToBack() override
    {
        if (!m_conn.isValid())
            return std::nullopt;
        xcb_connection_t *c = m_conn.get();
        const std::optional<xcb_window_t> active = zorActiveWindow(c, m_conn.root(), m_atoms[ActiveWindow]);
        if (!active)
            return std::nullopt;
        QVector<ZorWindowEntry> list;
        if (*active == XCB_WINDOW_NONE)
            return list;
        ZorWindowEntry entry;
        entry.windowId = *active;
        entry.processId = zorWindowPid(c, *active, m_atoms[WmPid]);
        entry.layer = isOrdinary(*active) ? 0 : 1;
        list.append(entry);
        return list;
    }

    QString processPath(qint64 processId) override
    {
        char buffer[4096] = {};
        const QByteArray link = "/proc/" + QByteArray::number(processId) + "/exe";
        const ssize_t length = readlink(link.constData(), buffer, sizeof(buffer) - 1);
        return length > 0 ? QString::fromLocal8Bit(buffer, int(length)) : QString();
    }

private:
    // Desktops and docks stand for the system's layers above and below the
    // ordinary windows.
    bool isOrdinary(xcb_window_t window)
    {
        const QVector<uint32_t> types = zorGetCardinals(m_conn.get(), window, m_atoms[WindowType], XCB_ATOM_ATOM);
        return !types.contains(m_atoms[TypeDesktop]) && !types.contains(m_atoms[TypeDock]);
    }

    // Interned once: the source is read at every change of the front window.
    enum Atom { WindowType, TypeDesktop, TypeDock, ActiveWindow, WmPid };
    ZorXcbConnection m_conn;
    std::vector<xcb_atom_t> m_atoms;
};

} // namespace

std::unique_ptr<ZorWindowSource> zorCreateDesktopWindowSource()
{
    return std::make_unique<ZorWindowSourceX11>();
}
