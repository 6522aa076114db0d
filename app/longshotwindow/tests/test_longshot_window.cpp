// The long screenshot window over a synthetic scrolling page: the capture
// tick, automatic scrolling and cropping, the thresholds and dialogs of a
// session, the bar's shortcuts and the finishing actions.

#include "syntheticpageport.h"

#include "zorsettings.h"

#include "actionsbar.h"
#include "editctrlcheckbox.h"
#include "longshotmaskoverlay.h"
#include "longshotsaveprogressdialog.h"
#include "longshotwindow.h"
#include "imageeditroutes.h"
#include "imageeditwindow.h"
#include "zordialoganswer.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zornotification.h"
#include "zorstyletheme.h"
#include "zorlogcapture.h"
#include "zorlongimage.h"
#include "zorlongshottestpage.h"

#include "zorbelicon.h"
#include "zoriconbutton.h"
#include "zorpixelratio.h"
#include "zortesttime.h"

#include <QSignalSpy>

#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWidth = 300;

const QImage &page()
{
    static const QImage rendered = ZorLongShotTestPage::renderPage(kWidth, 4000, 11);
    return rendered;
}

QImage unrelatedFrame(int height, quint32 seed)
{
    return ZorLongShotTestPage::frameAt(ZorLongShotTestPage::renderPage(kWidth, height + 10, seed), 0, height);
}

// Accepts every modal dialog that comes up while it lives, and counts them.
class DialogCounter
{
public:
    DialogCounter()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog == answered)
                return;
            answered = dialog;
            ++shown;
            dialog->accept();
        });
        timer.start();
    }
    int shown = 0;

private:
    QTimer timer;
    QPointer<QDialog> answered;
};

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A narrow picture whose rows can be told apart, so a written file can be
// checked without a wide page.
QImage superLongImage(int length)
{
    QImage image(64, length, QImage::Format_RGB32);
    for (int y = 0; y < length; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(row, row + image.width(), qRgb(y % 256, (y / 256) % 256, 0x40));
    }
    return image;
}

bool rowsMatch(const QImage &saved, int length)
{
    if (saved.size() != QSize(64, length))
        return false;
    for (int y : {0, 1, 255, 256, length / 2, length - 1}) {
        const QRgb expected = qRgb(y % 256, (y / 256) % 256, 0x40);
        if (saved.pixel(32, y) != expected)
            return false;
    }
    return true;
}

LongShotSaveProgressDialog *openProgressDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<LongShotSaveProgressDialog *>(widget))
            if (dialog->isVisible())
                return dialog;
    return nullptr;
}

QString notificationMessage()
{
    ZorNotificationWindow *window = ZorNotification::CurrentWindow();
    return window && !window->isClosing() ? window->params().message : QString();
}

} // namespace

class TestLongShotWindow : public QObject
{
    Q_OBJECT

private:
    // A window over (100, 100, kWidth, height) watching the page at top 0.
    LongShotWindow *open(int height)
    {
        state = SyntheticPagePort::State();
        state.page = page();
        auto *window = new LongShotWindow(QRect(100, 100, kWidth, height),
                                          std::make_unique<SyntheticPagePort>(&state));
        window->show();
        return window;
    }
    // Scrolls the page to top and runs one tick.
    void tickAt(LongShotWindow *window, int top)
    {
        state.top = top;
        window->onTimeOut();
    }

    SyntheticPagePort::State state;
    std::unique_ptr<QTemporaryDir> store;

private Q_SLOTS:
    void initTestCase();
    void init();
    void stepTable_data();
    void stepTable();
    void tickScrollsOnlyWithTheCursorInside_data();
    void tickScrollsOnlyWithTheCursorInside();
    void grabsTheDeviceRectangle_data();
    void grabsTheDeviceRectangle();
    void superLongThreshold_data();
    void superLongThreshold();
    void superLongWarning_data();
    void superLongWarning();
    void matchFailureDialog_data();
    void matchFailureDialog();
    void sizeLabelShowsTheWholeSize_data();
    void sizeLabelShowsTheWholeSize();
    void autoCropCutsWhenTheScrollTurns();
    void autoCropBoxFollowsTheSetting();
    void buttonGlyphsFollowTheState();
    void cropRequests_data();
    void cropRequests();
    void cropDropsTheExportCache();
    void directionChange();
    void sharedShortcuts();
    void keyRouting();
    void quickSaveWritesThePage();
    void editAndTextTakeThePage_data();
    void editAndTextTakeThePage();
    void nullExportKeepsTheWindow_data();
    void nullExportKeepsTheWindow();
    void secondTerminalActionIsRefused();
    void lostBarClosesTheWindow();
    void previewStaysOutOfTheRectangle();
    void rendersBarAndCropPanel();
    void superLongSavePath_data();
    void superLongSavePath();
    void superLongQuickSave_data();
    void superLongQuickSave();
    void superLongDialogSave_data();
    void superLongDialogSave();
    void progressDialogKeysAndCancel();
    void cancelledSuperLongSaveReportsFailure();
    void rendersProgressDialog_data();
    void rendersProgressDialog();

private:
    // A window holding a stitched image of that length, capture stopped.
    LongShotWindow *openSuperLong(int length)
    {
        LocalStorage.set(QStringLiteral("LongShot.SuperLongWarningNoAsk"), true);
        LongShotWindow *window = open(200);
        window->startStop();
        window->getStitcher()->setBaseImage(superLongImage(length));
        window->stopCaptureKeepingResult();
        return window;
    }
};

void TestLongShotWindow::initTestCase()
{
    store = std::make_unique<QTemporaryDir>();
    LocalStorage.init(QDir(store->path()).filePath(QStringLiteral("LocalStorage.data")));
    ZorbelIcon::Init(); // the bar's and the crop panel's glyphs
}

