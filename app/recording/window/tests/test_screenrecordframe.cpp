// The recording window on the test desktop with the real recorders: its
// even frame, the countdown, the quick stop's progress and export, the
// close question, the pause shortcut under a modal box, the camera size
// limit and the toolbar's look.
#include "cameraoverlaywidget.h"
#include "quickexportprogressdialog.h"
#include "quickscreenrecorder.h"
#include "screenrecordframe.h"
#include "trigergraphiceditmanage.h"
#include "zorbel.h"
#include "zorbelicon.h"
#include "zordialoganswer.h"
#include "zorinputshape.h"
#include "zorxcb_x11.h"
#include "zorxtestdesktop_x11.h"

#include "actionsbar.h"
#include "screencaptureprotection.h"
#include "zorcountdowndialog.h"
#include "zorlocalstorage.h"
#include "zormediastreams.h"
#include "zormovieconfig.h"
#include "zormsgbox.h"
#include "zormultitrackrecorder.h"
#include "zorpermissiondialog.h"
#include "zorpermissions.h"
#include "zorrecordfolder.h"
#include "zorrecordwidgets.h"
#include "zorstyletheme.h"
#include "zorsystemaudiorecord.h"
#include "zortoastsmessage.h"
#include "zortesttime.h"

#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QRect screenRect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

void resetConfig()
{
    gZorMovieConfig = ZorMovieConfig();
    gZorMovieConfig.countdownSeconds = 0;
    gZorMovieConfig.recordToolbarDisplayType = 1;
    gZorMovieConfig.recordMouse = false;
    gZorMovieConfig.fps = 10;
}

void saveArtifact(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name));
}

} // namespace

class TestScreenRecordFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void evenFrameAtTheScreenEdge();
    void stopAndInterruptionInCountdown_data();
    void stopAndInterruptionInCountdown();
    void quickStopProgressAndExport();
    void progressDialogPhases();
    void closeQuestionKeepsDontAskOnCancel();
    void pauseShortcutInertUnderModalBox();
    void multiTrackStopReportsFeatures_data();
    void multiTrackStopReportsFeatures();
    void recorderErrorToastsAndPrepares();
    void cameraSizeLimitWithoutOverlays();
    void defaultCameraShowsOnce();
    void cameraUnavailableByPermission_data();
    void cameraUnavailableByPermission();
    void noCameraSwitchesOff();
    void microphoneNoneRecordsNoSound_data();
    void microphoneNoneRecordsNoSound();
    void clickInsideTheRingReachesTheWindowBelow();
    void toolbarLooks_data();
    void toolbarLooks();

private:
    QTemporaryDir m_home;
    QPointer<ScreenRecordFrame> m_frame;
};

void TestScreenRecordFrame::initTestCase()
{
    QVERIFY(m_home.isValid());
    TrigerGraphicEditManage::initConfig();
    // The icon font the program loads at start-up draws the bar's glyphs.
    ZorbelIcon::Init();
    LocalStorage.init(m_home.filePath(QStringLiteral("LocalStorage.data")));
}

void TestScreenRecordFrame::init()
{
    resetConfig();
    LocalStorage.remove(QStringLiteral("Recording"));
}

void TestScreenRecordFrame::cleanup()
{
    if (m_frame) {
        m_frame->closeWindow();
        ZOR_TRY_VERIFY_WITH_TIMEOUT(!m_frame, 10000);
    }
}

void TestScreenRecordFrame::evenFrameAtTheScreenEdge()
{
    const QRect screen = screenRect();
    m_frame = new ScreenRecordFrame(QRect(screen.right() - 300, 100, 301, 200));
    QCOMPARE(m_frame->getShotRect(), QRect(screen.right() - 301, 100, 302, 200));
    QCOMPARE(m_frame->state(), ScreenRecordFrame::Prepare);
    QCOMPARE(ScreenRecordWindow::getCurrentInstance(), static_cast<ScreenRecordWindow *>(m_frame.data()));
}

