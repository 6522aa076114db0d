#include "zorwindowlist_p.h"

#include "zorscreenpixels.h"
#include "zorxcb_x11.h"
#include "zorxinput_x11.h"

#include <QDebug>
#include <QFile>
#include <QGlobalStatic>
#include <QMutex>

#include <memory>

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

// The connection this file reads windows on, with its atoms interned once.
// One is kept for the process (XCB connections are thread-safe) and replaced
// after an error, e.g. when the server went away.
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
    xcb_window_t root() const { return connection.root(); }
    xcb_atom_t operator[](Atom a) const { return atoms[a]; }
};

using SessionPtr = std::shared_ptr<const Session>;

struct SessionHolder
{
    QMutex mutex;
    SessionPtr current;
};
Q_GLOBAL_STATIC(SessionHolder, sessionHolder)

// The process's session, reopened when the last one failed; null when no
// connection can be made now, or when the process is already tearing down
// its statics and a late caller asks.
SessionPtr session()
{
    SessionHolder *holder = sessionHolder();
    if (!holder)
        return nullptr;
    QMutexLocker lock(&holder->mutex);
    if (holder->current && holder->current->ok())
        return holder->current;
    holder->current.reset();
    auto fresh = std::make_shared<const Session>();
    if (fresh->ok())
        holder->current = fresh;
    return holder->current;
}

// Reads many windows in one round trip: `send` queues every request of a
// window, `take` collects its replies (freeing each), so a caller sends for
// all windows before it takes any.
class WindowBatch
{
public:
    WindowBatch(const Session &s, int currentDesktop) : m_s(s), m_currentDesktop(currentDesktop) {}

