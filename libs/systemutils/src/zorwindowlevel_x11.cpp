// Window levels on X11: a window with a level above 0 asks the window
// manager to keep it above normal windows (_NET_WM_STATE_ABOVE). Among our
// own windows, a keeper watches the window manager's stacking list and
// restacks them by level whenever the window manager puts a lower one on top;
// another asks again for the states a managed window of ours lost (see
// zorKeepWindowStates).
// It asks for as few raises as put them in order, and does not ask again
// while the window manager is still working through what it was asked: a
// raise repeated over an order already mended would undo it, and a slow
// window manager would be kept busy by the keeper's own requests.
//
// Requests about a window of ours go over Qt's connection, after the
// requests that made the window. Qt's stays-on-top flag is not used: a
// window shown again with it is not managed again by some window managers.

#include "zorwindowlevel_p.h"

#include "zorwindowfocus_p.h"

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QX11Info>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {

const char kLevelProperty[] = "zorWindowLevel";
// Set on the native window of a window that floats on its own.
const char kOutOfTaskBarsProperty[] = "zorOutOfTaskBars";
// Set on the native window of a window asked to be on all desktops.
const char kOnAllDesktopsProperty[] = "zorOnAllDesktops";
constexpr uint32_t kEveryDesktop = 0xFFFFFFFF;
int s_restackCount = 0;

class LevelKeeper : public QObject
{
public:
    static LevelKeeper *instance()
    {
        static QPointer<LevelKeeper> keeper;
        if (!keeper && qApp)
            keeper = new LevelKeeper(qApp);
        return keeper;
    }

    // A level was set: the window manager gets a fresh number of tries.
    void levelsChanged()
    {
        m_attempts = 0;
        m_awaitingAnswer = false;
        restackSoon();
    }

    void restackSoon()
    {
        if (!m_pending.isActive())
            m_pending.start();
    }

private:
    explicit LevelKeeper(QObject *parent) : QObject(parent)
    {
        m_pending.setSingleShot(true);
        m_pending.setInterval(0);
        connect(&m_pending, &QTimer::timeout, this, &LevelKeeper::restack);
        if (!m_conn.isValid())
            return;
        m_stackingAtom = zorInternAtom(m_conn.get(), "_NET_CLIENT_LIST_STACKING");
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_conn.get(), m_conn.root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_conn.get());
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_conn.get()), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LevelKeeper::readEvents);
    }

    void readEvents()
    {
        while (ZorXcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_conn.get())}) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            if (reinterpret_cast<xcb_property_notify_event_t *>(event.get())->atom == m_stackingAtom) {
                m_answered = true;
                m_sinceStackingChange.start();
                restackSoon();
            }
        }
    }

    // Whether requests sent are still being worked through: nothing has
    // changed since them yet (for a while), or the list changed a moment ago.
    bool answerPending() const
    {
        if (!m_awaitingAnswer)
            return false;
        if (!m_answered)
            return m_sinceRequest.elapsed() < kAnswerTimeoutMs;
        return m_sinceStackingChange.elapsed() < kQuietMs;
    }

    // Puts our visible leveled windows in level order, bottom first, when
    // the window manager's list has them out of it.
    void restack()
    {
        if (!m_conn.isValid())
            return;
        QHash<xcb_window_t, int> levels;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            const int level = zorWindowLevel(window);
            if (window->isVisible() && level > 0)
                levels.insert(xcb_window_t(window->winId()), level);
        }
        // Replies read below can bring events into the connection's queue,
        // where the socket notifier no longer sees them.
        QTimer::singleShot(0, this, &LevelKeeper::readEvents);
        QVector<xcb_window_t> ours;
        for (xcb_window_t window : zorClientStacking(m_conn.get(), m_conn.root(), m_stackingAtom))
            if (levels.contains(window))
                ours.append(window);
        if (ours.size() < 2)
            return;
        const auto byLevel = [&levels](xcb_window_t a, xcb_window_t b) { return levels.value(a) < levels.value(b); };
        if (std::is_sorted(ours.cbegin(), ours.cend(), byLevel)) {
            m_attempts = 0;
            m_awaitingAnswer = false;
            return;
        }
        if (answerPending()) {
            QTimer::singleShot(kLookAgainMs, this, &LevelKeeper::restackSoon);
            return;
        }
        // A window manager that ignores restack requests is not asked forever.
        if (++m_attempts > kMaxAttempts) {
            if (m_attempts == kMaxAttempts + 1)
                qWarning("[LevelKeeper::restack] The window manager keeps our windows out of level order");
            return;
        }
        // Raise each to the top of its layer, lowest level first, as a
        // program restacks its own windows: xfwm4 ignores a pager's restack
        // message for them.
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        for (xcb_window_t window : windowsToRaise(ours, byLevel))
            xcb_configure_window(m_conn.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(m_conn.get());
        ++s_restackCount;
        m_awaitingAnswer = true;
        m_answered = false;
        m_sinceRequest.start();
        // The window manager may still be moving windows between its layers
        // (a state change it has not handled yet): look again shortly.
        QTimer::singleShot(kLookAgainMs, this, &LevelKeeper::restackSoon);
    }

    // The fewest windows to raise, in this order, to stack `stacking`
    // (bottom first) by level: the lowest windows already in order among
    // themselves stay, every other is raised over them.
    template<typename ByLevel>
    static QVector<xcb_window_t> windowsToRaise(const QVector<xcb_window_t> &stacking, ByLevel byLevel)
    {
        QVector<xcb_window_t> sorted = stacking;
        std::stable_sort(sorted.begin(), sorted.end(), byLevel);
        int kept = 0;
        for (int below = -1; kept < sorted.size(); ++kept) {
            const int at = stacking.indexOf(sorted.at(kept));
            if (at < below)
                break;
            below = at;
        }
        return sorted.mid(kept);
    }

    ZorXcbConnection m_conn;
    xcb_atom_t m_stackingAtom = XCB_ATOM_NONE;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_pending;
    int m_attempts = 0;
    bool m_awaitingAnswer = false;
    bool m_answered = false;
    QElapsedTimer m_sinceRequest;
    QElapsedTimer m_sinceStackingChange;
    static constexpr int kMaxAttempts = 20;
    static constexpr int kLookAgainMs = 50;
    // How long a window manager that has not changed its list at all since
    // our requests is given, and how long a list that changed must then
    // stay unchanged, before the order is judged and asked for again.
    static constexpr qint64 kAnswerTimeoutMs = 1500;
    static constexpr qint64 kQuietMs = 150;
};