void TestScreenRecordFrame::stopAndInterruptionInCountdown_data()
{
    QTest::addColumn<bool>("interrupt");
    QTest::newRow("stop") << false;
    QTest::newRow("capture interrupted") << true;
}

void TestScreenRecordFrame::stopAndInterruptionInCountdown()
{
    QFETCH(bool, interrupt);
    gZorMovieConfig.countdownSeconds = 3;
    m_frame = new ScreenRecordFrame(QRect(100, 100, 320, 240));
    m_frame->show();
    m_frame->setRecording(true);
    QCOMPARE(m_frame->state(), ScreenRecordFrame::Countdown);
    QPointer<ZorCountdownDialog> countdown = m_frame->countdown();
    QVERIFY(countdown);
    if (interrupt) {
        emit ScreenCaptureProtection::instance()->sigCaptureInterrupted();
        ZOR_TRY_COMPARE(m_frame->state(), ScreenRecordFrame::Prepare);
    } else {
        m_frame->setRecording(false);
        QCOMPARE(m_frame->state(), ScreenRecordFrame::Prepare);
    }
    QVERIFY(!m_frame->isRecording());
    QVERIFY(!m_frame->multiTrackRecorder());
    QVERIFY(!m_frame->quickRecorder());
    ZOR_TRY_VERIFY(!countdown || !countdown->isVisible());
    // A pause past the countdown's own 3 s: its end no longer starts anything.
    zorTestPause(3500);
    QCOMPARE(m_frame->state(), ScreenRecordFrame::Prepare);
    QVERIFY(!m_frame->multiTrackRecorder());
}

void TestScreenRecordFrame::quickStopProgressAndExport()
{
    gZorMovieConfig.recordMode = 1;
    const QString target = m_home.filePath(QStringLiteral("quick.mp4"));
    m_frame = new ScreenRecordFrame(QRect(40, 40, 160, 120));
    m_frame->setQuickSavePath(target);
    m_frame->show();
    m_frame->setRecording(true);
    QCOMPARE(m_frame->state(), ScreenRecordFrame::Recording);
    QVERIFY(m_frame->quickRecorder());
    // A few frames recorded for the export.
    ZOR_TRY_VERIFY(m_frame->quickRecorder()->timelineFrames() >= 3);
    m_frame->setRecording(false);
    // Finalising progress within the first 120 ms is left out.
    m_frame->onQuickStopProgressChanged(100);
    QVERIFY(!m_frame->progressDialog());
    // Closing now would take the folder the export reads.
    const QString session = m_frame->quickRecorder()->config().outputDir;
    m_frame->onCloseButton();
    QVERIFY(m_frame && m_frame->isVisible());
    QVERIFY(QFileInfo::exists(session));
    // The export ends, the file is there and the window closes.
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!m_frame, 20000);
    QVERIFY(QFileInfo(target).size() > 0);
}

void TestScreenRecordFrame::progressDialogPhases()
{
    m_frame = new ScreenRecordFrame(QRect(40, 40, 160, 120));
    m_frame->onQuickStopProgressChanged(100);
    QuickExportProgressDialog *dialog = m_frame->progressDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), m_frame.data());
    QCOMPARE(dialog->percent(), 45);
    QCOMPARE(dialog->labelText(), QStringLiteral("Finalizing recording (45%)"));
    m_frame->onQuickExportProgressChanged(150, QStringLiteral("Copying video"));
    QCOMPARE(dialog->percent(), 100);
    m_frame->onQuickExportProgressChanged(-5, QStringLiteral("Copying video"));
    QCOMPARE(dialog->percent(), 45);
    QCOMPARE(dialog->labelText(), QStringLiteral("Copying video (45%)"));
    saveArtifact(dialog, QStringLiteral("recording_export_progress.png"));
}

