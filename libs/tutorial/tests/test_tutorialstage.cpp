// The demonstration stage: mapping the design canvas into the widget, the
// blend that closes each loop, its snapshots, and the keyframe sequence.

#include "sceneanimation.h"
#include "scenecrossfade.h"
#include "scenegraphic.h"
#include "skeletons.h"
#include "tutorialtestsupport.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A square that slides right; its mode decides how it lands in snapshots.
class SlidingSquare : public SceneGraphic
{
public:
    using SceneGraphic::SceneGraphic;
    QColor colour = QColor(255, 0, 0);
    QSizeF logicalSize() const override { return QSizeF(40, 40); }

protected:
    void paintGraphic(QPainter &painter) override { painter.fillRect(QRectF(0, 0, 40, 40), colour); }
};

class TestStage : public SceneAnimation
{
public:
    SlidingSquare *square;
    QVector<double> frames;

    TestStage(int duration, QWidget *parent = nullptr)
        : SceneAnimation(parent)
        , square(new SlidingSquare(this))
    {
        setTimeline(duration, {0}, {QStringLiteral("slide")});
        refreshScene();
    }
    using SceneAnimation::crossfadeWidget;

protected:
    void applySceneFrame(double t) override
    {
        frames.append(t);
        placeWidget(square, QRectF(20 + t / 10, 100, 40, 40));
    }
};

} // namespace

class TestTutorialStage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setTutorialTheme(false); }
    void canvasMapping_data();
    void canvasMapping();
    void sizeHintFollowsRatio();
    void blendStartsAtTheRightMoment_data();
    void blendStartsAtTheRightMoment();
    void blendSnapshotsHonourCompositionModes();
    void resizeDropsSnapshots();
    void refreshAnnouncesSize();
    void renders_data();
    void renders();
    void sequenceLayout();
    void sequenceSampling_data();
    void sequenceSampling();
    void sequenceSetPoint_data();
    void sequenceSetPoint();
};

void TestTutorialStage::canvasMapping_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QPointF>("scene");
    QTest::addColumn<QPoint>("widget");
    QTest::newRow("origin, 536 wide") << 536 << QPointF(0, 0) << QPoint(50, 0);
    QTest::newRow("fractions, 536 wide") << 536 << QPointF(10.4, 20.6) << QPoint(60, 21);
    QTest::newRow("half rounds away from zero") << 437 << QPointF(0, 0.5) << QPoint(1, 1);
    QTest::newRow("narrow widget goes negative") << 236 << QPointF(0, 0) << QPoint(-100, 0);
    QTest::newRow("narrow half away from zero") << 235 << QPointF(0, 0) << QPoint(-101, 0);
}

void TestTutorialStage::canvasMapping()
{
    if (ratio() != 1)
        QSKIP("the mapping figures are for ratio 1");
    QFETCH(int, width);
    QFETCH(QPointF, scene);
    QFETCH(QPoint, widget);
    TestStage stage(1000);
    stage.setMinimumSize(0, 0);
    stage.resize(width, 396);
    QCOMPARE(stage.scenePosition(scene), widget);
    QWidget child(&stage);
    stage.placeWidget(&child, QRectF(scene, QSizeF(10.5, 20.5)));
    QCOMPARE(child.geometry(), QRect(widget, QSize(11, 21)));
}

