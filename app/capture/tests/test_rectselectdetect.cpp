// Window and element detection of the capture selection against a finder
// over a fixed list of windows: first proposal, late answers, padding at the
// desktop edge, wheel growth and the wait for the first answer.
#include "configurationwindow.h"
#include "fakeaxtree.h"
#include "kvconfmanage.h"
#include "pointinfowidget.h"
#include "rectanimationtimer.h"
#include "screenshotbglayer.h"
#include "screenshotview.h"
#include "screenshotwindow.h"
#include "trigergraphicrectselectitem.h"
#include "trigergraphicscene.h"
#include "uielementfinder.h"
#include "zorkeymouseutils_p.h"
#include "zorlocalstorage.h"
#include "zorlogcapture.h"
#include "zorpermissions.h"
#include "zorsettings.h"
#include "zortestscreens.h"
#include "zorwindowlist.h"
#include "zorcalltime.h"
#include "zortesttime.h"

#include <QCursor>
#include <QDir>
#include <QMutex>
#include <QPointer>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneWheelEvent>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The standard test desktop starts at global (-200,0): scene = global + (200,0).
const QPoint kOrigin(-200, 0);

// Global rectangles of the windows, front to back.
const QRect kWindowA(10, 10, 100, 100);    // scene (210,10)
const QRect kWindowB(-150, 20, 50, 50);    // scene (50,20)
const QRect kTopLeft(-200, 0, 60, 40);     // flush with the desktop's top-left
const QRect kBottomRight(250, 150, 50, 50); // flush with the bottom-right

QRectF scene(const QRect &global) { return QRectF(global.translated(-kOrigin)); }

// Detectors of this test find windows in this list and no elements.
std::unique_ptr<UiElementFinder> listFinder(const UiElementFinderParams &params)
{
    const QList<WinRect> windows{WinRect{0, 11, "A", "a", kWindowA}, WinRect{0, 12, "B", "b", kWindowB},
                                 WinRect{0, 13, "TopLeft", "t", kTopLeft},
                                 WinRect{0, 14, "BottomRight", "r", kBottomRight}};
    return std::make_unique<UiElementFinder>(params, std::make_shared<FakeAxTree>(),
                                             [windows](QVector<quint64>) { return windows; });
}

struct Capture {
    Capture()
        : scene(false, nullptr)
    {
        scene.setSceneRect(0, 0, 500, 200);
        item = new TrigerGraphicRectSelectItem(nullptr);
        scene.addItem(item);
    }

    int reset() { return item->reset(kOrigin); }

    RectAnimationTimer *animation() const { return item->findChild<RectAnimationTimer *>(); }

    // The cursor moves to a global point and the item sees the hover.
    void hover(const QPoint &global)
    {
        QCursor::setPos(global);
        QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
        event.setScenePos(QPointF(global - kOrigin));
        scene.sendEvent(item, &event);
    }

    void wheel(int delta)
    {
        zorResetWheelLimit();
        QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
        event.setDelta(delta);
        event.setScenePos(QCursor::pos() - kOrigin);
        scene.sendEvent(item, &event);
    }

    TrigerGraphicScene scene;
    TrigerGraphicRectSelectItem *item = nullptr;
};

} // namespace

class TestRectSelectDetect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void detectionType_data();
    void detectionType();
    void firstProposalShownAtOnceLaterOnesAnimate();
    void aSetRectangleWinsOverAMovingProposal();
    void answers_data();
    void answers();
    void padding_data();
    void padding();
    void wheelGrowthKeptOnSameWindow();
    void firstAnswerIsNotWaitedFor();
    void ownWindowAnsweredFromOwnList();
    void ownWindowsOfTheCaptureNeverProposed_data();
    void ownWindowsOfTheCaptureNeverProposed();
    void captureWindowsAreExcluded();
    void toggleAndModeSwitchPause();
    void settingsWindowControlsWinInElementMode();

private:
    std::unique_ptr<QTemporaryDir> mStore;
};

void TestRectSelectDetect::initTestCase()
{
    mStore = std::make_unique<QTemporaryDir>();
    LocalStorage.init(QDir(mStore->path()).filePath(QStringLiteral("LocalStorage.data")));
    ZorTestScreens::installStandard();
}

