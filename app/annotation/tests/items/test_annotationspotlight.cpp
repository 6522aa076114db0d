#include "annotationcanvas.h"
#include "edititemhighlight.h"
#include "markeraserconfig.h"
#include "markmosaicconfig.h"
#include "trigeredititemunredo.h"
#include "zorsettings.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>
#include <QtTest>

// The spotlight: one mask per session with the union of the lit areas.
class TestAnnotationSpotlight : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void overlappingSpotsShareOneHole();
    void lastSpotDeletedRemovesTheMask();
    void spotOverAMosaicPaints();
    void strokeWheel_data();
    void strokeWheel();
    void besideItemsThatShowWhatIsBelow_data();
    void besideItemsThatShowWhatIsBelow();

private:
    EditItemHighLight *spot(AnnotationCanvas &canvas, const QRectF &rect);
};

void TestAnnotationSpotlight::initTestCase()
{
    TrigerGraphicEditManage::initConfig();
    gSet.markLimitContentToSelection = true;
}

EditItemHighLight *TestAnnotationSpotlight::spot(AnnotationCanvas &canvas, const QRectF &rect)
{
    canvas.session->onEditBtnSelected(QStringLiteral("HighLight"));
    return dynamic_cast<EditItemHighLight *>(canvas.session->createNewEditItem(rect));
}

void TestAnnotationSpotlight::overlappingSpotsShareOneHole()
{
    AnnotationCanvas canvas;
    canvas.session->setEditLimitRect(QRectF(0, 0, 400, 300));
    QVERIFY(!HighLightMaskItem::getRelateItem(canvas.session));
    spot(canvas, QRectF(50, 50, 100, 80));
    spot(canvas, QRectF(120, 90, 100, 80));
    QList<EditItemHighLight *> spots;
    HighLightMaskItem *mask = HighLightMaskItem::getRelateItem(canvas.session, spots);
    QVERIFY(mask);
    QCOMPARE(spots.size(), 2);
    QCOMPARE(mask->zValue(), 65436.0);
    QCOMPARE(mask->typeParams()->opacity(), 70.0);
    for (const QPointF &lit : {QPointF(60, 60), QPointF(140, 110), QPointF(210, 160)})
        QVERIFY(!mask->maskPath().contains(lit));
    for (const QPointF &dark : {QPointF(10, 10), QPointF(210, 60), QPointF(60, 160)})
        QVERIFY(mask->maskPath().contains(dark));
    // One outline around the union: the overlap's inner corner is not on it.
    QCOMPARE(mask->strokePath().toFillPolygons().size(), 1);
    // The type parameters travel with the annotation file.
    QVERIFY(canvas.session->getEditTypeParams(QStringLiteral("HighLight"), false));
}

void TestAnnotationSpotlight::lastSpotDeletedRemovesTheMask()
{
    AnnotationCanvas canvas;
    canvas.session->setEditLimitRect(QRectF(0, 0, 400, 300));
    EditItemHighLight *first = spot(canvas, QRectF(50, 50, 100, 80));
    EditItemHighLight *second = spot(canvas, QRectF(220, 50, 100, 80));
    first->deleteThisItem();
    QVERIFY(HighLightMaskItem::getRelateItem(canvas.session));
    second->deleteThisItem();
    QVERIFY(!HighLightMaskItem::getRelateItem(canvas.session));
    QVERIFY(!canvas.session->getEditTypeParams(QStringLiteral("HighLight"), false));
}

// A mosaic renders what lies below it whenever the mask changes; the scene's
// first paint of a new spot must not start that render inside itself.
void TestAnnotationSpotlight::spotOverAMosaicPaints()
{
    AnnotationCanvas canvas;
    canvas.session->setEditLimitRect(QRectF(0, 0, 400, 300));
    canvas.session->onEditBtnSelected(QStringLiteral("Mosaic"));
    canvas.drag({QPointF(60, 80), QPointF(120, 100), QPointF(180, 120)});
    QCOMPARE(canvas.session->editItems().size(), 1);
    QCoreApplication::processEvents();
    spot(canvas, QRectF(40, 40, 200, 160));
    QCoreApplication::processEvents();
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    canvas.scene->render(&painter);
    painter.end();
    QVERIFY(HighLightMaskItem::getRelateItem(canvas.session));
    // Dark outside the spot, lit inside it.
    QVERIFY(qGray(image.pixel(10, 10)) < 128);
    QCOMPARE(image.pixel(230, 190), qRgb(255, 255, 255));
}

