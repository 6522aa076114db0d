#pragma once

// The command object: every program-wide command a script, hot key, tray
// entry or second launch can run is one of its slots.

#include "quickshotparams.h"
#include "zorquestion.h"
#include "zorscriptwatchdog.h"
#include "zorquit.h"

#include <QJsonObject>
#include <QKeySequence>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>

class LongShotWidget;
class ScreenCaptureProtection;
class QTimer;
class QWidget;
class ZorCapturePort;
class ZorGloabalMouse;

// The periodic background work of the minute task; each may be empty.
struct ZorMinuteTasks
{
    std::function<void()> syncSettings;
    std::function<void()> refreshDesktopBar;
    std::function<bool()> isSignedIn;
    std::function<void()> refreshUserInfo;
    std::function<void()> checkNewVersion;
};

// Where the screenshot command reads the permissions from: the kind
// (2 screen recording, 3 accessibility) and whether it may prompt; 3 means
// granted. Tests replace it.
using ZorPermissionProvider = std::function<int(int kind, bool promptAllowed)>;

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

    // True during the very first run of the program only.
    bool isFirstRun() const { return m_firstRun; }
    // Runs every minute: settings sync and the desktop bar every 5 minutes,
    // user information and the update check every 600.
    void onMinuteTaskTimeout();
    void setMinuteTasks(ZorMinuteTasks tasks) { m_minuteTasks = std::move(tasks); }
    const ZorMinuteTasks &minuteTasks() const { return m_minuteTasks; }

    // The global mouse gesture: the hook is created once at start-up and
    // follows the "Global Mouse" settings and the shortcuts switch.
    void initGlobalMouse();
    void refreshGlobalMouse();
    void resetGlobalMouse();
    ZorGloabalMouse *globalMouse() const { return m_globalMouse; }
    void onGlobalMouseDragStart(int action, QPoint pos);
    void onGlobalMouseDragMove(int action, QPoint pos);
    void onGlobalMouseDragRelease(int action, QPoint pos);
    void onGlobalMouseActionFailed(QString reason);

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
    // How long runSystemSync waits for its program: within the time a script
    // may hold the program, so a second start that runs it hears its end.
    static constexpr int kRunSystemSyncWaitMs = ZorScriptWatchdog::kLimitMs - 1000;
    void setRunSystemSyncTimeout(int timeoutMs) { m_runSyncTimeoutMs = timeoutMs; }

    // The capture session registers its implementation once at start-up; the
    // command object does not own it. Without one no capture opens.
    void setCapturePort(ZorCapturePort *port);
    ZorCapturePort *capturePort() const { return m_capturePort; }
    void setPermissionProvider(ZorPermissionProvider provider);
    // The gate for screen access the command checks; null: the process-wide one.
    void setCaptureGuard(ScreenCaptureProtection *guard) { m_captureGuard = guard; }
    // Shows the permission dialog for the kinds the capture needs; tests replace it.
    void setPermissionDialog(std::function<void(QList<int> kinds)> dialog);
    // The confirmations of commands (tests answer them).
    void setAsker(ZorAsker asker) { m_asker = std::move(asker); }
    // Gives every pin the display mode (0 normal, 1 thumbnail).
    void setAllPinDisplayMode(int mode);
    // The capture window of the running session, or null.
    QWidget *getScreenShotWindow() const { return m_shotWindow; }

    // Runs after a screenshot has announced its start and before the screen
    // is grabbed: windows that must not be in the picture leave the screen.
    void setBeforeGrabHook(std::function<void()> hook) { m_beforeGrab = std::move(hook); }

    // Opens an interactive capture whose completed selection runs `action`
    // (a ShotAction); `params` comes from a global mouse drag, else null.
    bool screenShot(int action, const QuickShotParams *params);

signals:
    // A feature of the onboarding catalogue was used (1 long screenshot,
    // 7 global mouse, ...).
    void sigFeatureUsed(int feature);
    void sigScreenShotStarted();
    void sigScreenShotFinished(QJsonObject result);
    // A window that grabs the screen for as long as it lives (a long
    // screenshot, a recording) opens or goes; `grab` names that one window's
    // grab ("recording#3").
    void sigLastingGrabToggled(const QString &grab, bool running);

