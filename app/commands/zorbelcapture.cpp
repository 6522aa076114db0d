// The command object's captures: the interactive screenshot command, the
// selection of an open capture, delayed and direct captures and the frames
// that keep capturing (scrolling screenshot, recording).

#include "zorbel.h"

#include "customscreenshot.h"
#include "longshotwidget.h"
#include "screenplaybackwindow.h"
#include "screenrecordwindow.h"
#include "wechatcapturetipsdialog.h"
#include "zorcaptureport.h"
#include "zormonitors.h"

#include "screencaptureprotection.h"
#include "zorcountdowndialog.h"
#include "zordesktops.h"
#include "zorlocalstorage.h"
#include "zorpermissiondialog.h"
#include "zorpermissions.h"
#include "zorrectutils.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"
#include "zorwindowfocus.h"
#include "zorwindowlevel.h"
#include "zorwindowlist.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace {

const char *const kStages[] = {"prechecksComplete", "beforeCaptureComplete", "screenBackgroundAndWindowInitialized",
                               "screenShotViewRefreshed", "screenShotWindowDisplayed"};

void logStage(int stage)
{
    qDebug().noquote() << QStringLiteral("[Zorbel::screenShot] Stage reached stage=%1")
                              .arg(QLatin1String(kStages[stage]));
}

// How long each step of the way from the command to the shown capture took,
// told once the capture shows: where the time of a slow capture (the first
// of a run, the first after a quiet minute) goes, read from the log.
class CaptureSteps
{
public:
    CaptureSteps() { m_clock.start(); }
    void done(const char *step)
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_text += QStringLiteral("%1%2 %3").arg(m_text.isEmpty() ? QString() : QStringLiteral(", "),
                                                 QLatin1String(step), QString::number((now - m_last) / 1e6, 'f', 1));
        m_last = now;
    }
    // A part of the step just done.
    void part(const char *name, qint64 ns)
    {
        m_text += QStringLiteral(" (%1 %2)").arg(QLatin1String(name), QString::number(ns / 1e6, 'f', 1));
    }
    void log() const
    {
        qInfo().noquote() << QStringLiteral("[Zorbel::screenShot] Step times ms: %1, total %2")
                                 .arg(m_text, QString::number(m_clock.nsecsElapsed() / 1e6, 'f', 1));
    }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    QString m_text;
};

// The grab's share of initScreenShotWindow, for the step times.
qint64 gLastGrabNs = 0;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// On X11 accessibility only adds element snapping: switching AT-SPI on asks
// nothing of the user, and without an accessibility bus captures snap to
// windows only, so neither is a reason to refuse a capture.
int defaultPermission(int kind, bool promptAllowed)
{
    if (kind == Accessibility) {
        if (!zorAccessibilityBusAvailable())
            return 3;
        return CheckPermissionWithPrompt(Accessibility, true);
    }
    return CheckPermissionWithPrompt(MacPermissionType(kind), promptAllowed);
}

void showPermissionDialog(QList<int> kinds)
{
    QList<ZorPermissionDialog::PermissionType> types;
    for (int kind : kinds)
        types.append(ZorPermissionDialog::PermissionType(kind));
    ZorPermissionDialog dialog(types, QCoreApplication::translate("Zorbel", "Screenshot"));
    dialog.exec();
}

// An invalid rectangle would grab the whole desktop: refuse it.
bool acceptDirectRect(const QRect &rect, const char *method)
{
    if (rect.isValid())
        return true;
    qWarning().noquote() << QStringLiteral("[Zorbel::%1] Refused invalid capture rectangle").arg(QLatin1String(method))
                         << rect;
    return false;
}

QRect rectUnderCursor(const QSize &size)
{
    return FitCustomShotRectToScreen(RectFromCenter(QCursor::pos(), size));
}

// A question about the recording is placed by its window, which may close
// while the question shows.
std::function<void(QDialog *)> placedBy(ScreenRecordWindow *recorder)
{
    const QPointer<QWidget> window = recorder->window();
    return [window, recorder](QDialog *dialog) {
        if (window && ScreenRecordWindow::getCurrentInstance() == recorder)
            recorder->placeDialog(dialog);
    };
}

} // namespace

