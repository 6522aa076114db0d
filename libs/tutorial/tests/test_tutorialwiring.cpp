// Which demonstration each lesson shows, the shortcuts the lesson view
// hands to the two demonstrations that draw one, and every demonstration
// following a theme switch.

#include "capturerecognitionanimation.h"
#include "lessonview.h"
#include "pinanimations.h"
#include "shortcutkeycap.h"
#include "skeletons.h"
#include "stepprogress.h"
#include "tutorialwindow.h"
#include "tutorialtestsupport.h"
#include "zortutorialhost.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorTutorial;

namespace {

FeatureInfo infoFor(Feature feature)
{
    for (const FeatureInfo &info : GetAllFeatureInfo()) {
        if (info.feature == feature)
            return info;
    }
    return {};
}

// A different key for every feature: F1 for feature 0, F2 for 1, and so on.
QKeySequence featureKey(Feature feature)
{
    return QKeySequence(Qt::CTRL + Qt::Key_F1 + int(feature));
}

} // namespace

class TestTutorialWiring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setTutorialTheme(false); }
    void cleanup() { registerShortcutCheckfunc({}); }
    void factoryRows_data();
    void factoryRows();
    void pinLessonsShowTheirOwnKey_data();
    void pinLessonsShowTheirOwnKey();
    void screenshotKeyReachesTheRunningDemo();
    void quickPinKeepsItsKey();
    void everyLessonPlays();
    void stepDotJumpsTheDemo();
    void themesRecolour_data();
    void themesRecolour();
};

void TestTutorialWiring::factoryRows_data()
{
    QTest::addColumn<int>("feature");
    QTest::addColumn<QString>("className");
    const QList<QPair<Feature, const char *>> rows{
        {Screenshot, "CaptureRecognitionAnimation"},   {LongScreenshot, "LongScreenshotAnimation"},
        {ScreenRecording, "ScreenRecordingAnimation"}, {TextRecognition, "OcrAnimation"},
        {TableRecognition, "TableRecognitionAnimation"}, {ImageTranslation, "TranslationAnimation"},
        {FormulaRecognition, "FormulaRecognitionAnimation"}, {GlobalMouse, "QuickPinAnimation"},
        {PinToScreen, "ClipboardPinAnimation"},         {ImagePin, "PinAnimation"},
        {TextPin, "ClipboardPinAnimation"},             {ColorPin, "ClipboardPinAnimation"},
        {FloatingBall, "FloatingBallAnimation"},
    };
    for (const auto &row : rows)
        QTest::newRow(qPrintable(QString::number(int(row.first)))) << int(row.first) << QString::fromLatin1(row.second);
    QTest::newRow("window pin: none") << int(WindowPin) << QString();
    QTest::newRow("eraser: none") << int(Eraser) << QString();
}

void TestTutorialWiring::factoryRows()
{
    QFETCH(int, feature);
    QFETCH(QString, className);
    // The catalogue entry carries the lesson's factory.
    const auto factory = infoFor(Feature(feature)).createAnimation;
    if (className.isEmpty()) {
        QVERIFY(!factory);
        return;
    }
    QVERIFY(factory);
    std::unique_ptr<AnimationWidget> first(factory());
    std::unique_ptr<AnimationWidget> second(factory());
    QCOMPARE(QString::fromLatin1(first->metaObject()->className()), className);
    QCOMPARE(QString::fromLatin1(second->metaObject()->className()), className);
    QVERIFY(first.get() != second.get());
    QVERIFY(!first->parent());
    QVERIFY(first->duration() > 0);
    QCOMPARE(first->stepCount(), 4);
}

void TestTutorialWiring::pinLessonsShowTheirOwnKey_data()
{
    QTest::addColumn<int>("feature");
    QTest::newRow("pin to screen") << int(PinToScreen);
    QTest::newRow("text pin") << int(TextPin);
    QTest::newRow("colour pin") << int(ColorPin);
}

void TestTutorialWiring::pinLessonsShowTheirOwnKey()
{
    QFETCH(int, feature);
    registerShortcutCheckfunc(&featureKey);
    LessonView view;
    view.setLesson(infoFor(Feature(feature)), 0, 6, nullptr, false);
    auto *demo = qobject_cast<ClipboardPinAnimation *>(view.currentAnimation());
    QVERIFY(demo);
    QCOMPARE(demo->shortcut(), featureKey(Feature(feature)));
}

void TestTutorialWiring::screenshotKeyReachesTheRunningDemo()
{
    QKeySequence current(Qt::META + Qt::Key_1);
    registerShortcutCheckfunc([&current](Feature) { return current; });
    LessonView view;
    view.setLesson(infoFor(Screenshot), 0, 6, nullptr, false);
    auto *demo = qobject_cast<CaptureRecognitionAnimation *>(view.currentAnimation());
    QVERIFY(demo);
    QCOMPARE(demo->promptWidget()->keycap()->displayText(), QStringLiteral("Super+1"));
    QVERIFY(demo->isPlaying());
    current = QKeySequence(QStringLiteral("Ctrl+Shift+A"));
    view.refreshShortcut();
    QCOMPARE(view.currentAnimation(), demo);
    QCOMPARE(demo->captureShortcut(), current);
    // No shortcut at all: the prompt says so.
    current = QKeySequence();
    view.refreshShortcut();
    QCOMPARE(demo->captureShortcut(), QKeySequence());
    QCOMPARE(demo->promptWidget()->keycap()->displayText(), QStringLiteral("Not set"));
}