void TestLongShotWindow::init()
{
    gSet.screenshotAfterLongShotInitAction = 0;
    gSet.screenshotLongShotRespondToShortcuts = true;
    gSet.screenshotLongShotAutoCrop = false;
    gSet.saveAutoSaveEnable = false;
    gSet.saveQuickSaveShowNotification = false;
    gSet.saveAfterSaveActions = 0;
    gSet.postProcessShotEnable = false;
    for (const char *key : {"LongShot.SuperLongWarningNoAsk", "LongShot.MaxLengthWarningNoAsk",
                            "LongShot.MatchFailWarningNoAsk", "LongShot.StopClearConfirmNoAsk"})
        LocalStorage.set(QLatin1String(key), false);
}

void TestLongShotWindow::stepTable_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("step");
    QTest::newRow("299") << 299 << 25;
    QTest::newRow("300") << 300 << 35;
    QTest::newRow("499") << 499 << 35;
    QTest::newRow("500") << 500 << 45;
    QTest::newRow("700") << 700 << 55;
    QTest::newRow("899") << 899 << 55;
    QTest::newRow("900") << 900 << 65;
}

void TestLongShotWindow::stepTable()
{
    QFETCH(int, points);
    QFETCH(int, step);
    QCOMPARE(LongShotWindow::scrollStepFor(points), step);
}

void TestLongShotWindow::tickScrollsOnlyWithTheCursorInside_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("inside");
    QTest::newRow("299, inside") << 299 << true;
    QTest::newRow("300, inside") << 300 << true;
    QTest::newRow("300, outside") << 300 << false;
}

// The first tick only lays the base and opens the strip; scrolling starts
// with the second, and only while the mouse is over the rectangle.
void TestLongShotWindow::tickScrollsOnlyWithTheCursorInside()
{
    QFETCH(int, height);
    QFETCH(bool, inside);
    QPointer<LongShotWindow> window = open(height);
    // The step goes by the length in UI points.
    const int step = LongShotWindow::scrollStepFor(int(height / getPixelRatio(QPoint(250, 100 + height / 2))));
    window->toggleAutoScroll();
    QVERIFY(window->isCapturing());
    QVERIFY(window->isAutoScrollEnabled());
    state.cursor = inside ? QPoint(200, 200) : QPoint(20, 20);

    window->onTimeOut();
    QVERIFY(window->getImagePreview());
    QCOMPARE(window->getStitcher()->getLogicalImageLength(), qint64(height));
    QVERIFY(state.steps.isEmpty());

    window->onTimeOut();
    QCOMPARE(state.steps, inside ? QList<int>{step} : QList<int>());
    if (inside) {
        QCOMPARE(window->getStitcher()->getLogicalImageLength(), qint64(height + 4 * step));
        QCOMPARE(window->sizeText(), QStringLiteral("%1 x %2").arg(kWidth).arg(height + 4 * step));
    }
    delete window;
}

// Run once more at pixel ratios 1.5 and 2 (test_longshot_window_dpr15,
// _dpr2): a selection on odd device pixels is grabbed on exactly those,
// until the user moves the frame.
void TestLongShotWindow::grabsTheDeviceRectangle_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("device");
    QTest::addColumn<QRect>("moved");
    QTest::addColumn<QRect>("movedDevice");
    QTest::newRow("ratio 1") << 1.0 << QRect(161, 121, 603, 441) << QRect(50, 40, 120, 90) << QRect(50, 40, 120, 90);
    QTest::newRow("ratio 1.5") << 1.5 << QRect(161, 121, 603, 441) << QRect(50, 40, 120, 90)
                               << QRect(75, 60, 180, 135);
    QTest::newRow("ratio 2") << 2.0 << QRect(161, 121, 603, 441) << QRect(50, 40, 120, 90)
                             << QRect(100, 80, 240, 180);
}

void TestLongShotWindow::grabsTheDeviceRectangle()
{
    QFETCH(double, ratio);
    QFETCH(QRect, device);
    QFETCH(QRect, moved);
    QFETCH(QRect, movedDevice);
    if (!qFuzzyCompare(QGuiApplication::primaryScreen()->devicePixelRatio(), ratio))
        QSKIP("a row for another pixel ratio");
    state = SyntheticPagePort::State();
    state.page = page();
    QPointer<LongShotWindow> window =
        new LongShotWindow(QRect(100, 100, kWidth, 200), std::make_unique<SyntheticPagePort>(&state));
    window->setShotDeviceRect(device);
    window->show();
    window->beginShot();
    window->onTimeOut();
    window->onTimeOut();
    QCOMPARE(state.grabs.size(), 2);
    for (const QRect &grab : qAsConst(state.grabs))
        QCOMPARE(grab, device);
    // The frame encloses the selection: its ring covers none of its pixels.
    const QRectF points(device.x() / ratio, device.y() / ratio, device.width() / ratio, device.height() / ratio);
    QVERIFY(QRectF(window->getShotRect()).contains(points));

    state.grabs.clear();
    window->setShotRect(moved);
    window->onTimeOut();
    QCOMPARE(state.grabs, QList<QRect>{movedDevice});
    delete window;
}

void TestLongShotWindow::superLongThreshold_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("finishingEnabled");
    QTest::newRow("29000") << 29000 << true;
    QTest::newRow("29001") << 29001 << false;
}