void TestRectSelectDetect::init()
{
    gSet = ZorSettingsRecord();
    gSet.screenshotUIDetection = TrigerGraphicRectSelectItem::OnlyWindow;
    LocalStorage.remove(QStringLiteral("Screenshot.SelectMode"));
    TrigerGraphicRectSelectItem::setUiElementFinderFactory(&listFinder);
    QCursor::setPos(QPoint(50, 50)); // inside window A
}

void TestRectSelectDetect::cleanupTestCase()
{
    TrigerGraphicRectSelectItem::setUiElementFinderFactory({});
    ZorTestScreens::uninstall();
}

void TestRectSelectDetect::detectionType_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("detector");

    // Elements need accessibility; without it "Detection Elements" finds windows.
    const int elements = CheckPermissionWithPrompt(Accessibility, false) == 3 ? 2 : 1;
    QTest::newRow("no detection") << "rect" << 0 << 0 << false;
    QTest::newRow("only window") << "rect" << 1 << 1 << true;
    QTest::newRow("elements") << "rect" << 2 << elements << true;
    QTest::newRow("window mode ignores the setting") << "window" << 0 << 1 << true;
}

void TestRectSelectDetect::detectionType()
{
    QFETCH(QString, mode);
    QFETCH(int, setting);
    QFETCH(int, expected);
    QFETCH(bool, detector);
    LocalStorage.set(QStringLiteral("Screenshot.SelectMode"), mode);
    gSet.screenshotUIDetection = setting;

    Capture c;
    QCOMPARE(c.reset(), int(TrigerGraphicRectSelectItem::OperationDone));
    QCOMPARE(c.item->uiDetectionType(), expected);
    QCOMPARE(c.item->hasUiDetector(), detector);
    // The first answer comes a moment after the capture opens.
    ZOR_TRY_COMPARE(c.item->curRect().isEmpty(), !detector);
    if (!detector) {
        // Without a detector the capture's metadata names the program itself.
        QCOMPARE(c.item->getRectWinTitle(), QStringLiteral("Zorbel"));
        QCOMPARE(c.item->getRectWinProcessName(), QStringLiteral("Zorbel.exe"));
        QVERIFY(!c.item->getUiElementFinderRect(QPoint(250, 50)).isValid());
    } else {
        QCOMPARE(c.item->getRectWinTitle(), QStringLiteral("A"));
        QCOMPARE(c.item->getUiElementFinderRect(QPoint(60, 30)), QRect(50, 20, 50, 50));
    }
    c.item->clear();
    QVERIFY(!c.item->hasUiDetector());
}

void TestRectSelectDetect::firstProposalShownAtOnceLaterOnesAnimate()
{
    Capture c;
    QSignalSpy presetChanged(c.item, &TrigerGraphicRectSelectItem::sigSectionPresetChange);
    QCOMPARE(c.reset(), int(TrigerGraphicRectSelectItem::OperationDone));
    // The window under the cursor is proposed as soon as the finder answers,
    // without animation.
    ZOR_TRY_COMPARE(c.item->curRect(), scene(kWindowA));
    QVERIFY(!c.animation()->isActive());
    QCOMPARE(presetChanged.count(), 1);

    c.hover(QPoint(-130, 40)); // window B
    ZOR_TRY_VERIFY(c.animation()->isActive() || c.item->curRect() == scene(kWindowB));
    QCOMPARE(c.animation()->target(), scene(kWindowB));
    ZOR_TRY_COMPARE(c.item->curRect(), scene(kWindowB));
    ZOR_TRY_VERIFY(!c.animation()->isActive());

    // A click takes the proposed window.
    c.item->leftMousePressEvent(QPointF(70, 40), nullptr);
    c.item->leftMouseReleaseEvent(QPointF(70, 40), nullptr);
    QCOMPARE(c.item->status(), TrigerGraphicRectSelectItem::StatusCustom);
    QCOMPARE(c.item->curRect(), scene(kWindowB));
    QCOMPARE(c.item->rectSelection().rect(), scene(kWindowB));
}

// A script's or a preset's fixed area set while a proposal is on its way
// (the pointer on a window, a pin) is the selection, not the proposal.
void TestRectSelectDetect::aSetRectangleWinsOverAMovingProposal()
{
    Capture c;
    QCOMPARE(c.reset(), int(TrigerGraphicRectSelectItem::OperationDone));
    ZOR_TRY_COMPARE(c.item->curRect(), scene(kWindowA));
    // The movement stays on its way: its clock stands still.
    c.animation()->setClock([] { return qint64(0); });
    c.hover(QPoint(-130, 40)); // window B
    ZOR_TRY_VERIFY(c.animation()->isActive());
    const QRectF fixed(100, 100, 240, 60);
    c.item->setRect(fixed);
    c.item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    QCOMPARE(c.item->curRect(), fixed);
    QCOMPARE(c.item->rectSelection().rect(), fixed);
    QVERIFY(!c.animation()->isActive());
}

