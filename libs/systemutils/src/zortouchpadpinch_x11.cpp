// Touchpad pinches on X11. Qt 5 selects XI 2.2 only and turns no touchpad
// pinch into a gesture; Xorg 21.1 reports them as XI 2.4 gesture events to
// a client that asks for 2.4. Our own connection asks for them on the
// windows of gesture hosts and hands every step to the widget under the
// fingers. Without XI 2.4 nothing is selected and the wheel zooms as before.

#include "zortouchpadpinch_x11_p.h"

#include "zorxcb_x11.h"

#include <xcb/xinput.h>

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

constexpr uint32_t kPinchEventMask = (1u << XCB_INPUT_GESTURE_PINCH_BEGIN) | (1u << XCB_INPUT_GESTURE_PINCH_UPDATE)
                                     | (1u << XCB_INPUT_GESTURE_PINCH_END);

double fromFixed(xcb_input_fp1616_t value)
{
    return double(value) / 65536.0;
}

QWidget *ownWindowOf(xcb_window_t id)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->internalWinId() == WId(id))
            return window;
    }
    return nullptr;
}

class TouchpadPinchX11 : public QObject, public ZorTouchpadPinchBackend
{
public:
    void watchWindowOf(QWidget *widget) override
    {
        if (!open())
            return;
        // The host may not sit in its final window yet: its window is
        // known (and created) when the host is shown.
        widget->installEventFilter(this);
        if (widget->isVisible())
            select(widget->window());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            select(static_cast<QWidget *>(watched)->window());
        return false;
    }

private:
    bool open()
    {
        if (m_tried)
            return m_connection != nullptr;
        m_tried = true;
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return false;
        auto connection = std::make_unique<ZorXcbConnection>();
        if (!connection->isValid())
            return false;
        xcb_connection_t *c = connection->get();
        const xcb_query_extension_reply_t *xi = xcb_get_extension_data(c, &xcb_input_id);
        if (!xi || !xi->present)
            return false;
        ZorXcbReply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 4), nullptr));
        if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 4)) {
            qInfo("[ZorTouchpadPinch] The X server reports no XI 2.4 gestures; touchpad pinches stay unseen");
            return false;
        }
        m_xiOpcode = xi->major_opcode;
        m_connection = std::move(connection);
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { close(); });
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, this, [this] { close(); });
        return true;
    }

    void close()
    {
        m_notifier.reset();
        m_connection.reset();
    }

    void select(QWidget *window)
    {
        if (!m_connection || !window || !window->internalWinId())
            return;
        struct
        {
            xcb_input_event_mask_t head;
            uint32_t bits;
        } mask = {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, kPinchEventMask};
        xcb_input_xi_select_events(m_connection->get(), xcb_window_t(window->internalWinId()), 1, &mask.head);
        xcb_flush(m_connection->get());
    }

    void readEvents()
    {
        if (!m_connection)
            return;
        xcb_connection_t *c = m_connection->get();
        while (ZorXcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            if (const std::optional<ZorXiPinchStep> step = zorXiPinchStep(event.get(), m_xiOpcode))
                zorDeliverXiPinchStep(*step);
        }
        if (xcb_connection_has_error(c)) {
            qWarning("[ZorTouchpadPinch] The X connection for touchpad pinches broke");
            close();
        }
    }

    bool m_tried = false;
    uint8_t m_xiOpcode = 0;
    std::unique_ptr<ZorXcbConnection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

std::optional<ZorXiPinchStep> zorXiPinchStep(const xcb_generic_event_t *event, uint8_t xiOpcode)
{
    if (!event || (event->response_type & 0x7f) != XCB_GE_GENERIC)
        return std::nullopt;
    const auto *ge = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    if (ge->extension != xiOpcode)
        return std::nullopt;
    const auto *pinch = reinterpret_cast<const xcb_input_gesture_pinch_begin_event_t *>(event);
    ZorXiPinchStep step;
    switch (ge->event_type) {
    case XCB_INPUT_GESTURE_PINCH_BEGIN:
        step.pinch.phase = ZorTouchpadPinch::Phase::Begin;
        break;
    case XCB_INPUT_GESTURE_PINCH_UPDATE:
        step.pinch.phase = ZorTouchpadPinch::Phase::Update;
        break;
    case XCB_INPUT_GESTURE_PINCH_END:
        step.pinch.phase = pinch->flags & XCB_INPUT_GESTURE_PINCH_EVENT_FLAGS_GESTURE_PINCH_CANCELLED
                               ? ZorTouchpadPinch::Phase::Cancel
                               : ZorTouchpadPinch::Phase::End;
        break;
    default:
        return std::nullopt;
    }
    step.window = pinch->event;
    step.windowPosition = QPointF(fromFixed(pinch->event_x), fromFixed(pinch->event_y));
    step.pinch.scale = fromFixed(pinch->scale);
    return step;
}

bool zorDeliverXiPinchStep(const ZorXiPinchStep &step)
{
    QWidget *window = ownWindowOf(step.window);
    if (!window)
        return false;
    const double ratio = window->devicePixelRatioF() > 0 ? window->devicePixelRatioF() : 1.0;
    const QPointF local = step.windowPosition / ratio;
    QWidget *target = window->childAt(local.toPoint());
    if (!target)
        target = window;
    ZorTouchpadPinch pinch = step.pinch;
    pinch.globalPosition = QPointF(window->mapToGlobal(QPoint(0, 0))) + local;
    ZorTouchpadPinchSource::deliver(target, pinch);
    return true;
}

void zorRegisterTouchpadPinchBackend()
{
    ZorTouchpadPinchSource::setBackend(std::make_shared<TouchpadPinchX11>());
}
