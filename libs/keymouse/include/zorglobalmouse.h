#pragma once

// Mouse actions made anywhere on the desktop while a configured modifier
// combination is held: clicks and drags that the application under the
// pointer never sees.

#include "zorkeymouse_export.h"
#include "zorkeymousehook.h"

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class ZorProcessPathPatterns;

class ZORKEYMOUSE_EXPORT ZorGloabalMouse : public QObject, public ZorKeyMouseHook
{
    Q_OBJECT
public:
    explicit ZorGloabalMouse(QObject *parent = nullptr);
    ~ZorGloabalMouse() override;

    void onSettingChanged(const QVector<int> &actions);
    void setIgnoreProcessList(const QString &list);
    bool isProcessIgnoredAt(const QPoint &pos) const;
    bool isHitModifier(int heldModifiers) const;
    int isHitMouseButton(int button, int heldModifiers) const;

    static bool isVaildMouseAction(int code, bool allowWithoutModifier);
    static void sendMouseEventTo(QWidget *widget, QEvent::Type type, const QPoint &globalPos, Qt::MouseButton button,
                                 Qt::KeyboardModifiers modifiers);

    bool OnKeyboardEvent(ZorKeyboardEvent event) override;
    bool OnMouseEvent(ZorMouseEvent event) override;
    bool ShouldIgnoreMouseEvent(ZorMouseEvent event) override;
    bool OnMouseWheelEvent(ZorWheelEvent event) override;

    // 0 waiting for a combination, 1 armed, 2 button pressed, 3 dragging.
    ZORKEYMOUSE_TESTS_EXPORT int state() const { return m_state; }
    // Time-out of an armed action (30000 ms) and the click replay, for tests.
    ZORKEYMOUSE_TESTS_EXPORT void setTimeoutInterval(int ms) { m_timeoutMs = ms; }
    using ClickSimulator = std::function<void(Qt::MouseButton, const QPoint &, const QPoint &)>;
    ZORKEYMOUSE_TESTS_EXPORT void setClickSimulator(ClickSimulator simulator) { m_simulateClick = std::move(simulator); }
    // Monotonic milliseconds that the front window's refresh rule is timed by.
    using Clock = std::function<qint64()>;
    ZORKEYMOUSE_TESTS_EXPORT void setClock(Clock clock);

public Q_SLOTS:
    void onModifierEnter();
    void onModifierLeave();
    void resetStateToWaitModifier();
    void resetStateToWaitModifierImmediately();
    void onMouseActionFinished();

Q_SIGNALS:
    void sigStartModifierPoll(QVector<int32_t> modifiers);
    void sigStopModifierPoll();
    void sigGlobalMouseClick(int32_t mouseAction, QPoint pos);
    void sigGlobalMouseDragStart(int32_t mouseAction, QPoint pressPos);
    void sigGlobalMouseDragMove(int32_t mouseAction, QPoint movePos);
    void sigGlobalMouseDragRelease(int32_t mouseAction, QPoint release);
    void sigMouseActionFailed(QString reason);

private:
    void backToWaiting();
    void resetState(bool timedOut);
    void leave();
    template <class Step>
    void post(Step step) { QTimer::singleShot(0, this, step); }

    int m_state = 0;
    int m_pressedButton = 0;
    QPoint m_pressPos;
    int m_action = 0;
    bool m_ignored = false;
    int m_heldModifiers = 0;
    int m_dragThreshold = 0;
    QVector<int> m_actions;
    std::unique_ptr<ZorProcessPathPatterns> m_ignoreList;
    QTimer m_timeoutTimer;
    int m_timeoutMs = 30000;
    ClickSimulator m_simulateClick;
    Clock m_clock;
    mutable std::optional<qint64> m_lastRefreshMs;
};

// Polls the held modifier keys as a second way to notice a configured
// combination.
class ZORKEYMOUSE_EXPORT ZorModifierPollWorker : public QObject
{
    Q_OBJECT
public:
    explicit ZorModifierPollWorker(QObject *parent = nullptr);

public Q_SLOTS:
    void start(QVector<int32_t> modifiers);
    void stop();

Q_SIGNALS:
    void sigModifierEnter();
    void sigModifierLeave();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QVector<int> m_codes;
    int m_timerId = -1;
    bool m_entered = false;
};