void Zorbel::setCapturePort(ZorCapturePort *port)
{
    if (m_capturePort)
        disconnect(m_capturePort, nullptr, this, nullptr);
    m_capturePort = port;
    if (!port)
        return;
    connect(port, &ZorCapturePort::sigLongScreenShot, this,
            [this](QRect deviceRect, QMap<QString, QString> vars) { longScreenShotOfDeviceRect(deviceRect, vars); });
    connect(port, &ZorCapturePort::sigGifScreenShot, this,
            [this](QRect deviceRect, QMap<QString, QString> vars) { gifScreenShotOfDeviceRect(deviceRect, vars); });
    connect(port, &ZorCapturePort::sigShotWindowClosed, this, &Zorbel::forgetShotWindow);
    connect(port, &QObject::destroyed, this, [this, port] {
        if (m_capturePort == port)
            m_capturePort = nullptr;
    });
}

void Zorbel::setPermissionProvider(ZorPermissionProvider provider)
{
    m_permissionProvider = provider ? std::move(provider) : ZorPermissionProvider(&defaultPermission);
}

void Zorbel::setPermissionDialog(std::function<void(QList<int>)> dialog)
{
    m_permissionDialog = dialog ? std::move(dialog) : std::function<void(QList<int>)>(&showPermissionDialog);
}

bool Zorbel::permissionGranted(int kind, bool promptAllowed) const
{
    return (m_permissionProvider ? m_permissionProvider(kind, promptAllowed) : defaultPermission(kind, promptAllowed))
        == 3;
}

bool Zorbel::captureGuardAvailable() const
{
    return (m_captureGuard ? m_captureGuard : ScreenCaptureProtection::instance())->isAvailable();
}

bool Zorbel::screenShotAndEdit()
{
    return screenShot(0, nullptr);
}

bool Zorbel::screenShotAndCopy()
{
    return screenShot(1, nullptr);
}

bool Zorbel::screenShotAndPin()
{
    return screenShot(2, nullptr);
}

bool Zorbel::screenShotAndCopyOcr()
{
    return screenShot(5, nullptr);
}

bool Zorbel::screenShot(int afterSelectShotArea)
{
    return screenShot(afterSelectShotArea, nullptr);
}

bool Zorbel::screenShot(int action, const QuickShotParams *params)
{
    // Dialogs below run nested event loops; a command arriving from one of
    // them must not start a second session.
    if (m_shotBusy)
        return false;
    m_shotBusy = true;
    const bool result = runScreenShot(action, params);
    m_shotBusy = false;
    return result;
}

bool Zorbel::finishScreenShot(bool success, const char *detail)
{
    qInfo().noquote() << QStringLiteral("[Zorbel::screenShot] Screenshot response finished success=%1 detail=%2")
                             .arg(boolText(success), QLatin1String(detail));
    return success;
}

