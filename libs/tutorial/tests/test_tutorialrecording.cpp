// The recording, long screenshot and floating ball demonstrations and their
// props: the recording bar's timer and sizes, the scrolling table and mouse,
// the ball's parts, the demonstrations' timers, labels, ripples and layout,
// and a picture of every step.

#include "captureprops.h"
#include "floatingballanimation.h"
#include "longscreenshotanimation.h"
#include "pointerprops.h"
#include "recordingprops.h"
#include "screenrecordinganimation.h"
#include "tutorialtestsupport.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestTutorialRecording : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setTutorialTheme(false); }
    void timerText_data();
    void timerText();
    void toolbarMinimumSizes();
    void knobStaysOnTheBar_data();
    void knobStaysOnTheBar();
    void toolbarRepaintsOnChange();
    void mouseWheelRepaintsOnChange();
    void ballParts_data();
    void ballParts();
    void recordingTimers_data();
    void recordingTimers();
    void recordingRedRipple();
    void longShotLabels_data();
    void longShotLabels();
    void longShotHoleOnAWideWidget();
    void ballRipple();
    void ballToolbarOpens();
    void timelines_data();
    void timelines();
    void renders_data();
    void renders();
};

void TestTutorialRecording::timerText_data()
{
    QTest::addColumn<bool>("playback");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << false << 0 << QStringLiteral("00:00");
    QTest::newRow("7") << false << 7 << QStringLiteral("00:07");
    QTest::newRow("59") << false << 59 << QStringLiteral("00:59");
    // Minutes carry: two minutes five seconds, not 00:125.
    QTest::newRow("125") << false << 125 << QStringLiteral("02:05");
    QTest::newRow("playback 0") << true << 0 << QStringLiteral("00:00 / 00:03");
    QTest::newRow("playback 1") << true << 1 << QStringLiteral("00:01 / 00:03");
}

void TestTutorialRecording::timerText()
{
    QFETCH(bool, playback);
    QFETCH(int, seconds);
    QFETCH(QString, text);
    RecordingToolbar bar(playback);
    QCOMPARE(bar.timerText(seconds), text);
}

void TestTutorialRecording::toolbarMinimumSizes()
{
    RecordingToolbar recording(false);
    RecordingToolbar playback(true);
    QVERIFY(recording.logicalSize().width() >= 126 && recording.logicalSize().height() >= 40);
    QVERIFY(playback.logicalSize().width() >= 228 && playback.logicalSize().height() >= 50);
    // The width does not change while the timer runs.
    const QSizeF before = playback.logicalSize();
    playback.setFrame(3, true, 1);
    QCOMPARE(playback.logicalSize(), before);
}

void TestTutorialRecording::knobStaysOnTheBar_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("left");
    QTest::newRow("start, not -4") << 0.0 << 0.0;
    QTest::newRow("half") << 0.5 << 116.0;
    QTest::newRow("end") << 1.0 << 232.0;
}

void TestTutorialRecording::knobStaysOnTheBar()
{
    QFETCH(double, progress);
    QFETCH(double, left);
    QCOMPARE(RecordingToolbar::knobLeft(progress, 240), left);
}

void TestTutorialRecording::toolbarRepaintsOnChange()
{
    RecordingToolbar bar(true);
    QSignalSpy paints(&bar, &SceneGraphic::sigArtworkChanged);
    bar.setFrame(0, false, 0);
    QCOMPARE(paints.count(), 0);
    bar.setFrame(2, true, 0.5);
    bar.setFrame(2, true, 0.5);
    QCOMPARE(paints.count(), 1);
}

void TestTutorialRecording::mouseWheelRepaintsOnChange()
{
    ScrollMouse mouse;
    QSignalSpy paints(&mouse, &SceneGraphic::sigArtworkChanged);
    mouse.setWheelPosition(17);
    QCOMPARE(paints.count(), 0);
    mouse.setWheelPosition(24);
    QCOMPARE(paints.count(), 1);
    ScrollingTable table(false);
    QSignalSpy tablePaints(&table, &SceneGraphic::sigArtworkChanged);
    table.setScrollOffset(0);
    table.setScrollOffset(-162);
    QCOMPARE(tablePaints.count(), 1);
    QCOMPARE(ScrollingTable(true).logicalSize(), QSizeF(76, 214));
}

void TestTutorialRecording::ballParts_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("ball") << 0 << QSizeF(52, 52);
    QTest::newRow("tool bar") << 1 << QSizeF(168, 44);
    QTest::newRow("badge") << 2 << QSizeF(12, 12);
    QTest::newRow("other") << 9 << QSizeF(12, 12);
}

