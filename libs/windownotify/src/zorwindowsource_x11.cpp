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
        if (m_conn.isValid())
            m_atoms = zorInternAtoms(m_conn.get(), {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP",
                                                    "_NET_WM_WINDOW_TYPE_DOCK", "_NET_ACTIVE_WINDOW", "_NET_WM_PID"});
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

    // Interned once: the source is polled several times a second.
    enum Atom { WindowType, TypeDesktop, TypeDock, ActiveWindow, WmPid };
    ZorXcbConnection m_conn;
    std::vector<xcb_atom_t> m_atoms;
};

} // namespace

std::unique_ptr<ZorWindowSource> zorCreateDesktopWindowSource()
{
    return std::make_unique<ZorWindowSourceX11>();
}
