#pragma once

// The command object: every program-wide command a script, hot key, tray
// entry or second launch can run is one of its slots.

#include "zortutorialfeature.h"

#include <QJsonObject>
#include <QObject>
#include <QRect>

#include <array>
#include <functional>

class Zorbel : public QObject
{
    Q_OBJECT
public:
    // Bits of triggerFlags(): where the running command was started from.
    enum TriggerFlag : quint32 {
        TriggerGlobalAction = 1, // a global action runs from its hot key
        TriggerScript = 2,       // a script is being evaluated
    };

    static Zorbel *instance();
    ~Zorbel() override;

    // Makes the program the handler of "zorbel://" URLs.
    void initUrlHandler();

    // A bit stays set while any run that raised it is still going, so an
    // inner run ending does not clear it under an outer one.
    quint32 triggerFlags() const;
    void beginTrigger(TriggerFlag flag);
    void endTrigger(TriggerFlag flag);

    // The orderly shutdown that quit() runs after starting its watchdog.
    // Until the application shell provides one, quit() only leaves the event loop.
    void setShutdownSteps(std::function<void()> steps);
    // How the watchdog ends a hung shutdown (tests replace it).
    void setWatchdog(int timeoutMs, std::function<void()> forceExit);
    bool isQuitting() const { return m_quitting; }
    // Milliseconds since the epoch for moveCursorBy's acceleration (tests replace it).
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // How long runSystemSync waits for its program.
    void setRunSystemSyncTimeout(int timeoutMs) { m_runSyncTimeoutMs = timeoutMs; }

signals:
    // A feature the tutorial teaches was used (reported to the tutorial's
    // usage record one event-loop turn later).
    void sigFeatureUsed(ZorTutorial::Feature feature);

public slots:
    void onUrlHandler(QString url);
    void quit();
    void runSystem(QString cmd);
    QJsonObject runSystemSync(QString cmd);
    QRect genRect(int x, int y, int width, int height);
    void moveCursorBy(int x, int y);
    void disableShortcuts(bool checked);
    bool isDisableShortcuts();

private:
    Zorbel();

    std::array<int, 2> m_triggerDepth{};
    bool m_quitting = false;
    std::function<void()> m_shutdownSteps;
    int m_watchdogMs = 7000;
    int m_runSyncTimeoutMs = 30000;
    std::function<void()> m_forceExit;
    std::function<qint64()> m_clock;
    double m_cursorStepFactor = 1.0;
    qint64 m_cursorStepTime = 0;
};
