#include "zoreventtap_p.h"

#include "zorscreenpixels.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QThread>
#include <QVector>

#include <cmath>

namespace {

struct TapState
{
    QVector<ZorKeyMouseHook *> hooks;
    quint64 currentMask = 0;
    std::unique_ptr<ZorEventTapBackend> backend;
    bool tapInPlace = false;
};

TapState &tapState()
{
    static TapState state;
    return state;
}

ZorEventTapBackend *backend()
{
    TapState &s = tapState();
    if (!s.backend)
        s.backend = zorCreateDefaultEventTapBackend();
    return s.backend.get();
}

void updateTap()
{
    int hookTypes = 0;
    for (const ZorKeyMouseHook *hook : qAsConst(tapState().hooks))
        hookTypes |= hook->hookType();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        ZorKeyMouseHookTypeUpdate(hookTypes);
    else
        QMetaObject::invokeMethod(app, [hookTypes] { ZorKeyMouseHookTypeUpdate(hookTypes); }, Qt::QueuedConnection);
}

// Hooks may be destroyed by a handler: walk a copy and skip the dead.
template <class Call>
bool dispatch(int bit, Call call)
{
    const QVector<ZorKeyMouseHook *> hooks = tapState().hooks;
    for (ZorKeyMouseHook *hook : hooks) {
        if (!tapState().hooks.contains(hook) || !(hook->hookType() & bit))
            continue;
        if (call(hook))
            return true;
    }
    return false;
}

// Flag of a key that takes part in modifier changes; 0 for other keys.
quint64 modifierFlagOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift: return ZorRawFlagShift;
    case Qt::Key_Control: return ZorRawFlagControl;
    case Qt::Key_Meta: return ZorRawFlagMeta;
    case Qt::Key_Alt: return ZorRawFlagAlt;
    case Qt::Key_CapsLock: return ZorRawFlagCapsLock;
    case Qt::Key_Menu: return ZorRawFlagMenu;
    default: return 0;
    }
}

// Rounds half up, so -3.5 becomes -3 and 10.5 becomes 11.
int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace

ZorKeyMouseHook::ZorKeyMouseHook() : ZorKeyMouseHook(0) {}

ZorKeyMouseHook::ZorKeyMouseHook(int hookType) : m_hookType(hookType)
{
    tapState().hooks.append(this);
    updateTap();
}

ZorKeyMouseHook::~ZorKeyMouseHook()
{
    if (tapState().hooks.removeOne(this))
        updateTap();
}

void ZorKeyMouseHook::setHookType(int hookType)
{
    m_hookType = hookType;
    updateTap();
}

int ZorKeyMouseHook::hookType() const { return m_hookType; }
bool ZorKeyMouseHook::OnKeyboardEvent(ZorKeyboardEvent) { return false; }
bool ZorKeyMouseHook::OnMouseEvent(ZorMouseEvent) { return false; }
bool ZorKeyMouseHook::ShouldIgnoreMouseEvent(ZorMouseEvent) { return false; }
bool ZorKeyMouseHook::OnMouseWheelEvent(ZorWheelEvent) { return false; }

bool ZorCallbackOnKeyboardEvent(ZorKeyboardEvent event)
{
    const int bits = modifierFlagOfKey(event.key) ? ZorHookKeyboard | ZorHookModifierKeys : ZorHookKeyboard;
    return dispatch(bits, [&](ZorKeyMouseHook *hook) { return hook->OnKeyboardEvent(event); });
}

bool ZorCallbackOnMouseEvent(ZorMouseEvent event)
{
    const int bit = event.type == 4 ? ZorHookMouseMove : ZorHookMouseButton;
    return dispatch(bit, [&](ZorKeyMouseHook *hook) {
        if (hook->ShouldIgnoreMouseEvent(event))
            return false;
        return hook->OnMouseEvent(event);
    });
}

bool ZorCallbackOnWheelEvent(ZorWheelEvent event)
{
    return dispatch(ZorHookWheel, [&](ZorKeyMouseHook *hook) { return hook->OnMouseWheelEvent(event); });
}

quint64 zorEventMaskForHookTypes(int hookTypes)
{
    quint64 mask = 0;
    if (hookTypes & ZorHookKeyboard)
        mask |= 0x1C00;
    if (hookTypes & ZorHookModifierKeys)
        mask |= 0x1000;
    if (hookTypes & ZorHookMouseButton)
        mask |= 0xE0000DE;
    if (hookTypes & ZorHookMouseMove)
        mask |= 0x20;
    if (hookTypes & ZorHookWheel)
        mask |= 0x400000;
    return mask;
}

quint64 zorEventTapCurrentMask() { return tapState().currentMask; }

void zorSetEventTapBackend(std::unique_ptr<ZorEventTapBackend> newBackend)
{
    TapState &s = tapState();
    if (s.backend && s.tapInPlace)
        s.backend->remove();
    s.tapInPlace = false;
    s.currentMask = 0;
    s.backend = std::move(newBackend);
}

