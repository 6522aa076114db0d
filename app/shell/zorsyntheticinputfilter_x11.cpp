#include "zorsyntheticinputfilter.h"

#include "zorshellsettings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

const QString kIgnoreCopyMacros = QStringLiteral("System.IgnoreCopyMacros");
constexpr quint32 kKeysymC = 0x63;
constexpr quint32 kKeysymUpperC = 0x43;

quint8 lookUpCopyKeycode(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const quint8 first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, first, quint8(count)), nullptr);
    if (!mapping)
        return 0;
    quint8 found = 0;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count && !found; ++code) {
        for (int column = 0; column < perCode; ++column) {
            const xcb_keysym_t symbol = symbols[code * perCode + column];
            if (symbol == kKeysymC || symbol == kKeysymUpperC) {
                found = quint8(first + code);
                break;
            }
        }
    }
    std::free(mapping);
    return found;
}

} // namespace

ZorSyntheticEventFilter::ZorSyntheticEventFilter(ZorSyntheticInputRules::Clock clock) : m_rules(std::move(clock))
{
}

bool ZorSyntheticEventFilter::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const bool sent = event->response_type & 0x80;
    switch (event->response_type & 0x7f) {
    case XCB_BUTTON_PRESS:
        return static_cast<const xcb_button_press_event_t *>(message)->detail == XCB_BUTTON_INDEX_1 && m_rules.leftPress();
    case XCB_BUTTON_RELEASE:
        if (static_cast<const xcb_button_release_event_t *>(message)->detail == XCB_BUTTON_INDEX_1)
            m_rules.leftRelease();
        return false;
    case XCB_KEY_PRESS:
        if (m_copyKeycode == 0 || static_cast<const xcb_key_press_event_t *>(message)->detail != m_copyKeycode)
            return false;
        return m_rules.copyKeyPress(sent, shellSetting<bool>(kIgnoreCopyMacros, false));
    default:
        return false;
    }
}

void InstallSyntheticEventFilter()
{
    static ZorSyntheticEventFilter *installed = nullptr;
    if (installed || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    installed = new ZorSyntheticEventFilter;
    auto *connection = static_cast<xcb_connection_t *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("connection"));
    if (connection)
        installed->setCopyKeycode(lookUpCopyKeycode(connection));
    QCoreApplication::instance()->installNativeEventFilter(installed);
}