void TestAnnotationSpotlight::besideItemsThatShowWhatIsBelow_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("pathMode"); // 0 rectangle, 1 brush
    QTest::addColumn<int>("mosaicMode");
    QTest::addColumn<bool>("spotlightFirst");
    const struct
    {
        const char *name;
        const char *tool;
        int pathMode;
        int mosaicMode;
    } kinds[] = {
        {"rectangle mosaic", "Mosaic", 0, MarkMosaicConfig::MosaicMode},
        {"rectangle blur", "Mosaic", 0, MarkMosaicConfig::BlurMode},
        {"brush mosaic", "Mosaic", 1, MarkMosaicConfig::MosaicMode},
        {"magnifier", "Magnifier", 0, MarkMosaicConfig::MosaicMode},
        {"eraser", "Eraser", 0, MarkMosaicConfig::MosaicMode},
    };
    for (const auto &kind : kinds) {
        for (bool spotlightFirst : {false, true})
            QTest::addRow("%s, spotlight %s", kind.name, spotlightFirst ? "before" : "after")
                << QString::fromLatin1(kind.tool) << kind.pathMode << kind.mosaicMode << spotlightFirst;
    }
}

// Mosaic, blur, magnifier and eraser items paint what lies below them, which
// the spotlight's mask changes; drawing either after the other must neither
// loop nor leave the spotlight without its hole.
void TestAnnotationSpotlight::besideItemsThatShowWhatIsBelow()
{
    QFETCH(QString, tool);
    QFETCH(int, pathMode);
    QFETCH(int, mosaicMode);
    QFETCH(bool, spotlightFirst);
    MarkMosaicConfigApp.setPathMode(pathMode);
    MarkMosaicConfigApp.setMosaicMode(mosaicMode);
    MarkEraserConfigApp.setPathMode(pathMode);
    AnnotationCanvas canvas;
    QImage picture(400, 300, QImage::Format_RGB32);
    QPainter(&picture).fillRect(picture.rect(), QLinearGradient(0, 0, 400, 300));
    for (int y = 0; y < 300; y += 20)
        QPainter(&picture).fillRect(QRect(0, y, 400, 10), Qt::darkCyan);
    auto *below = new QGraphicsPixmapItem(QPixmap::fromImage(picture));
    below->setZValue(-1);
    canvas.scene->addItem(below);
    canvas.session->setEditLimitRect(QRectF(0, 0, 400, 300));
    const auto drawCovering = [&] {
        canvas.session->onEditBtnSelected(tool);
        canvas.drag({QPointF(60, 60), QPointF(120, 110), QPointF(180, 160)});
    };
    const auto drawSpotlight = [&] {
        canvas.session->onEditBtnSelected(QStringLiteral("HighLight"));
        canvas.drag({QPointF(290, 20), QPointF(340, 60), QPointF(390, 110)});
    };
    if (spotlightFirst) {
        drawSpotlight();
        drawCovering();
    } else {
        drawCovering();
        drawSpotlight();
    }
    QImage rendered(400, 300, QImage::Format_ARGB32);
    rendered.fill(Qt::transparent);
    {
        QPainter painter(&rendered);
        canvas.scene->render(&painter, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
    }
    HighLightMaskItem *mask = HighLightMaskItem::getRelateItem(canvas.session);
    QVERIFY(mask);
    QVERIFY(!mask->maskPath().contains(QPointF(340, 60)));
    QVERIFY(mask->maskPath().contains(QPointF(20, 280)));
    // The dimmed corner is darker than the same place of the picture.
    QVERIFY(qGray(rendered.pixel(20, 285)) < qGray(picture.pixel(20, 285)));
}

void TestAnnotationSpotlight::strokeWheel_data()
{
    QTest::addColumn<bool>("stroke");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("expected");
    QTest::newRow("stroke off") << false << 6.0 << 120 << false << 6.0;
    QTest::newRow("up") << true << 6.0 << 120 << true << 7.0;
    QTest::newRow("down") << true << 6.0 << -120 << true << 5.0;
    QTest::newRow("at the top") << true << 50.0 << 120 << true << 50.0;
    QTest::newRow("at the bottom") << true << 1.0 << -120 << true << 1.0;
}

void TestAnnotationSpotlight::strokeWheel()
{
    QFETCH(bool, stroke);
    QFETCH(double, width);
    QFETCH(int, delta);
    QFETCH(bool, accepted);
    QFETCH(double, expected);
    MarkHighLightConfigApp.setStroke(stroke);
    MarkHighLightConfigApp.setStrokeWidth(width);
    AnnotationCanvas canvas;
    canvas.session->setEditLimitRect(QRectF(0, 0, 400, 300));
    EditItemHighLight *item = spot(canvas, QRectF(50, 50, 100, 80));
    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
    wheel.setDelta(delta);
    wheel.setModifiers(Qt::ControlModifier);
    wheel.setAccepted(false);
    item->onCtrlWheelEvent(&wheel);
    QCOMPARE(wheel.isAccepted(), accepted);
    QCOMPARE(HighLightMaskItem::getRelateItem(canvas.session)->typeParams()->strokeWidth(), expected);
    QCOMPARE(MarkHighLightConfigApp.strokeWidth, expected);
    MarkHighLightConfigApp.setStroke(false);
}

QTEST_MAIN(TestAnnotationSpotlight)
#include "test_annotationspotlight.moc"
