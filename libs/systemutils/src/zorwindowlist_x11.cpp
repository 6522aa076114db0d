#include "zorwindowlist_p.h"

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"

#include <QDebug>
#include <QFile>

#include <algorithm>

namespace {

enum Atom {
    ClientListStacking,
    ClientList,
    WmPid,
    WmName,
    Utf8String,
    FrameExtents,
    WmState,
    StateHidden,
    StateAbove,
    StateFullScreen,
    WindowType,
    TypeDesktop,
    TypeDock,
    TypeNotification,
    WmDesktop,
    CurrentDesktop,
    ActiveWindow,
    IcccmWmState,
    NotRecord,
    AtomCount
};

const std::vector<const char *> &atomNames()
{
    static const std::vector<const char *> names = {
        "_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING",
        "_NET_FRAME_EXTENTS", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE",
        "_NET_WM_STATE_FULLSCREEN", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP",
        "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP",
        "_NET_ACTIVE_WINDOW", "WM_STATE", "_ZORBEL_WINDOW_NOT_RECORD"};
    return names;
}

// A connection with the atoms this file uses.
struct Session
{
    ZorXcbConnection connection;
    std::vector<xcb_atom_t> atoms;

    Session()
    {
        if (connection.isValid())
            atoms = zorInternAtoms(connection.get(), atomNames());
    }
    bool ok() const { return connection.isValid() && atoms.size() == AtomCount; }
    xcb_connection_t *c() const { return connection.get(); }
    xcb_atom_t operator[](Atom a) const { return atoms[a]; }
};

QString ownerNameOf(const Session &s, xcb_window_t window, int pid)
{
    // WM_CLASS holds "instance\0Class\0"; the class is the application's name.
    const std::optional<ZorXcbProperty> wmClass = zorGetProperty(s.c(), window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (wmClass) {
        const QList<QByteArray> parts = wmClass->data.split('\0');
        if (parts.size() >= 2 && !parts.at(1).isEmpty())
            return QString::fromLocal8Bit(parts.at(1));
    }
    if (pid > 0) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly))
            return QString::fromLocal8Bit(comm.readAll().trimmed());
    }
    return QString();
}

QString titleOf(const Session &s, xcb_window_t window)
{
    const QString utf8 = zorGetUtf8String(s.c(), window, s[WmName]);
    if (!utf8.isEmpty())
        return utf8;
    const std::optional<ZorXcbProperty> name = zorGetProperty(s.c(), window, XCB_ATOM_WM_NAME);
    if (!name || name->format != 8)
        return QString();
    return QString::fromLatin1(name->data).remove(QChar(0));
}

// Client rectangle on the root, grown by the decoration the window manager
// reports, so it matches what the user sees as the window.
std::optional<QRect> frameRectOf(const Session &s, xcb_window_t window)
{
    xcb_connection_t *c = s.c();
    auto geometryCookie = xcb_get_geometry(c, window);
    auto translateCookie = xcb_translate_coordinates(c, window, s.connection.root(), 0, 0);
    ZorXcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    ZorXcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, translateCookie, nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    QRect rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    const QVector<uint32_t> extents = zorGetCardinals(c, window, s[FrameExtents]);
    if (extents.size() == 4)
        rect.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    return rect;
}

bool isViewable(const Session &s, xcb_window_t window)
{
    ZorXcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(s.c(), xcb_get_window_attributes(s.c(), window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<ZorNativeWindow> describe(const Session &s, xcb_window_t window, int currentDesktop, bool checkMapped)
{
    ZorNativeWindow result;
    result.id = window;
    const QVector<uint32_t> states = zorGetCardinals(s.c(), window, s[WmState], XCB_ATOM_ATOM);
    if (states.contains(s[StateHidden]))
        return std::nullopt;
    const QVector<uint32_t> desktop = zorGetCardinals(s.c(), window, s[WmDesktop]);
    if (currentDesktop >= 0 && !desktop.isEmpty() && desktop.first() != 0xffffffffu
        && int(desktop.first()) != currentDesktop)
        return std::nullopt;
    if (checkMapped && !isViewable(s, window))
        return std::nullopt;
    const std::optional<QRect> rect = frameRectOf(s, window);
    if (!rect)
        return std::nullopt; // gone meanwhile
    const QVector<uint32_t> types = zorGetCardinals(s.c(), window, s[WindowType], XCB_ATOM_ATOM);
    const QVector<uint32_t> pid = zorGetCardinals(s.c(), window, s[WmPid]);
    WinRect &info = result.info;
    info.rect = *rect;
    info.pid = pid.isEmpty() ? 0 : int(pid.first());
    info.title = titleOf(s, window);
    info.ownerName = ownerNameOf(s, window, info.pid);
    if (types.contains(s[TypeDesktop]))
        info.layer = ZorWindowLayer::Desktop;
    else if (types.contains(s[TypeDock]))
        info.layer = ZorWindowLayer::Dock;
    else if (types.contains(s[TypeNotification]))
        info.layer = ZorWindowLayer::Notification;
    else if (states.contains(s[StateAbove]))
        info.layer = ZorWindowLayer::Above;
    result.fullScreen = states.contains(s[StateFullScreen]);
    result.notRecord = !zorGetCardinals(s.c(), window, s[NotRecord]).isEmpty();
    return result;
}

bool hasWmState(const Session &s, xcb_window_t window)
{
    return zorGetProperty(s.c(), window, s[IcccmWmState], XCB_ATOM_ANY, 1).has_value();
}

// Without an EWMH window manager: the root's mapped children, topmost first,
// each standing for the client inside it.
QVector<xcb_window_t> clientsFromTree(const Session &s)
{
    QVector<xcb_window_t> clients;
    ZorXcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(s.c(), xcb_query_tree(s.c(), s.connection.root()), nullptr));
    if (!tree)
        return clients;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        const xcb_window_t top = children[i];
        if (!isViewable(s, top))
            continue;
        if (hasWmState(s, top)) {
            clients << top;
            continue;
        }
        ZorXcbReply<xcb_query_tree_reply_t> inner(xcb_query_tree_reply(s.c(), xcb_query_tree(s.c(), top), nullptr));
        if (!inner)
            continue;
        const xcb_window_t *grand = xcb_query_tree_children(inner.get());
        for (int j = 0; j < xcb_query_tree_children_length(inner.get()); ++j) {
            if (hasWmState(s, grand[j])) {
                clients << grand[j];
                break;
            }
        }
    }
    return clients;
}

} // namespace

