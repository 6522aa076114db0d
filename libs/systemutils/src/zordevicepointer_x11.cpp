#include "zordevicepointer.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointF>
#include <QX11Info>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>

namespace {

// The root position of every key event the server sent, kept in its order
// until Qt hands the event on (later, as a busy program gets to it): each Qt
// key event finds its own by time, key code and kind. While one is being
// handled, its position is the pointer's for the keys. A pointer event
// handled, or the end of the handling (a call posted when the key came),
// ends it.
class KeyPointerLog : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit KeyPointerLog(QCoreApplication *application) : QObject(application)
    {
        application->installNativeEventFilter(this);
        application->installEventFilter(this);
    }
    ~KeyPointerLog() override
    {
        instance = nullptr;
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    static KeyPointerLog *instance;

    std::optional<QPoint> current() const { return m_current; }

    bool nativeEventFilter(const QByteArray &type, void *message, long *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // An event another client sent carries whatever position it chose.
        if (event->response_type & 0x80)
            return false;
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (m_pending.size() >= kKept)
            m_pending.pop_front();
        m_pending.push_back({key->time, key->detail, kind == XCB_KEY_PRESS, QPoint(key->root_x, key->root_y)});
        return false;
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            take(static_cast<const QKeyEvent *>(event));
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TabletMove:
        case QEvent::TouchBegin:
            m_current.reset();
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct Key
    {
        xcb_timestamp_t time;
        xcb_keycode_t code;
        bool press;
        QPoint root;
    };
    // Far more than a stalled program gathers of a user's typing.
    static constexpr std::size_t kKept = 256;

    void take(const QKeyEvent *event)
    {
        const bool press = event->type() != QEvent::KeyRelease;
        const auto own = std::find_if(m_pending.begin(), m_pending.end(), [&](const Key &k) {
            return k.time == xcb_timestamp_t(event->timestamp()) && k.code == event->nativeScanCode() && k.press == press;
        });
        if (own == m_pending.end())
            return;
        m_current = own->root;
        // The keys before it were never handed on (a filter took them);
        // it stays for the key event and the shortcut override of one press.
        m_pending.erase(m_pending.begin(), own);
        if (!m_endPosted) {
            m_endPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_endPosted = false;
                    m_current.reset();
                },
                Qt::QueuedConnection);
        }
    }

    std::deque<Key> m_pending;
    std::optional<QPoint> m_current;
    bool m_endPosted = false;
};

KeyPointerLog *KeyPointerLog::instance = nullptr;

// From the application's start, before any key reaches it.
void startKeyPointerLog()
{
    KeyPointerLog::instance = new KeyPointerLog(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startKeyPointerLog)

QPoint zorDevicePointerNow()
{
    if (QX11Info::isPlatformX11()) {
        xcb_connection_t *c = QX11Info::connection();
        const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(c, QX11Info::appRootWindow());
        const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(c, cookie, nullptr), &std::free);
        if (reply)
            return QPoint(reply->root_x, reply->root_y);
    }
    return zorDevicePointerFromGlobal(QPointF(QCursor::pos()));
}

QPoint zorDevicePointerAtKey()
{
    if (KeyPointerLog::instance) {
        if (const std::optional<QPoint> atKey = KeyPointerLog::instance->current())
            return *atKey;
    }
    return zorDevicePointerNow();
}

void zorPutDevicePointer(const QPoint &device)
{
    if (QX11Info::isPlatformX11()) {
        xcb_connection_t *c = QX11Info::connection();
        xcb_warp_pointer(c, XCB_NONE, QX11Info::appRootWindow(), 0, 0, 0, 0, int16_t(device.x()), int16_t(device.y()));
        xcb_flush(c);
        return;
    }
    QCursor::setPos(zorGlobalOfDevicePointer(device).toPoint());
}
