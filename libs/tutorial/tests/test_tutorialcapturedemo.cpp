// The screenshot lesson's demonstration: its key frames at the moments that
// matter, where the props stand on a wider widget, its size, the shortcut it
// shows, and a picture of every step in both themes.

#include "capturerecognitionanimation.h"
#include "captureprops.h"
#include "pointerprops.h"
#include "shortcutkeycap.h"
#include "skeletons.h"
#include "tutorialtestsupport.h"

#include <QSignalSpy>
#include <QtTest>

class TestTutorialCaptureDemo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setTutorialTheme(false); }
    void keyFrames_data();
    void keyFrames();
    void ripplesFollowTheDoubleClick();
    void propsOnAWiderWidget();
    void sizeHintHoldsThePrompt();
    void shortcutShownOnce();
    void timeline();
    void renders_data();
    void renders();
};

void TestTutorialCaptureDemo::keyFrames_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<double>("mask");
    QTest::addColumn<double>("shown");
    QTest::addColumn<double>("prompt");
    QTest::addColumn<double>("cursor");
    QTest::addColumn<int>("step");

    const QEasingCurve outCubic(QEasingCurve::OutCubic);
    const double eased = outCubic.valueForProgress(0.625);
    const QRectF dot(404, 350, 2, 2);
    const QRectF icon(342, 78, 32, 32);
    const QRectF card(164, 176, 202, 102);
    QTest::newRow("dimming") << 1000 << dot << eased << 0.0 << 1 - eased << eased << 1;
    QTest::newRow("dimmed, K1") << 1100 << dot << 1.0 << 0.0 << 0.0 << 1.0 << 2;
    QTest::newRow("first element snaps") << 1225 << icon << 1.0 << 0.5 << 0.0 << 1.0 << 2;
    QTest::newRow("on the card") << 2720 << card << 1.0 << 1.0 << 0.0 << 1.0 << 3;
    QTest::newRow("second click") << 2940 << card << 1.0 << 1.0 << 0.0 << 1.0 << 3;
    QTest::newRow("taken, K7") << 4000 << card << 0.0 << 0.0 << 0.0 << 0.0 << 4;
    QTest::newRow("end, K0") << 4880 << dot << 0.0 << 0.0 << 1.0 << 0.0 << 4;
}

void TestTutorialCaptureDemo::keyFrames()
{
    QFETCH(int, time);
    QFETCH(QRectF, selection);
    QFETCH(double, mask);
    QFETCH(double, shown);
    QFETCH(double, prompt);
    QFETCH(double, cursor);
    QFETCH(int, step);

    CaptureRecognitionAnimation demo;
    demo.resize(demo.sizeHint());
    demo.seek(time);
    QCOMPARE(demo.currentStep(), step);
    const CaptureRecognitionAnimation::Frame frame = CaptureRecognitionAnimation::frameAt(time);
    QCOMPARE(frame.selection, selection);
    QVERIFY(qAbs(frame.maskOpacity - mask) < 1e-9);
    QVERIFY(qAbs(frame.selectionOpacity - shown) < 1e-9);
    QVERIFY(qAbs(frame.promptOpacity - prompt) < 1e-9);
    QVERIFY(qAbs(frame.cursorOpacity - cursor) < 1e-9);

    // The props show the sampled frame (the canvas fills the widget: o = 0).
    QCOMPARE(demo.overlayWidget()->selection(), selection);
    QVERIFY(qAbs(demo.overlayWidget()->maskOpacity() - mask) < 1e-9);
    QVERIFY(qAbs(demo.overlayWidget()->selectionOpacity() - shown) < 1e-9);
    QVERIFY(qAbs(demo.promptWidget()->effectOpacity() - prompt) < 1e-6);
    QVERIFY(qAbs(demo.cursorWidget()->opacity() - cursor) < 1e-9);
    const double k = ratio();
    QCOMPARE(demo.cursorWidget()->pos(),
             QPoint(qRound((frame.cursor.x() - 11.5) * k), qRound((frame.cursor.y() - 11.5) * k)));
}

void TestTutorialCaptureDemo::ripplesFollowTheDoubleClick()
{
    CaptureRecognitionAnimation demo;
    demo.resize(demo.sizeHint());
    demo.seek(2719);
    QCOMPARE(demo.firstRippleWidget()->opacity(), 0.0);
    demo.seek(2720);
    // Elapsed 0: the first ring starts small and bright.
    QCOMPARE(demo.firstRippleWidget()->diameter(), 12.0);
    QVERIFY(demo.firstRippleWidget()->opacity() > 0.8);
    QCOMPARE(demo.secondRippleWidget()->opacity(), 0.0);
    demo.seek(2940);
    ClickRipple reference;
    reference.setElapsed(220);
    QCOMPARE(demo.firstRippleWidget()->diameter(), reference.diameter());
    QCOMPARE(demo.secondRippleWidget()->diameter(), 12.0);
    QVERIFY(demo.secondRippleWidget()->opacity() > 0.8);
}