    void send(xcb_window_t window, bool checkMapped)
    {
        xcb_connection_t *c = m_s.c();
        Requests r;
        r.window = window;
        r.checkMapped = checkMapped;
        r.states = zorRequestProperty(c, window, m_s[WmState], XCB_ATOM_ATOM);
        r.desktop = zorRequestProperty(c, window, m_s[WmDesktop], XCB_ATOM_CARDINAL);
        if (checkMapped)
            r.attributes = xcb_get_window_attributes(c, window);
        r.geometry = xcb_get_geometry(c, window);
        r.origin = xcb_translate_coordinates(c, window, m_s.root(), 0, 0);
        r.extents = zorRequestProperty(c, window, m_s[FrameExtents], XCB_ATOM_CARDINAL);
        r.types = zorRequestProperty(c, window, m_s[WindowType], XCB_ATOM_ATOM);
        r.pid = zorRequestProperty(c, window, m_s[WmPid], XCB_ATOM_CARDINAL);
        r.netName = zorRequestProperty(c, window, m_s[WmName]);
        r.name = zorRequestProperty(c, window, XCB_ATOM_WM_NAME);
        r.wmClass = zorRequestProperty(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        r.notRecord = zorRequestProperty(c, window, m_s[NotRecord], XCB_ATOM_CARDINAL);
        m_pending.push_back(r);
    }

    // The windows in the order they were sent, without those that are hidden,
    // on another desktop, unmapped (when asked) or gone meanwhile.
    QList<ZorNativeWindow> take()
    {
        QList<ZorNativeWindow> windows;
        for (const Requests &r : m_pending) {
            if (std::optional<ZorNativeWindow> w = takeOne(r))
                windows << *w;
        }
        m_pending.clear();
        return windows;
    }

private:
    struct Requests
    {
        xcb_window_t window = XCB_WINDOW_NONE;
        bool checkMapped = false;
        xcb_get_property_cookie_t states, desktop, extents, types, pid, netName, name, wmClass, notRecord;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };

    std::optional<ZorNativeWindow> takeOne(const Requests &r) const
    {
        xcb_connection_t *c = m_s.c();
        // Every reply is taken, even of a window that is skipped, so none is
        // left queued on the shared connection.
        const QVector<uint32_t> states = zorCardinalsOf(zorTakeProperty(c, r.states));
        const QVector<uint32_t> desktop = zorCardinalsOf(zorTakeProperty(c, r.desktop));
        ZorXcbReply<xcb_get_window_attributes_reply_t> attributes(
            r.checkMapped ? xcb_get_window_attributes_reply(c, r.attributes, nullptr) : nullptr);
        ZorXcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, r.geometry, nullptr));
        ZorXcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, r.origin, nullptr));
        const QVector<uint32_t> extents = zorCardinalsOf(zorTakeProperty(c, r.extents));
        const QVector<uint32_t> types = zorCardinalsOf(zorTakeProperty(c, r.types));
        const QVector<uint32_t> pid = zorCardinalsOf(zorTakeProperty(c, r.pid));
        const std::optional<ZorXcbProperty> netName = zorTakeProperty(c, r.netName);
        const std::optional<ZorXcbProperty> name = zorTakeProperty(c, r.name);
        const std::optional<ZorXcbProperty> wmClass = zorTakeProperty(c, r.wmClass);
        const bool notRecord = !zorCardinalsOf(zorTakeProperty(c, r.notRecord)).isEmpty();

        if (states.contains(m_s[StateHidden]))
            return std::nullopt;
        if (m_currentDesktop >= 0 && !desktop.isEmpty() && desktop.first() != 0xffffffffu
            && int(desktop.first()) != m_currentDesktop)
            return std::nullopt;
        if (r.checkMapped && (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE))
            return std::nullopt;
        if (!geometry || !origin)
            return std::nullopt; // gone meanwhile

        ZorNativeWindow result;
        result.id = r.window;
        WinRect &info = result.info;
        // Client rectangle on the root, grown by the decoration the window
        // manager reports, so it matches what the user sees as the window.
        QRect device(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        if (extents.size() == 4)
            device.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        info.rect = device;
        info.pid = pid.isEmpty() ? 0 : int(pid.first());
        info.title = titleOf(netName, name);
        info.ownerName = ownerNameOf(wmClass, info.pid);
        if (types.contains(m_s[TypeDesktop]))
            info.layer = ZorWindowLayer::Desktop;
        else if (types.contains(m_s[TypeDock]))
            info.layer = ZorWindowLayer::Dock;
        else if (types.contains(m_s[TypeNotification]))
            info.layer = ZorWindowLayer::Notification;
        else if (states.contains(m_s[StateAbove]))
            info.layer = ZorWindowLayer::Above;
        result.fullScreen = states.contains(m_s[StateFullScreen]);
        result.notRecord = notRecord;
        return result;
    }

    static QString titleOf(const std::optional<ZorXcbProperty> &netName, const std::optional<ZorXcbProperty> &name)
    {
        const QString utf8 = zorUtf8StringOf(netName);
        if (!utf8.isEmpty())
            return utf8;
        if (!name || name->format != 8)
            return QString();
        return QString::fromLatin1(name->data).remove(QChar(0));
    }

    static QString ownerNameOf(const std::optional<ZorXcbProperty> &wmClass, int pid)
    {
        // WM_CLASS holds "instance\0Class\0"; the class is the application's name.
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

    const Session &m_s;
    const int m_currentDesktop;
    std::vector<Requests> m_pending;
};

// Whether each window carries WM_STATE (a client the window manager knows),
// asked for all of them in one round trip.
QVector<bool> haveWmState(const Session &s, const QVector<xcb_window_t> &windows)
{
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(size_t(windows.size()));
    for (xcb_window_t window : windows)
        cookies.push_back(zorRequestProperty(s.c(), window, s[IcccmWmState], XCB_ATOM_ANY, 1));
    QVector<bool> result;
    result.reserve(windows.size());
    for (xcb_get_property_cookie_t cookie : cookies)
        result << zorTakeProperty(s.c(), cookie).has_value();
    return result;
}