void TestLongShotWindow::superLongThreshold()
{
    QFETCH(int, length);
    QFETCH(bool, finishingEnabled);
    LocalStorage.set(QStringLiteral("LongShot.SuperLongWarningNoAsk"), true);
    QPointer<LongShotWindow> window = open(200);
    window->startStop();
    QImage tall(64, length, QImage::Format_RGB32);
    tall.fill(Qt::white);
    window->getStitcher()->setBaseImage(tall);
    window->onTimeOut();
    QCOMPARE(window->isSuperLongMode(), !finishingEnabled);
    for (const char *tip : {"Pin", "Copy and close", "Edit", "Ocr and copy"})
        QCOMPARE(window->buttonFor(QLatin1String(tip))->isEnabled(), finishingEnabled);
    for (const char *tip : {"Save", "Quick Save"})
        QVERIFY(window->buttonFor(QLatin1String(tip))->isEnabled());
    QCOMPARE(window->canExecSharedShortcut(59), finishingEnabled);

    // Copy and pin do nothing in super-long mode; the window stays.
    ZorLogCapture log;
    window->copy();
    window->pinToScreen();
    flushDeletes();
    if (!finishingEnabled) {
        QVERIFY(window);
        QVERIFY(!window->isClosingOrDestroying());
        QCOMPARE(log.count(QStringLiteral("[LongShotWidget::pinToScreen] pin is disabled in super long mode")), 1);
    } else {
        QVERIFY(!window); // copied and closed
    }
    delete window;
}

void TestLongShotWindow::superLongWarning_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("continue") << QStringLiteral("continue");
    QTest::newRow("stop") << QStringLiteral("stop");
    QTest::newRow("window deleted under the box") << QStringLiteral("delete");
}

// Past 28000 the box pauses the capture; either answer resumes it 100 ms
// later, "Stop" without automatic scrolling. A window deleted meanwhile is
// left alone.
void TestLongShotWindow::superLongWarning()
{
    QFETCH(QString, answer);
    QPointer<LongShotWindow> window = open(200);
    window->toggleAutoScroll();
    QImage tall(64, 28001, QImage::Format_RGB32);
    tall.fill(Qt::white);
    window->getStitcher()->setBaseImage(tall);
    int shown = 0;
    zorAnswerNextDialog([&](QDialog *dialog) {
        ++shown;
        QVERIFY(!window->isCapturing());
        if (answer == QLatin1String("delete"))
            delete window;
        if (answer == QLatin1String("stop"))
            static_cast<ZorMsgBox *>(dialog)->button(ZorMsgBox::Cancel)->click();
        else
            dialog->accept();
    });
    ZorLogCapture log;
    window->onTimeOut();
    QCOMPARE(shown, 1);
    if (answer == QLatin1String("delete")) {
        QVERIFY(!window);
        return;
    }
    QCOMPARE(window->isAutoScrollEnabled(), answer == QLatin1String("continue"));
    ZOR_TRY_VERIFY(window->isCapturing());
    // Once per capture: a pause in which a second box would come.
    window->onTimeOut();
    zorTestPause(200);
    QCOMPARE(shown, 1);
    delete window;
}

void TestLongShotWindow::matchFailureDialog_data()
{
    QTest::addColumn<QList<int>>("failureTimes"); // ms after the first failure; -1: one matching frame
    QTest::addColumn<bool>("noAsk");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("2900 ms") << QList<int>{0, 1000, 2000, 2900} << false << 0;
    QTest::newRow("3000 ms") << QList<int>{0, 1000, 2000, 3000, 3100, 6500} << false << 1;
    QTest::newRow("a match in between restarts") << QList<int>{0, 1500, -1, 2000, 3000, 4900} << false << 0;
    QTest::newRow("don't ask again") << QList<int>{0, 3000, 6000} << true << 0;
}

void TestLongShotWindow::matchFailureDialog()
{
    QFETCH(QList<int>, failureTimes);
    QFETCH(bool, noAsk);
    QFETCH(int, dialogs);
    LocalStorage.set(QStringLiteral("LongShot.MatchFailWarningNoAsk"), noAsk);
    QPointer<LongShotWindow> window = open(300);
    window->startStop();
    tickAt(window, 100);
    const qint64 start = state.now;
    DialogCounter counter;
    for (int t : failureTimes) {
        state.fixedFrame = t < 0 ? QImage() : unrelatedFrame(300, 99 + quint32(t));
        if (t >= 0)
            state.now = start + t;
        window->onTimeOut();
        // A box the tick showed is answered before the next tick.
        QCoreApplication::processEvents();
        ZOR_TRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->isCapturing()); // the capture goes on under the box
    }
    // A pause in which a box shown late would come.
    zorTestPause(300);
    const int shown = counter.shown;
    QCOMPARE(shown, dialogs);
    QCOMPARE(state.reports.size(), dialogs);
    if (dialogs)
        QCOMPARE(state.reports.first(), QStringLiteral("image_match_failed/capture"));
    delete window;
}

void TestLongShotWindow::sizeLabelShowsTheWholeSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("length");
    QTest::newRow("497 x 4019") << 497 << 4019;
    QTest::newRow("1920 x 28999") << 1920 << 28999;
}

// The size grows while capturing, and the bar keeps the width it was laid
// out with: from the first frame on, the label is wide enough for all of it.
void TestLongShotWindow::sizeLabelShowsTheWholeSize()
{
    QFETCH(int, width);
    QFETCH(int, length);
    LocalStorage.set(QStringLiteral("LongShot.SuperLongWarningNoAsk"), true);
    QPointer<LongShotWindow> window = open(300);
    window->startStop();
    tickAt(window, 0);
    QLabel *label = window->getSizeLabel();
    QVERIFY(label);
    QCoreApplication::processEvents();
    const int firstWidth = label->contentsRect().width();

    QImage tall(width, length, QImage::Format_RGB32);
    tall.fill(Qt::white);
    window->getStitcher()->setBaseImage(tall);
    // A frame of another size matches nothing; the label shows the size.
    state.fixedFrame = QImage(kWidth / 2, 300, QImage::Format_RGB32);
    state.fixedFrame.fill(Qt::black);
    window->onTimeOut();
    window->stopCaptureKeepingResult();
    const QString text = QStringLiteral("%1 x %2").arg(width).arg(length);
    QCOMPARE(window->sizeText(), text);
    QCoreApplication::processEvents();
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    QVERIFY(window->actionsBar->grab().save(
        ZorLongShotTestPage::artifactPath(QStringLiteral("longshot-bar-size-%1.png").arg(name))));
    const int needed = label->fontMetrics().horizontalAdvance(text);
    QVERIFY2(needed <= firstWidth, qPrintable(QStringLiteral("\"%1\" is %2 px wide; the label was %3 px at the start")
                                                  .arg(text)
                                                  .arg(needed)
                                                  .arg(firstWidth)));
    QCOMPARE(label->contentsRect().width(), firstWidth);
    delete window;
}