bool Zorbel::runScreenShot(int action, const QuickShotParams *params)
{
    if (!captureGuardAvailable())
        return false;
    const bool fromScript = triggerFlags() & TriggerScript;
    qInfo().noquote() << QStringLiteral("[Zorbel::screenShot] Screenshot response started globalHotkey=%1 "
                                        "quickShot=%2 afterSelectAction=%3")
                             .arg(boolText(triggerFlags() & TriggerGlobalAction), boolText(params), QString::number(action));
    if (WechatCaptureTipsDialog::checkNeedShow())
        return finishScreenShot(false, "wechat capture tips dialog shown");
    if (!params)
        resetGlobalMouse();
    // A capture is open until its session ends, also while its windows are
    // off the screen (a regrab, a long screenshot starting): a second one
    // would take over the one window every capture shares while the first
    // one's other windows and keyboard grab stay.
    if (m_shotWindow)
        return finishScreenShot(false, "ScreenShotWindow is already exist");
    if (hasLongShotWidget())
        return finishScreenShot(false, "long screenshot widget is active");

    const bool promptAllowed = !fromScript;
    if (!permissionGranted(ScreenRecording, promptAllowed)) {
        if (promptAllowed && captureGuardAvailable()) {
            m_permissionDialog({ScreenRecording, Accessibility});
            return finishScreenShot(false, "Screen capture permission denied");
        }
        return finishScreenShot(false, "screen capture permission unavailable");
    }
    if (!captureGuardAvailable())
        return finishScreenShot(false, "screen permission check entered cooldown");
    if (!permissionGranted(Accessibility, promptAllowed)) {
        if (fromScript)
            return finishScreenShot(false, "accessibility permission unavailable");
        m_permissionDialog({Accessibility});
        return finishScreenShot(false, "accessibility permission denied");
    }
    if (ScreenRecordWindow::getCurrentInstance()) {
        handleRecordingWindow();
        return finishScreenShot(true, "handled existing screen recording window");
    }
    if (ScreenPlaybackWindow *playback = ScreenPlaybackWindow::getCurrentInstance(); playback && playback->isExporting())
        return finishScreenShot(false, "screen playback is exporting");

    if (!m_capturePort) {
        qWarning() << "[Zorbel::screenShot] No capture session registered, nothing to open";
        return finishScreenShot(false, "screen capture protection activated");
    }
    logStage(0);
    CaptureSteps steps;
    emit sigScreenShotStarted();
    if (m_beforeGrab)
        m_beforeGrab();
    steps.done("leaving windows");
    m_capturePort->runBeforeCapture();
    steps.done("screens");
    logStage(1);

    const quint64 desktop = GetMacActiveDesktopId();
    initScreenShotWindow();
    steps.done("grab and window");
    steps.part("grab", gLastGrabNs);
    logStage(2);
    const QPointer<QWidget> window = m_shotWindow;
    ZorCapturePort *port = m_capturePort;
    if (!captureGuardAvailable() || !window || !port->hasAllScreenImages(window)) {
        if (window)
            port->exitShot(window);
        return finishScreenShot(false, "screen capture protection activated");
    }
    if (params)
        port->setQuickShotParams(window, *params);

    // Made ready before it is shown: its first frame is the dimmed capture,
    // not the plain desktop painted once and then again.
    port->refreshScreenShot(window);
    steps.done("view");
    logStage(3);
    if (!window) {
        qWarning() << "[Zorbel::screenShot] ScreenShotWindow was destroyed while refreshing";
        return finishScreenShot(false, "screenshot window destroyed during refresh");
    }
    window->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    steps.done("first frame");
    if (!window) {
        qWarning() << "[Zorbel::screenShot] ScreenShotWindow was destroyed while it was shown";
        return finishScreenShot(false, "screenshot window destroyed while shown");
    }
    SetWindowTopmost(window, true, ZorWindowType::ScreenShot);
    if (desktop != 0 && !SetMacWindowsOnDesktop(port->windowIds(window), desktop))
        qWarning().noquote() << "[Zorbel::screenShot] Failed to move screenshot windows to desktop:"
                             << QString::number(desktop);
    port->setAfterSelectAction(window, action);
    if (window) {
        const QList<quint64> ids = port->windowIds(window);
        RestoreCandidateWindowZOrder(ids);
        PrimeMacWindowMouseTracking(ids);
        if (QWidget *view = port->shotView(window))
            view->setFocus(Qt::ActiveWindowFocusReason);
    }
    // The window system needs a moment before the first frame is reliable.
    QTimer::singleShot(16, window, [window, port = QPointer<ZorCapturePort>(port)] {
        if (!window || !port)
            return;
        PrimeMacWindowMouseTracking(port->windowIds(window));
        if (auto *area = qobject_cast<QAbstractScrollArea *>(port->shotView(window)))
            area->viewport()->repaint();
        window->repaint();
        if (QWindow *handle = window->windowHandle())
            handle->requestUpdate();
    });
    logStage(4);
    steps.done("after");
    steps.log();
    return finishScreenShot(true, "screenshot window displayed");
}

void Zorbel::initScreenShotWindow()
{
    setAutoDialogTopmost(true);
    QElapsedTimer grab;
    grab.start();
    m_capturePort->prepareScreenShotBgLayer();
    gLastGrabNs = grab.nsecsElapsed();
    qDebug() << "[Zorbel::initScreenShotWindow] Screenshot background prepared";
    QWidget *window = m_capturePort->createShotWindow();
    m_shotWindow = window;
    qDebug() << "[Zorbel::initScreenShotWindow] Screenshot window constructed";
    if (window)
        connect(window, &QObject::destroyed, this, &Zorbel::forgetShotWindow, Qt::UniqueConnection);
    qDebug() << "[Zorbel::initScreenShotWindow] Screenshot window initialization finished";
}