// The children of each window, bottom to top, in one round trip; a window
// that is gone has none. `parents` receives each window's parent when given.
QVector<QVector<xcb_window_t>> childrenOf(const Session &s, const QVector<xcb_window_t> &windows,
                                          QVector<xcb_window_t> *parents = nullptr)
{
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(size_t(windows.size()));
    for (xcb_window_t window : windows)
        cookies.push_back(xcb_query_tree(s.c(), window));
    QVector<QVector<xcb_window_t>> result;
    result.reserve(windows.size());
    for (xcb_query_tree_cookie_t cookie : cookies) {
        ZorXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(s.c(), cookie, nullptr));
        QVector<xcb_window_t> children;
        if (tree) {
            const xcb_window_t *ids = xcb_query_tree_children(tree.get());
            children = QVector<xcb_window_t>(ids, ids + xcb_query_tree_children_length(tree.get()));
        }
        if (parents)
            *parents << (tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE));
        result << children;
    }
    return result;
}

// Without an EWMH window manager: the root's mapped children, topmost first,
// each standing for the client inside it (itself when it carries WM_STATE,
// else its first child that does). Read level by level.
QVector<xcb_window_t> clientsFromTree(const Session &s)
{
    const QVector<xcb_window_t> stack = childrenOf(s, {s.root()}).first();
    const QVector<xcb_window_t> tops(stack.crbegin(), stack.crend());

    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    attributeCookies.reserve(size_t(tops.size()));
    for (xcb_window_t top : tops)
        attributeCookies.push_back(xcb_get_window_attributes(s.c(), top));
    const QVector<bool> topIsClient = haveWmState(s, tops);
    QVector<xcb_window_t> mapped;
    QVector<bool> mappedIsClient;
    for (int i = 0; i < tops.size(); ++i) {
        ZorXcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(s.c(), attributeCookies[size_t(i)], nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            mapped << tops.at(i);
            mappedIsClient << topIsClient.at(i);
        }
    }

    QVector<xcb_window_t> frames;
    for (int i = 0; i < mapped.size(); ++i) {
        if (!mappedIsClient.at(i))
            frames << mapped.at(i);
    }
    const QVector<QVector<xcb_window_t>> inner = childrenOf(s, frames);
    QVector<xcb_window_t> grandchildren;
    for (const QVector<xcb_window_t> &children : inner)
        grandchildren += children;
    const QVector<bool> grandchildIsClient = haveWmState(s, grandchildren);

    QVector<xcb_window_t> clients;
    int frame = 0;
    int grandchild = 0;
    for (int i = 0; i < mapped.size(); ++i) {
        if (mappedIsClient.at(i)) {
            clients << mapped.at(i);
            continue;
        }
        const QVector<xcb_window_t> &children = inner.at(frame++);
        for (int j = 0; j < children.size(); ++j) {
            if (grandchildIsClient.at(grandchild + j)) {
                clients << children.at(j);
                break;
            }
        }
        grandchild += children.size();
    }
    return clients;
}

} // namespace