void TestScreenRecordFrame::closeQuestionKeepsDontAskOnCancel()
{
    m_frame = new ScreenRecordFrame(QRect(40, 40, 160, 120));
    m_frame->show();
    m_frame->setRecording(true);
    QCOMPARE(m_frame->state(), ScreenRecordFrame::Recording);
    QVERIFY(m_frame->multiTrackRecorder());
    bool asked = false;
    zorAnswerNextDialog([&asked](QDialog *dialog) {
        auto *box = qobject_cast<ZorMsgBox *>(dialog);
        if (!box)
            return;
        asked = true;
        box->setNotAskAgainChecked(true);
        box->button(ZorMsgBox::Cancel)->click();
    });
    m_frame->onCloseButton();
    QVERIFY(asked);
    QVERIFY(LocalStorage.get(QStringLiteral("Recording.CloseNoAskAgain"), false).toBool());
    // Cancelled: the recording paused for the question runs on.
    QCOMPARE(m_frame->state(), ScreenRecordFrame::Recording);
    QVERIFY(m_frame->multiTrackRecorder()->isRecording());
    QVERIFY(!m_frame->multiTrackRecorder()->isPaused());
}

void TestScreenRecordFrame::pauseShortcutInertUnderModalBox()
{
    m_frame = new ScreenRecordFrame(QRect(40, 40, 160, 120));
    m_frame->show();
    m_frame->setRecording(true);
    QCOMPARE(m_frame->state(), ScreenRecordFrame::Recording);
    ScreenRecordFrame::RecordState underBox = ScreenRecordFrame::Prepare;
    zorAnswerNextDialog([this, &underBox](QDialog *dialog) {
        m_frame->onPauseShortcut();
        underBox = m_frame->state();
        dialog->reject();
    });
    ZorMsgBox box;
    box.setTitle(QStringLiteral("Modal"));
    box.exec();
    QCOMPARE(underBox, ScreenRecordFrame::Recording);
    m_frame->onPauseShortcut();
    QCOMPARE(m_frame->state(), ScreenRecordFrame::Paused);
    QVERIFY(m_frame->multiTrackRecorder()->isPaused());
    m_frame->onPauseShortcut();
    QCOMPARE(m_frame->state(), ScreenRecordFrame::Recording);
}

// A finished multi-track recording reports screen recording, and keys and
// mouse when both tracks ran; the folder is kept for playback.
void TestScreenRecordFrame::multiTrackStopReportsFeatures_data()
{
    QTest::addColumn<bool>("keysAndMouse");
    QTest::addColumn<QList<int>>("features");
    QTest::newRow("screen only") << false << QList<int>{2};
    QTest::newRow("keys and mouse") << true << QList<int>{2, 25};
}

void TestScreenRecordFrame::multiTrackStopReportsFeatures()
{
    QFETCH(bool, keysAndMouse);
    QFETCH(QList<int>, features);
    gZorMovieConfig.recordKeyboard = keysAndMouse;
    gZorMovieConfig.recordMouse = keysAndMouse;
    // Keys and mouse are recorded where the user let assistive tools read
    // input (AT-SPI on); the session's desk starts with it off.
    const bool accessibility = zorAccessibilityEnabled();
    const auto back = qScopeGuard([accessibility] { zorSetAccessibilityEnabled(accessibility); });
    if (keysAndMouse)
        QVERIFY(zorSetAccessibilityEnabled(true));
    QSignalSpy used(Zorbel::instance(), &Zorbel::sigFeatureUsed);
    m_frame = new ScreenRecordFrame(QRect(40, 40, 160, 120));
    m_frame->show();
    m_frame->setRecording(true);
    QVERIFY(m_frame->multiTrackRecorder());
    const QString folder = m_frame->multiTrackRecorder()->recordConfig().folder;
    ZOR_TRY_VERIFY(m_frame->multiTrackRecorder()->logicalFrames() >= 3);
    m_frame->setRecording(false);
    QList<int> reported;
    for (const QList<QVariant> &signal : qAsConst(used))
        reported << signal.at(0).toInt();
    QCOMPARE(reported, features);
    ZOR_TRY_VERIFY(!m_frame);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/TrackManager.meta")));
    QVERIFY(QDir(folder).removeRecursively());
}