void TestTutorialRecording::ballParts()
{
    QFETCH(int, part);
    QFETCH(QSizeF, size);
    FloatingBallSurface surface(static_cast<FloatingBallSurface::Part>(part));
    QCOMPARE(surface.logicalSize(), size);
    surface.setHighlight(40, 1);
    // Behind the pin glyph, the second tool.
    QCOMPARE(surface.highlightRect().topLeft(), QPointF(46, 6));
}

void TestTutorialRecording::recordingTimers_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<QString>("recordingText");
    QTest::addColumn<bool>("recordingActive");
    QTest::addColumn<QString>("playbackText");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<double>("progress");
    QTest::newRow("3500") << 3500 << QStringLiteral("00:01") << true << QStringLiteral("00:00 / 00:03") << false << 0.0;
    QTest::newRow("5600") << 5600 << QStringLiteral("00:03") << true << QStringLiteral("00:00 / 00:03") << false << 0.0;
    QTest::newRow("6000") << 6000 << QStringLiteral("00:03") << false << QStringLiteral("00:00 / 00:03") << false << 0.0;
    QTest::newRow("7920") << 7920 << QStringLiteral("00:03") << false << QStringLiteral("00:01 / 00:03") << true << 0.5;
    QTest::newRow("9500") << 9500 << QStringLiteral("00:03") << false << QStringLiteral("00:03 / 00:03") << false << 1.0;
}

void TestTutorialRecording::recordingTimers()
{
    QFETCH(int, time);
    QFETCH(QString, recordingText);
    QFETCH(bool, recordingActive);
    QFETCH(QString, playbackText);
    QFETCH(bool, playing);
    QFETCH(double, progress);
    ScreenRecordingAnimation demo;
    demo.resize(demo.sizeHint());
    demo.seek(time);
    RecordingToolbar *recording = demo.recordingBar();
    RecordingToolbar *playback = demo.playbackBar();
    QCOMPARE(recording->timerText(recording->seconds()), recordingText);
    QCOMPARE(recording->isActive(), recordingActive);
    QCOMPARE(playback->timerText(playback->seconds()), playbackText);
    QCOMPARE(playback->isActive(), playing);
    QVERIFY(qAbs(playback->progress() - progress) < 1e-9);
    if (time == 6000) {
        QCOMPARE(recording->opacity(), 0.0);
        QCOMPARE(playback->opacity(), 1.0);
    }
}

void TestTutorialRecording::recordingRedRipple()
{
    ScreenRecordingAnimation demo;
    demo.resize(demo.sizeHint());
    // Record at 1870, stop at 5550: the red ring starts twice a loop.
    int starts = 0;
    double previous = 0;
    for (int t = 0; t < demo.duration() - 180; t += 10) {
        demo.seek(t);
        const double opacity = demo.ripple(1)->opacity();
        if (opacity > 0 && previous == 0)
            ++starts;
        previous = opacity;
    }
    QCOMPARE(starts, 2);
    demo.seek(1870);
    QCOMPARE(demo.ripple(1)->diameter(), 12.0);
    demo.seek(5550);
    QCOMPARE(demo.ripple(1)->diameter(), 12.0);
}

void TestTutorialRecording::longShotLabels_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<QString>("label");
    QTest::newRow("2109") << 2109 << QStringLiteral("292 x 220");
    QTest::newRow("2110") << 2110 << QStringLiteral("292 x 380");
    QTest::newRow("2400") << 2400 << QStringLiteral("292 x 380");
    QTest::newRow("2730") << 2730 << QStringLiteral("292 x 520");
    QTest::newRow("3350") << 3350 << QStringLiteral("292 x 660");
}

void TestTutorialRecording::longShotLabels()
{
    QFETCH(int, time);
    QFETCH(QString, label);
    LongScreenshotAnimation demo;
    demo.resize(demo.sizeHint());
    demo.seek(time);
    QCOMPARE(demo.resultToolbar()->label(), label);
    if (time == 2400) {
        const double offset = demo.viewportWidget()->scrollOffset();
        QVERIFY(offset < -54 && offset > -108);
    }
}