namespace ZorWindowsX11 {

QList<ZorNativeWindow> readStack()
{
    const SessionPtr s = session();
    if (!s)
        return {};
    xcb_connection_t *c = s->c();
    const xcb_get_property_cookie_t currentCookie =
        zorRequestProperty(c, s->root(), (*s)[CurrentDesktop], XCB_ATOM_CARDINAL);
    const xcb_get_property_cookie_t stackingCookie =
        zorRequestProperty(c, s->root(), (*s)[ClientListStacking], XCB_ATOM_WINDOW);
    const QVector<uint32_t> current = zorCardinalsOf(zorTakeProperty(c, currentCookie));
    const QVector<uint32_t> stacking = zorCardinalsOf(zorTakeProperty(c, stackingCookie));
    const int currentDesktop = current.isEmpty() ? -1 : int(current.first());
    const bool fromTree = stacking.isEmpty();
    QVector<xcb_window_t> clients;
    if (fromTree)
        clients = clientsFromTree(*s);
    else
        clients = QVector<xcb_window_t>(stacking.crbegin(), stacking.crend()); // EWMH lists bottom to top
    WindowBatch batch(*s, currentDesktop);
    for (xcb_window_t window : clients)
        batch.send(window, !fromTree);
    return batch.take();
}

QSet<quint64> clientWindowsOf(const QVector<quint64> &handles)
{
    QSet<quint64> clients;
    if (handles.isEmpty())
        return clients;
    const SessionPtr s = session();
    if (!s)
        return clients;
    // Walk up from every handle at once to the window that carries WM_STATE,
    // one level per round trip.
    QVector<xcb_window_t> walking;
    for (quint64 handle : handles) {
        if (xcb_window_t(handle) != XCB_WINDOW_NONE && xcb_window_t(handle) != s->root())
            walking << xcb_window_t(handle);
        // An unmapped window has no WM_STATE yet: exclude it by its own id.
        clients.insert(handle);
    }
    for (int depth = 0; !walking.isEmpty() && depth < 64; ++depth) {
        QVector<xcb_window_t> parents;
        const QVector<bool> isClient = haveWmState(*s, walking);
        childrenOf(*s, walking, &parents);
        QVector<xcb_window_t> next;
        for (int i = 0; i < walking.size(); ++i) {
            if (isClient.at(i))
                clients.insert(walking.at(i));
            else if (parents.at(i) != XCB_WINDOW_NONE && parents.at(i) != s->root())
                next << parents.at(i);
        }
        walking = next;
    }
    return clients;
}

bool activeWindow(ZorNativeWindow *window)
{
    const SessionPtr s = session();
    if (!s)
        return false;
    const QVector<uint32_t> active = zorGetCardinals(s->c(), s->root(), (*s)[ActiveWindow], XCB_ATOM_WINDOW);
    if (active.isEmpty() || active.first() == XCB_WINDOW_NONE)
        return false;
    WindowBatch batch(*s, -1);
    batch.send(active.first(), false);
    const QList<ZorNativeWindow> described = batch.take();
    if (described.isEmpty())
        return false;
    *window = described.first();
    return true;
}

bool setNotRecord(quint64 handle, bool notRecord)
{
    const SessionPtr s = session();
    if (!s || handle == 0)
        return false;
    const xcb_window_t window = xcb_window_t(handle);
    if (notRecord) {
        const uint32_t one = 1;
        return zorXcbCheck(s->c(), xcb_change_property_checked(s->c(), XCB_PROP_MODE_REPLACE, window,
                                                                (*s)[NotRecord], XCB_ATOM_CARDINAL, 32, 1, &one));
    }
    return zorXcbCheck(s->c(), xcb_delete_property_checked(s->c(), window, (*s)[NotRecord]));
}

bool isNotRecord(quint64 handle)
{
    const SessionPtr s = session();
    if (!s)
        return false;
    xcb_connection_t *c = s->c();
    const xcb_window_t window = xcb_window_t(handle);
    const xcb_get_property_cookie_t propCookie = zorRequestProperty(c, window, (*s)[NotRecord]);
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(c, window);
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(c, window);
    const bool marked = zorTakeProperty(c, propCookie).has_value();
    ZorXcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    ZorXcbReply<xcb_get_geometry_reply_t> alive(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    if (!marked && !viewable && !alive)
        qWarning().noquote() << "GetWindowIsNotRecord: Failed to get window info for windowId:" << handle;
    return marked;
}

QSet<qint64> windowedPids()
{
    QSet<qint64> pids;
    const SessionPtr s = session();
    if (!s)
        return pids;
    xcb_connection_t *c = s->c();
    const QVector<uint32_t> clients = zorGetCardinals(c, s->root(), (*s)[ClientList], XCB_ATOM_WINDOW);
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(size_t(clients.size()));
    for (uint32_t window : clients)
        cookies.push_back(zorRequestProperty(c, window, (*s)[WmPid], XCB_ATOM_CARDINAL));
    QVector<xcb_window_t> withoutPid;
    for (int i = 0; i < clients.size(); ++i) {
        const QVector<uint32_t> pid = zorCardinalsOf(zorTakeProperty(c, cookies[size_t(i)]));
        if (!pid.isEmpty() && pid.first() > 0)
            pids.insert(pid.first());
        else
            withoutPid << clients.at(i);
    }
    // Clients without _NET_WM_PID: the X-Resource extension knows the owner.
    for (xcb_window_t window : withoutPid) {
        const qint64 pid = zorWindowPid(c, window, (*s)[WmPid]);
        if (pid > 0)
            pids.insert(pid);
    }
    return pids;
}

} // namespace ZorWindowsX11