// Extending the tail by three steps and turning back cuts the image at the
// end of the current frame; going on cuts further, never below one frame.
void TestLongShotWindow::autoCropCutsWhenTheScrollTurns()
{
    QPointer<LongShotWindow> window = open(400);
    window->setAutoCropEnabled(true);
    window->startStop();
    for (int top : {0, 150, 300, 450})
        tickAt(window, top);
    QCOMPARE(window->getStitcher()->getLogicalImageLength(), qint64(850));
    tickAt(window, 300);
    QCOMPARE(window->getStitcher()->getLogicalImageLength(), qint64(700));
    tickAt(window, 150);
    QCOMPARE(window->getStitcher()->getLogicalImageLength(), qint64(550));
    tickAt(window, 0);
    QCOMPARE(window->getStitcher()->getLogicalImageLength(), qint64(400));
    tickAt(window, 0);
    QCOMPARE(window->getStitcher()->getLogicalImageLength(), qint64(400));
    const qint64 length = window->getStitcher()->getLogicalImageLength();
    QVERIFY(window->getStitcher()->getLogicalImageSlice(0, int(length)) == page().copy(0, 0, kWidth, 400));
    delete window;
}

void TestLongShotWindow::cropRequests_data()
{
    QTest::addColumn<QList<int>>("request"); // left, top, right, bottom
    QTest::addColumn<int>("length");         // after the crop; 900 unchanged
    QTest::addColumn<int>("frameOffset");
    QTest::newRow("start 300 with the frame at 500") << QList<int>{0, 300, 0, 0} << 600 << 200;
    QTest::newRow("start 800") << QList<int>{0, 800, 0, 0} << 100 << 0;
    QTest::newRow("end at L - 1") << QList<int>{0, 0, 0, 899} << 899 << 499;
    QTest::newRow("nothing set") << QList<int>{0, 0, 0, 0} << 900 << 500;
    QTest::newRow("start at the length") << QList<int>{0, 900, 0, 0} << 900 << 500;
    QTest::newRow("end past the length") << QList<int>{0, 0, 0, 901} << 900 << 500;
    QTest::newRow("both set") << QList<int>{0, 100, 0, 800} << 900 << 500;
    QTest::newRow("sideways values") << QList<int>{300, 0, 0, 0} << 900 << 500;
}

void TestLongShotWindow::cropRequests()
{
    QFETCH(QList<int>, request);
    QFETCH(int, length);
    QFETCH(int, frameOffset);
    QPointer<LongShotWindow> window = open(400);
    window->startStop();
    for (int top : {0, 150, 300, 450, 500})
        tickAt(window, top);
    QCOMPARE(window->getStitcher()->getLogicalImageLength(), qint64(900));
    QCOMPARE(window->getStitcher()->frameOffset, 500);
    window->cropLogicalImage(request[0], request[1], request[2], request[3], page().copy(0, 500, kWidth, 400),
                             QStringLiteral("Top"), false);
    QCOMPARE(window->getStitcher()->getLogicalImageLength(), qint64(length));
    QCOMPARE(window->getStitcher()->frameOffset, frameOffset);
    QVERIFY(window->isCapturing());
    delete window;
}

// An export after a crop is the cropped image, not the one cached before.
void TestLongShotWindow::cropDropsTheExportCache()
{
    QPointer<LongShotWindow> window = open(400);
    window->startStop();
    for (int top : {0, 150, 300, 450, 500})
        tickAt(window, top);
    QCOMPARE(window->getExportPixmap().height(), 900);
    QVERIFY(!window->isCapturing());
    window->cropLogicalImage(0, 300, 0, 0, page().copy(0, 500, kWidth, 400), QStringLiteral("Top"), true);
    const QImage exported = window->getExportPixmap();
    QCOMPARE(exported.height(), 600);
    QVERIFY(exported.convertToFormat(QImage::Format_RGB32) == page().copy(0, 300, kWidth, 600));
    delete window;
}

// A new direction clears the capture, starts again with automatic start,
// and turns the crop panel: its buttons then cut left and right only.
void TestLongShotWindow::directionChange()
{
    gSet.screenshotAfterLongShotInitAction = 1;
    QPointer<LongShotWindow> window = open(300);
    QVERIFY(window->isCapturing());
    tickAt(window, 0);
    ZorStitching *first = window->getStitcher();
    window->changeDir(LongShotDir::Vertical);
    QCOMPARE(window->getStitcher(), first);

    CropFloatPanel *panel = window->getCropFloatPanel();
    QSignalSpy top(panel, &CropFloatPanel::sigCropTop);
    QSignalSpy bottom(panel, &CropFloatPanel::sigCropBottom);
    QSignalSpy left(panel, &CropFloatPanel::sigCropLeft);
    QSignalSpy right(panel, &CropFloatPanel::sigCropRight);
    // A wheel over the box belongs to the page below, not to the direction.
    QWheelEvent wheel(QPointF(5, 5), window->getDirCtrl()->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window->getDirCtrl(), &wheel);
    QCOMPARE(window->getDir(), LongShotDir::Vertical);
    window->getDirCtrl()->setCurrentIndex(1);
    QCOMPARE(window->getDir(), LongShotDir::Horizontal);
    QVERIFY(window->isCapturing());
    QVERIFY(!window->getImagePreview());
    QCOMPARE(window->getStitcher()->getLogicalImageLength(), qint64(0));
    panel->setCropButtonsEnabled(true);
    panel->getStartButton()->click();
    panel->getEndButton()->click();
    QCOMPARE(left.count(), 1);
    QCOMPARE(right.count(), 1);
    QCOMPARE(top.count() + bottom.count(), 0);
    delete window;
}