void TestTutorialRecording::longShotHoleOnAWideWidget()
{
    LongScreenshotAnimation demo;
    demo.setMinimumSize(0, 0);
    demo.resize(qRound(636 * ratio()), demo.sizeHint().height());
    demo.seek(2400);
    // The undimmed hole sits exactly over the viewport, 100 units in.
    const QRectF viewport = logicalGeometry(demo, demo.viewportWidget());
    QVERIFY(qAbs(viewport.x() - 24) < 1 / ratio());
    QCOMPARE(demo.overlayWidget()->selection(), QRectF(124, 62, 292, 220));
    QCOMPARE(demo.overlayWidget()->geometry(), demo.rect());
}

void TestTutorialRecording::ballRipple()
{
    const QEasingCurve &easeOut = sceneEaseOut();
    const QPointF at1100 = FloatingBallAnimation::rippleAt(1100);
    QVERIFY(qAbs(at1100.x() - (0.7 + 0.9 * easeOut.valueForProgress(1.0 / 6)) * 28) < 1e-9);
    QVERIFY(qAbs(at1100.y() - 0.85) < 1e-9);
    // The second click restarts the ring: 40 ms old and rising.
    const QPointF at1300 = FloatingBallAnimation::rippleAt(1300);
    QVERIFY(at1300.y() > 0 && at1300.y() < 0.85);
    QVERIFY(at1300.x() < at1100.x());
    QCOMPARE(FloatingBallAnimation::rippleAt(1000).y(), 0.0);
    QVERIFY(qAbs(FloatingBallAnimation::rippleAt(4160).x() - 19.6) < 1e-9);
    FloatingBallAnimation demo;
    demo.resize(demo.sizeHint());
    demo.seek(1100);
    QCOMPARE(demo.rippleWidget()->opacity(), at1100.y());
}

void TestTutorialRecording::ballToolbarOpens()
{
    FloatingBallAnimation demo;
    demo.resize(demo.sizeHint());
    demo.seek(4300);
    const QRectF bar = logicalGeometry(demo, demo.toolbarWidget());
    QVERIFY2(bar.x() > 150 - 1 && bar.x() < 158 + 1, qPrintable(QString::number(bar.x())));
    const double openness = demo.toolbarWidget()->opacity();
    QVERIFY(openness > 0 && openness < 1);
    QCOMPARE(demo.badgeWidget()->opacity(), openness);
    // Closed: no badge.
    for (int t : {0, 1000, 2500, 3500, 9000}) {
        demo.seek(t);
        QCOMPARE(demo.badgeWidget()->opacity(), demo.toolbarWidget()->opacity());
        if (t < 4380)
            QCOMPARE(demo.badgeWidget()->opacity(), 0.0);
    }
    demo.jumpToStep(2);
    QCOMPARE(demo.overlayWidget()->maskOpacity(), 1.0);
    QCOMPARE(demo.ballWidget()->opacity(), 0.0);
}

void TestTutorialRecording::timelines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QVector<int>>("starts");
    QTest::newRow("recording") << QStringLiteral("recording") << 11160 << QVector<int>{0, 1410, 5910, 9780};
    QTest::newRow("long shot") << QStringLiteral("longshot") << 5590 << QVector<int>{0, 1410, 3850, 4210};
    QTest::newRow("ball") << QStringLiteral("ball") << 9310 << QVector<int>{0, 1690, 3030, 5280};
}

void TestTutorialRecording::timelines()
{
    QFETCH(QString, name);
    QFETCH(int, duration);
    QFETCH(QVector<int>, starts);
    std::unique_ptr<SceneAnimation> demo;
    if (name == QLatin1String("recording"))
        demo.reset(new ScreenRecordingAnimation);
    else if (name == QLatin1String("longshot"))
        demo.reset(new LongScreenshotAnimation);
    else
        demo.reset(new FloatingBallAnimation);
    QCOMPARE(demo->duration(), duration);
    QCOMPARE(stepStarts(*demo), starts);
    QCOMPARE(demo->sizeHint(), QSize(qRound(436 * ratio()), qRound(396 * ratio())));
}

void TestTutorialRecording::renders_data()
{
    addThemeRows();
}

void TestTutorialRecording::renders()
{
    QFETCH(bool, dark);
    setTutorialTheme(dark);
    const QList<QPair<QString, AnimationWidget *>> demos{
        {QStringLiteral("recording"), new ScreenRecordingAnimation},
        {QStringLiteral("longshot"), new LongScreenshotAnimation},
        {QStringLiteral("floatingball"), new FloatingBallAnimation},
    };
    for (const auto &entry : demos) {
        std::unique_ptr<AnimationWidget> demo(entry.second);
        QVERIFY(saveStepRenders(demo.get(), entry.first));
    }
}

QTEST_MAIN(TestTutorialRecording)
#include "test_tutorialrecording.moc"