void TestTutorialWiring::quickPinKeepsItsKey()
{
    registerShortcutCheckfunc(&featureKey);
    LessonView view;
    view.setLesson(infoFor(GlobalMouse), 0, 6, nullptr, false);
    auto *demo = qobject_cast<QuickPinAnimation *>(view.currentAnimation());
    QVERIFY(demo);
    QCOMPARE(demo->shortcut(), QKeySequence(Qt::Key_Meta));
}

void TestTutorialWiring::everyLessonPlays()
{
    // Every feature but the window pin and the eraser has a demonstration.
    int factories = 0;
    for (const FeatureInfo &info : GetAllFeatureInfo())
        factories += info.createAnimation ? 1 : 0;
    QCOMPARE(factories, 26);

    // Walked through with Continue, each of the window's ten lessons shows
    // its own demonstration, playing.
    TutorialWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QList<Feature> seen;
    for (const QList<Feature> &list : {TutorialWindow::basicLessons(), TutorialWindow::moreLessons()}) {
        for (int i = 0; i < list.size(); ++i) {
            QCOMPARE(window.currentFeature(), list.at(i));
            AnimationWidget *demo = window.lesson()->currentAnimation();
            QVERIFY2(demo, qPrintable(QString::number(int(list.at(i)))));
            std::unique_ptr<AnimationWidget> expected(infoFor(list.at(i)).createAnimation());
            QCOMPARE(demo->metaObject()->className(), expected->metaObject()->className());
            QVERIFY2(demo->isPlaying(), demo->metaObject()->className());
            // A widget put into a shown layout appears on the next turn of
            // the event loop.
            ZOR_TRY_VERIFY2(demo->isVisible(), demo->metaObject()->className());
            seen.append(list.at(i));
            emit window.lesson()->sigContinueRequested();
        }
    }
    QCOMPARE(seen.size(), 10);
    QVERIFY(window.isClosingPageVisible());
}

void TestTutorialWiring::stepDotJumpsTheDemo()
{
    // In the window, as the user meets it; large enough for the whole page
    // (offscreen it does not fit itself to the screen).
    TutorialWindow window;
    window.resize(qRound(1000 * ratio()), qRound(700 * ratio()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    LessonView &view = *window.lesson();
    auto *progress = view.findChild<StepProgress *>();
    QVERIFY(progress);
    QPoint dot;
    for (int x = progress->width() - 1; x >= 0 && dot.isNull(); --x) {
        for (int y = 0; y < progress->height() && dot.isNull(); ++y) {
            if (progress->stepAt(QPointF(x, y)) == 4)
                dot = QPoint(x - 6, y + 6);
        }
    }
    QVERIFY(!dot.isNull());
    QCOMPARE(progress->stepAt(dot), 4);
    QCOMPARE(window.childAt(progress->mapTo(&window, dot)), progress);
    QTest::mouseMove(&window, progress->mapTo(&window, dot));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, progress->mapTo(&window, dot));
    QCOMPARE(view.currentAnimation()->currentStep(), 4);
    QVERIFY(view.currentAnimation()->currentTime() >= 3500);
}

void TestTutorialWiring::themesRecolour_data()
{
    QTest::addColumn<int>("feature");
    for (Feature feature : {Screenshot, LongScreenshot, ScreenRecording, TextRecognition, TableRecognition,
                            ImageTranslation, FormulaRecognition, GlobalMouse, PinToScreen, ImagePin, FloatingBall})
        QTest::newRow(qPrintable(QString::number(int(feature)))) << int(feature);
}

void TestTutorialWiring::themesRecolour()
{
    QFETCH(int, feature);
    std::unique_ptr<AnimationWidget> demo(infoFor(Feature(feature)).createAnimation());
    demo->resize(demo->sizeHint());
    demo->show();
    demo->jumpToStep(2);
    const QImage light = grabScene(demo.get());
    setTutorialTheme(true);
    QCoreApplication::processEvents();
    const QImage dark = grabScene(demo.get());
    QVERIFY(light != dark);
    const ZorWidget2::SemanticTheme &theme = demo->ColorTheme();
    const double k = ratio();
    if (auto *capture = qobject_cast<CaptureRecognitionAnimation *>(demo.get())) {
        // Its own background, clear of the window drawing, once the
        // capture has been taken and nothing dims it.
        capture->seek(4000);
        const QImage rest = grabScene(capture);
        QCOMPARE(rest.pixelColor(qRound(20 * k), rest.height() - qRound(20 * k)).rgb(), theme.backgroundSecondary.rgb());
        return;
    }
    // The desktop's dock strip is surface-coloured in either theme.
    auto *desktop = demo->findChild<DesktopSkeleton *>();
    QVERIFY(desktop);
    const QImage backdrop = grabImage(desktop);
    QCOMPARE(backdrop.pixelColor(qRound(30 * k), backdrop.height() - qRound(10 * k)).rgb(), theme.surface.rgb());
}

QTEST_MAIN(TestTutorialWiring)
#include "test_tutorialwiring.moc"
