#include "zorhotkeygrabber_p.h"

#include "zorxcb_x11.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>
// xkb.h names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

#include <QDebug>
#include <QKeySequence>
#include <QSocketNotifier>
#include <QTimer>
#include <QVector>

#include <array>

namespace {

struct KeysymPair
{
    int qtKey;
    xcb_keysym_t keysym;
};

constexpr KeysymPair kSpecialKeys[] = {
    {Qt::Key_Escape, XK_Escape},   {Qt::Key_Tab, XK_Tab},          {Qt::Key_Backtab, XK_Tab},
    {Qt::Key_Backspace, XK_BackSpace}, {Qt::Key_Return, XK_Return}, {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Insert, XK_Insert},   {Qt::Key_Delete, XK_Delete},    {Qt::Key_Pause, XK_Pause},
    {Qt::Key_Print, XK_Print},     {Qt::Key_Home, XK_Home},        {Qt::Key_End, XK_End},
    {Qt::Key_Left, XK_Left},       {Qt::Key_Up, XK_Up},            {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down},       {Qt::Key_PageUp, XK_Prior},     {Qt::Key_PageDown, XK_Next},
    {Qt::Key_Space, XK_space},     {Qt::Key_Menu, XK_Menu},        {Qt::Key_ScrollLock, XK_Scroll_Lock},
};

xcb_keysym_t keysymForQtKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return xcb_keysym_t(XK_a + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return xcb_keysym_t(XK_F1 + (qtKey - Qt::Key_F1));
    for (const KeysymPair &pair : kSpecialKeys) {
        if (pair.qtKey == qtKey)
            return pair.keysym;
    }
    // Other printable Latin-1 keys share their code with the keysym.
    if (qtKey > 0x20 && qtKey <= 0xff)
        return xcb_keysym_t(qtKey);
    return XCB_NO_SYMBOL;
}

} // namespace

class ZorHotKeyGrabberPrivate
{
public:
    struct Grab
    {
        QVector<xcb_keycode_t> keycodes;
        uint16_t mask = 0;
    };

    ZorXcbConnection conn;
    xcb_key_symbols_t *syms = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    uint16_t numLockMask = 0;
    QHash<int, Grab> grabs;
    xcb_keycode_t heldKeycode = 0;
    // XInput's major opcode when the server has XI 2.1 (raw events whoever
    // holds the keyboard), else 0 and the keyboard's state is polled.
    uint8_t xiOpcode = 0;
    QTimer releaseWatch;

    ~ZorHotKeyGrabberPrivate()
    {
        if (syms)
            xcb_key_symbols_free(syms);
    }