void TestRectSelectDetect::answers_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("taken");

    // The cursor is at scene (250,50), inside window A.
    QTest::newRow("old point, cursor outside") << QRect(50, 20, 50, 50) << QPoint(60, 30) << false;
    QTest::newRow("old point, cursor inside") << QRect(240, 40, 30, 30) << QPoint(245, 45) << true;
    QTest::newRow("cursor's point") << QRect(0, 0, 20, 20) << QPoint(250, 50) << true;
}

void TestRectSelectDetect::answers()
{
    QFETCH(QRect, rect);
    QFETCH(QPoint, point);
    QFETCH(bool, taken);
    gSet.appearanceShowPresetSwitchAnimation = false;

    Capture c;
    c.reset();
    ZOR_TRY_COMPARE(c.item->curRect(), scene(kWindowA));
    c.item->onUiElementDetected(rect, point);
    QCOMPARE(c.item->curRect(), taken ? QRectF(rect) : scene(kWindowA));

    // Once the user has a selection of their own, answers change nothing.
    c.item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    const QRectF custom = c.item->curRect();
    c.item->onUiElementDetected(QRect(1, 1, 5, 5), QPoint(250, 50));
    QCOMPARE(c.item->curRect(), custom);
}

void TestRectSelectDetect::padding_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QRectF>("expected");

    // Padding 4 grows every side, but never beyond the desktop (scene 500x200).
    QTest::newRow("inside") << QPoint(-130, 40) << QRectF(46, 16, 58, 58);
    QTest::newRow("top-left edge") << QPoint(-190, 5) << QRectF(0, 0, 64, 44);
    QTest::newRow("bottom-right edge") << QPoint(290, 190) << QRectF(446, 146, 54, 54);
}

void TestRectSelectDetect::padding()
{
    QFETCH(QPoint, cursor);
    QFETCH(QRectF, expected);
    gSet.screenshotElementDetectionPadding = 4;
    QCursor::setPos(cursor);

    Capture c;
    c.reset();
    ZOR_TRY_COMPARE(c.item->curRect(), expected);
}

void TestRectSelectDetect::wheelGrowthKeptOnSameWindow()
{
    LocalStorage.set(QStringLiteral("Screenshot.SelectMode"), QStringLiteral("window"));
    gSet.appearanceShowPresetSwitchAnimation = false;

    Capture c;
    c.reset();
    QCOMPARE(c.item->selectMode(), ZorMultiScreenShot::SelectWindow);
    const QRectF a = scene(kWindowA);
    ZOR_TRY_COMPARE(c.item->curRect(), a);
    c.wheel(120);
    c.wheel(120);
    QCOMPARE(c.item->curRect(), a.adjusted(-2, -2, 2, 2));

    // Another point of the same window: the answer keeps the growth.
    c.hover(QPoint(90, 90));
    // A pause: the answer for the same window shows nothing the test can
    // wait for, only the growth it must not take away.
    zorTestPause(100);
    QCOMPARE(c.item->curRect(), a.adjusted(-2, -2, 2, 2));

    // Another window starts without growth, and so does A again.
    c.hover(QPoint(-130, 40));
    ZOR_TRY_COMPARE(c.item->curRect(), scene(kWindowB));
    c.hover(QPoint(50, 50));
    ZOR_TRY_COMPARE(c.item->curRect(), a);
}

