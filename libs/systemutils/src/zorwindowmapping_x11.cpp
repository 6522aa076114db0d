#include "zorwindowmapping.h"

#include "zorcompositor.h"
#include "zorscreenpixels.h"
#include "zorxcb_x11.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QThread>
#include <QVector>
#include <QWidget>
#include <QX11Info>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

bool anyViewable(xcb_connection_t *c, const QVector<xcb_window_t> &windows)
{
    QVector<xcb_get_window_attributes_cookie_t> cookies;
    for (xcb_window_t window : windows)
        cookies.append(xcb_get_window_attributes(c, window));
    bool viewable = false;
    for (const auto &cookie : cookies) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(c, cookie, nullptr), &std::free);
        viewable = viewable || (reply && reply->map_state == XCB_MAP_STATE_VIEWABLE);
    }
    return viewable;
}

// The window that stands for `window` on the root: the window manager's
// frame around it while it is managed, the window itself otherwise.
xcb_window_t topLevelOf(xcb_connection_t *c, xcb_window_t window)
{
    for (;;) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
}

// Between two looks at the server while a window leaves: the wait stands
// before the grab of every capture, and the window manager lets a window go
// (its frame unmapped) a few milliseconds after the hide, which the next look
// sees within half a millisecond; a look is a round trip or two.
constexpr unsigned long kLookAgainUs = 500;

} // namespace

bool WaitUntilUnmapped(const QList<QWidget *> &widgets, int timeoutMs)
{
    if (!QX11Info::isPlatformX11())
        return true;
    xcb_connection_t *c = QX11Info::connection();
    QVector<xcb_window_t> windows;
    for (QWidget *widget : widgets) {
        if (widget && widget->testAttribute(Qt::WA_WState_Created))
            windows.append(xcb_window_t(widget->winId()));
    }
    if (windows.isEmpty())
        return true;
    // A managed window leaves the screen with its frame, which the window
    // manager unmaps only once it has seen the window go: until then the
    // frame's background (black) shows where the window was. It has let the
    // window go once the window is the root's child again: a window shown
    // before that asks a frame being destroyed to map it, and stays unmapped.
    QVector<xcb_window_t> tops;
    QVector<xcb_window_t> framed;
    for (xcb_window_t window : windows) {
        tops.append(topLevelOf(c, window));
        if (tops.last() != window)
            framed.append(window);
    }
    xcb_flush(c);
    QElapsedTimer clock;
    clock.start();
    const auto letGo = [c, &framed] {
        return std::all_of(framed.begin(), framed.end(),
                           [c](xcb_window_t window) { return topLevelOf(c, window) == window; });
    };
    while (anyViewable(c, tops) || !letGo()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::usleep(kLookAgainUs);
    }
    return true;
}

// The screen seen from a connection of its own: the root's children that
// unmap and the root's damage (every paint that reaches the screen, the
// compositor's included) come in the order the server made them.
struct ZorLeavingWindows::Watch
{
    struct Place
    {
        xcb_window_t topLevel = XCB_WINDOW_NONE;
        QRect rect; // on the root
        bool unmapped = false;
        QRegion painted; // since the unmap
        bool done() const { return unmapped && painted.contains(rect); }
    };

    ZorXcbConnection connection;
    xcb_damage_damage_t damage = XCB_NONE;
    uint8_t damageEvent = 0;
    QVector<Place> places;

    ~Watch()
    {
        xcb_connection_t *c = connection.get();
        if (!connection.isValid())
            return;
        if (damage != XCB_NONE)
            xcb_damage_destroy(c, damage);
        const uint32_t none = 0;
        xcb_change_window_attributes(c, connection.root(), XCB_CW_EVENT_MASK, &none);
        xcb_flush(c);
    }

    // Starts following the root: true once the server does.
    bool begin()
    {
        xcb_connection_t *c = connection.get();
        if (!connection.isValid())
            return false;
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_damage_id);
        if (!extension || !extension->present)
            return false;
        ZorXcbReply<xcb_damage_query_version_reply_t> version(
            xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        if (!version)
            return false;
        damageEvent = uint8_t(extension->first_event + XCB_DAMAGE_NOTIFY);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, connection.root(), XCB_CW_EVENT_MASK, &mask);
        damage = xcb_generate_id(c);
        xcb_void_cookie_t created =
            xcb_damage_create_checked(c, damage, connection.root(), XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        // The round trip puts both in effect before the windows are hidden.
        ZorXcbReply<xcb_generic_error_t> error(xcb_request_check(c, created));
        if (error) {
            damage = XCB_NONE;
            return false;
        }
        return true;
    }

