// Sweep effects: parameter rules, the run's life cycle on the animation's own
// clock, the drawn light, and the edge glow of the analysis unit.

#include "zw2edgeglow_p.h"
#include "zw2focusringeffect.h"
#include "zw2menu.h"
#include "zw2sweepeffect.h"
#include "zw2themecontrol.h"
#include "zw2testsupport.h"

#include <QPainter>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <limits>

using namespace ZorWidget2;

namespace {

class Block : public QWidget
{
public:
    Block() { resize(120, 60); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 40, 40));
    }
};

} // namespace

class TestEffects : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void angleReduced_data();
    void angleReduced();
    void boundsAndLoops();
    void zeroDurationFinishesOnce();
    void stopEmitsNothing();
    void startWithoutAnimationsFinishes();
    void revealCoversAtStartAndClearsAtEnd();
    void sweepMidRunLightsTheMiddle();
    void edgeGlowFollowsARectangleBorder();
    void edgeStrengthZeroDrawsUnchanged();
    void focusRingAppearance_data();
    void focusRingAppearance();
    void focusRingDrawsOutside();
    void menuItemSignalsAndOwnership();
};

void TestEffects::init()
{
    ThemeControl::instance()->setAnimationEnable(true);
}

void TestEffects::angleReduced_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("stored");
    QTest::newRow("-30") << -30.0 << 330.0;
    QTest::newRow("725") << 725.0 << 5.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 30.0;
    QTest::newRow("360") << 360.0 << 0.0;
}

void TestEffects::angleReduced()
{
    QFETCH(double, angle);
    QFETCH(double, stored);
    SweepEffect effect;
    effect.setAngle(angle);
    QCOMPARE(effect.angle(), stored);
}

void TestEffects::boundsAndLoops()
{
    SweepEffect effect;
    effect.setWidthRatio(0);
    QCOMPARE(effect.widthRatio(), 0.01);
    effect.setLoopCount(0);
    QCOMPARE(effect.loopCount(), 1);
    effect.setLoopCount(-5);
    QCOMPARE(effect.loopCount(), 1);
    effect.setLoopCount(-1);
    QCOMPARE(effect.loopCount(), -1);
    QSignalSpy parameters(&effect, &SweepEffect::sigParametersChanged);
    effect.setColor(QColor());
    effect.setOpacity(std::numeric_limits<double>::infinity());
    QCOMPARE(parameters.count(), 0);
}

void TestEffects::zeroDurationFinishesOnce()
{
    SweepEffect effect;
    QSignalSpy finished(&effect, &SweepEffect::sigFinished);
    effect.start(true);
    QCOMPARE(effect.state(), QAbstractAnimation::Running);
    QCOMPARE(effect.progress(), 0.1);
    effect.setDuration(0);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(effect.progress(), 1.0);
    QCOMPARE(effect.state(), QAbstractAnimation::Stopped);
}

void TestEffects::stopEmitsNothing()
{
    SweepEffect effect;
    effect.setLoopCount(1);
    QSignalSpy finished(&effect, &SweepEffect::sigFinished);
    effect.start(true);
    auto *animation = effect.findChild<QVariantAnimation *>();
    animation->setCurrentTime(2000);
    const double reached = effect.progress();
    QVERIFY(reached > 0.1 && reached < 1);
    effect.stop();
    QCOMPARE(finished.count(), 0);
    QCOMPARE(effect.progress(), reached);
    effect.start(true);
    animation->setCurrentTime(4000);
    QCOMPARE(finished.count(), 1);
}

void TestEffects::startWithoutAnimationsFinishes()
{
    ThemeControl::instance()->setAnimationEnable(false);
    SweepEffect effect;
    QSignalSpy finished(&effect, &SweepEffect::sigFinished);
    effect.start(true);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(effect.progress(), 1.0);
}

void TestEffects::revealCoversAtStartAndClearsAtEnd()
{
    Block block;
    auto *effect = new SweepEffect;
    effect->setMode(SweepEffect::Mode::Reveal);
    effect->setColor(Qt::red);
    effect->setOpacity(1);
    block.setGraphicsEffect(effect);
    effect->setProgress(0);
    QImage covered = block.grab().toImage();
    QCOMPARE(QColor(covered.pixel(60, 30)), QColor(Qt::red));
    QCOMPARE(QColor(covered.pixel(2, 2)), QColor(Qt::red));
    effect->setProgress(1);
    const QImage plain = block.grab().toImage();
    QCOMPARE(QColor(plain.pixel(60, 30)), QColor(40, 40, 40));
}

void TestEffects::sweepMidRunLightsTheMiddle()
{
    Block block;
    auto *effect = new SweepEffect;
    effect->setAngle(0);
    effect->setOpacity(1);
    block.setGraphicsEffect(effect);
    effect->setProgress(0.5);
    const QImage image = block.grab().toImage();
    QVERIFY(qGray(image.pixel(60, 30)) > qGray(image.pixel(2, 30)) + 60);
    // The band is centred: pixels at equal distance either side match.
    QVERIFY(qAbs(qGray(image.pixel(40, 30)) - qGray(image.pixel(79, 30))) < 6);
}