// The bar's buttons show their state in the program's own glyphs (their
// outlines, whatever fonts the system holds): start turns into stop,
// automatic scrolling shows while it runs, and the crop panel's two edges
// carry glyphs, not text in a font that may lack them.
void TestLongShotWindow::buttonGlyphsFollowTheState()
{
    QPointer<LongShotWindow> window = open(300);
    ZorIconButton *startStop = window->buttonFor(QStringLiteral("Start/Stop"));
    ZorIconButton *autoScroll = window->buttonFor(QStringLiteral("Auto Scroll Screenshot"));
    QVERIFY(startStop && autoScroll);
    const QChar idle = startStop->iconChar();
    const QChar scrollOff = autoScroll->iconChar();
    QVERIFY(!idle.isNull() && !scrollOff.isNull());
    window->startStop();
    QVERIFY(window->isCapturing());
    QVERIFY2(startStop->iconChar() != idle, "the start button does not turn into a stop button");
    autoScroll->click();
    QVERIFY(window->isAutoScrollEnabled());
    QVERIFY2(autoScroll->iconChar() != scrollOff, "the auto-scroll button does not show that it scrolls");
    QVERIFY(getFontPathByChar(autoScroll->iconChar()));
    // Stopped, scrolling is off again.
    window->stopCaptureKeepingResult();
    QCOMPARE(autoScroll->iconChar(), scrollOff);
    const QList<ZorIconButton *> edges = window->getCropFloatPanel()->findChildren<ZorIconButton *>();
    QCOMPARE(edges.size(), 2);
    for (ZorIconButton *edge : edges) {
        QVERIFY2(!edge->iconChar().isNull(), qPrintable(edge->toolTip()));
        QVERIFY2(getFontPathByChar(edge->iconChar()), qPrintable(edge->toolTip()));
        QVERIFY2(edge->text().isEmpty(), qPrintable(edge->toolTip() + QStringLiteral(" draws text, not its glyph")));
    }
    delete window;
}

// The crop panel's box starts from the setting; a click turns automatic
// cropping and the setting with it; hidden, the box is unchecked.
void TestLongShotWindow::autoCropBoxFollowsTheSetting()
{
    gSet.screenshotLongShotAutoCrop = true;
    QPointer<LongShotWindow> window = open(300);
    CropFloatPanel *panel = window->getCropFloatPanel();
    QVERIFY(panel->isAutoCropChecked());
    QCOMPARE(panel->autoCropBox()->text(), QStringLiteral("Auto cropping"));
    QSignalSpy changed(panel, &CropFloatPanel::sigAutoCropChanged);
    panel->autoCropBox()->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toBool(), false);
    QVERIFY(!gSet.screenshotLongShotAutoCrop);
    panel->autoCropBox()->click();
    QVERIFY(gSet.screenshotLongShotAutoCrop);
    panel->setAutoCropVisible(false);
    QVERIFY(!panel->isAutoCropChecked());
    QVERIFY(!panel->autoCropBox()->isEnabled());
    QCOMPARE(changed.count(), 2); // not a user's click
    gSet.screenshotLongShotAutoCrop = false;
    delete window;
}

void TestLongShotWindow::sharedShortcuts()
{
    QPointer<LongShotWindow> window = open(300);
    QVERIFY(!window->canExecSharedShortcut(59));
    QVERIFY(!window->canExecSharedShortcut(60));
    QVERIFY(!window->canExecSharedShortcut(-1));
    for (int id : {0, 1, 2, 3, 4, 16, 17})
        QVERIFY(window->canExecSharedShortcut(id));
    QVERIFY(!window->canExecSharedShortcut(5));
    window->startStop();
    tickAt(window, 0);
    QVERIFY(window->canExecSharedShortcut(59));
    QVERIFY(!window->canExecSharedShortcut(60));
    QVERIFY(!window->execSharedShortcut(60));
    delete window;
}

void TestLongShotWindow::keyRouting()
{
    QPointer<LongShotWindow> window = open(300);
    // The platform's quit key, where it has one, is swallowed.
    const QKeySequence quitKey(QKeySequence::Quit);
    const int quitCode = quitKey.isEmpty() ? Qt::Key_Q | Qt::ControlModifier : quitKey[0];
    QKeyEvent quit(QEvent::KeyPress, quitCode & ~Qt::KeyboardModifierMask,
                   Qt::KeyboardModifiers(quitCode & Qt::KeyboardModifierMask));
    if (!quitKey.isEmpty())
        QVERIFY(window->execShortcut(&quit, true));
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_1, Qt::AltModifier, QString(), true);
    QVERIFY(!window->execShortcut(&repeated, true));
    QKeyEvent unknown(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QVERIFY(!window->execShortcut(&unknown, true));
    delete window;

    gSet.screenshotLongShotRespondToShortcuts = false;
    window = open(300);
    QVERIFY(!window->execShortcut(&quit, true));
    QVERIFY(!window->execShortcut(QKeySequence(QStringLiteral("Alt+1")), true));
    QVERIFY(LongShotWindow::longShotKeySequence(91).isEmpty());
    QVERIFY(!window->activateForShortcut());
    delete window;
}

