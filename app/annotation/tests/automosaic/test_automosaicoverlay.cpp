// The detection overlay's hover, click, drag and resize rules, its tips
// badge, and the scan animation, without a scene.

#include "scananimationitem.h"
#include "zormosaicobjdetgraphicitem.h"

#include <QFont>
#include <QTest>

using Type = ZorMosaicObjDet::Object::Type;
using CachedObject = ZorMosaicObjects::CachedObject;

namespace {

// The owner's side: which rectangles are mosaicked, and what was asked.
struct Owner
{
    QVector<QRectF> mosaicked;
    QList<QPair<QVector<QRectF>, bool>> calls;

    ZorMosaicObjDetGraphicItem::Params params(const QVector<CachedObject> &objects, double ratio = 1.0)
    {
        ZorMosaicObjDetGraphicItem::Params p;
        p.rect = QRectF(0, 0, 400, 300);
        p.pixelRatio = ratio;
        p.useCachedObjects = true;
        p.cachedObjects = objects;
        p.skipTips = true;
        p.checkHasMosaic = [this](const QVector<QRectF> &rects) {
            return std::any_of(rects.begin(), rects.end(), [this](const QRectF &r) { return mosaicked.contains(r); });
        };
        p.setMosaic = [this](const QVector<QRectF> &rects, bool on) { calls.append({rects, on}); };
        return p;
    }
};

CachedObject object(const QRectF &rect, int type, int id)
{
    return CachedObject{rect, type, id, QString(), {}};
}

const QVector<CachedObject> kAvatars{object(QRectF(10, 10, 40, 40), Type::Avatar, 1),
                                     object(QRectF(10, 110, 40, 40), Type::Avatar, 1),
                                     object(QRectF(10, 210, 40, 40), Type::Avatar, 1),
                                     object(QRectF(200, 10, 100, 20), Type::Phone, 2),
                                     object(QRectF(200, 50, 100, 20), Type::Email, 2),
                                     object(QRectF(200, 90, 100, 20), Type::Text, 2)};

} // namespace

class TestAutoMosaicOverlay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tolerance_data();
    void tolerance();
    void clickOrDrag_data();
    void clickOrDrag();
    void syncGrouping_data();
    void syncGrouping();
    void smallestUnderPointer_data();
    void smallestUnderPointer();
    void dragModes_data();
    void dragModes();
    void edgeResize();
    void badge_data();
    void badge();

    void starCount_data();
    void starCount();
    void hiddenAnimationStopsTicking();
    void sweep();
};

void TestAutoMosaicOverlay::tolerance_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("resize");
    QTest::newRow("ratio 0.5: 3") << 0.5 << 3.0 << true;
    QTest::newRow("ratio 1: 3") << 1.0 << 3.0 << true;
    QTest::newRow("ratio 1: 3.5 is inside") << 1.0 << 3.5 << false;
    QTest::newRow("ratio 2: 6") << 2.0 << 6.0 << true;
}

void TestAutoMosaicOverlay::tolerance()
{
    QFETCH(double, ratio);
    QFETCH(double, distance);
    QFETCH(bool, resize);
    Owner owner;
    ZorMosaicObjDetGraphicItem item(owner.params({object(QRectF(100, 100, 100, 100), Type::Button, 1)}, ratio));
    QCOMPARE(item.tolerance(), ratio < 1 ? 3.0 : 3.0 * ratio);
    // Within the tolerance a press on the left edge drags that edge;
    // beyond it the press starts a drag selection.
    item.hoverAt(QPointF(100 + distance, 150));
    item.pressAt(QPointF(100 + distance, 150));
    item.moveTo(QPointF(100 + distance + 20, 170));
    item.release();
    if (resize) {
        QVERIFY(owner.calls.isEmpty());
        QCOMPARE(item.dumpCachedObjects().at(0).rect, QRectF(120, 100, 80, 100));
    } else {
        QCOMPARE(item.dumpCachedObjects().at(0).rect, QRectF(100, 100, 100, 100));
        QCOMPARE(owner.calls.size(), 1);
    }
}

void TestAutoMosaicOverlay::clickOrDrag_data()
{
    QTest::addColumn<QPointF>("move");
    QTest::addColumn<bool>("click");
    QTest::newRow("Manhattan 5: click") << QPointF(3, 2) << true;
    QTest::newRow("Manhattan 6: drag") << QPointF(3, 3) << false;
}