void TestEffects::edgeGlowFollowsARectangleBorder()
{
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.fillRect(QRect(50, 30, 100, 60), Qt::white);
    painter.end();
    const QImage edges = Internal::DetectImageEdges(image);
    QCOMPARE(edges.size(), image.size());
    const QImage mask = Internal::CreateEdgeGlowMask(edges, 0.08, 3.0, 3.0);
    QCOMPARE(mask.size(), image.size());
    auto glow = [&mask](int x, int y) { return qAlpha(mask.pixel(x, y)); };
    for (const QPoint &border : {QPoint(50, 60), QPoint(149, 60), QPoint(100, 30), QPoint(100, 89)})
        QVERIFY2(glow(border.x(), border.y()) > 200, qPrintable(QStringLiteral("border %1,%2").arg(border.x()).arg(border.y())));
    QVERIFY(glow(53, 60) > 0);
    QCOMPARE(glow(100, 60), 0);
    QCOMPARE(glow(10, 10), 0);
    QCOMPARE(glow(190, 110), 0);
}

void TestEffects::edgeStrengthZeroDrawsUnchanged()
{
    Block block;
    const QImage plain = block.grab().toImage();
    auto *effect = new EdgeSweepEffect;
    effect->setEdgeStrength(0);
    effect->setOpacity(1);
    block.setGraphicsEffect(effect);
    effect->setProgress(0.5);
    QCOMPARE(block.grab().toImage().convertToFormat(plain.format()), plain);
}

void TestEffects::focusRingAppearance_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("storedWidth");
    QTest::addColumn<double>("storedOpacity");
    QTest::newRow("visible") << 2.0 << 4.0 << 1.0 << true << 2.0 << 1.0;
    QTest::newRow("no opacity") << 2.0 << 4.0 << 0.0 << false << 2.0 << 0.0;
    QTest::newRow("no width") << 0.0 << 4.0 << 1.0 << false << 0.0 << 1.0;
    QTest::newRow("negative width") << -3.0 << 4.0 << 1.0 << false << 0.0 << 1.0;
    QTest::newRow("opacity above 1") << 2.0 << -1.0 << 7.0 << true << 2.0 << 1.0;
}

void TestEffects::focusRingAppearance()
{
    QFETCH(double, width);
    QFETCH(double, radius);
    QFETCH(double, opacity);
    QFETCH(bool, enabled);
    QFETCH(double, storedWidth);
    QFETCH(double, storedOpacity);
    FocusRingEffect ring;
    QVERIFY(!ring.isEnabled());
    ring.setAppearance(Qt::blue, width, radius, opacity);
    QCOMPARE(ring.isEnabled(), enabled);
    QCOMPARE(ring.width(), storedWidth);
    QCOMPARE(ring.opacity(), storedOpacity);
    QVERIFY(ring.radius() >= 0);
    QCOMPARE(ring.boundingRectFor(QRectF(0, 0, 10, 10)), QRectF(-storedWidth, -storedWidth, 10 + 2 * storedWidth, 10 + 2 * storedWidth));
}

void TestEffects::focusRingDrawsOutside()
{
    QWidget panel;
    panel.resize(100, 60);
    panel.setAutoFillBackground(true);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel.setPalette(palette);
    auto *block = new Block;
    block->setParent(&panel);
    block->setGeometry(20, 15, 60, 30);
    auto *ring = new FocusRingEffect;
    ring->setAppearance(Qt::red, 2, 4, 1);
    block->setGraphicsEffect(ring);
    const QImage image = panel.grab().toImage();
    QCOMPARE(QColor(image.pixel(50, 30)), QColor(40, 40, 40));
    QCOMPARE(QColor(image.pixel(50, 13)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(50, 10)), QColor(Qt::white));
}

void TestEffects::menuItemSignalsAndOwnership()
{
    auto *menu = new Menu;
    QPointer<CommonItem> item = new CommonItem(CommonItem::Params(), menu);
    QCOMPARE(item->parentWidget(), menu);
    QSignalSpy triggered(item.data(), SIGNAL(sigTriggered(QVariant)));
    QSignalSpy checked(item.data(), &CommonItem::sigCheckedChanged);
    QMetaObject::invokeMethod(item, "sigTriggered", Q_ARG(QVariant, QVariant(7)));
    Q_EMIT item->sigCheckedChanged(true, QStringLiteral("grid"));
    QCOMPARE(triggered.first().first(), QVariant(7));
    QCOMPARE(checked.first().at(1), QVariant(QStringLiteral("grid")));
    FloatHelpTips tips;
    QVERIFY(tips.inherits("ZorWidget2::FloatHelpTips"));
    QVERIFY(tips.inherits("ZorWidget2::BaseWidget"));
    delete menu;
    QVERIFY(item.isNull());
}

ZW2_TEST_MAIN(TestEffects)
#include "test_zw2effects.moc"