// A window closed or destroyed is no longer the open capture; a later one's
// end must not clear a newer capture.
void Zorbel::forgetShotWindow(QObject *window)
{
    if (m_shotWindow != window)
        return;
    m_shotWindow = nullptr;
    setAutoDialogTopmost(false);
}

// A capture cannot run beside a recording: a running one is stopped (or
// resumed when the user declines), a prepared one is started.
void Zorbel::handleRecordingWindow()
{
    ScreenRecordWindow *recorder = ScreenRecordWindow::getCurrentInstance();
    if (recorder->isRecording()) {
        if (LocalStorage.get(QStringLiteral("Recording.ScreenshotNoAskAgain"), false).toBool()) {
            recorder->setRecording(false);
            return;
        }
        const bool wasPaused = recorder->isPause();
        if (!wasPaused)
            recorder->pauseRecord(true);
        const ZorAnswer answer = m_asker({tr("Stop Recording"),
                                          tr("Do you want to stop recording? This will end the current recording "
                                             "session.\n\n(Screenshots are not supported during recording)"),
                                          tr("Stop Recording"), tr("Cancel"), placedBy(recorder)});
        recorder = ScreenRecordWindow::getCurrentInstance();
        // A declined question is asked again next time.
        if (answer.confirmed && answer.dontAskAgain)
            LocalStorage.set(QStringLiteral("Recording.ScreenshotNoAskAgain"), true);
        if (!recorder)
            return;
        if (answer.confirmed)
            recorder->setRecording(false);
        else if (!wasPaused)
            recorder->pauseRecord(false);
        return;
    }
    if (LocalStorage.get(QStringLiteral("Recording.StartRecordingNoAskAgain"), false).toBool()) {
        recorder->setRecording(true);
        return;
    }
    const ZorAnswer answer = m_asker(
        {tr("Start Recording"), tr("Do you want to start recording?\n\n(Screenshots are not supported during recording)"),
         tr("Start Recording"), tr("Cancel"), placedBy(recorder)});
    if (answer.confirmed && answer.dontAskAgain)
        LocalStorage.set(QStringLiteral("Recording.StartRecordingNoAskAgain"), true);
    recorder = ScreenRecordWindow::getCurrentInstance();
    if (answer.confirmed && recorder)
        recorder->setRecording(true);
}

bool Zorbel::setScreenShotRect(int x, int y, int width, int height)
{
    if (!m_shotWindow || !m_capturePort)
        return false;
    m_capturePort->setShotScreenRect(m_shotWindow, QRect(x, y, width, height));
    return true;
}

bool Zorbel::setScreenShotRectRadius(double ratio)
{
    if (!m_shotWindow || !m_capturePort)
        return false;
    m_capturePort->setShotRectRatio(m_shotWindow, ratio);
    return true;
}

bool Zorbel::switchScreenshotMode()
{
    if (!m_shotWindow || !m_capturePort || !m_shotWindow->isVisible() || !m_capturePort->shotView(m_shotWindow))
        return false;
    return m_capturePort->switchSelectModeFromShortcut(m_shotWindow);
}

void Zorbel::applyDelayedPreset(const QRect &preset, double rectRatio)
{
    if (screenShot(0, nullptr) && preset.isValid() && m_shotWindow)
        m_capturePort->setShotScreenRect(m_shotWindow, preset);
    if (rectRatio > 0 && m_shotWindow && m_capturePort)
        m_capturePort->setShotRectRatio(m_shotWindow, rectRatio);
}

bool Zorbel::delayScreenShot(double delaySeconds, bool hasPos, int posX, int posY, int hasSize, int width, int height,
                             double, double rectRatio)
{
    if (!m_delayShotTimer) {
        m_delayShotTimer = new QTimer(this);
        m_delayShotTimer->setSingleShot(true);
    }
    // A new delayed capture replaces the pending one.
    m_delayShotTimer->stop();
    m_delayShotTimer->disconnect();
    m_delayShotTimer->setInterval(delaySeconds <= 0.2 ? 200 : int(std::lround(delaySeconds * 1000)));
    connect(m_delayShotTimer, &QTimer::timeout, this, [=] {
        QRect preset;
        if (hasSize != 0)
            preset = hasPos ? QRect(posX, posY, width, height) : rectUnderCursor(QSize(width, height));
        m_delayShotTimer->disconnect();
        applyDelayedPreset(preset, rectRatio);
    });
    m_delayShotTimer->start();
    return true;
}