void TestLongShotWindow::quickSaveWritesThePage()
{
    QTemporaryDir folder;
    gSet.saveQuickSave = folder.filePath(QStringLiteral("long.png"));
    gSet.saveQuickSaveWhenConflict = 1;
    QPointer<LongShotWindow> window = open(400);
    window->startStop();
    for (int top : {0, 180, 360, 540, 720, 900})
        tickAt(window, top);
    window->quickSave();
    flushDeletes();
    QVERIFY(!window);
    const QImage saved(folder.filePath(QStringLiteral("long.png")));
    QCOMPARE(saved.size(), QSize(kWidth, 1300));
    QVERIFY(saved.convertToFormat(QImage::Format_RGB32) == page().copy(0, 0, kWidth, 1300));
}

namespace {
// Keeps the recognition dialog from opening and remembers what it got.
class RecordingEditRoutes : public ImageEditRoutes
{
public:
    void showOcrDialog(const OcrConfirmedDialogParam &param, QWidget *,
                       std::function<void(const OcrOutcome &)>) override
    {
        images << param.image;
    }
    QList<QImage> images;
};
} // namespace

void TestLongShotWindow::editAndTextTakeThePage_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("edit") << QStringLiteral("edit");
    QTest::newRow("text") << QStringLiteral("copyOcrText");
}

// Both hand the stitched page on, then the long screenshot ends.
void TestLongShotWindow::editAndTextTakeThePage()
{
    QFETCH(QString, action);
    RecordingEditRoutes routes;
    ImageEditRoutes::setInstance(&routes);
    QPointer<LongShotWindow> window = open(400);
    window->startStop();
    for (int top : {0, 180, 360})
        tickAt(window, top);
    QMetaObject::invokeMethod(window, action.toLatin1().constData());
    flushDeletes();
    QCoreApplication::processEvents(); // the deferred recognition
    QVERIFY(!window);
    QImage handedOn;
    QPointer<ImageEditWindow> editor;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<ImageEditWindow *>(widget))
            editor = candidate;
    }
    if (action == QLatin1String("edit")) {
        QVERIFY(editor);
        QVERIFY(routes.images.isEmpty());
        QCOMPARE(editor->currentImageLogicalRect().size().toSize(), QSize(kWidth, 760));
        delete editor;
    } else {
        QVERIFY(!editor);
        QCOMPARE(routes.images.size(), 1);
        handedOn = routes.images.first();
        QVERIFY(handedOn.convertToFormat(QImage::Format_RGB32) == page().copy(0, 0, kWidth, 760));
    }
    ImageEditRoutes::setInstance(nullptr);
}

void TestLongShotWindow::nullExportKeepsTheWindow_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("quick save") << QStringLiteral("quickSave");
    QTest::newRow("pin") << QStringLiteral("pinToScreen");
    QTest::newRow("copy") << QStringLiteral("copy");
    QTest::newRow("edit") << QStringLiteral("edit");
    QTest::newRow("text") << QStringLiteral("copyOcrText");
}

// A capture whose image cannot be assembled is not thrown away by an
// action that would hand on nothing: the window and its capture stay.
void TestLongShotWindow::nullExportKeepsTheWindow()
{
    QFETCH(QString, action);
    QTemporaryDir folder;
    gSet.saveQuickSave = folder.filePath(QStringLiteral("long.png"));
    QPointer<LongShotWindow> window = open(400);
    window->startStop();
    for (int top : {0, 180})
        tickAt(window, top);
    state.nullGrabs = true;
    const long long previous = PRESET_SINGLE_IMAGE_MAX_MEMSIZE;
    setZorLongImageSingleImageMaxMemSize(1000);
    ZorLogCapture log;
    QMetaObject::invokeMethod(window, action.toLatin1().constData());
    flushDeletes();
    setZorLongImageSingleImageMaxMemSize(previous);
    QVERIFY(window);
    QVERIFY(!window->isClosingOrDestroying());
    QCOMPARE(log.count(QStringLiteral("[LongShotWidget::%1] export image is null").arg(action)), 1);
    QVERIFY(QDir(folder.path()).isEmpty());
    QVERIFY(window->hasLongShotResult());
    delete window;
}

void TestLongShotWindow::secondTerminalActionIsRefused()
{
    QPointer<LongShotWindow> window = open(300);
    window->startStop();
    tickAt(window, 0);
    ZorLogCapture log;
    window->closeLongShot();
    window->closeLongShot();
    QCOMPARE(log.count(QStringLiteral("[LongShotWidget::closeLongShot] Ignore repeated terminal action while closing")),
             1);
    window->copy();
    QCOMPARE(log.count(QStringLiteral("[LongShotWidget::copy] Ignore repeated terminal action while closing")), 1);
    QVERIFY(window->execShortcut(QKeySequence(QStringLiteral("Alt+1")), true)); // swallowed
    flushDeletes();
    QVERIFY(!window);
}

void TestLongShotWindow::lostBarClosesTheWindow()
{
    QPointer<LongShotWindow> window = open(300);
    window->startStop();
    ZorLogCapture log;
    delete window->actionsBar.data();
    QVERIFY(!window->isCapturing());
    flushDeletes();
    QVERIFY(!window);
    QCOMPARE(log.count(QStringLiteral("[LongShotWidget::actionBarInit] ActionsBar was destroyed before "
                                      "LongShotWidget")),
             1);

    window = open(300);
    log.clear();
    delete window;
    QCOMPARE(log.count(QStringLiteral("ActionsBar was destroyed")), 0);
}