namespace ZorWindowsX11 {

QList<ZorNativeWindow> readStack()
{
    QList<ZorNativeWindow> windows;
    Session s;
    if (!s.ok())
        return windows;
    const xcb_window_t root = s.connection.root();
    const QVector<uint32_t> current = zorGetCardinals(s.c(), root, s[CurrentDesktop]);
    const int currentDesktop = current.isEmpty() ? -1 : int(current.first());
    QVector<uint32_t> stacking = zorGetCardinals(s.c(), root, s[ClientListStacking], XCB_ATOM_WINDOW);
    const bool fromTree = stacking.isEmpty();
    QVector<xcb_window_t> clients;
    if (fromTree)
        clients = clientsFromTree(s);
    else
        clients = QVector<xcb_window_t>(stacking.crbegin(), stacking.crend()); // EWMH lists bottom to top
    for (xcb_window_t window : clients) {
        if (std::optional<ZorNativeWindow> w = describe(s, window, currentDesktop, !fromTree))
            windows << *w;
    }
    return windows;
}

QSet<quint64> clientWindowsOf(const QVector<quint64> &handles)
{
    QSet<quint64> clients;
    if (handles.isEmpty())
        return clients;
    Session s;
    if (!s.ok())
        return clients;
    for (quint64 handle : handles) {
        // Walk up from the handle to the window that carries WM_STATE.
        xcb_window_t window = xcb_window_t(handle);
        for (int depth = 0; window != XCB_WINDOW_NONE && window != s.connection.root() && depth < 64; ++depth) {
            if (hasWmState(s, window)) {
                clients.insert(window);
                break;
            }
            ZorXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(s.c(), xcb_query_tree(s.c(), window), nullptr));
            window = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        }
        // An unmapped window has no WM_STATE yet: exclude it by its own id.
        clients.insert(handle);
    }
    return clients;
}

bool activeWindow(ZorNativeWindow *window)
{
    Session s;
    if (!s.ok())
        return false;
    const QVector<uint32_t> active = zorGetCardinals(s.c(), s.connection.root(), s[ActiveWindow], XCB_ATOM_WINDOW);
    if (active.isEmpty() || active.first() == XCB_WINDOW_NONE)
        return false;
    std::optional<ZorNativeWindow> described = describe(s, active.first(), -1, false);
    if (!described)
        return false;
    *window = *described;
    return true;
}

bool setNotRecord(quint64 handle, bool notRecord)
{
    Session s;
    if (!s.ok() || handle == 0)
        return false;
    const xcb_window_t window = xcb_window_t(handle);
    if (notRecord) {
        const uint32_t one = 1;
        return zorXcbCheck(s.c(), xcb_change_property_checked(s.c(), XCB_PROP_MODE_REPLACE, window, s[NotRecord],
                                                               XCB_ATOM_CARDINAL, 32, 1, &one));
    }
    return zorXcbCheck(s.c(), xcb_delete_property_checked(s.c(), window, s[NotRecord]));
}

bool isNotRecord(quint64 handle)
{
    Session s;
    if (!s.ok())
        return false;
    const std::optional<ZorXcbProperty> prop = zorGetProperty(s.c(), xcb_window_t(handle), s[NotRecord]);
    if (!prop && !isViewable(s, xcb_window_t(handle))) {
        ZorXcbReply<xcb_get_geometry_reply_t> alive(
            xcb_get_geometry_reply(s.c(), xcb_get_geometry(s.c(), xcb_window_t(handle)), nullptr));
        if (!alive)
            qWarning().noquote() << "GetWindowIsNotRecord: Failed to get window info for windowId:" << handle;
    }
    return prop.has_value();
}

QSet<qint64> windowedPids()
{
    QSet<qint64> pids;
    Session s;
    if (!s.ok())
        return pids;
    const QVector<uint32_t> clients = zorGetCardinals(s.c(), s.connection.root(), s[ClientList], XCB_ATOM_WINDOW);
    for (uint32_t window : clients) {
        const qint64 pid = zorWindowPid(s.c(), window, s[WmPid]);
        if (pid > 0)
            pids.insert(pid);
    }
    return pids;
}

} // namespace ZorWindowsX11