void TestAutoMosaicOverlay::clickOrDrag()
{
    QFETCH(QPointF, move);
    QFETCH(bool, click);
    Owner owner;
    ZorMosaicObjDetGraphicItem item(owner.params({object(QRectF(100, 100, 100, 100), Type::Avatar, 1)}));
    const QPointF press(150, 150);
    item.hoverAt(press);
    item.pressAt(press);
    item.moveTo(press + move);
    QCOMPARE(item.isDragging(), !click);
    item.release();
    QCOMPARE(owner.calls.size(), 1);
    QCOMPARE(owner.calls[0].first, QVector<QRectF>{QRectF(100, 100, 100, 100)});
    QCOMPARE(owner.calls[0].second, true);
    QVERIFY(item.hoveredRects().isEmpty()); // gone until the pointer moves
}

void TestAutoMosaicOverlay::syncGrouping_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<int>("hovered");
    QTest::newRow("sync: three identical avatars") << int(ZorMosaicObjDetGraphicItem::Sync) << QPointF(20, 20) << 3;
    QTest::newRow("single: one avatar") << int(ZorMosaicObjDetGraphicItem::Single) << QPointF(20, 20) << 1;
    QTest::newRow("sync: phone with e-mail, not text") << int(ZorMosaicObjDetGraphicItem::Sync) << QPointF(250, 20) << 2;
    QTest::newRow("sync: text alone") << int(ZorMosaicObjDetGraphicItem::Sync) << QPointF(250, 100) << 1;
    QTest::newRow("nothing") << int(ZorMosaicObjDetGraphicItem::Sync) << QPointF(390, 290) << 0;
}

void TestAutoMosaicOverlay::syncGrouping()
{
    QFETCH(int, mode);
    QFETCH(QPointF, pointer);
    QFETCH(int, hovered);
    Owner owner;
    ZorMosaicObjDetGraphicItem item(owner.params(kAvatars));
    item.setSelectMode(ZorMosaicObjDetGraphicItem::SelectMode(mode));
    item.hoverAt(pointer);
    QCOMPARE(item.hoveredRects().size(), hovered);
}

void TestAutoMosaicOverlay::smallestUnderPointer_data()
{
    QTest::addColumn<double>("phoneWidth");
    QTest::addColumn<double>("expectedWidth");
    QTest::newRow("100 against 100.4: priority wins") << 10.04 << 10.04;
    QTest::newRow("100 against 101: the smaller wins") << 10.1 << 10.0;
}

void TestAutoMosaicOverlay::smallestUnderPointer()
{
    QFETCH(double, phoneWidth);
    QFETCH(double, expectedWidth);
    Owner owner;
    ZorMosaicObjDetGraphicItem item(owner.params({object(QRectF(50, 50, 10, 10), Type::Button, 1),
                                                  object(QRectF(50, 50, phoneWidth, 10), Type::Phone, 2)}));
    item.hoverAt(QPointF(55, 55));
    QCOMPARE(item.hoveredRects().size(), 1);
    QCOMPARE(item.hoveredRects().at(0).width(), expectedWidth);
}

void TestAutoMosaicOverlay::dragModes_data()
{
    QTest::addColumn<QVector<QRectF>>("mosaicked");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVector<QRectF>>("switched");
    QTest::addColumn<bool>("on");
    const QRectF a(10, 10, 40, 40);
    const QRectF b(10, 110, 40, 40);
    QTest::newRow("one mosaicked: mode 2 switches the other on") << QVector<QRectF>{a} << 2 << QVector<QRectF>{b} << true;
    QTest::newRow("both mosaicked: mode 1 switches both off")
        << QVector<QRectF>{a, b} << 1 << QVector<QRectF>{a, b} << false;
}

void TestAutoMosaicOverlay::dragModes()
{
    QFETCH(QVector<QRectF>, mosaicked);
    QFETCH(int, mode);
    QFETCH(QVector<QRectF>, switched);
    QFETCH(bool, on);
    Owner owner;
    owner.mosaicked = mosaicked;
    ZorMosaicObjDetGraphicItem item(owner.params(kAvatars));
    item.pressAt(QPointF(5, 5));
    item.moveTo(QPointF(60, 160));
    QVERIFY(item.isDragging());
    QCOMPARE(item.dragMode(), mode);
    QCOMPARE(item.dragRects().size(), 2);
    item.release();
    QCOMPARE(owner.calls.size(), 1);
    QCOMPARE(owner.calls[0].first, switched);
    QCOMPARE(owner.calls[0].second, on);
}