void Zorbel::delayScreenShotWithTips(double delaySeconds, QRect shotRect, QSize shotSize, double rectRatio,
                                     QRect anchorRect)
{
    ZorCountdownDialog::Params params;
    const int seconds = int(std::lround(delaySeconds));
    params.seconds = seconds < 2 ? 1 : seconds;
    params.text = tr("Screenshot in %1s");
    params.reservedFlag = true;
    params.key = QStringLiteral("delayScreenshot");
    if (anchorRect.isValid())
        params.anchorRect = anchorRect;
    ZorCountdownDialog *countdown = ZorCountdownDialog::startCountdown(params);
    if (!countdown)
        return;
    connect(countdown, &ZorCountdownDialog::sigTimeout, this, [=] {
        QTimer::singleShot(0, this, [=] {
            QRect preset;
            if (shotRect.isValid())
                preset = shotRect;
            else if (shotSize.width() >= 0 && shotSize.height() >= 0)
                preset = rectUnderCursor(shotSize);
            applyDelayedPreset(preset, rectRatio);
        });
    });
}

bool Zorbel::hasLongShotWidget()
{
    return !m_longShotWindow.isNull();
}

bool Zorbel::offerKeyToLongShot(const QKeySequence &key)
{
    return m_longShotWindow && m_longShotWidget && m_longShotWidget->execShortcut(key, true);
}

// The program's own windows that stand aside for a grab (the desk bar)
// leave the screen before the first frame and stay off it while the
// grabbing window lives, also when a capture that opened it ends first.
// Each grab has a name of its own: a new recording frame may open before
// the one it replaces has gone.
QString Zorbel::beginLastingGrab(const QString &road)
{
    const QString grab = road + QLatin1Char('#') + QString::number(++m_lastingGrabs);
    emit sigLastingGrabToggled(grab, true);
    if (m_beforeGrab)
        m_beforeGrab();
    return grab;
}

// `window` null: it never opened.
void Zorbel::endLastingGrabWith(QObject *window, const QString &grab)
{
    if (!window) {
        emit sigLastingGrabToggled(grab, false);
        return;
    }
    connect(window, &QObject::destroyed, this, [this, grab] { emit sigLastingGrabToggled(grab, false); });
}

void Zorbel::longScreenShot(QRect baseRect, QMap<QString, QString> varMap)
{
    longScreenShotOfDeviceRect(zorDeviceFromLogical(baseRect), varMap);
}

void Zorbel::longScreenShotOfDeviceRect(QRect deviceRect, QMap<QString, QString> varMap)
{
    if (!m_longShotWindow) {
        const QString grab = beginLastingGrab(QStringLiteral("longScreenshot"));
        LongShotWidget *widget = LongShotWidget::create(deviceRect);
        endLastingGrabWith(widget ? widget->window() : nullptr, grab);
        if (!widget)
            return;
        m_longShotWidget = widget;
        m_longShotWindow = widget->window();
        connect(m_longShotWindow, &QObject::destroyed, this, [this] {
            m_longShotWidget = nullptr;
            emit sigFeatureUsed(1);
        });
    } else {
        m_longShotWidget->setShotDeviceRect(deviceRect);
    }
    m_longShotWidget->setPathVars(varMap);
    m_longShotWindow->show();
    m_longShotWindow->activateWindow();
}

void Zorbel::gifScreenShot(QRect baseRect, QMap<QString, QString> varMap)
{
    gifScreenShotOfDeviceRect(zorDeviceFromLogical(baseRect), varMap);
}

void Zorbel::gifScreenShotOfDeviceRect(QRect deviceRect, QMap<QString, QString> varMap)
{
    ScreenRecordWindow *recorder = ScreenRecordWindow::getCurrentInstance();
    if (recorder) {
        recorder->setShotDeviceRect(deviceRect);
    } else {
        const QString grab = beginLastingGrab(QStringLiteral("recording"));
        recorder = ScreenRecordWindow::create(deviceRect);
        endLastingGrabWith(recorder ? recorder->window() : nullptr, grab);
    }
    if (!recorder)
        return;
    recorder->setPathVars(varMap);
    if (QWidget *window = recorder->window()) {
        window->show();
        window->activateWindow();
    }
}

