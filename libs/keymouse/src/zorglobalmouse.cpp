#include "zorglobalmouse.h"

#include "zorkeymouseutils.h"
#include "zorprocesspatterns_p.h"
#include "zorwindownotify.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QWidget>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int kModifierHalf = int(0xFFFF0000u);
constexpr int kClickBits = 0x2415;
constexpr int kDragBits = 0x9380;
constexpr qint64 kFrontWindowRefreshMs = 50;
// Combinations are made of modifier keys: the rest of the typing on the
// desktop is never listened to.
constexpr int kWaitingHooks = ZorHookModifierKeys;
constexpr int kArmedHooks = ZorHookModifierKeys | ZorHookMouseButton | ZorHookMouseMove | ZorHookWheel;

qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int flagForKey(int key)
{
    switch (key) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    case Qt::Key_Meta: return Qt::MetaModifier;
    default: return 0;
    }
}

int buttonActionMask(int button)
{
    switch (button) {
    case Qt::LeftButton: return 0x83;
    case Qt::RightButton: return 0x10C;
    case Qt::MiddleButton: return 0x230;
    case Qt::BackButton: return 0x1C00;
    case Qt::ForwardButton: return 0xE000;
    default: return 0;
    }
}

} // namespace

ZorGloabalMouse::ZorGloabalMouse(QObject *parent)
    : QObject(parent), ZorKeyMouseHook(0), m_simulateClick(&SimulateMouseClick), m_clock(&steadyMilliseconds)
{
    qRegisterMetaType<QVector<int32_t>>("QVector<int32_t>");
    qRegisterMetaType<int32_t>("int32_t");
    m_timeoutTimer.setSingleShot(true);
    connect(&m_timeoutTimer, &QTimer::timeout, this, [this] { resetState(true); });
}

ZorGloabalMouse::~ZorGloabalMouse() = default;

void ZorGloabalMouse::onSettingChanged(const QVector<int> &actions)
{
    m_actions = actions;
    m_heldModifiers = 0;
    backToWaiting();
}

void ZorGloabalMouse::setIgnoreProcessList(const QString &list)
{
    m_ignoreList = std::make_unique<ZorProcessPathPatterns>(list);
    if (isProcessIgnoredAt(QCursor::pos()))
        backToWaiting();
}

void ZorGloabalMouse::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_lastRefreshMs.reset();
}

bool ZorGloabalMouse::isProcessIgnoredAt(const QPoint &) const
{
    if (!m_ignoreList || m_ignoreList->isEmpty())
        return false;
    // Asked for every mouse event while a combination is held: the front
    // window is read again only when the last reading is old.
    ZorWindowNotify *notify = ZorWindowNotify::instance();
    const qint64 now = m_clock();
    if (!m_lastRefreshMs || now - *m_lastRefreshMs >= kFrontWindowRefreshMs || now < *m_lastRefreshMs) {
        notify->refreshActiveWindow();
        m_lastRefreshMs = now;
    }
    return m_ignoreList->matches(notify->activeProcessPath());
}

bool ZorGloabalMouse::isHitModifier(int held) const
{
    if (held == 0)
        return false;
    for (int code : m_actions)
        if ((code & kModifierHalf) == held)
            return true;
    return false;
}

int ZorGloabalMouse::isHitMouseButton(int button, int held) const
{
    const int mask = buttonActionMask(button);
    if (!mask)
        return 0;
    for (int code : m_actions)
        if ((code & mask) && (code & kModifierHalf) == held)
            return code;
    return 0;
}

bool ZorGloabalMouse::isVaildMouseAction(int code, bool allowWithoutModifier)
{
    const int actionBits = code & 0xFFFF;
    return actionBits != 0 && (actionBits & ~0x40) != 0 && (quint32(code) > 0xFFFF || allowWithoutModifier);
}

void ZorGloabalMouse::sendMouseEventTo(QWidget *widget, QEvent::Type type, const QPoint &globalPos,
                                       Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!widget)
        return;
    QWidget *target = widget;
    QPoint local = widget->mapFromGlobal(globalPos);
    if (QWidget *child = widget->childAt(local)) {
        target = child;
        local = child->mapFromGlobal(globalPos);
    }
    const Qt::MouseButton eventButton = type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, local, globalPos, eventButton, button, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

bool ZorGloabalMouse::OnKeyboardEvent(ZorKeyboardEvent event)
{
    const int flag = flagForKey(event.key);
    if (!flag)
        return false;
    if (event.type == 1) {
        m_heldModifiers |= flag;
    } else {
        m_heldModifiers &= ~flag;
        if (!isHitModifier(m_heldModifiers)) {
            m_heldModifiers = 0;
            m_ignored = false;
            if (m_state != 0)
                leave();
            return false;
        }
    }
    if (!m_ignored) {
        if (m_state == 0) {
            if (isHitModifier(m_heldModifiers))
                onModifierEnter();
            return false;
        }
        if (m_state == 2 || m_state == 3)
            return false;
    }
    // Check: the held combination must still be a configured one.
    if (isHitModifier(m_heldModifiers))
        return false;
    m_ignored = false;
    if (m_state != 0)
        leave();
    return false;
}