// Asks again for the states a shown window of ours lacks once the window
// manager manages it (see zorKeepWindowStates). It learns of each window
// shown from an application-wide filter, where it also writes all desktops
// for the map, and follows the window manager's changes to the window's
// WM_STATE (it manages or withdraws the window), _NET_WM_STATE and
// _NET_WM_DESKTOP. A window manager that refuses a state is asked a few times
// each time it manages the window, not again on every change it makes.
class StateKeeper : public QObject
{
public:
    static StateKeeper *instance()
    {
        static QPointer<StateKeeper> keeper;
        if (!keeper && qApp)
            keeper = new StateKeeper(qApp);
        return keeper;
    }

    void keepSoon()
    {
        if (!m_pending.isActive())
            m_pending.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWindowType()) {
            auto *window = static_cast<QWindow *>(watched);
            xcb_connection_t *c = QX11Info::connection();
            if (c && window->property(kOnAllDesktopsProperty).toBool()) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), m_desktopAtom,
                                    XCB_ATOM_CARDINAL, 32, 1, &kEveryDesktop);
                xcb_flush(c);
            }
            keepSoon();
        }
        return false;
    }

private:
    explicit StateKeeper(QObject *parent) : QObject(parent)
    {
        m_pending.setSingleShot(true);
        m_pending.setInterval(0);
        connect(&m_pending, &QTimer::timeout, this, &StateKeeper::keep);
        if (!m_conn.isValid())
            return;
        const std::vector<xcb_atom_t> atoms = zorInternAtoms(
            m_conn.get(), {"WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                           "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_DESKTOP"});
        m_wmStateAtom = atoms[0];
        m_stateAtom = atoms[1];
        m_aboveAtom = atoms[2];
        m_skipTaskBarAtom = atoms[3];
        m_skipPagerAtom = atoms[4];
        m_desktopAtom = atoms[5];
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_conn.get()), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &StateKeeper::readEvents);
        qApp->installEventFilter(this);
    }

    void readEvents()
    {
        while (ZorXcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_conn.get())}) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto *change = reinterpret_cast<xcb_property_notify_event_t *>(event.get());
            if (change->atom == m_wmStateAtom) {
                m_asked.remove(change->window);
                keepSoon();
            } else if (change->atom == m_stateAtom || change->atom == m_desktopAtom) {
                keepSoon();
            }
        }
    }

    // The states a shown window of ours asks the window manager for.
    QVector<xcb_atom_t> wantedStates(const QWindow *window) const
    {
        QVector<xcb_atom_t> states;
        if (zorWindowLevel(window) > 0 || (window->flags() & Qt::WindowStaysOnTopHint))
            states.append(m_aboveAtom);
        if (window->property(kOutOfTaskBarsProperty).toBool())
            states << m_skipTaskBarAtom << m_skipPagerAtom;
        return states;
    }

    void keep()
    {
        if (!m_conn.isValid())
            return;
        // Replies read below can bring events into the connection's queue,
        // where the socket notifier no longer sees them.
        QTimer::singleShot(0, this, &StateKeeper::readEvents);
        QHash<xcb_window_t, int> asked;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (!window->isVisible() || !window->handle())
                continue;
            const QVector<xcb_atom_t> wanted = wantedStates(window);
            const bool onAllDesktops = window->property(kOnAllDesktopsProperty).toBool();
            if (wanted.isEmpty() && !onAllDesktops)
                continue;
            const auto id = xcb_window_t(window->winId());
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_conn.get(), id, XCB_CW_EVENT_MASK, &mask);
            asked.insert(id, m_asked.value(id));
            askForLacking(id, wanted, onAllDesktops, asked[id]);
        }
        // Windows gone or hidden are forgotten.
        m_asked = asked;
        xcb_flush(m_conn.get());
    }

    // Asks for the states the window lacks while the window manager manages
    // it (WM_STATE NormalState): by message, as for any managed window.
    void askForLacking(xcb_window_t window, const QVector<xcb_atom_t> &wanted, bool onAllDesktops, int &asks)
    {
        constexpr uint32_t kNormalState = 1;
        constexpr int kMaxAsks = 3;
        if (zorGetCardinals(m_conn.get(), window, m_wmStateAtom, m_wmStateAtom).value(0) != kNormalState)
            return;
        const QVector<uint32_t> held = zorGetCardinals(m_conn.get(), window, m_stateAtom, XCB_ATOM_ATOM);
        QVector<xcb_atom_t> lacking;
        for (xcb_atom_t state : wanted)
            if (!held.contains(state))
                lacking.append(state);
        const bool desktopLacking =
            onAllDesktops
            && zorGetCardinals(m_conn.get(), window, m_desktopAtom, XCB_ATOM_CARDINAL).value(0) != kEveryDesktop;
        if ((lacking.isEmpty() && !desktopLacking) || asks >= kMaxAsks)
            return;
        ++asks;
        // Asked as SetWindowOnAllDesktops asks.
        if (desktopLacking)
            zorSendRootMessage(m_conn.get(), m_conn.root(), window, m_desktopAtom, {kEveryDesktop, 2, 0, 0, 0});
        // Two states a message.
        for (int i = 0; i < lacking.size(); i += 2)
            zorSendRootMessage(m_conn.get(), m_conn.root(), window, m_stateAtom,
                               {1, lacking.at(i), i + 1 < lacking.size() ? lacking.at(i + 1) : 0, 1, 0});
    }

    ZorXcbConnection m_conn;
    xcb_atom_t m_wmStateAtom = XCB_ATOM_NONE;
    xcb_atom_t m_stateAtom = XCB_ATOM_NONE;
    xcb_atom_t m_aboveAtom = XCB_ATOM_NONE;
    xcb_atom_t m_skipTaskBarAtom = XCB_ATOM_NONE;
    xcb_atom_t m_skipPagerAtom = XCB_ATOM_NONE;
    xcb_atom_t m_desktopAtom = XCB_ATOM_NONE;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_pending;
    // How often each window was asked since the window manager last
    // managed or withdrew it.
    QHash<xcb_window_t, int> m_asked;
};