// A recorder that fails mid-way: the user is told, the folder goes and the
// window is ready for a new start.
void TestScreenRecordFrame::recorderErrorToastsAndPrepares()
{
    m_frame = new ScreenRecordFrame(QRect(40, 40, 160, 120));
    m_frame->show();
    m_frame->setRecording(true);
    QPointer<ZorMultiTrackRecorder> recorder = m_frame->multiTrackRecorder();
    QVERIFY(recorder);
    const QString folder = recorder->recordConfig().folder;
    emit recorder->recordingError(QStringLiteral("The screen video cannot be written"));
    QCOMPARE(m_frame->state(), ScreenRecordFrame::Prepare);
    QVERIFY(!m_frame->multiTrackRecorder());
    ZOR_TRY_VERIFY(!recorder);
    QVERIFY(!QFileInfo::exists(folder));
    bool toasted = false;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *toast = qobject_cast<ZorToastsMessage *>(widget))
            toasted = toasted || toast->messageLabel()->text().contains(QLatin1String("cannot be written"));
    }
    QVERIFY(toasted);
    // A new start works.
    m_frame->setRecording(true);
    QCOMPARE(m_frame->state(), ScreenRecordFrame::Recording);
}

void TestScreenRecordFrame::cameraSizeLimitWithoutOverlays()
{
    m_frame = new ScreenRecordFrame(QRect(40, 40, 320, 240));
    QCOMPARE(m_frame->cameraSizeLimit(), 480);
}

// The camera switched on with nothing else chosen: the first camera in the
// bottom-right corner of the area, and no second copy of it beside it.
void TestScreenRecordFrame::defaultCameraShowsOnce()
{
    qputenv("ZORBEL_CAMERA_BACKEND", "fake");
    gZorMovieConfig = ZorMovieConfig();
    gZorMovieConfig.countdownSeconds = 0;
    gZorMovieConfig.cameraEnabled = true;
    const QRect area(60, 60, 400, 300);
    m_frame = new ScreenRecordFrame(area);
    m_frame->show();
    const auto visibleOverlays = [] {
        QList<CameraOverlayWidget *> overlays;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *overlay = qobject_cast<CameraOverlayWidget *>(window); overlay && overlay->isVisible())
                overlays << overlay;
        }
        return overlays;
    };
    // The camera's first frames place its overlay in the area's bottom-right corner.
    const auto inCorner = [&area](const QRect &placed) {
        return area.contains(placed) && placed.right() > area.center().x() && placed.bottom() > area.center().y();
    };
    QRect placed;
    ZOR_TRY_VERIFY2(!visibleOverlays().isEmpty() && inCorner(placed = visibleOverlays().first()->geometry()),
                    QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height()));
    // A pause in which a second overlay would show.
    zorTestPause(300);
    const QList<CameraOverlayWidget *> overlays = visibleOverlays();
    qunsetenv("ZORBEL_CAMERA_BACKEND");
    QCOMPARE(overlays.size(), 1);
    placed = overlays.first()->geometry();
    QVERIFY2(inCorner(placed),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
}

// A camera that will not open: without access (the fake camera refuses as a
// video node the user may not open does) the permission dialog explains it;
// with access the camera switch goes off; an unknown state does neither.
void TestScreenRecordFrame::cameraUnavailableByPermission_data()
{
    QTest::addColumn<int>("permission");
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<bool>("switchedOff");
    QTest::addColumn<int>("theme");
    QTest::newRow("denied") << 2 << true << false << int(ZorStyleTheme::Light);
    QTest::newRow("restricted") << 1 << true << false << int(ZorStyleTheme::Dark);
    QTest::newRow("granted") << 3 << false << true << int(ZorStyleTheme::Light);
    QTest::newRow("not determined") << 0 << false << false << int(ZorStyleTheme::Light);
}