    // NumLock sits on whichever modifier the keymap puts it on (usually Mod2).
    void readNumLockMask()
    {
        numLockMask = 0;
        xcb_keycode_t *numLock = xcb_key_symbols_get_keycode(syms, XK_Num_Lock);
        ZorXcbReply<xcb_get_modifier_mapping_reply_t> map(
            xcb_get_modifier_mapping_reply(conn.get(), xcb_get_modifier_mapping(conn.get()), nullptr));
        if (numLock && map) {
            const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map.get());
            const int perModifier = map->keycodes_per_modifier;
            for (int mod = 0; mod < 8 && !numLockMask; ++mod) {
                for (int i = 0; i < perModifier; ++i) {
                    for (const xcb_keycode_t *n = numLock; *n; ++n) {
                        if (codes[mod * perModifier + i] == *n)
                            numLockMask = uint16_t(1u << mod);
                    }
                }
            }
        }
        std::free(numLock);
    }

    // A held key repeats as presses alone, so one press is one activation.
    void useDetectableAutoRepeat()
    {
        ZorXcbReply<xcb_xkb_use_extension_reply_t> use(
            xcb_xkb_use_extension_reply(conn.get(), xcb_xkb_use_extension(conn.get(), 1, 0), nullptr));
        if (!use || !use->supported) {
            qWarning() << "[ZorHotKeyGrabber::useDetectableAutoRepeat] XKB is missing: a held hot key fires repeatedly";
            return;
        }
        const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        ZorXcbReply<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
            conn.get(),
            xcb_xkb_per_client_flags(conn.get(), XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
            nullptr));
        if (!flags || !(flags->value & flag))
            qWarning() << "[ZorHotKeyGrabber::useDetectableAutoRepeat] Detectable auto-repeat refused: a held hot key fires repeatedly";
    }

    // A hot key's press starts a keyboard grab of ours that would last until
    // the key comes up. Letting it go at once leaves the keyboard free for
    // what the hot key opens: a capture grabs it and sees the very next key.
    void letGoOfKeyboard(xcb_timestamp_t time)
    {
        ZorXcbReply<xcb_generic_error_t> error(
            xcb_request_check(conn.get(), xcb_ungrab_keyboard_checked(conn.get(), time)));
        if (error)
            qWarning() << "[ZorHotKeyGrabber::letGoOfKeyboard] Ungrab refused error=" << error->error_code;
    }

    void findRawEvents()
    {
        const xcb_query_extension_reply_t *xi = xcb_get_extension_data(conn.get(), &xcb_input_id);
        if (!xi || !xi->present)
            return;
        ZorXcbReply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(conn.get(), xcb_input_xi_query_version(conn.get(), 2, 1), nullptr));
        if (version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1)))
            xiOpcode = xi->major_opcode;
    }

    // Raw key releases, taken only while a hot key is held: ordinary typing
    // never reaches this process.
    void selectRawReleases(bool on)
    {
        struct
        {
            xcb_input_event_mask_t head;
            uint32_t bits;
        } mask = {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, on ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE) : 0u};
        if (!zorXcbCheck(conn.get(), xcb_input_xi_select_events_checked(conn.get(), conn.root(), 1, &mask.head)))
            qWarning() << "[ZorHotKeyGrabber::selectRawReleases] Selection refused on=" << on;
    }

    // Without our grab the key's release goes to another window. A press of
    // the same key before its release is known would pass for a repeat and
    // be lost, so the release is read in order with the presses: as a raw
    // event, selected before the keyboard's state is asked (a release
    // before the selection shows there). Without XI 2.1 the state is polled.
    void followRelease(xcb_keycode_t keycode)
    {
        heldKeycode = keycode;
        if (!xiOpcode) {
            releaseWatch.start();
            return;
        }
        selectRawReleases(true);
        if (!heldKeyIsDown())
            keyReleased();
    }

    void keyReleased()
    {
        heldKeycode = 0;
        releaseWatch.stop();
        if (xiOpcode)
            selectRawReleases(false);
    }

    bool heldKeyIsDown()
    {
        ZorXcbReply<xcb_query_keymap_reply_t> keymap(
            xcb_query_keymap_reply(conn.get(), xcb_query_keymap(conn.get()), nullptr));
        return keymap && (keymap->keys[heldKeycode / 8] & (1u << (heldKeycode % 8)));
    }

    std::array<uint16_t, 4> lockVariants() const
    {
        return {uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK), numLockMask,
                uint16_t(XCB_MOD_MASK_LOCK | numLockMask)};
    }
};

namespace {

uint16_t xMaskForModifiers(int modifiers)
{
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4; // Super
    return mask;
}

} // namespace

ZorHotKeyGrabber *ZorHotKeyGrabber::instance()
{
    static ZorHotKeyGrabber *grabber = new ZorHotKeyGrabber;
    return grabber;
}

ZorHotKeyGrabber::ZorHotKeyGrabber() : d(std::make_unique<ZorHotKeyGrabberPrivate>())
{
    if (!d->conn.isValid()) {
        qWarning() << "[ZorHotKeyGrabber::ZorHotKeyGrabber] No X display: hot keys are unavailable";
        return;
    }
    d->syms = xcb_key_symbols_alloc(d->conn.get());
    d->readNumLockMask();
    d->useDetectableAutoRepeat();
    d->findRawEvents();
    d->releaseWatch.setInterval(30);
    connect(&d->releaseWatch, &QTimer::timeout, this, [this] {
        if (d->heldKeycode == 0 || !d->heldKeyIsDown())
            d->keyReleased();
        // The reply may have queued events behind it; the notifier would not see those.
        readEvents();
    });
    d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->conn.get()),
                                                    QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, &ZorHotKeyGrabber::readEvents);
}

ZorHotKeyGrabber::~ZorHotKeyGrabber() = default;