// With no room beside the rectangle the strip would lie inside it and be
// grabbed: it stays unmapped while the capture runs and shows once it stops.
void TestLongShotWindow::previewStaysOutOfTheRectangle()
{
    state = SyntheticPagePort::State();
    state.page = ZorLongShotTestPage::renderPage(780, 3000, 5);
    const QRect wide(10, 100, 780, 300);
    auto *window = new LongShotWindow(wide, std::make_unique<SyntheticPagePort>(&state));
    window->show();
    window->startStop();
    window->onTimeOut();
    QVERIFY(window->getImagePreview());
    QVERIFY(window->getImagePreview()->isPlacedInside());
    QVERIFY(!window->getImagePreview()->isVisible());
    window->stopCaptureKeepingResult();
    QVERIFY(window->getImagePreview()->isVisible());
    QVERIFY(window->getShotMask());
    QCOMPARE(window->getShotMask()->getCaptureRect(), wide);
    delete window;
}

void TestLongShotWindow::rendersBarAndCropPanel()
{
    using ZorLongShotTestPage::artifactPath;
    gSet.screenshotAfterLongShotInitAction = 3; // the red Start/Stop button shows
    QPointer<LongShotWindow> window = open(300);
    window->actionsBar->adjustSize();
    QVERIFY(window->actionsBar->grab().save(artifactPath(QStringLiteral("longshot-bar.png"))));
    CropFloatPanel *panel = window->getCropFloatPanel();
    panel->adjustSize();
    QVERIFY(panel->grab().save(artifactPath(QStringLiteral("longshot-crop-panel-vertical.png"))));
    window->changeDir(LongShotDir::Horizontal);
    QCOMPARE(panel->getStartButton()->toolTip(), QStringLiteral("Crop left"));
    QVERIFY(panel->grab().save(artifactPath(QStringLiteral("longshot-crop-panel-horizontal.png"))));
    delete window;
}

void TestLongShotWindow::superLongSavePath_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("avoidConflict");
    QTest::addColumn<QString>("taken"); // a file that exists beforehand
    QTest::addColumn<QString>("expected");
    QTest::newRow("png at any length") << "a/shot.png" << 200000 << true << "" << "a/shot.png";
    QTest::newRow("jpg at the limit") << "a/shot.jpg" << 65000 << true << "" << "a/shot.jpg";
    QTest::newRow("jpeg at the limit") << "a/shot.JPEG" << 65000 << true << "" << "a/shot.JPEG";
    QTest::newRow("jpg past the limit") << "a/shot.jpg" << 65001 << true << "" << "a/shot.png";
    QTest::newRow("webp") << "a/shot.webp" << 30000 << true << "" << "a/shot.png";
    QTest::newRow("bmp, png taken, numbered") << "a/shot.bmp" << 30000 << true << "a/shot.png" << "a/shot_1.png";
    QTest::newRow("bmp, png taken, kept") << "a/shot.bmp" << 30000 << false << "a/shot.png" << "a/shot.png";
    QTest::newRow("two suffixes") << "a/shot.tar.bmp" << 30000 << true << "" << "a/shot.tar.png";
    QTest::newRow("name only") << "shot.bmp" << 30000 << false << "" << "shot.png";
}

void TestLongShotWindow::superLongSavePath()
{
    QFETCH(QString, asked);
    QFETCH(int, length);
    QFETCH(bool, avoidConflict);
    QFETCH(QString, taken);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    const auto inFolder = [&](const QString &relative) {
        return relative.contains(QLatin1Char('/')) ? folder.filePath(relative) : relative;
    };
    QDir(folder.path()).mkpath(QStringLiteral("a"));
    if (!taken.isEmpty()) {
        QFile file(inFolder(taken));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(LongShotWindow::superLongSavePath(inFolder(asked), length, avoidConflict), inFolder(expected));
}

void TestLongShotWindow::superLongQuickSave_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("whenConflict");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("jpg at the limit") << "long.jpg" << 65000 << 1 << false << "" << "long.jpg" << QByteArray("jpeg");
    QTest::newRow("jpg past the limit") << "long.jpg" << 65001 << 1 << false << "" << "long.png" << QByteArray("png");
    QTest::newRow("webp, png taken") << "long.webp" << 30000 << 1 << true << "long.png" << "long_1.png"
                                     << QByteArray("png");
    QTest::newRow("png with notification") << "long.png" << 30000 << 1 << true << "" << "long.png"
                                           << QByteArray("png");
}

// A super-long quick save streams the stitched image to the quick-save
// folder, as JPEG only up to the JPEG length limit, and ends the window.
void TestLongShotWindow::superLongQuickSave()
{
    QFETCH(QString, templateName);
    QFETCH(int, length);
    QFETCH(int, whenConflict);
    QFETCH(bool, notify);
    QFETCH(QString, taken);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    QTemporaryDir folder;
    if (!taken.isEmpty())
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(folder.filePath(taken)));
    gSet.saveQuickSave = folder.filePath(templateName);
    gSet.saveQuickSaveWhenConflict = whenConflict;
    gSet.saveQuickSaveShowNotification = notify;
    if (ZorNotificationWindow *previous = ZorNotification::CurrentWindow())
        previous->closeImmediately();
    QPointer<LongShotWindow> window = openSuperLong(length);
    QVERIFY(window->isSuperLongMode());
    window->quickSave();
    QVERIFY(window && window->isHidden()); // kept until the encode ends
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!window, 20000);
    QVERIFY(!openProgressDialog());

    QImageReader reader(folder.filePath(written));
    QCOMPARE(reader.format(), format);
    const QImage saved = reader.read();
    if (format == "png")
        QVERIFY(rowsMatch(saved, length));
    else
        QCOMPARE(saved.size(), QSize(64, length));
    QCOMPARE(notificationMessage(),
             notify ? QStringLiteral("Success save to \n %1").arg(folder.filePath(written)) : QString());
    QCOMPARE(state.reports, QStringList());
}