// Writes or sends the above state of one window over Qt's connection: the
// property for the window manager to read when it maps the window (Qt keeps
// atoms it finds there), and a message for a window it already manages.
// Rewrites a window's _NET_WM_STATE property with `added` in and `removed`
// out, keeping the other atoms (the window manager reads it when it maps
// the window; Qt keeps atoms it finds there).
void rewriteStateProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t stateAtom,
                          const std::vector<xcb_atom_t> &added, const std::vector<xcb_atom_t> &removed)
{
    QVector<uint32_t> state = zorGetCardinals(c, window, stateAtom, XCB_ATOM_ATOM);
    for (xcb_atom_t atom : removed)
        state.removeAll(atom);
    for (xcb_atom_t atom : added)
        if (!state.contains(atom))
            state.append(atom);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, stateAtom, XCB_ATOM_ATOM, 32, uint32_t(state.size()),
                        state.constData());
}

void setAboveState(QWindow *window, bool above)
{
    xcb_connection_t *c = QX11Info::connection();
    if (!c)
        return;
    static const std::vector<xcb_atom_t> atoms = zorInternAtoms(c, {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"});
    const xcb_window_t id = xcb_window_t(window->winId());
    if (above)
        rewriteStateProperty(c, id, atoms[0], {atoms[1]}, {});
    else
        rewriteStateProperty(c, id, atoms[0], {}, {atoms[1]});
    if (window->isVisible())
        zorSendRootMessage(c, QX11Info::appRootWindow(), id, atoms[0], {above ? 1u : 0u, atoms[1], 0, 1, 0});
    xcb_flush(c);
}

// Puts a window into the window group that `leader` leads (WM_HINTS).
void setWindowGroup(xcb_connection_t *c, xcb_window_t window, xcb_window_t leader)
{
    constexpr uint32_t kWindowGroupHint = 1u << 6;
    constexpr int kHintsLength = 9;
    constexpr int kGroupField = 8;
    QVector<uint32_t> hints = zorGetCardinals(c, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    hints.resize(kHintsLength);
    hints[0] |= kWindowGroupHint;
    hints[kGroupField] = leader;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, kHintsLength,
                        hints.constData());
}

// The window manager forgets a window's state when the window is hidden:
// it is written again before the window is mapped.
class ReshowFilter : public QObject
{
public:
    static ReshowFilter *instance()
    {
        static QPointer<ReshowFilter> filter;
        if (!filter && qApp)
            filter = new ReshowFilter(qApp);
        return filter;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWindow *>(watched);
            if (zorWindowLevel(window) > 0)
                setAboveState(window, true);
        }
        return false;
    }

private:
    using QObject::QObject;
};

} // namespace