bool ZorHotKeyGrabber::grab(int combination)
{
    if (m_users.contains(combination)) {
        ++m_users[combination];
        return true;
    }
    if (!d->syms)
        return false;
    const int qtKey = combination & ~int(Qt::KeyboardModifierMask);
    const xcb_keysym_t keysym = keysymForQtKey(qtKey);
    xcb_keycode_t *codes = keysym == XCB_NO_SYMBOL ? nullptr : xcb_key_symbols_get_keycode(d->syms, keysym);
    if (!codes || !*codes) {
        std::free(codes);
        qWarning().noquote() << "[ZorHotKeyGrabber::grab] No key on this keyboard for shortcut=" + QKeySequence(combination).toString();
        return false;
    }
    ZorHotKeyGrabberPrivate::Grab grab;
    grab.mask = xMaskForModifiers(combination);
    for (const xcb_keycode_t *code = codes; *code; ++code)
        grab.keycodes.append(*code);
    std::free(codes);

    QVector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t code : grab.keycodes) {
        for (uint16_t lock : d->lockVariants()) {
            cookies.append(xcb_grab_key_checked(d->conn.get(), 1, d->conn.root(), grab.mask | lock, code,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    bool refused = false;
    for (xcb_void_cookie_t cookie : cookies) {
        ZorXcbReply<xcb_generic_error_t> error(xcb_request_check(d->conn.get(), cookie));
        if (error)
            refused = true; // BadAccess: another client holds the key
    }
    if (refused) {
        for (xcb_keycode_t code : grab.keycodes) {
            for (uint16_t lock : d->lockVariants())
                xcb_ungrab_key(d->conn.get(), code, d->conn.root(), grab.mask | lock);
        }
        xcb_flush(d->conn.get());
        qWarning().noquote() << "[ZorHotKeyGrabber::grab] Hot key taken by another program shortcut=" + QKeySequence(combination).toString();
        return false;
    }
    d->grabs.insert(combination, grab);
    m_users.insert(combination, 1);
    // Replies may have queued events behind them; the notifier would not see those.
    QMetaObject::invokeMethod(this, &ZorHotKeyGrabber::readEvents, Qt::QueuedConnection);
    return true;
}

void ZorHotKeyGrabber::ungrab(int combination)
{
    auto users = m_users.find(combination);
    if (users == m_users.end())
        return;
    if (--users.value() > 0)
        return;
    m_users.erase(users);
    const ZorHotKeyGrabberPrivate::Grab grab = d->grabs.take(combination);
    for (xcb_keycode_t code : grab.keycodes) {
        for (uint16_t lock : d->lockVariants())
            xcb_ungrab_key(d->conn.get(), code, d->conn.root(), grab.mask | lock);
    }
    xcb_flush(d->conn.get());
}

void ZorHotKeyGrabber::readEvents()
{
    if (!d->conn.isValid())
        return;
    const uint16_t ignored = uint16_t(XCB_MOD_MASK_LOCK | d->numLockMask);
    const uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
    while (ZorXcbReply<xcb_generic_event_t> event{xcb_poll_for_event(d->conn.get())}) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_RELEASE) {
            auto *release = reinterpret_cast<xcb_key_release_event_t *>(event.get());
            if (d->heldKeycode && release->detail == d->heldKeycode)
                d->keyReleased();
            continue;
        }
        if (type == XCB_GE_GENERIC) {
            auto *ge = reinterpret_cast<xcb_ge_generic_event_t *>(event.get());
            if (d->heldKeycode && d->xiOpcode && ge->extension == d->xiOpcode
                && ge->event_type == XCB_INPUT_RAW_KEY_RELEASE
                && reinterpret_cast<xcb_input_raw_key_release_event_t *>(event.get())->detail == d->heldKeycode)
                d->keyReleased();
            continue;
        }
        if (type != XCB_KEY_PRESS)
            continue;
        auto *press = reinterpret_cast<xcb_key_press_event_t *>(event.get());
        if (press->detail == d->heldKeycode) {
            d->letGoOfKeyboard(press->time); // auto-repeat of a held key
            continue;
        }
        const uint16_t state = press->state & ~ignored & relevant;
        for (auto it = d->grabs.cbegin(); it != d->grabs.cend(); ++it) {
            if (it->mask == state && it->keycodes.contains(press->detail)) {
                d->letGoOfKeyboard(press->time);
                d->followRelease(press->detail);
                emit pressed(it.key());
                break;
            }
        }
    }
}
