#pragma once

// Guards the program against input it should not act on: a second left
// press within 99 ms of an accepted one while the button is still down, and,
// with "System.IgnoreCopyMacros" on, a C key that another client sends within
// 299 ms after a left release (a copy macro of another program). "Another
// client" is an X11 event with the send_event flag; XTEST input looks local.
// It also hands Tab held with Control or Super to a running capture's view
// first, so that a focused widget cannot take the view's select-mode keys.

#include <QAbstractNativeEventFilter>
#include <QtGlobal>
#include <qnamespace.h>

#include <functional>

class ZorSyntheticInputRules
{
public:
    using Clock = std::function<quint64()>;
    static constexpr quint64 kDoublePressMs = 99;
    static constexpr quint64 kCopyMacroWindowMs = 299;

    // Milliseconds of a monotonic clock; tests pass their own.
    explicit ZorSyntheticInputRules(Clock clock = Clock());

    // Each answers true when the event is to be dropped.
    bool leftPress();
    void leftRelease();
    bool copyKeyPress(bool fromOtherClient, bool ignoreCopyMacros);

private:
    Clock m_clock;
    quint64 m_lastRelease = 0;
    quint64 m_lastPress = 0;
    bool m_leftDown = false;
};

// The capture registers how Tab with Control or Super (and the other held
// modifiers) reaches its
// open view; the answer is whether the view took the key. Empty: no capture.
using ZorCaptureTabRedirect = std::function<bool(Qt::KeyboardModifiers modifiers)>;
void SetCaptureTabRedirect(ZorCaptureTabRedirect redirect);

class ZorSyntheticEventFilter : public QAbstractNativeEventFilter
{
public:
    explicit ZorSyntheticEventFilter(ZorSyntheticInputRules::Clock clock = ZorSyntheticInputRules::Clock());
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

    // The key code of the C key on this X server, looked up once.
    void setCopyKeycode(quint8 keycode) { m_copyKeycode = keycode; }
    // The key code of the Tab key, likewise.
    void setTabKeycode(quint8 keycode) { m_tabKeycode = keycode; }

private:
    ZorSyntheticInputRules m_rules;
    quint8 m_copyKeycode = 0;
    quint8 m_tabKeycode = 0;
};

// Installs the filter on the application once; a second call does nothing.
void InstallSyntheticEventFilter();