public slots:
    void openDoc();
    void saveAllPinImageTo(QString path);
    // False when no folder was chosen.
    bool saveAllPinImageWithDialog();
    void destoryAllPin();
    void setAllPinToRoiMode();
    void unsetAllPinToRoiMode();
    bool screenShotAndEdit();
    bool screenShotAndCopy();
    bool screenShotAndPin();
    bool screenShotAndCopyOcr();
    bool restoreLastClosedPin();
    bool gifShotPause();
    void closeAllPin();
    void hideOrShowAllPin();
    void hideOrShowPinsExceptSelected();
    bool isAllPinHide();
    void onUrlHandler(QString url);
    bool canGloablMouseUse();
    bool screenShot(int afterSelectShotArea);
    bool setScreenShotRect(int x, int y, int width, int height);
    bool setScreenShotRectRadius(double ratio);
    bool delayScreenShot(double delaySeconds, bool hasPos, int posX, int posY, int hasSize, int width, int height,
                         double radius, double rectRatio);
    void delayScreenShotWithTips(double delaySeconds, QRect shotRect = QRect(), QSize shotSize = QSize(),
                                 double rectRatio = -1, QRect anchorRect = QRect());
    void trigMousePenetration();
    int pinFromCilpBoard();
    int pinFromClipBoard();
    bool translateClipboard();
    bool hasLongShotWidget();
    // A global hot key pressed while the long screenshot is open goes to the
    // window's own shortcuts first; true when it took the key.
    bool offerKeyToLongShot(const QKeySequence &key);
    bool pinSelectedFile();
    bool pinFromFiles(QStringList files, QString source = QString());
    void openCustomScreenShot();
    void quit();
    // Logical rectangles (scripts, D-Bus): they go on the device pixels
    // that hold them.
    void longScreenShot(QRect baseRect, QMap<QString, QString> varMap = QMap<QString, QString>());
    void gifScreenShot(QRect baseRect, QMap<QString, QString> varMap = QMap<QString, QString>());
    // A selection of device pixels, grabbed and recorded exactly.
    void longScreenShotOfDeviceRect(QRect deviceRect, QMap<QString, QString> varMap = QMap<QString, QString>());
    void gifScreenShotOfDeviceRect(QRect deviceRect, QMap<QString, QString> varMap = QMap<QString, QString>());
    void openLongScreenShot(int x, int y, int width, int height);
    void openGifScreenShot(int x, int y, int width, int height);
    void openConfigurationWindow();
    void moveCursorBy(int x, int y);
    void disableShortcuts(bool checked);
    bool isDisableShortcuts();
    void switchPinGroup();
    bool switchScreenshotMode();
    void runSystem(QString cmd);
    QJsonObject runSystemSync(QString cmd);
    QRect genRectUnderCursor(int width, int height);
    void directScreenShot(QRect shotRect, int shotAction);
    void directScreenShotAndSaveTo(QRect shotRect, QString filePath);
    void directScreenShotSpRect(int type, int shotAction);
    QRect genRect(int x, int y, int width, int height);
    QRect getSpRect(int type);
    void toggleWindowTopmostUnderMouse();

private:
    Zorbel();
    bool runScreenShot(int action, const QuickShotParams *params);
    QRect logicalSpRect(int type);
    // getSpRect's rectangle in device pixels: windows by the server's
    // frame and the last region by the device pixels it lay on, edges whole
    // logical pixels may not hold.
    QRect getSpDeviceRect(int type);
    // A script's rectangle in device pixels: the one getSpRect handed out
    // last, when it comes back, keeps the device edges it stood for.
    QRect deviceRectOfScriptRect(const QRect &logical) const;
    void directScreenShotOfDeviceRect(const QRect &deviceRect, int shotAction);
    bool finishScreenShot(bool success, const char *detail);
    void initScreenShotWindow();
    void forgetShotWindow(QObject *window);
    void grabAsideOwnWindows(const std::function<void()> &grab);
    QString beginLastingGrab(const QString &road);
    void endLastingGrabWith(QObject *window, const QString &grab);
    void handleRecordingWindow();
    bool permissionGranted(int kind, bool promptAllowed) const;
    bool captureGuardAvailable() const;
    void applyDelayedPreset(const QRect &preset, double rectRatio);
    bool confirmAllPins(const char *key, const QString &title, const QString &message, bool storeOnCancel);

    QTimer *m_delayShotTimer = nullptr;
    QTimer *m_minuteTimer = nullptr;
    ZorGloabalMouse *m_globalMouse = nullptr;
    qint64 m_minuteCount = 0;
    bool m_firstRun = false;
    ZorMinuteTasks m_minuteTasks;
    std::function<void()> m_beforeGrab;
    int m_lastingGrabs = 0;
    QPointer<QWidget> m_longShotWindow;
    LongShotWidget *m_longShotWidget = nullptr;
    ZorAsker m_asker;

    ZorCapturePort *m_capturePort = nullptr;
    // getSpRect's last answer and its device rectangle.
    QPair<QRect, QRect> m_handedSpRect;
    ScreenCaptureProtection *m_captureGuard = nullptr;
    QWidget *m_shotWindow = nullptr; // cleared when the window is destroyed
    bool m_shotBusy = false;
    ZorPermissionProvider m_permissionProvider;
    std::function<void(QList<int>)> m_permissionDialog;

    std::array<int, 2> m_triggerDepth{};
    bool m_quitting = false;
    std::function<void()> m_shutdownSteps;
    int m_watchdogMs = kQuitWatchdogMs;
    int m_runSyncTimeoutMs = kRunSystemSyncWaitMs;
    std::function<void()> m_forceExit;
    std::function<qint64()> m_clock;
    double m_cursorStepFactor = 1.0;
    qint64 m_cursorStepTime = 0;
};