void TestScreenRecordFrame::cameraUnavailableByPermission()
{
    QFETCH(int, permission);
    QFETCH(bool, dialogShown);
    QFETCH(bool, switchedOff);
    QFETCH(int, theme);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    const QString render = QStringLiteral("recording-camera-permission-%1.png")
                               .arg(theme == int(ZorStyleTheme::Dark) ? "dark" : "light");
    qputenv("ZORBEL_CAMERA_BACKEND", "fake-denied");
    ZorPermissionDialog::Sources sources;
    sources.status = [permission](int kind, bool) { return kind == ZorPermissionDialog::Camera ? permission : 3; };
    ZorPermissionDialog::setSources(sources);
    gZorMovieConfig.cameraEnabled = true;
    gZorMovieConfig.camera[0].device = 0;
    gZorMovieConfig.camera[1].device = -1;

    QStringList shown;
    zorAnswerNextDialog([&shown, render](QDialog *dialog) {
        if (auto *permissions = qobject_cast<ZorPermissionDialog *>(dialog)) {
            saveArtifact(permissions, render);
            for (const ZorPermissionDialog::PermissionItem &item : permissions->items()) {
                if (ZorPermissionDialog::checkPermissionStatus(item.type) != 3)
                    shown << item.title;
            }
            shown << permissions->tipsLabel()->text();
        }
        dialog->reject();
    }, dialogShown ? 5000 : 500);
    m_frame = new ScreenRecordFrame(QRect(60, 60, 400, 240));
    m_frame->show();
    zorTestPause(dialogShown ? 0 : 700);
    ZOR_TRY_COMPARE(!shown.isEmpty(), dialogShown);
    if (dialogShown) {
        QCOMPARE(shown.first(), QStringLiteral("Camera"));
        QVERIFY2(shown.last().contains(QStringLiteral("Camera Overlay")), qPrintable(shown.last()));
    }
    QCOMPARE(gZorMovieConfig.cameraEnabled, !switchedOff);
    QCOMPARE(m_frame->cameraSizeLimit(), 480); // the overlay is hidden
    ZorPermissionDialog::resetSources();
    qunsetenv("ZORBEL_CAMERA_BACKEND");
}

// The camera switched on where the desktop has none: no empty box stays in
// the area (it would be recorded), the switch goes off and says why.
void TestScreenRecordFrame::noCameraSwitchesOff()
{
    if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty())
        QSKIP("this machine has a camera");
    qunsetenv("ZORBEL_CAMERA_BACKEND");
    gZorMovieConfig = ZorMovieConfig();
    gZorMovieConfig.countdownSeconds = 0;
    gZorMovieConfig.cameraEnabled = true;
    gZorMovieConfig.camera[0].device = 0;
    m_frame = new ScreenRecordFrame(QRect(60, 60, 400, 300));
    m_frame->show();
    // The camera fails to open and its switch goes off.
    ZOR_TRY_VERIFY(!gZorMovieConfig.cameraEnabled);
    QStringList shown;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *overlay = qobject_cast<CameraOverlayWidget *>(window); overlay && overlay->isVisible())
            shown << QStringLiteral("%1x%2").arg(overlay->width()).arg(overlay->height());
    }
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char(','))));
    QVERIFY(!gZorMovieConfig.cameraEnabled);
    bool told = false;
    for (QLabel *label : m_frame->toolbar()->findChildren<QLabel *>())
        told = told || label->text() == QStringLiteral("Camera unavailable");
    QVERIFY(told);
}

void TestScreenRecordFrame::microphoneNoneRecordsNoSound_data()
{
    QTest::addColumn<int>("recordMode");
    QTest::addColumn<bool>("microphoneOn");
    QTest::newRow("quick, microphone off") << 1 << false;
    QTest::newRow("quick, microphone on, none there") << 1 << true;
    QTest::newRow("multi-track, microphone off") << 0 << false;
    QTest::newRow("multi-track, microphone on, none there") << 0 << true;
}