void Zorbel::openLongScreenShot(int x, int y, int width, int height)
{
    longScreenShot(QRect(x, y, width, height));
}

void Zorbel::openGifScreenShot(int x, int y, int width, int height)
{
    gifScreenShot(QRect(x, y, width, height));
}

bool Zorbel::gifShotPause()
{
    ScreenRecordWindow *recorder = ScreenRecordWindow::getCurrentInstance();
    if (!recorder)
        return false;
    recorder->pauseRecord(!recorder->isPause());
    return true;
}

QRect Zorbel::genRectUnderCursor(int width, int height)
{
    return rectUnderCursor(QSize(width, height));
}

QRect Zorbel::getSpRect(int type)
{
    const QRect device = getSpDeviceRect(type);
    // A window's rectangle is read once, in device pixels: a second read
    // could find another window under the pointer.
    const QRect logical = type == 2 || type == 4 ? zorLogicalFromDevice(device) : logicalSpRect(type);
    m_handedSpRect = qMakePair(logical, device);
    return logical;
}

QRect Zorbel::deviceRectOfScriptRect(const QRect &logical) const
{
    return logical == m_handedSpRect.first ? m_handedSpRect.second : zorDeviceFromLogical(logical);
}

QRect Zorbel::logicalSpRect(int type)
{
    switch (type) {
    case 0:
        return ZorMonitors::underPointer().geometry;
    case 1:
        if (ZorScreenManager::isInited())
            return ZorScreenManager::instance()->wholeRect();
        return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualGeometry() : QRect();
    case 3:
        return m_capturePort ? m_capturePort->historyShotRect(-1) : QRect();
    default: // windows (2, 4) come in device pixels first
        return QRect();
    }
}

QRect Zorbel::getSpDeviceRect(int type)
{
    switch (type) {
    case 2:
        return getWindowDeviceRectUnderPoint(QCursor::pos());
    case 3:
        return m_capturePort ? m_capturePort->historyShotDeviceRect(-1) : QRect();
    case 4:
        return getActiveWindowDeviceRect();
    default:
        return zorDeviceFromLogical(logicalSpRect(type));
    }
}

// A capture without interface grabs at once: the program's own windows that
// stand aside for a screenshot (the desk bar) leave the screen for the grab
// and come back after it, unless a capture with interface is still open.
void Zorbel::grabAsideOwnWindows(const std::function<void()> &grab)
{
    const bool alone = !m_shotWindow;
    if (alone)
        emit sigScreenShotStarted();
    if (m_beforeGrab)
        m_beforeGrab();
    grab();
    if (alone && !m_shotWindow)
        emit sigScreenShotFinished(QJsonObject());
}

void Zorbel::directScreenShot(QRect shotRect, int shotAction)
{
    if (acceptDirectRect(shotRect, "directScreenShot"))
        directScreenShotOfDeviceRect(deviceRectOfScriptRect(shotRect), shotAction);
}

void Zorbel::directScreenShotOfDeviceRect(const QRect &deviceRect, int shotAction)
{
    if (m_capturePort)
        grabAsideOwnWindows([this, deviceRect, shotAction] { m_capturePort->directScreenShot(deviceRect, shotAction); });
}

void Zorbel::directScreenShotAndSaveTo(QRect shotRect, QString filePath)
{
    if (!m_capturePort || !acceptDirectRect(shotRect, "directScreenShotAndSaveTo"))
        return;
    const QRect deviceRect = deviceRectOfScriptRect(shotRect);
    grabAsideOwnWindows([this, deviceRect, filePath] { m_capturePort->directScreenShotAndSaveTo(deviceRect, filePath); });
}

void Zorbel::directScreenShotSpRect(int type, int shotAction)
{
    const QRect deviceRect = getSpDeviceRect(type);
    if (acceptDirectRect(deviceRect, "directScreenShot"))
        directScreenShotOfDeviceRect(deviceRect, shotAction);
}
