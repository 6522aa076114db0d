#include "zordesktops.h"

#include "zorwindowlevel_p.h"

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"

#include <QWidget>
#include <QWindow>
#include <QX11Info>

namespace {

constexpr uint32_t kAllDesktops = 0xFFFFFFFF;

// Puts a window on an EWMH desktop: the property for a window the window
// manager does not manage yet, a message for one it does.
void setWindowDesktop(xcb_window_t window, uint32_t desktop, bool mapped)
{
    xcb_connection_t *c = QX11Info::connection();
    const xcb_atom_t atom = zorInternAtom(c, "_NET_WM_DESKTOP");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_CARDINAL, 32, 1, &desktop);
    if (mapped)
        zorSendRootMessage(c, QX11Info::appRootWindow(), window, atom, {desktop, 2, 0, 0, 0});
    xcb_flush(c);
}

std::optional<uint32_t> rootCardinal(const char *name)
{
    xcb_connection_t *c = QX11Info::connection();
    if (!c)
        return std::nullopt;
    const QVector<uint32_t> values = zorGetCardinals(c, QX11Info::appRootWindow(), zorInternAtom(c, name));
    if (values.isEmpty())
        return std::nullopt;
    return values.front();
}

} // namespace

void SetWindowOnAllDesktops(QWidget *widget, bool onAll)
{
    if (!widget || !QX11Info::connection())
        return;
    QWidget *top = widget->window();
    const uint32_t desktop = onAll ? kAllDesktops : rootCardinal("_NET_CURRENT_DESKTOP").value_or(0);
    setWindowDesktop(xcb_window_t(top->winId()), desktop, top->isVisible());
    zorKeepOnAllDesktops(top->windowHandle(), onAll);
}

bool SetMacWindowsOnDesktop(const QList<quint64> &handles, quint64 desktopId)
{
    if (desktopId == 0 || handles.isEmpty()) {
        qWarning("[PinWindowMacUtils::SetMacWindowsOnDesktop] Invalid windows or desktop ID");
        return false;
    }
    const std::optional<uint32_t> count = rootCardinal("_NET_NUMBER_OF_DESKTOPS");
    if (!count || desktopId > *count) {
        qWarning("[PinWindowMacUtils::SetMacWindowsOnDesktop] Spaces APIs are unavailable");
        return false;
    }
    QList<QWidget *> windows;
    for (quint64 handle : handles) {
        QWidget *widget = handle ? QWidget::find(WId(handle)) : nullptr;
        if (!widget) {
            qWarning("[PinWindowMacUtils::SetMacWindowsOnDesktop] Native window is unavailable");
            return false;
        }
        windows.append(widget->window());
    }
    // Moving to one desktop also ends being on all of them.
    for (QWidget *top : qAsConst(windows)) {
        setWindowDesktop(xcb_window_t(top->winId()), uint32_t(desktopId - 1), top->isVisible());
        zorKeepOnAllDesktops(top->windowHandle(), false);
    }
    return true;
}

bool SetMacWindowOnDesktop(QWidget *widget, quint64 desktopId)
{
    if (!widget) {
        qWarning("[PinWindowMacUtils::SetMacWindowOnDesktop] Window is null");
        return false;
    }
    return SetMacWindowsOnDesktop({quint64(widget->window()->winId())}, desktopId);
}

quint64 GetMacActiveDesktopId()
{
    const std::optional<uint32_t> current = rootCardinal("_NET_CURRENT_DESKTOP");
    if (!current) {
        qWarning("[PinWindowMacUtils::GetMacActiveDesktopId] Spaces APIs are unavailable");
        return 0;
    }
    return quint64(*current) + 1;
}

QList<MacVirtualDesktop> GetMacVirtualDesktops()
{
    const std::optional<uint32_t> count = rootCardinal("_NET_NUMBER_OF_DESKTOPS");
    if (!count || *count == 0) {
        qWarning("[PinWindowMacUtils::GetMacVirtualDesktops] Spaces API is unavailable");
        return {MacVirtualDesktop()};
    }
    // EWMH desktops are all ordinary ones; full-screen windows stay on them.
    QList<MacVirtualDesktop> desktops;
    for (uint32_t i = 0; i < *count; ++i)
        desktops.append({quint64(i) + 1, false, QString()});
    return desktops;
}

void SetMacPopupWindowOwner(QWidget *popup, QWidget *owner)
{
    if (!popup || !owner || popup == owner)
        return;
    popup->winId();
    owner->winId();
    QWindow *popupWindow = popup->window()->windowHandle();
    QWindow *ownerWindow = owner->window()->windowHandle();
    if (popupWindow && ownerWindow && popupWindow != ownerWindow && popupWindow->transientParent() != ownerWindow)
        popupWindow->setTransientParent(ownerWindow);
}