    void takeEvents()
    {
        xcb_connection_t *c = connection.get();
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            ZorXcbReply<xcb_generic_event_t> owned(event);
            const uint8_t type = event->response_type & 0x7f;
            xcb_window_t gone = XCB_WINDOW_NONE;
            if (type == XCB_UNMAP_NOTIFY)
                gone = reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window;
            else if (type == XCB_DESTROY_NOTIFY)
                gone = reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window;
            if (gone != XCB_WINDOW_NONE) {
                for (Place &place : places) {
                    if (place.topLevel == gone)
                        place.unmapped = true;
                }
            } else if (type == damageEvent) {
                const xcb_rectangle_t &area = reinterpret_cast<xcb_damage_notify_event_t *>(event)->area;
                const QRect rect(area.x, area.y, area.width, area.height);
                for (Place &place : places) {
                    if (place.unmapped)
                        place.painted += rect;
                }
            }
        }
    }

    bool done() const
    {
        return std::all_of(places.begin(), places.end(), [](const Place &place) { return place.done(); });
    }
};

ZorLeavingWindows::ZorLeavingWindows()
{
    m_expiry.setSingleShot(true);
    m_expiry.setInterval(2000);
    QObject::connect(&m_expiry, &QTimer::timeout, [this] { m_watch.reset(); });
}

ZorLeavingWindows::~ZorLeavingWindows() = default;

void ZorLeavingWindows::watch(const QList<QWidget *> &widgets)
{
    m_watch.reset();
    m_expiry.stop();
    if (!QX11Info::isPlatformX11() || !ZorHasCompositor())
        return;
    xcb_connection_t *c = QX11Info::connection();
    QVector<Watch::Place> places;
    for (QWidget *widget : widgets) {
        if (!widget || !widget->isVisible() || !widget->testAttribute(Qt::WA_WState_Created))
            continue;
        const xcb_window_t top = topLevelOf(c, xcb_window_t(widget->winId()));
        ZorXcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), nullptr));
        ZorXcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry)
            continue;
        const int border = 2 * geometry->border_width;
        Watch::Place place;
        place.topLevel = top;
        place.rect = QRect(geometry->x, geometry->y, geometry->width + border, geometry->height + border);
        places.append(place);
    }
    if (places.isEmpty())
        return;
    auto watch = std::make_unique<Watch>();
    if (!watch->begin())
        return;
    // Damage goes no further than the root: a place half off the screen is
    // painted where it is on it.
    const xcb_screen_t *screen = watch->connection.screen();
    const QRect root(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    for (Watch::Place &place : places)
        place.rect &= root;
    watch->places = places;
    m_watch = std::move(watch);
    m_expiry.start();
}

bool ZorLeavingWindows::waitUntilOffScreen(const QList<QWidget *> &widgets, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<Watch> watch = std::move(m_watch);
    m_expiry.stop();
    if (!WaitUntilUnmapped(widgets, timeoutMs))
        return false;
    if (!watch)
        return true;
    for (;;) {
        watch->takeEvents();
        if (watch->done())
            return true;
        if (clock.elapsed() >= timeoutMs || !watch->connection.isValid()) {
            static bool told = false;
            if (!told)
                qInfo("[ZorLeavingWindows] The compositor did not paint a hidden window's place within %d ms",
                      timeoutMs);
            told = true;
            return false;
        }
        QThread::usleep(kLookAgainUs);
    }
}

namespace {

// After the window manager reported a window's place (Qt's spontaneous
// move), reads the place from the server a moment later and hands it to Qt
// where the two part. A move the program made since stands.
class PlaceEcho : public QObject
{
public:
    explicit PlaceEcho(QWidget *window) : QObject(window), m_window(window)
    {
        m_settle.setSingleShot(true);
        m_settle.setInterval(kSettleMs);
        connect(&m_settle, &QTimer::timeout, this, &PlaceEcho::check);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::Move)
            return false;
        if (event->spontaneous()) {
            m_reported = m_window->geometry().topLeft();
            m_settle.start();
        } else {
            m_settle.stop();
        }
        return false;
    }

private:
    void check()
    {
        xcb_connection_t *c = QX11Info::connection();
        if (!c || !m_window || !m_window->isVisible() || m_window->geometry().topLeft() != m_reported)
            return;
        const auto window = xcb_window_t(m_window->winId());
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, QX11Info::appRootWindow(), 0, 0),
                                            nullptr),
            &std::free);
        if (!origin)
            return;
        const QPoint server(origin->dst_x, origin->dst_y);
        const QPoint known = zorDeviceFromLogical(m_reported);
        // A scale's rounding parts them by a pixel or two; that is left be.
        if ((server - known).manhattanLength() <= kRoundingPx)
            return;
        qInfo("[KeepPlaceInStepWithServer] Qt was told a window is at %d,%d, the server has it at %d,%d (device px)",
              known.x(), known.y(), server.x(), server.y());
        m_window->move(m_window->pos() + zorLogicalFromDevice(server) - m_reported);
    }

    static constexpr int kSettleMs = 250;
    static constexpr int kRoundingPx = 3;
    QPointer<QWidget> m_window;
    QPoint m_reported;
    QTimer m_settle;
};

} // namespace

void KeepPlaceInStepWithServer(QWidget *window)
{
    if (!window || !QX11Info::isPlatformX11())
        return;
    // PlaceEcho has no meta-object of its own: findChild would take any
    // plain QObject child (another helper's) for it.
    for (QObject *child : window->children()) {
        if (dynamic_cast<PlaceEcho *>(child))
            return;
    }
    new PlaceEcho(window);
}