// With system audio off and no microphone - switched off, or switched on
// where the sound server has no source of its own (the test session has
// only a null sink's monitor) - the recording holds no sound: the quick
// export has one video stream and no audio stream, the multi-track folder
// no voice file. A switch that found nothing goes off and says why.
void TestScreenRecordFrame::microphoneNoneRecordsNoSound()
{
    QFETCH(int, recordMode);
    QFETCH(bool, microphoneOn);
    if (microphoneOn && !ZorSystemAudioRecord::defaultMicrophone().isEmpty())
        QSKIP("the sound server of this session has a microphone");
    gZorMovieConfig.recordMode = recordMode;
    gZorMovieConfig.recordSystemAudio = false;
    gZorMovieConfig.recordMicrophone = microphoneOn;
    // A toast of the row before would still be on screen.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ZorToastsMessage *>(widget))
            widget->hide();
    }
    const QString target = m_home.filePath(QStringLiteral("silent-%1.mp4").arg(QTest::currentDataTag()));
    m_frame = new ScreenRecordFrame(QRect(40, 40, 160, 120));
    m_frame->setQuickSavePath(target);
    m_frame->show();
    m_frame->setRecording(true);
    QCOMPARE(m_frame->state(), ScreenRecordFrame::Recording);
    bool toasted = false;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *toast = qobject_cast<ZorToastsMessage *>(widget); toast && toast->isVisible())
            toasted = toasted || toast->messageLabel()->text().contains(QLatin1String("No microphone found"));
    }
    QCOMPARE(toasted, microphoneOn);
    QVERIFY(!gZorMovieConfig.recordMicrophone);
    QString folder;
    if (recordMode == 1) {
        QVERIFY(m_frame->quickRecorder());
        QVERIFY(!m_frame->quickRecorder()->config().recordMicrophone);
    } else {
        QVERIFY(m_frame->multiTrackRecorder());
        QVERIFY(!m_frame->multiTrackRecorder()->recordConfig().recordMicrophone);
        folder = m_frame->multiTrackRecorder()->recordConfig().folder;
    }
    // A few frames recorded.
    if (recordMode == 1)
        ZOR_TRY_VERIFY(m_frame->quickRecorder()->timelineFrames() >= 3);
    else
        ZOR_TRY_VERIFY(m_frame->multiTrackRecorder()->logicalFrames() >= 3);
    m_frame->setRecording(false);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!m_frame, 20000);
    if (recordMode == 1) {
        QCOMPARE(ZorMediaStreams::kinds(target), QStringList{QStringLiteral("video")});
    } else {
        ZorRecordMeta meta;
        QString error;
        QVERIFY2(ZorRecordMeta::read(folder, &meta, &error), qPrintable(error));
        QVERIFY(!meta.microphoneAudio);
        QVERIFY(!meta.systemAudio);
        const QDir voice(folder + QStringLiteral("/Voice"));
        QVERIFY2(!voice.exists() || voice.entryList(QDir::Files).isEmpty(),
                 qPrintable(voice.entryList(QDir::Files).join(QLatin1Char(' '))));
        QVERIFY(QDir(folder).removeRecursively());
    }
}