void zorApplyWindowLevel(QWindow *window, int level)
{
    if (!window)
        return;
    const bool wasAbove = zorWindowLevel(window) > 0;
    window->setProperty(kLevelProperty, level);
    if (wasAbove != (level > 0) || level > 0)
        setAboveState(window, level > 0);
    if (ReshowFilter *filter = ReshowFilter::instance()) {
        window->removeEventFilter(filter);
        window->installEventFilter(filter);
    }
    if (LevelKeeper *keeper = LevelKeeper::instance())
        keeper->levelsChanged();
    zorKeepWindowStates();
}

void zorMarkFloatingWindow(QWindow *window)
{
    xcb_connection_t *c = QX11Info::connection();
    if (!c || !window)
        return;
    // What keeps a window that floats on its own out of task bars and pagers.
    static const std::vector<xcb_atom_t> atoms =
        zorInternAtoms(c, {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    window->setProperty(kOutOfTaskBarsProperty, true);
    rewriteStateProperty(c, xcb_window_t(window->winId()), atoms[0], {atoms[1], atoms[2]}, {});
    xcb_flush(c);
    zorLeadOwnWindowGroup(window, true);
    zorKeepWindowStates();
}

void zorKeepWindowStates()
{
    if (StateKeeper *keeper = StateKeeper::instance())
        keeper->keepSoon();
}

void zorKeepOnAllDesktops(QWindow *window, bool onAll)
{
    if (!window)
        return;
    window->setProperty(kOnAllDesktopsProperty, onAll ? QVariant(true) : QVariant());
    zorKeepWindowStates();
}

void zorLeadOwnWindowGroup(QWindow *window, bool own)
{
    xcb_connection_t *c = QX11Info::connection();
    if (!c || !window)
        return;
    const auto id = xcb_window_t(window->winId());
    if (own) {
        setWindowGroup(c, id, id);
    } else {
        // Back into the group of the program's other windows, which Qt's
        // client leader leads.
        static const xcb_atom_t leaderAtom = zorInternAtom(c, "WM_CLIENT_LEADER");
        const QVector<uint32_t> leader = zorGetCardinals(c, id, leaderAtom, XCB_ATOM_WINDOW);
        if (leader.isEmpty())
            return;
        setWindowGroup(c, id, leader.first());
    }
    xcb_flush(c);
}

void zorLowerWindow(QWindow *window)
{
    if (window && window->handle())
        zorLowerWindowId(quint64(window->winId()));
}

void zorLowerWindowId(quint64 window)
{
    xcb_connection_t *c = QX11Info::connection();
    if (!c || !window)
        return;
    const uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(c, xcb_window_t(window), XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_flush(c);
}

void zorAskAboveState(quint64 window, bool above)
{
    xcb_connection_t *c = QX11Info::connection();
    if (!c || !window)
        return;
    static const std::vector<xcb_atom_t> atoms = zorInternAtoms(c, {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"});
    zorSendRootMessage(c, QX11Info::appRootWindow(), xcb_window_t(window), atoms[0],
                       {above ? 1u : 0u, atoms[1], 0, 1, 0});
    xcb_flush(c);
}

namespace {

// Calls back, queued, whenever the window manager names another active
// window on the root (_NET_ACTIVE_WINDOW), while its context lives.
class ActiveWindowWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    ActiveWindowWatch(QObject *context, std::function<void()> changed)
        : QObject(context), m_changed(std::move(changed))
    {
        xcb_connection_t *c = QX11Info::connection();
        m_root = QX11Info::appRootWindow();
        m_atom = zorInternAtom(c, "_NET_ACTIVE_WINDOW");
        // Qt's own mask on the root stays: the property changes are added.
        ZorXcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, m_root), nullptr));
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        qApp->installNativeEventFilter(this);
    }
    ~ActiveWindowWatch() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, long *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (change->window == m_root && change->atom == m_atom)
            QMetaObject::invokeMethod(this, [this] { m_changed(); }, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> m_changed;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
};

} // namespace

void zorOnActiveWindowChange(QObject *context, std::function<void()> changed)
{
    if (QX11Info::connection() && context)
        new ActiveWindowWatch(context, std::move(changed));
}

QString zorWindowTitle(quint64 window)
{
    xcb_connection_t *c = QX11Info::connection();
    if (!c || !window)
        return QString();
    static const xcb_atom_t name = zorInternAtom(c, "_NET_WM_NAME");
    return zorGetUtf8String(c, xcb_window_t(window), name);
}

QList<quint64> zorOtherToolkitWindows()
{
    xcb_connection_t *c = QX11Info::connection();
    if (!c)
        return {};
    static const std::vector<xcb_atom_t> atoms = zorInternAtoms(c, {"_NET_CLIENT_LIST", "_NET_WM_PID"});
    const QVector<uint32_t> managed = zorGetCardinals(c, QX11Info::appRootWindow(), atoms[0], XCB_ATOM_WINDOW);
    QSet<quint64> qtWindows;
    for (QWindow *window : QGuiApplication::allWindows())
        if (window->handle())
            qtWindows.insert(quint64(window->winId()));
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(size_t(managed.size()));
    for (uint32_t window : managed)
        cookies.push_back(zorRequestProperty(c, window, atoms[1], XCB_ATOM_CARDINAL, 1));
    const uint32_t self = uint32_t(QCoreApplication::applicationPid());
    QList<quint64> found;
    for (int i = 0; i < managed.size(); ++i) {
        const QVector<uint32_t> pid = zorCardinalsOf(zorTakeProperty(c, cookies[size_t(i)]));
        if (!pid.isEmpty() && pid.first() == self && !qtWindows.contains(managed.at(i)))
            found.append(managed.at(i));
    }
    return found;
}

int zorWindowLevel(const QWindow *window)
{
    return window ? window->property(kLevelProperty).toInt() : 0;
}

int zorLevelRestackCount() { return s_restackCount; }

namespace {

// The active window when it belongs to another program, else none.
xcb_window_t foreignActiveWindow(xcb_connection_t *c)
{
    const std::optional<xcb_window_t> active = zorActiveWindow(c, QX11Info::appRootWindow());
    if (!active)
        return XCB_WINDOW_NONE;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->handle() && xcb_window_t(window->winId()) == *active)
            return XCB_WINDOW_NONE;
    return *active;
}

} // namespace

quint64 zorForeignFullScreenWindow()
{
    xcb_connection_t *c = QX11Info::connection();
    if (!c)
        return 0;
    const xcb_window_t active = foreignActiveWindow(c);
    if (active == XCB_WINDOW_NONE)
        return 0;
    static const std::vector<xcb_atom_t> atoms = zorInternAtoms(c, {"_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN"});
    return zorGetCardinals(c, active, atoms[0], XCB_ATOM_ATOM).contains(atoms[1]) ? active : 0;
}
