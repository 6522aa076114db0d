#include "zorsyntheticinputfilter.h"

#include "zorshellsettings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

const QString kIgnoreCopyMacros = QStringLiteral("System.IgnoreCopyMacros");
constexpr quint32 kKeysymC = 0x63;
constexpr quint32 kKeysymUpperC = 0x43;
constexpr quint32 kKeysymTab = 0xff09;

ZorCaptureTabRedirect &captureTabRedirect()
{
    static ZorCaptureTabRedirect redirect;
    return redirect;
}

Qt::KeyboardModifiers modifiersOf(quint16 state)
{
    Qt::KeyboardModifiers modifiers;
    if (state & XCB_MOD_MASK_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (state & XCB_MOD_MASK_CONTROL)
        modifiers |= Qt::ControlModifier;
    if (state & XCB_MOD_MASK_1)
        modifiers |= Qt::AltModifier;
    if (state & XCB_MOD_MASK_4)
        modifiers |= Qt::MetaModifier;
    return modifiers;
}

// The first key code that carries one of `symbols` in any column.
quint8 lookUpKeycode(xcb_connection_t *connection, std::initializer_list<quint32> wanted)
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
            if (std::find(wanted.begin(), wanted.end(), symbol) != wanted.end()) {
                found = quint8(first + code);
                break;
            }
        }
    }
    std::free(mapping);
    return found;
}

} // namespace

void SetCaptureTabRedirect(ZorCaptureTabRedirect redirect)
{
    captureTabRedirect() = std::move(redirect);
}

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
    case XCB_KEY_PRESS: {
        const auto *key = static_cast<const xcb_key_press_event_t *>(message);
        // The select-mode keys are Tab with Super (Meta) by default, or with Control.
        if (m_tabKeycode != 0 && key->detail == m_tabKeycode && (key->state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4))) {
            const ZorCaptureTabRedirect redirect = captureTabRedirect();
            return redirect && redirect(modifiersOf(key->state));
        }
        if (m_copyKeycode == 0 || key->detail != m_copyKeycode)
            return false;
        return m_rules.copyKeyPress(sent, shellSetting<bool>(kIgnoreCopyMacros, false));
    }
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
    if (connection) {
        installed->setCopyKeycode(lookUpKeycode(connection, {kKeysymC, kKeysymUpperC}));
        installed->setTabKeycode(lookUpKeycode(connection, {kKeysymTab}));
    }
    QCoreApplication::instance()->installNativeEventFilter(installed);
}