namespace {

// A plain window that counts the presses it gets.
class PressCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

// With no tool selected the frame takes the mouse only on its ring: a click
// inside reaches the window below, a click on the ring does not.
void TestScreenRecordFrame::clickInsideTheRingReachesTheWindowBelow()
{
    ZorXTestDesktop desktop;
    QVERIFY(desktop.isValid());
    const QRect area(120, 120, 320, 240);
    PressCounter below;
    below.setWindowFlags(Qt::FramelessWindowHint);
    below.setGeometry(area.adjusted(-40, -40, 40, 40));
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    m_frame = new ScreenRecordFrame(area);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame));

    // Where the server has the frame, whatever the window manager did.
    const int b = m_frame->getBorderWidth();
    ZOR_TRY_COMPARE(desktop.rootGeometry(xcb_window_t(m_frame->winId())).size(), area.size() + QSize(2 * b, 2 * b));
    const QRect placed = desktop.rootGeometry(xcb_window_t(m_frame->winId()));
    const QRect outer(QPoint(0, 0), placed.size());
    ZOR_TRY_COMPARE(WindowInputShape(m_frame), QRegion(outer).subtracted(QRegion(outer.adjusted(b, b, -b, -b))));
    // What the user sees: the ring over the window below, nothing inside.
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        const QRect seen = placed.adjusted(-30, -30, 30, 30);
        QVERIFY(QGuiApplication::primaryScreen()
                    ->grabWindow(0, seen.x(), seen.y(), seen.width(), seen.height())
                    .save(dir + QStringLiteral("/recording-frame-shape-light.png")));
    }
    desktop.move(placed.center());
    desktop.button(true);
    desktop.button(false);
    ZOR_TRY_COMPARE(below.presses, 1);
    desktop.move(QPoint(placed.center().x(), placed.top() + b / 2));
    desktop.button(true);
    desktop.button(false);
    // One more click inside: the server hands the clicks over in order, so
    // once it is in, the one on the ring has been handled too.
    desktop.move(placed.center());
    desktop.button(true);
    desktop.button(false);
    ZOR_TRY_VERIFY(below.presses >= 2);
    QCOMPARE(below.presses, 2);
}

void TestScreenRecordFrame::toolbarLooks_data()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

void TestScreenRecordFrame::toolbarLooks()
{
    QFETCH(int, theme);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    m_frame = new ScreenRecordFrame(QRect(60, 60, 400, 240));
    m_frame->show();
    ActionsBar *bar = m_frame->toolbar();
    QVERIFY(bar);
    ZOR_TRY_VERIFY(bar->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(bar, zorTestCeiling(kZorTestWaitMs)));
    // The panel as it shows: the bar's window reaches further left, clear.
    const QRect panel = bar->calcRealGlobalGeometry().translated(-bar->getPosGlobal());
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        QVERIFY(bar->grab(panel).save(dir + QStringLiteral("/recording_toolbar_%1.png").arg(QTest::currentDataTag())));
    // From the left: the drag marker, the time, the frame rate, record and
    // pause; the rerecord button closes the row.
    const QList<QWidget *> row = bar->getLayer(0)->rowWidgets();
    QVERIFY(row.size() > 6);
    QCOMPARE(row[0]->objectName(), QStringLiteral("MoveMarker"));
    QVERIFY(qobject_cast<ZorRecordTimeLable *>(row[1]));
    QVERIFY(qobject_cast<ZorRecordFpsLabel *>(row[2]));
    QVERIFY(qobject_cast<ZorRecordButton *>(row[3]));
    QVERIFY(qobject_cast<ZorRecordPauseButton *>(row[4]));
    QVERIFY(qobject_cast<RecordAudioCtrlWidget *>(row[5]));
    QCOMPARE(row.last()->objectName(), QStringLiteral("ReRecordButton"));
    // Its window has an alpha channel, so a compositor shows the room beside
    // the panel clear, not black.
    ZorXcbConnection connection;
    QVERIFY(connection.isValid());
    ZorXcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
        connection.get(), xcb_get_geometry(connection.get(), xcb_window_t(bar->winId())), nullptr));
    QVERIFY(geometry);
    QCOMPARE(int(geometry->depth), 32);
    saveArtifact(m_frame, QStringLiteral("recording_frame_%1.png").arg(QTest::currentDataTag()));
    // Under the frame, not over the area it records.
    const QRect placed = bar->geometryGlobal();
    QVERIFY2(placed.top() >= m_frame->getShotRect().bottom(),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
}

QTEST_MAIN(TestScreenRecordFrame)
#include "test_screenrecordframe.moc"