void TestAutoMosaicOverlay::edgeResize()
{
    Owner owner;
    ZorMosaicObjDetGraphicItem::Params params = owner.params({object(QRectF(100, 100, 100, 100), Type::Button, 1)});
    QVector<QVector<CachedObject>> changes;
    int finished = 0;
    params.onDetectedObjectsChanged = [&changes](const QVector<CachedObject> &objects) { changes.append(objects); };
    params.onDetectedObjectsResizeFinished = [&finished] { ++finished; };
    ZorMosaicObjDetGraphicItem item(std::move(params));
    // Three inside the corner: two edges move together.
    item.pressAt(QPointF(197, 197));
    item.moveTo(QPointF(217, 207));
    item.moveTo(QPointF(98, 98)); // would shrink below 2: not applied
    item.release();
    QCOMPARE(item.dumpCachedObjects().at(0).rect, QRectF(100, 100, 120, 110));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(finished, 1);
    QVERIFY(owner.calls.isEmpty());
}

void TestAutoMosaicOverlay::badge_data()
{
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shrunk");
    QTest::newRow("large overlay: the full badge") << QRectF(0, 0, 800, 600) << "Click to add/remove mosaic" << false;
    QTest::newRow("small overlay: fits around the text") << QRectF(0, 0, 300, 54) << "Click" << false;
    QTest::newRow("long text shrinks the font")
        << QRectF(0, 0, 800, 600) << QString("Click to add or remove mosaic ").repeated(6) << true;
}

void TestAutoMosaicOverlay::badge()
{
    QFETCH(QRectF, area);
    QFETCH(QString, text);
    QFETCH(bool, shrunk);
    const ZorMosaicObjDetGraphicItem::Params style;
    QFont font;
    font.setFamily(QStringLiteral("DejaVu Sans"));
    const TipsBadgeLayout layout = ZorMosaicObjDetGraphicItem::layoutTipsBadge(text, font, area, 1.0, style);
    QVERIFY(area.contains(layout.badge));
    if (area.width() >= 303 && area.height() >= 55)
        QCOMPARE(layout.badge.size(), QSizeF(303, 55));
    QCOMPARE(layout.fontPixelSize < 16, shrunk);
    QVERIFY(layout.attempts <= 20);
    if (shrunk)
        QVERIFY(layout.fontPixelSize >= 1);
}

void TestAutoMosaicOverlay::starCount_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("stars");
    QTest::newRow("100 x 100: at least 4") << QRectF(0, 0, 100, 100) << 1.0 << 4;
    QTest::newRow("4000 x 4000: at most 80") << QRectF(0, 0, 4000, 4000) << 1.0 << 80;
    QTest::newRow("800 x 600: 36") << QRectF(0, 0, 800, 600) << 1.0 << 36;
    QTest::newRow("ratio 2 counts logical pixels") << QRectF(0, 0, 1600, 1200) << 2.0 << 36;
    QTest::newRow("no width") << QRectF(0, 0, 0, 100) << 1.0 << 4;
}

void TestAutoMosaicOverlay::starCount()
{
    QFETCH(QRectF, rect);
    QFETCH(double, ratio);
    QFETCH(int, stars);
    ScanAnimationItem item({rect, ratio, Qt::blue, Qt::white, QStringLiteral("Detecting...")});
    QCOMPARE(item.calculateStarCount(), stars);
    QCOMPARE(item.stars().size(), stars);
    for (const ScanAnimationItem::Star &star : item.stars()) {
        QVERIFY(star.y >= 0.2 && star.y < 0.8);
        QVERIFY(star.size >= 3 * ratio && star.size < 8 * ratio);
    }
}

void TestAutoMosaicOverlay::hiddenAnimationStopsTicking()
{
    ScanAnimationItem item({QRectF(0, 0, 800, 600), 1.0, Qt::blue, Qt::white, QStringLiteral("Detecting...")});
    QVERIFY(item.isAnimating());
    item.hide();
    QVERIFY(!item.isAnimating());
    item.show();
    QVERIFY(item.isAnimating());
    item.stopAnimation();
    QVERIFY(!item.isAnimating());
}

void TestAutoMosaicOverlay::sweep()
{
    // 800 px at ratio 1: 240 ticks a sweep, the arc turns every 120.
    ScanAnimationItem item({QRectF(0, 0, 800, 600), 1.0, Qt::blue, Qt::white, QStringLiteral("Detecting...")});
    item.stopAnimation();
    for (int i = 0; i < 120; ++i)
        item.tick();
    QVERIFY(qAbs(item.progress() - 0.5) < 1e-9);
    QVERIFY(qAbs(item.spinnerAngle()) < 1e-9);
    for (int i = 0; i < 121; ++i)
        item.tick();
    QVERIFY(item.progress() < 0.01);
    const QRectF stripe = item.sweepDirtyRect(0.5, 0.6);
    QCOMPARE(stripe, QRectF(800 * 0.45 - 6, 0, 800 * 0.2 + 12, 600));
}

QTEST_MAIN(TestAutoMosaicOverlay)
#include "test_automosaicoverlay.moc"