void TestTutorialStage::sizeHintFollowsRatio()
{
    TestStage stage(1000);
    const QSize expected(qRound(436 * ratio()), qRound(396 * ratio()));
    QCOMPARE(stage.sizeHint(), expected);
    QCOMPARE(stage.minimumSizeHint(), expected);
    QCOMPARE(stage.minimumSize(), expected);
    QCOMPARE(stage.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    QCOMPARE(stage.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

void TestTutorialStage::blendStartsAtTheRightMoment_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("blending");
    QTest::addColumn<QVector<double>>("sceneFrames");
    QTest::newRow("shorter than the blend never blends") << 150 << 149 << false << QVector<double>{149};
    // Its snapshots were taken when the widget was first laid out, at 0.
    QTest::newRow("as long as the blend, at 0") << 180 << 0 << true << QVector<double>{};
    QTest::newRow("before the blend") << 1000 << 819 << false << QVector<double>{819};
    QTest::newRow("at the blend's start") << 1000 << 820 << true << QVector<double>{0, 820};
    QTest::newRow("end") << 1000 << 1000 << true << QVector<double>{0, 820};
}

void TestTutorialStage::blendStartsAtTheRightMoment()
{
    QFETCH(int, duration);
    QFETCH(int, at);
    QFETCH(bool, blending);
    QFETCH(QVector<double>, sceneFrames);
    TestStage stage(duration);
    stage.resize(stage.sizeHint());
    stage.show();
    stage.frames.clear();
    stage.seek(at);
    QCOMPARE(stage.frames, sceneFrames);
    QCOMPARE(stage.crossfadeWidget()->isVisible(), blending);
    QCOMPARE(stage.crossfadeWidget()->hasFrames(), blending);
    if (blending)
        QCOMPARE(stage.crossfadeWidget()->geometry(), stage.rect());
    // Later ticks of the same blend take no new snapshots.
    stage.frames.clear();
    stage.seek(duration - 1);
    QCOMPARE(stage.frames.isEmpty(), blending);
}

void TestTutorialStage::blendSnapshotsHonourCompositionModes()
{
    TestStage stage(1000);
    stage.resize(stage.sizeHint());
    stage.show();
    stage.square->setCompositionMode(QPainter::CompositionMode_Clear);
    stage.seek(910);
    // Progress is eased: halfway through the blend the overlay is at 0.5.
    QCOMPARE(stage.crossfadeWidget()->progress(), 0.5);
    stage.seek(820);
    const QImage from = grabImage(stage.crossfadeWidget());
    // The square cleared its own area in the snapshot taken at 820.
    const QPoint square = stage.scenePosition(QPointF(20 + 82 + 20, 120)) * 1;
    QCOMPARE(qAlpha(from.pixel(square * from.devicePixelRatio())), 0);
    const QPoint away = stage.scenePosition(QPointF(300, 120));
    QCOMPARE(qAlpha(from.pixel(away * from.devicePixelRatio())), 255);
}

void TestTutorialStage::resizeDropsSnapshots()
{
    TestStage stage(1000);
    stage.resize(stage.sizeHint());
    stage.show();
    stage.seek(900);
    QVERIFY(stage.crossfadeWidget()->hasFrames());
    stage.resize(stage.width() + 40, stage.height());
    // The resize re-applies the current frame, which snapshots at the new size.
    QVERIFY(stage.crossfadeWidget()->hasFrames());
    QCOMPARE(grabImage(stage.crossfadeWidget()).width(), qRound((stage.width()) * stage.devicePixelRatioF()));
    stage.seek(100);
    stage.refreshScene();
    QVERIFY(!stage.crossfadeWidget()->hasFrames());
    QCOMPARE(stage.crossfadeWidget()->isVisible(), false);
}

void TestTutorialStage::refreshAnnouncesSize()
{
    TestStage stage(1000);
    QSignalSpy hint(&stage, &AnimationWidget::sigSizeHintChanged);
    stage.resize(600, 500);
    stage.refreshScene();
    QCOMPARE(hint.count(), 1);
    QCOMPARE(stage.findChild<DesktopSkeleton *>()->geometry(), stage.rect());
}

void TestTutorialStage::renders_data()
{
    addThemeRows();
}

void TestTutorialStage::renders()
{
    QFETCH(bool, dark);
    setTutorialTheme(dark);
    TestStage stage(1000);
    stage.square->colour = QColor(0x17, 0xC9, 0x64);
    stage.resize(stage.sizeHint());
    stage.show();
    stage.seek(400);
    QVERIFY(grabImage(&stage, true).save(tutorialArtifactPath(QStringLiteral("tutorial-stage-slide-%1.png")
                                                            .arg(tutorialRenderSuffix()))));
    stage.seek(910);
    const QImage blend = grabImage(&stage, true);
    QVERIFY(blend.save(tutorialArtifactPath(QStringLiteral("tutorial-stage-blend-%1.png").arg(tutorialRenderSuffix()))));
}

void TestTutorialStage::sequenceLayout()
{
    MotionSequence sequence({{500, 250, 0, {0}}, {100, 150, 1, {10}}});
    QCOMPARE(sequence.phaseStart(0), 0);
    QCOMPARE(sequence.phaseStart(1), 750);
    QCOMPARE(sequence.phaseStart(2), 0);
    QCOMPARE(sequence.duration(), 1000);
    QCOMPARE(sequence.transitionStart(0), 500);
    QCOMPARE(sequence.transitionStart(1), 850);
    QCOMPARE(sequence.transitionStart(2), 0);
    QCOMPARE(sequence.transitionStart(-1), 0);
    MotionSequence empty({});
    empty.sample(100);
    QCOMPARE(empty.phase(), 0);
    QCOMPARE(empty.progress(), 1.0);
    QCOMPARE(empty.value(0), 0.0);
}

void TestTutorialStage::sequenceSampling_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("phase");
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("missing");
    // Phase 0 holds 100, moves 100 linearly to 10; phase 1 holds 50, moves 100
    // ease-in-out back; phase 2 holds 0, moves 0 (never entered), ease-out.
    QTest::newRow("holding") << 50.0 << 0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("end of hold starts the move") << 100.0 << 0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("linear halfway") << 150.0 << 0 << 0.5 << 5.0 << 1.5;
    QTest::newRow("second hold") << 220.0 << 1 << 0.0 << 10.0 << 3.0;
    QTest::newRow("ease-in-out halfway") << 300.0 << 1 << 0.5 << 15.0 << 1.5;
    QTest::newRow("at the end") << 350.0 << 2 << 1.0 << 0.0 << 0.0;
    QTest::newRow("past the end") << 900.0 << 2 << 1.0 << 0.0 << 0.0;
}

void TestTutorialStage::sequenceSampling()
{
    QFETCH(double, t);
    QFETCH(int, phase);
    QFETCH(double, progress);
    QFETCH(double, value);
    QFETCH(double, missing);
    MotionSequence sequence({{100, 100, 0, {0, 0}}, {50, 100, 2, {10, 3}}, {0, 0, 1, {20}}});
    sequence.sample(t);
    QCOMPARE(sequence.phase(), phase);
    QVERIFY2(qAbs(sequence.progress() - progress) < 1e-3, qPrintable(QString::number(sequence.progress())));
    QVERIFY2(qAbs(sequence.value(0) - value) < 1e-2, qPrintable(QString::number(sequence.value(0))));
    // Index 1 exists in the first two phases only; the third reads 0.
    QVERIFY2(qAbs(sequence.value(1) - missing) < 1e-2, qPrintable(QString::number(sequence.value(1))));
}

void TestTutorialStage::sequenceSetPoint_data()
{
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("written");
    QTest::newRow("inside") << 0 << 0 << 1 << true;
    QTest::newRow("index equal to the count") << 0 << 0 << 2 << false;
    QTest::newRow("negative index") << 0 << -1 << 1 << false;
    QTest::newRow("phase out of range") << 1 << 0 << 1 << false;
}

void TestTutorialStage::sequenceSetPoint()
{
    QFETCH(int, phase);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, written);
    MotionSequence sequence({{100, 0, 0, {1, 2}}});
    sequence.setPoint(phase, x, y, QPointF(7, 8));
    sequence.sample(0);
    QCOMPARE(sequence.value(0), written ? 7.0 : 1.0);
    QCOMPARE(sequence.value(1), written ? 8.0 : 2.0);
}

QTEST_MAIN(TestTutorialStage)
#include "test_tutorialstage.moc"