void TestTutorialCaptureDemo::propsOnAWiderWidget()
{
    const double k = ratio();
    CaptureRecognitionAnimation demo;
    demo.setMinimumSize(0, 0);
    demo.resize(qRound(536 * k), demo.sizeHint().height());
    demo.seek(0);
    // o = 50: 10.5 + 50 and 16.5 round away from zero.
    QCOMPARE(demo.skeletonWidget()->pos(), QPoint(qRound(60.5 * k), qRound(16.5 * k)));
    QCOMPARE(demo.firstRippleWidget()->pos(), QPoint(qRound(333.5 * k), qRound(195.5 * k)));
    QCOMPARE(demo.secondRippleWidget()->pos(), demo.firstRippleWidget()->pos());
    if (qFuzzyCompare(k, 1.0)) {
        QCOMPARE(demo.skeletonWidget()->pos(), QPoint(61, 17));
        QCOMPARE(demo.firstRippleWidget()->pos(), QPoint(334, 196));
    }
    // The overlay covers the widget; its selection moves with the canvas.
    QCOMPARE(demo.overlayWidget()->geometry(), demo.rect());
    QCOMPARE(demo.overlayWidget()->selection(), QRectF(454, 350, 2, 2));
}

void TestTutorialCaptureDemo::sizeHintHoldsThePrompt()
{
    const double k = ratio();
    CaptureRecognitionAnimation demo;
    const QSize hint = demo.sizeHint();
    QVERIFY(hint.width() >= qRound(436 * k));
    QVERIFY(hint.height() >= qRound(396 * k));
    if (qFuzzyCompare(k, 2.0))
        QVERIFY(hint.width() >= 872 && hint.height() >= 792);
    QCOMPARE(demo.minimumSizeHint(), hint);
    QCOMPARE(demo.minimumSize(), hint);
    // A very long key sequence widens the scene instead of clipping it.
    QSignalSpy sizes(&demo, &AnimationWidget::sigSizeHintChanged);
    demo.setCaptureShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Alt+Meta+F12, Ctrl+Shift+Alt+Meta+F11")));
    QVERIFY(!sizes.isEmpty());
    QVERIFY(demo.sizeHint().width() >= demo.promptWidget()->contentSizeHint().width() + qRound(40 * k));
}

void TestTutorialCaptureDemo::shortcutShownOnce()
{
    CaptureRecognitionAnimation demo;
    // Linux's own capture hot key until the lesson hands over the user's.
    QCOMPARE(demo.captureShortcut(), QKeySequence(Qt::META + Qt::Key_1));
    QCOMPARE(demo.promptWidget()->keycap()->displayText(), QStringLiteral("Super+1"));
    QSignalSpy changes(&demo, &CaptureRecognitionAnimation::sigCaptureShortcutChanged);
    demo.setCaptureShortcut(QKeySequence(Qt::META + Qt::Key_1));
    QCOMPARE(changes.count(), 0);
    demo.setCaptureShortcut(QKeySequence(Qt::CTRL + Qt::Key_F1));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<QKeySequence>(), QKeySequence(Qt::CTRL + Qt::Key_F1));
    QCOMPARE(demo.property("captureShortcut").value<QKeySequence>(), QKeySequence(Qt::CTRL + Qt::Key_F1));
    demo.setCaptureShortcut(QKeySequence());
    QCOMPARE(changes.count(), 2);
    QCOMPARE(demo.promptWidget()->keycap()->displayText(), QStringLiteral("Not set"));
    QCOMPARE(demo.stepNames(), QStringList({QStringLiteral("Shortcut"), QStringLiteral("Recognize"),
                                            QStringLiteral("Double-click"), QStringLiteral("Copied")}));
    QCOMPARE(demo.duration(), 4880);
}

void TestTutorialCaptureDemo::timeline()
{
    CaptureRecognitionAnimation demo;
    QCOMPARE(demo.duration(), 4880);
    QCOMPARE(stepStarts(demo), QVector<int>({0, 1060, 2340, 3500}));
    // Its key frames close the loop themselves: no stage blend stands over it.
    QVERIFY(!demo.findChild<SceneCrossfade *>());
}

void TestTutorialCaptureDemo::renders_data()
{
    addThemeRows();
}

void TestTutorialCaptureDemo::renders()
{
    QFETCH(bool, dark);
    setTutorialTheme(dark);
    CaptureRecognitionAnimation demo;
    QVERIFY(saveStepRenders(&demo, QStringLiteral("capture")));
}

QTEST_MAIN(TestTutorialCaptureDemo)
#include "test_tutorialcapturedemo.moc"