void ZorGloabalMouse::leave()
{
    if (m_state == 3)
        emit sigGlobalMouseDragRelease(m_action, QCursor::pos());
    resetStateToWaitModifier();
}

void ZorGloabalMouse::onModifierEnter()
{
    if (isProcessIgnoredAt(QCursor::pos())) {
        m_ignored = true;
        backToWaiting();
        return;
    }
    m_ignored = false;
    m_state = 1;
    setHookType(kArmedHooks);
    m_timeoutTimer.start(m_timeoutMs);
}

void ZorGloabalMouse::onModifierLeave()
{
    m_ignored = false;
    if (m_state == 0)
        return;
    leave();
}

bool ZorGloabalMouse::ShouldIgnoreMouseEvent(ZorMouseEvent event)
{
    if (m_ignored || isProcessIgnoredAt(event.position)) {
        backToWaiting();
        return true;
    }
    return false;
}

bool ZorGloabalMouse::OnMouseEvent(ZorMouseEvent event)
{
    switch (event.type) {
    case 4: // move: always passes
        if ((m_state == 2 || m_state == 3) && (m_action & kDragBits)) {
            const QPoint delta = event.position - m_pressPos;
            if (m_state == 2 && std::abs(delta.x()) + std::abs(delta.y()) > m_dragThreshold) {
                m_state = 3;
                post([this] {
                    if (m_state == 3)
                        emit sigGlobalMouseDragStart(m_action, m_pressPos);
                });
            }
            const QPoint pos = event.position;
            post([this, pos] {
                if (m_state == 3)
                    emit sigGlobalMouseDragMove(m_action, pos);
            });
        }
        return false;
    case 1: // press
        if (m_state == 1) {
            m_action = isHitMouseButton(event.button, m_heldModifiers);
            if (m_action == 0) {
                resetStateToWaitModifier();
                return false;
            }
            m_pressedButton = event.button;
            m_pressPos = event.position;
            m_state = 2;
            return true;
        }
        // Waiting: nothing of ours is going on, so the press belongs to the
        // application under the pointer.
        return m_state != 0;
    case 2: { // release
        if (m_state == 0 || m_state == 1) {
            resetStateToWaitModifier();
            return false;
        }
        if (event.button == m_pressedButton) {
            const QPoint pos = event.position;
            if (m_state == 2) {
                if (m_action & kClickBits) {
                    post([this, pos] {
                        if (m_state == 2)
                            emit sigGlobalMouseClick(m_action, pos);
                    });
                } else {
                    const Qt::MouseButton button = Qt::MouseButton(m_pressedButton);
                    const QPoint pressPos = m_pressPos;
                    resetStateToWaitModifier();
                    post([this, button, pressPos, pos] {
                        if (m_simulateClick)
                            m_simulateClick(button, pressPos, pos);
                    });
                }
            } else {
                const int action = m_action;
                post([this, action, pos] { emit sigGlobalMouseDragRelease(action, pos); });
                resetStateToWaitModifier();
            }
        }
        return true;
    }
    default:
        return false;
    }
}

bool ZorGloabalMouse::OnMouseWheelEvent(ZorWheelEvent)
{
    return m_state == 2 || m_state == 3;
}

void ZorGloabalMouse::resetStateToWaitModifier() { resetState(false); }
void ZorGloabalMouse::onMouseActionFinished() { resetState(false); }

void ZorGloabalMouse::resetState(bool timedOut)
{
    m_timeoutTimer.stop();
    if (timedOut && m_state == 3)
        emit sigGlobalMouseDragRelease(m_action, QCursor::pos());
    m_action = 0;
    m_state = 0;
    m_pressedButton = 0;
    post([this, timedOut] {
        if (timedOut)
            qWarning("ZorGloabalMouse: Reset state to wait modifier due to timeout");
        setHookType(m_actions.isEmpty() ? 0 : kWaitingHooks);
    });
}

void ZorGloabalMouse::resetStateToWaitModifierImmediately() { backToWaiting(); }

void ZorGloabalMouse::backToWaiting()
{
    m_timeoutTimer.stop();
    m_action = 0;
    m_state = 0;
    m_pressedButton = 0;
    setHookType(m_actions.isEmpty() ? 0 : kWaitingHooks);
}

ZorModifierPollWorker::ZorModifierPollWorker(QObject *) : QObject(nullptr) {}

void ZorModifierPollWorker::start(QVector<int32_t> modifiers)
{
    m_codes = modifiers;
    if (m_timerId < 0)
        m_timerId = startTimer(100, Qt::CoarseTimer);
}

void ZorModifierPollWorker::stop()
{
    if (m_timerId >= 0)
        killTimer(m_timerId);
    m_timerId = -1;
}

void ZorModifierPollWorker::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return;
    const int held = int(QGuiApplication::queryKeyboardModifiers());
    if (held != 0 || !m_entered) {
        for (int code : qAsConst(m_codes)) {
            const int half = code & kModifierHalf;
            if (half != 0 && half == held) {
                if (!m_entered) {
                    emit sigModifierEnter();
                    m_entered = true;
                }
                return;
            }
        }
        if (m_entered) {
            emit sigModifierLeave();
            m_entered = false;
        }
    } else if (m_entered) {
        emit sigModifierLeave();
        m_entered = false;
    }
}