void TestRectSelectDetect::firstAnswerIsNotWaitedFor()
{
    // A finder that is not ready until the test lets it be, as one asking
    // this very process would be while its GUI thread waited.
    auto gate = std::make_shared<QSemaphore>(0);
    TrigerGraphicRectSelectItem::setUiElementFinderFactory([gate](const UiElementFinderParams &params) {
        gate->acquire();
        return listFinder(params);
    });
    // Let go of the finder whatever happens, or the capture waits for it.
    auto release = qScopeGuard([gate] { gate->release(); });

    Capture c;
    ZorLogCapture log;
    // A wait for the finder is time blocked, which a busy machine does not
    // lengthen as it does the wall time.
    ZorCallTime clock;
    QCOMPARE(c.reset(), int(TrigerGraphicRectSelectItem::OperationDone));
    const ZorCallTime::Spent opening = clock.spent();
    QVERIFY2(opening.blockedMs < 100, qPrintable(QStringLiteral("the capture's opening ") + opening.text()));
    QCOMPARE(log.count(QStringLiteral("Timed out")), 0);
    QVERIFY(c.item->curRect().isEmpty());

    // The first answer is taken when it comes, at once, without animation.
    release.dismiss();
    gate->release();
    ZOR_TRY_COMPARE(c.item->curRect(), scene(kWindowA));
    QVERIFY(!c.animation()->isActive());
}

// The program's own windows (a pin) are answered from its own window list,
// in element mode as in window mode, whatever the finder says there.
void TestRectSelectDetect::ownWindowAnsweredFromOwnList()
{
    gSet.appearanceShowPresetSwitchAnimation = false;
    QWidget pin(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    pin.setGeometry(QRect(20, 30, 60, 50)); // over window A
    pin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pin));

    Capture c;
    c.reset();
    c.item->switchDetWinOrEle();
    QCOMPARE(c.item->uiDetectionType(), int(TrigerGraphicRectSelectItem::DetectionElements));
    const QRectF expected = scene(QRect(pin.mapToGlobal(QPoint(0, 0)), pin.size()));
    c.hover(QPoint(40, 50));
    QCOMPARE(c.item->curRect(), expected);
    c.item->onUiElementDetected(QRect(210, 10, 100, 100), QPoint(240, 50));
    QCOMPARE(c.item->curRect(), expected);
    pin.close();
}

enum class OwnWindow { Pin, Magnifier, MarkedWindow, ToolTip };
Q_DECLARE_METATYPE(OwnWindow)

void TestRectSelectDetect::ownWindowsOfTheCaptureNeverProposed_data()
{
    QTest::addColumn<OwnWindow>("kind");
    QTest::addColumn<bool>("proposed");
    QTest::newRow("a pin") << OwnWindow::Pin << true;
    QTest::newRow("the magnifier") << OwnWindow::Magnifier << false;
    QTest::newRow("a window the window lists leave out") << OwnWindow::MarkedWindow << false;
    QTest::newRow("a tool tip") << OwnWindow::ToolTip << false;
}

// Over window A stands a window of the program's own: in element mode a
// pin is proposed with its controls, the capture's own windows never are
// (nor their labels), whatever way they are told apart; window A is then.
void TestRectSelectDetect::ownWindowsOfTheCaptureNeverProposed()
{
    QFETCH(OwnWindow, kind);
    QFETCH(bool, proposed);
    gSet.appearanceShowPresetSwitchAnimation = false;
    TrigerGraphicScene magnified(false, nullptr);
    std::unique_ptr<QWidget> window;
    switch (kind) {
    case OwnWindow::Pin:
        window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        break;
    case OwnWindow::Magnifier:
        window = std::make_unique<PointInfoWidget>(nullptr, &magnified);
        break;
    case OwnWindow::MarkedWindow:
        window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        SetWindowNotRecord(window.get(), true);
        break;
    case OwnWindow::ToolTip:
        window = std::make_unique<QWidget>(nullptr, Qt::ToolTip);
        break;
    }
    window->setGeometry(QRect(20, 30, 80, 60)); // over window A
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    Capture c;
    c.reset();
    c.item->switchDetWinOrEle();
    QCOMPARE(c.item->uiDetectionType(), int(TrigerGraphicRectSelectItem::DetectionElements));
    c.hover(QPoint(40, 50));
    if (proposed) {
        QVERIFY(scene(window->geometry()).contains(c.item->curRect()));
    } else {
        ZOR_TRY_COMPARE(c.item->curRect(), scene(kWindowA));
        c.item->onUiElementDetected(QRect(210, 10, 100, 100), QPoint(240, 50));
        QCOMPARE(c.item->curRect(), scene(kWindowA));
    }
}