void ZorKeyMouseHookTypeUpdate(int hookTypes)
{
    TapState &s = tapState();
    const quint64 mask = zorEventMaskForHookTypes(hookTypes);
    if (mask == s.currentMask)
        return;
    // A failed creation keeps its mask as current: it is tried again only
    // when the union changes.
    s.currentMask = mask;
    if (mask == 0) {
        if (s.tapInPlace)
            backend()->remove();
        s.tapInPlace = false;
        return;
    }
    // install() replaces a tap in place; handlers may retype hooks from
    // inside the tap's own callback.
    s.tapInPlace = backend()->install(mask);
    if (!s.tapInPlace)
        qWarning("Failed to create event tap");
}

int getHookType(quint32 eventType)
{
    switch (eventType) {
    case ZorRawKeyDown: case ZorRawKeyUp: case ZorRawFlagsChanged:
        return ZorHookKeyboard;
    case ZorRawLeftDown: case ZorRawLeftUp: case ZorRawRightDown: case ZorRawRightUp:
    case ZorRawOtherDown: case ZorRawOtherUp:
        return ZorHookMouseButton;
    case ZorRawMouseMoved: case ZorRawLeftDragged: case ZorRawRightDragged: case ZorRawOtherDragged:
        return ZorHookMouseMove;
    case ZorRawScrollWheel:
        return ZorHookWheel;
    default:
        return 0;
    }
}

int getMouseEventType(quint32 eventType)
{
    switch (eventType) {
    case ZorRawLeftDown: case ZorRawRightDown: case ZorRawOtherDown:
        return 1;
    case ZorRawLeftUp: case ZorRawRightUp: case ZorRawOtherUp:
        return 2;
    default:
        return 4;
    }
}

int getZorMouseButton(quint32 eventType, int buttonNumber)
{
    if (eventType == ZorRawLeftDown || eventType == ZorRawLeftUp)
        return Qt::LeftButton;
    if (eventType == ZorRawRightDown || eventType == ZorRawRightUp)
        return Qt::RightButton;
    switch (buttonNumber) {
    case 2: return Qt::MiddleButton;
    case 3: return Qt::BackButton;
    case 4: return Qt::ForwardButton;
    default: return 32;
    }
}

bool zorEventTapCallback(const ZorRawInputEvent &event)
{
    TapState &s = tapState();
    switch (event.type) {
    case ZorRawTapDisabledByTimeout:
    case ZorRawTapDisabledByUserInput:
        if (s.tapInPlace) {
            s.tapInPlace = backend()->install(s.currentMask);
            qWarning("[ZorKeyMouseHook::eventCallback] Event tap was disabled and has been re-enabled, type: %u",
                     event.type);
        }
        return false;
    case ZorRawKeyDown:
    case ZorRawKeyUp:
        return ZorCallbackOnKeyboardEvent({event.key, event.type == ZorRawKeyDown ? 1 : 2});
    case ZorRawFlagsChanged: {
        const quint64 flag = modifierFlagOfKey(event.key);
        if (!flag)
            return false;
        return ZorCallbackOnKeyboardEvent({event.key, (event.flags & flag) ? 1 : 2});
    }
    case ZorRawScrollWheel: {
        ZorWheelEvent wheel;
        wheel.delta = int(event.scrollDelta); // truncated toward zero
        wheel.modifiers = (event.flags & ZorRawFlagShift) ? int(Qt::ShiftModifier) : 0;
        wheel.horizontal = event.scrollHorizontal;
        return ZorCallbackOnWheelEvent(wheel);
    }
    case ZorRawLeftDown: case ZorRawLeftUp: case ZorRawRightDown: case ZorRawRightUp:
    case ZorRawOtherDown: case ZorRawOtherUp:
    case ZorRawMouseMoved: case ZorRawLeftDragged: case ZorRawRightDragged: case ZorRawOtherDragged: {
        ZorMouseEvent mouse;
        // The server's device pixels, as Qt's logical coordinates like every
        // other position the program handles.
        mouse.position = zorLogicalFromDevice(QPoint(roundHalfUp(event.location.x()), roundHalfUp(event.location.y())));
        mouse.type = getMouseEventType(event.type);
        mouse.button = mouse.type == 4 ? 0 : getZorMouseButton(event.type, event.buttonNumber);
        return ZorCallbackOnMouseEvent(mouse);
    }
    default:
        return false;
    }
}

QDebug operator<<(QDebug debug, const ZorKeyboardEvent &event)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ZorKeyboardEvent(" << QKeySequence(event.key).toString() << ", "
                    << (event.type == 1 ? "down" : "up") << ')';
    return debug;
}

QDebug operator<<(QDebug debug, const ZorMouseEvent &event)
{
    QDebugStateSaver saver(debug);
    const char *button = event.button == Qt::LeftButton ? "left"
                         : event.button == Qt::RightButton ? "right"
                         : event.button == Qt::MiddleButton ? "middle" : "";
    const char *type = event.type == 1 ? "down" : event.type == 2 ? "up" : "move";
    debug.nospace() << "ZorMouseEvent(" << button << ", " << event.position << ", " << type << ')';
    return debug;
}

QDebug operator<<(QDebug debug, const ZorWheelEvent &event)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ZorWheelEvent(" << event.delta << ')';
    return debug;
}
