#include "zorrandrwatch_x11_p.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QX11Info>

#include <cstdlib>
#include <memory>

namespace {

class RandrEventFilter : public QAbstractNativeEventFilter
{
public:
    RandrEventFilter(xcb_window_t root, xcb_atom_t workArea, uint8_t firstEvent, std::function<void()> onChange)
        : m_root(root), m_workArea(workArea), m_firstEvent(firstEvent), m_onChange(std::move(onChange))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == m_firstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY || kind == m_firstEvent + XCB_RANDR_NOTIFY
            || isRootChange(event, kind))
            m_onChange();
        return false;
    }

private:
    // A monitor added or removed brings no RandR event, only a configure
    // notice of the root; a new work area comes as a root property.
    bool isRootChange(xcb_generic_event_t *event, uint8_t kind) const
    {
        if (kind == XCB_CONFIGURE_NOTIFY)
            return reinterpret_cast<xcb_configure_notify_event_t *>(event)->window == m_root;
        if (kind == XCB_PROPERTY_NOTIFY) {
            auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
            return property->window == m_root && m_workArea != XCB_ATOM_NONE && property->atom == m_workArea;
        }
        return false;
    }

    xcb_window_t m_root;
    xcb_atom_t m_workArea;
    uint8_t m_firstEvent;
    std::function<void()> m_onChange;
};

} // namespace

bool zorWatchRandrChanges(std::function<void()> onChange)
{
    if (!QX11Info::isPlatformX11() || !QCoreApplication::instance())
        return false;
    xcb_connection_t *c = QX11Info::connection();
    const xcb_query_extension_reply_t *ext = c ? xcb_get_extension_data(c, &xcb_randr_id) : nullptr;
    if (!ext || !ext->present)
        return false;
    const xcb_window_t root = xcb_window_t(QX11Info::appRootWindow());
    // Qt selects the root's structure and property notices already. The RandR
    // selection is the connection's, shared with Qt: it keeps Qt's kinds.
    xcb_randr_select_input(c, root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE
                               | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY
                               | XCB_RANDR_NOTIFY_MASK_RESOURCE_CHANGE);
    const char name[] = "_NET_WORKAREA";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> workArea(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(name) - 1, name), nullptr), &std::free);
    // Lives as long as the process: the application may go before it.
    QCoreApplication::instance()->installNativeEventFilter(new RandrEventFilter(
        root, workArea ? workArea->atom : xcb_atom_t(XCB_ATOM_NONE), ext->first_event, std::move(onChange)));
    return true;
}
