#include "zorkeysym_x11_p.h"

#include "zoreventtap_p.h"

#include <QHash>

#define XK_MISCELLANY
#define XK_LATIN1
#define XK_XKB_KEYS
#include <X11/XF86keysym.h>
#include <X11/keysymdef.h>

namespace {

const QHash<quint32, int> &keysymTable()
{
    static const QHash<quint32, int> table = {
        {XK_Escape, Qt::Key_Escape}, {XK_Tab, Qt::Key_Tab}, {XK_ISO_Left_Tab, Qt::Key_Backtab},
        {XK_BackSpace, Qt::Key_Backspace}, {XK_Return, Qt::Key_Return}, {XK_KP_Enter, Qt::Key_Enter},
        {XK_Insert, Qt::Key_Insert}, {XK_Delete, Qt::Key_Delete}, {XK_Pause, Qt::Key_Pause},
        {XK_Print, Qt::Key_Print}, {XK_Clear, Qt::Key_Clear}, {XK_Home, Qt::Key_Home}, {XK_End, Qt::Key_End},
        {XK_Left, Qt::Key_Left}, {XK_Up, Qt::Key_Up}, {XK_Right, Qt::Key_Right}, {XK_Down, Qt::Key_Down},
        {XK_Prior, Qt::Key_PageUp}, {XK_Next, Qt::Key_PageDown},
        {XK_Shift_L, Qt::Key_Shift}, {XK_Shift_R, Qt::Key_Shift}, {XK_Control_L, Qt::Key_Control},
        {XK_Control_R, Qt::Key_Control}, {XK_Alt_L, Qt::Key_Alt}, {XK_Alt_R, Qt::Key_Alt},
        {XK_Meta_L, Qt::Key_Meta}, {XK_Meta_R, Qt::Key_Meta}, {XK_Super_L, Qt::Key_Meta}, {XK_Super_R, Qt::Key_Meta},
        {XK_Caps_Lock, Qt::Key_CapsLock}, {XK_Num_Lock, Qt::Key_NumLock}, {XK_Scroll_Lock, Qt::Key_ScrollLock},
        {XK_Menu, Qt::Key_Menu}, {XK_ISO_Level3_Shift, Qt::Key_AltGr},
        {XK_KP_Home, Qt::Key_Home}, {XK_KP_End, Qt::Key_End}, {XK_KP_Left, Qt::Key_Left}, {XK_KP_Up, Qt::Key_Up},
        {XK_KP_Right, Qt::Key_Right}, {XK_KP_Down, Qt::Key_Down}, {XK_KP_Prior, Qt::Key_PageUp},
        {XK_KP_Next, Qt::Key_PageDown}, {XK_KP_Insert, Qt::Key_Insert}, {XK_KP_Delete, Qt::Key_Delete},
        {XK_KP_Begin, Qt::Key_Clear}, {XK_KP_Multiply, Qt::Key_Asterisk}, {XK_KP_Add, Qt::Key_Plus},
        {XK_KP_Subtract, Qt::Key_Minus}, {XK_KP_Decimal, Qt::Key_Period}, {XK_KP_Divide, Qt::Key_Slash},
        {XK_KP_Equal, Qt::Key_Equal}, {XK_KP_Separator, Qt::Key_Comma}, {XK_KP_Space, Qt::Key_Space},
        {XK_KP_Tab, Qt::Key_Tab},
        {XF86XK_AudioRaiseVolume, Qt::Key_VolumeUp}, {XF86XK_AudioLowerVolume, Qt::Key_VolumeDown},
        {XF86XK_AudioMute, Qt::Key_VolumeMute},
    };
    return table;
}

} // namespace

int zorQtKeyFromKeysym(quint32 keysym)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return Qt::Key_A + int(keysym - XK_a);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return Qt::Key_0 + int(keysym - XK_KP_0);
    if (keysym >= XK_F1 && keysym <= XK_F35)
        return Qt::Key_F1 + int(keysym - XK_F1);
    const auto it = keysymTable().constFind(keysym);
    if (it != keysymTable().constEnd())
        return *it;
    // Latin-1 keysyms equal their code points; Qt keys for them are the
    // upper-case code points.
    if (keysym >= 0x20 && keysym <= 0xff)
        return QChar(char16_t(keysym)).toUpper().unicode();
    return Qt::Key_unknown;
}

quint64 zorModifierFlagForQtKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift: return ZorRawFlagShift;
    case Qt::Key_Control: return ZorRawFlagControl;
    case Qt::Key_Alt: return ZorRawFlagAlt;
    case Qt::Key_Meta: return ZorRawFlagMeta;
    case Qt::Key_CapsLock: return ZorRawFlagCapsLock;
    default: return 0;
    }
}