void TestLongShotWindow::superLongDialogSave_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("typed"); // empty: the dialog is cancelled
    QTest::addColumn<bool>("jpegFilter");
    QTest::addColumn<bool>("offersJpeg");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("notified");
    QTest::newRow("png past the jpeg limit") << 65001 << "shot.png" << false << false << "shot.png" << false;
    QTest::newRow("no suffix, jpeg filter") << 65000 << "shot" << true << true << "shot.jpg" << false;
    QTest::newRow("no suffix, png filter") << 30000 << "shot" << false << true << "shot.png" << false;
    // Asked for a format that cannot be written: saved as PNG, and told.
    QTest::newRow("jpg past the limit") << 65001 << "shot.jpg" << false << false << "shot.png" << true;
    QTest::newRow("bmp") << 30000 << "shot.bmp" << false << true << "shot.png" << true;
    QTest::newRow("cancelled") << 30000 << "" << false << true << "" << false;
}

void TestLongShotWindow::superLongDialogSave()
{
    QFETCH(int, length);
    QFETCH(QString, typed);
    QFETCH(bool, jpegFilter);
    QFETCH(bool, offersJpeg);
    QFETCH(QString, written);
    QFETCH(bool, notified);
    QTemporaryDir folder;
    if (ZorNotificationWindow *previous = ZorNotification::CurrentWindow())
        previous->closeImmediately();
    QPointer<LongShotWindow> window = openSuperLong(length);
    QStringList offered;
    zorAnswerNextDialog([&](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return dialog->reject();
        offered = files->nameFilters();
        if (typed.isEmpty())
            return files->reject();
        files->setDirectory(folder.path());
        files->selectNameFilter(offered.value(jpegFilter ? 1 : 0));
        files->selectFile(folder.filePath(typed));
        dialog->accept(); // QFileDialog::accept, reached through the base
    });
    window->saveToFile();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!window, 20000);
    QCOMPARE(offered.size(), offersJpeg ? 2 : 1);
    QVERIFY(offered.value(0).contains(QLatin1String("*.png")));
    if (written.isEmpty()) {
        QVERIFY(QDir(folder.path()).isEmpty());
        return;
    }
    QStringList names = QDir(folder.path()).entryList(QDir::Files);
    QCOMPARE(names, QStringList{written});
    const QImage saved(folder.filePath(written));
    if (written.endsWith(QLatin1String(".png")))
        QVERIFY(rowsMatch(saved, length));
    else
        QCOMPARE(saved.size(), QSize(64, length));
    QCOMPARE(notificationMessage(),
             notified ? QStringLiteral("Success save to \n %1").arg(folder.filePath(written)) : QString());
}

// While the file is written the keyboard can neither close the progress
// window nor press Cancel, and closing it cancels instead, once.
void TestLongShotWindow::progressDialogKeysAndCancel()
{
    LongShotSaveProgressDialog dialog;
    QSignalSpy cancels(&dialog, &LongShotSaveProgressDialog::sigCancelRequested);
    dialog.setProgress(0, QStringLiteral("Save progress:"));
    QCOMPARE(dialog.progressText(), QStringLiteral("Save progress: (0%)"));
    dialog.setProgress(150, QStringLiteral("Save progress:"));
    QCOMPARE(dialog.progressText(), QStringLiteral("Save progress: (100%)"));
    QCOMPARE(dialog.progressValue(), 100);
    dialog.setProgress(-3, QStringLiteral("Save progress:"));
    QCOMPARE(dialog.progressValue(), 0);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        QTest::keyClick(&dialog, key);
    QVERIFY(dialog.isVisible());
    QCOMPARE(cancels.count(), 0);

    dialog.close();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.progressText(), QStringLiteral("Canceling..."));
    QCOMPARE(cancels.count(), 1);
    auto *cancelButton = dialog.findChild<QPushButton *>(QStringLiteral("longShotSaveCancelButton"));
    QVERIFY(cancelButton && !cancelButton->isEnabled());
    dialog.requestCancel();
    dialog.close();
    QCOMPARE(cancels.count(), 1);

    dialog.markCompleted();
    dialog.close();
    QVERIFY(!dialog.isVisible());
}

void TestLongShotWindow::cancelledSuperLongSaveReportsFailure()
{
    QTemporaryDir folder;
    gSet.saveQuickSave = folder.filePath(QStringLiteral("long.png"));
    gSet.saveQuickSaveWhenConflict = 1;
    gSet.saveQuickSaveShowNotification = true;
    QPointer<LongShotWindow> window = openSuperLong(400000);
    window->quickSave();
    LongShotSaveProgressDialog *dialog = openProgressDialog();
    QVERIFY(dialog);
    dialog->close(); // the title bar's close: a cancel
    QCOMPARE(dialog->progressText(), QStringLiteral("Canceling..."));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!window, 20000);
    QCOMPARE(notificationMessage(), QStringLiteral("Failed save to \n %1").arg(gSet.saveQuickSave));
    QCOMPARE(state.reports, QStringList{QStringLiteral("encode_failed/save")});
    QVERIFY(!QFileInfo::exists(gSet.saveQuickSave));
}

void TestLongShotWindow::rendersProgressDialog_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestLongShotWindow::rendersProgressDialog()
{
    QFETCH(bool, dark);
    ZorStyleTheme::instance()->setThemeMode(dark ? ZorStyleTheme::Dark : ZorStyleTheme::Light);
    {
        LongShotSaveProgressDialog dialog;
        dialog.setProgress(42, QStringLiteral("Save progress:"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.width() >= LongShotSaveProgressDialog::kDesignWidth);
        QVERIFY(dialog.height() >= LongShotSaveProgressDialog::kDesignHeight);
        QVERIFY(dialog.grab().save(ZorLongShotTestPage::artifactPath(
            QStringLiteral("longshot-save-progress-%1.png").arg(dark ? "dark" : "light"))));
        dialog.markCompleted();
    }
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::Light);
}

QTEST_MAIN(TestLongShotWindow)
#include "test_longshot_window.moc"