void TestRectSelectDetect::captureWindowsAreExcluded()
{
    struct Seen {
        QMutex lock;
        QList<UiElementFinderParams> params;
    };
    auto seen = std::make_shared<Seen>();
    TrigerGraphicRectSelectItem::setUiElementFinderFactory([seen](const UiElementFinderParams &params) {
        QMutexLocker locker(&seen->lock);
        seen->params << params;
        return listFinder(params);
    });

    QPointer<ScreenShotWindow> window = new ScreenShotWindow(ScreenShotWindow::prepareScreenShotBgLayer(), nullptr);
    window->show();
    window->refreshScreenShot();
    TrigerGraphicRectSelectItem *item = window->shotView()->selectItem();
    QVERIFY(item && item->hasUiDetector());
    ZOR_TRY_COMPARE(item->curRect(), scene(kWindowA));
    {
        QMutexLocker locker(&seen->lock);
        QCOMPARE(seen->params.size(), 1);
        const UiElementFinderParams params = seen->params.first();
        QVector<unsigned long long> ids;
        for (WId id : window->getWindowIds())
            ids << quint64(id);
        QVERIFY(!ids.isEmpty());
        QCOMPARE(params.excludedWindows, ids);
        QCOMPARE(params.origin, kOrigin);
        QCOMPARE(params.desktopRect, QRect(-200, 0, 500, 200));
        QCOMPARE(params.initialPoint, QPoint(250, 50));
        QVERIFY(params.onlyWindow);
    }
    // The clip's metadata names the window the selection came from.
    QCOMPARE(window->shotView()->genPathMap().value(QStringLiteral("title")), QStringLiteral("A"));
    window->shotView()->exitShot();
    ZOR_TRY_VERIFY(!window);
}

void TestRectSelectDetect::toggleAndModeSwitchPause()
{
    gSet.appearanceShowPresetSwitchAnimation = false;
    Capture c;
    c.reset();
    ZOR_TRY_VERIFY(!c.item->curRect().isEmpty());
    QCOMPARE(c.item->uiDetectionType(), int(TrigerGraphicRectSelectItem::OnlyWindow));
    c.item->switchDetWinOrEle();
    QCOMPARE(c.item->uiDetectionType(), int(TrigerGraphicRectSelectItem::DetectionElements));
    c.item->switchDetWinOrEle();
    QCOMPARE(c.item->uiDetectionType(), int(TrigerGraphicRectSelectItem::OnlyWindow));

    // While a mode-switch key is held nothing is proposed, not even late answers.
    QSignalSpy reset(c.item, &TrigerGraphicRectSelectItem::sigSectionReset);
    c.item->suspendUiDetectionForModeSwitch();
    QVERIFY(c.item->curRect().isEmpty());
    QCOMPARE(reset.count(), 1);
    c.item->onUiElementDetected(QRect(210, 10, 100, 100), QPoint(250, 50));
    QVERIFY(c.item->curRect().isEmpty());
    c.hover(QPoint(50, 50));
    // A pause: no answer proposes anything meanwhile.
    zorTestPause(100);
    QVERIFY(c.item->curRect().isEmpty());

    c.item->resumeUiDetectionAfterModeSwitch();
    ZOR_TRY_COMPARE(c.item->curRect(), scene(kWindowA));
}

void TestRectSelectDetect::settingsWindowControlsWinInElementMode()
{
    gSet.appearanceShowPresetSwitchAnimation = false;
    KvConf::KvConfManage registry;
    auto *settings = new KvConf::ConfigurationWindow(&registry);
    settings->setGeometry(QRect(0, 20, 280, 170)); // over window A
    settings->show();
    QVERIFY(QTest::qWaitForWindowExposed(settings));

    Capture c;
    c.reset();
    c.item->switchDetWinOrEle();
    QCOMPARE(c.item->uiDetectionType(), int(TrigerGraphicRectSelectItem::DetectionElements));

    // The control under the pointer, although the detector skips our windows
    // and answers window A there.
    const QPoint global(60, 60);
    QWidget *control = settings->childAt(settings->mapFromGlobal(global));
    QVERIFY(control);
    const QRectF expected = scene(QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
    QVERIFY(expected.width() < settings->width());
    c.hover(global);
    QCOMPARE(c.item->curRect(), expected);
    c.item->onUiElementDetected(QRect(210, 10, 100, 100), QPoint(260, 60));
    QCOMPARE(c.item->curRect(), expected);

    // In windows-only mode the settings window is not looked at.
    c.item->switchDetWinOrEle();
    c.hover(QPoint(61, 61));
    ZOR_TRY_COMPARE(c.item->curRect(), scene(kWindowA));
    settings->close();
}

QTEST_MAIN(TestRectSelectDetect)
#include "test_rectselectdetect.moc"
