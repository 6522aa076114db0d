// How the capture selection draws over the frozen desktop: dimming round
// rectangles and regions, region outlines and edits, corner adjusters, guide
// lines, the effect preview and the strips repainted when guides move.
#include "capturetestpixels.h"
#include "screenshotbglayer.h"
#include "trigergraphicrectselectitem.h"
#include "trigergraphicscene.h"
#include "zorbelicon.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zorprivatexvfb.h"
#include "zortestscreens.h"
#include "zortesttime.h"

#include <QDir>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include <cmath>
#include <memory>

using ZorMultiScreenShot::RegionOperation;
using ZorMultiScreenShot::SelectMode;

using CaptureTestPixels::dimmed;
using CaptureTestPixels::near;

namespace {

// A capture scene over the standard two screens (500x200) with the frozen
// desktop behind a reset selection item.
struct Capture {
    Capture()
        : scene(false, nullptr)
    {
        scene.setSceneRect(0, 0, 500, 200);
        auto *layer = new ScreenShotBgLayer;
        scene.addItem(layer);
        layer->syncScreens(true);
        item = new TrigerGraphicRectSelectItem(nullptr);
        scene.addItem(item);
        item->reset(QPoint(-200, 0));
    }

    QImage render(const QString &artifact = QString())
    {
        QImage image(500, 200, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            scene.render(&painter, QRectF(image.rect()), QRectF(0, 0, 500, 200));
        }
        if (!artifact.isEmpty()) {
            const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
            QDir().mkpath(dir);
            image.save(QDir(dir).filePath(artifact));
        }
        return image;
    }

    void moveMouse(const QPointF &to)
    {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
        event.setScenePos(to);
        QCoreApplication::sendEvent(&scene, &event);
    }

    TrigerGraphicScene scene;
    TrigerGraphicRectSelectItem *item = nullptr;
};

QString pointText(const QPoint &p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }

// Points round an ellipse, as a hand would draw it.
QVector<QPointF> ellipsePoints(const QPointF &centre, double rx, double ry, int n)
{
    QVector<QPointF> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        points << centre + QPointF(rx * std::cos(a), ry * std::sin(a));
    }
    return points;
}

const QVector<QPointF> kPolygon = {{150, 30}, {330, 50}, {300, 170}, {170, 140}};

enum Shape { RoundedRect, FreeRegion, PolygonRegion, PolygonInProgress, FreeInProgress };

} // namespace
Q_DECLARE_METATYPE(Shape)

class TestSelectionOverlay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void dimsOutsideClearsInside_data();
    void dimsOutsideClearsInside();
    void previewMaskFollowsShrinkingShape();
    void cornerAdjusters_data();
    void cornerAdjusters();
    void cornerLabelStaysOnDesktop();
    void hairlineBorder_data();
    void hairlineBorder();
    void regionEditColours_data();
    void regionEditColours();
    void guideLines();
    void sceneRenderFlags_data();
    void sceneRenderFlags();
    void effectPreview();
    void guideRepaintStrips_data();
    void guideRepaintStrips();

private:
    static void setShape(TrigerGraphicRectSelectItem *item, Shape shape);
    static void setRegion(TrigerGraphicRectSelectItem *item, SelectMode mode, const QPainterPath &scenePath);

    std::unique_ptr<QTemporaryDir> mStore;
};

void TestSelectionOverlay::initTestCase()
{
    mStore = std::make_unique<QTemporaryDir>();
    LocalStorage.init(QDir(mStore->path()).filePath(QStringLiteral("LocalStorage.data")));
    ZorTestScreens::installStandard();
    ZorbelIcon::Init();
}

void TestSelectionOverlay::init() { gSet = ZorSettingsRecord(); }

void TestSelectionOverlay::cleanupTestCase() { ZorTestScreens::uninstall(); }

void TestSelectionOverlay::setRegion(TrigerGraphicRectSelectItem *item, SelectMode mode, const QPainterPath &scenePath)
{
    item->mSelectMode = mode;
    item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    const QRectF bounds = scenePath.boundingRect();
    item->setRect(bounds);
    item->mFreeSelectPath = scenePath.translated(-bounds.topLeft());
}

void TestSelectionOverlay::setShape(TrigerGraphicRectSelectItem *item, Shape shape)
{
    switch (shape) {
    case RoundedRect:
        item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
        item->setRect(QRectF(150, 30, 200, 140));
        item->mRoundRadius = 30;
        break;
    case FreeRegion:
        setRegion(item, ZorMultiScreenShot::SelectFree,
                  ZorMultiScreenShot::FreeSelectPathBuilder::finalClosedPathFromPoints(
                      ellipsePoints(QPointF(250, 100), 110, 70, 24)));
        break;
    case PolygonRegion: {
        ZorMultiScreenShot::PolygonSelectPathBuilder builder;
        builder.setCornerRadius(12);
        builder.begin(kPolygon.first());
        for (int i = 1; i < kPolygon.size(); ++i)
            builder.addPoint(kPolygon[i]);
        setRegion(item, ZorMultiScreenShot::SelectPolygon, builder.finish());
        break;
    }
    case PolygonInProgress:
        item->mSelectMode = ZorMultiScreenShot::SelectPolygon;
        item->mPolygonSelectBuilder.begin(kPolygon.first());
        for (int i = 1; i < 3; ++i)
            item->mPolygonSelectBuilder.addPoint(kPolygon[i]);
        item->mPolygonSelectBuilder.setPreviewPoint(kPolygon[3]);
        break;
    case FreeInProgress:
        item->mSelectMode = ZorMultiScreenShot::SelectFree;
        item->mFreeSelectBuilder.begin(QPointF(360, 100));
        for (const QPointF &p : ellipsePoints(QPointF(250, 100), 110, 70, 24))
            item->mFreeSelectBuilder.appendPoint(p, 3.0);
        item->mFreeSelectBuilder.appendCommittedSegments();
        item->mFreeSelectBuilder.refreshTailPath();
        item->mFreeSelectBuilder.refreshPreviewFillPath();
        break;
    }
}

void TestSelectionOverlay::dimsOutsideClearsInside_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");
    QTest::addColumn<QString>("artifact");
    // Outside points lie beside the shape's bounds: a rounded corner, the
    // space between an ellipse and its box, a polygon's cut corner.
    QTest::newRow("rounded rectangle") << RoundedRect << QPoint(250, 100) << QPoint(153, 33) << QString();
    QTest::newRow("free-hand region") << FreeRegion << QPoint(250, 100) << QPoint(160, 45)
                                      << QStringLiteral("capture_overlay_free_region.png");
    QTest::newRow("polygon region") << PolygonRegion << QPoint(240, 100) << QPoint(310, 160)
                                    << QStringLiteral("capture_overlay_polygon_region.png");
    QTest::newRow("polygon in progress") << PolygonInProgress << QPoint(240, 100) << QPoint(310, 160)
                                         << QStringLiteral("capture_overlay_polygon_in_progress.png");
    QTest::newRow("free-hand in progress") << FreeInProgress << QPoint(250, 100) << QPoint(160, 45) << QString();
}

// Everything outside the selected shape is dimmed, its inside left as it is.
void TestSelectionOverlay::dimsOutsideClearsInside()
{
    QFETCH(Shape, shape);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    QFETCH(QString, artifact);
    Capture c;
    setShape(c.item, shape);
    const QImage image = c.render(artifact);
    const QImage desktop = ZorTestScreens::expectedSceneImage(QRect(0, 0, 500, 200));
    QVERIFY2(image.pixel(inside) == desktop.pixel(inside), qPrintable(pointText(inside)));
    for (const QPoint &p : {outside, QPoint(10, 10), QPoint(490, 190)})
        QVERIFY2(near(image.pixel(p), dimmed(desktop.pixel(p))), qPrintable(pointText(p)));
}

// The cached dimming of a shape being drawn follows the shape where it
// shrinks as well as where it grows.
void TestSelectionOverlay::previewMaskFollowsShrinkingShape()
{
    Capture c;
    setShape(c.item, PolygonInProgress);
    c.render();
    QVERIFY(!c.item->mFreeSelectPreviewMaskImage.isNull());
    const QPainterPath before = c.item->getDrawingFreeSelectScenePath();
    c.item->mPolygonSelectBuilder.setPreviewPoint(QPointF(300, 60));
    QPainterPath dirty;
    dirty.addRect(before.boundingRect().united(c.item->getDrawingFreeSelectScenePath().boundingRect()));
    QVERIFY(!c.item->refreshFreeSelectPreviewMaskImage(dirty).isEmpty());
    const QImage image = c.render();
    const QImage desktop = ZorTestScreens::expectedSceneImage(QRect(0, 0, 500, 200));
    // Once inside the triangle through (300,170), now outside the new one.
    const QPoint left(200, 140);
    QVERIFY2(near(image.pixel(left), dimmed(desktop.pixel(left))), qPrintable(pointText(left)));
    // A dirty area outside the desktop changes nothing.
    QPainterPath away;
    away.addRect(QRectF(1000, 1000, 10, 10));
    QVERIFY(c.item->refreshFreeSelectPreviewMaskImage(away).isEmpty());
}

void TestSelectionOverlay::cornerAdjusters_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("shown");
    // Both sides must exceed 2 * 16 + 128 = 160.
    QTest::newRow("300x200") << QRectF(100, 0, 300, 200) << true;
    QTest::newRow("150x200") << QRectF(100, 0, 150, 200) << false;
    QTest::newRow("300x160") << QRectF(100, 20, 300, 160) << true;
    QTest::newRow("300x159") << QRectF(100, 20, 300, 159) << false;
}

void TestSelectionOverlay::cornerAdjusters()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, shown);
    gSet.screenshotEnableRoundRect = true;
    gSet.screenshotRoundRectRatio = 0;
    Capture c;
    c.item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    c.item->setRect(rect);
    c.item->setPixelRatio(1.0);
    QCOMPARE(c.item->shouldShowCornerAdjuster(), shown);
    c.item->mHoverCorner = 0;
    // The cursor on the disc brings the value label.
    c.moveMouse(rect.topLeft() + QPointF(16, 16));
    const QImage image = c.render(shown && rect.height() == 200 ? QStringLiteral("capture_overlay_corner_adjuster.png")
                                                                 : QString());
    // The white disc sits 16 px inside the hovered corner.
    const QPoint disc = (rect.topLeft() + QPointF(16 + 3, 16)).toPoint();
    QCOMPARE(near(image.pixel(disc), Qt::white, 8), shown);

    // Annotating leaves no adjusters.
    c.item->setEditMode(true);
    QVERIFY(!c.item->shouldShowCornerAdjuster());
}

// Dragging the top-right corner near the desktop's right edge: the value
// label lies left of the corner, on the desktop.
void TestSelectionOverlay::cornerLabelStaysOnDesktop()
{
    gSet.screenshotEnableRoundRect = true;
    Capture c;
    c.item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    c.item->setRect(QRectF(200, 10, 296, 185));
    c.item->mRoundRadius = 24;
    c.item->mHoverCorner = c.item->mActiveCorner = 1;
    QVERIFY(c.item->shouldShowCornerAdjuster());
    const QImage image = c.render(QStringLiteral("capture_overlay_corner_label.png"));
    // Centre of the adjuster: (496 - 24, 10 + 24); the box ends 12 left of it,
    // a dark translucent fill over the desktop.
    const QImage desktop = ZorTestScreens::expectedSceneImage(QRect(0, 0, 500, 200));
    const auto boxOver = [&](const QPoint &p) {
        const QRgb under = desktop.pixel(p);
        const double a = 220.0 / 255.0;
        return QColor(qRound(40 * a + qRed(under) * (1 - a)), qRound(40 * a + qGreen(under) * (1 - a)),
                      qRound(40 * a + qBlue(under) * (1 - a)));
    };
    for (const QPoint &p : {QPoint(456, 40), QPoint(402, 34)})
        QVERIFY2(near(image.pixel(p), boxOver(p), 4), qPrintable(pointText(p)));
    QVERIFY(!near(image.pixel(490, 34), boxOver(QPoint(490, 34)), 4));
}

void TestSelectionOverlay::hairlineBorder_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<bool>("outlined");
    QTest::newRow("radius 4") << 4.0 << true;
    QTest::newRow("radius 0") << 0.0 << false;
}

// With border width 0 a 10x10 selection shows no border, unless its radius
// makes it mostly round: then a 1 px outline keeps it visible.
void TestSelectionOverlay::hairlineBorder()
{
    QFETCH(double, radius);
    QFETCH(bool, outlined);
    gSet.appearanceSelectionBorderWidth = 0;
    gSet.appearanceAnchorDisplayMode = 0;
    Capture c;
    c.item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    c.item->setRect(QRectF(245, 95, 10, 10));
    c.item->mRoundRadius = radius;
    const QImage image = c.render();
    const QImage desktop = ZorTestScreens::expectedSceneImage(QRect(0, 0, 500, 200));
    const QColor border = gSet.appearanceThemeColor;
    // The outline's row just above the selection, and one further out.
    QCOMPARE(near(image.pixel(250, 94), border, 12), outlined);
    QVERIFY(near(image.pixel(250, 92), dimmed(desktop.pixel(250, 92))));
}

void TestSelectionOverlay::regionEditColours_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("artifact");
    QTest::newRow("cut free-hand") << int(ZorMultiScreenShot::RegionSubtract) << int(ZorMultiScreenShot::SelectFree)
                                   << "danger/danger" << "capture_overlay_cut_free.png";
    QTest::newRow("add rectangle") << int(ZorMultiScreenShot::RegionUnite) << int(ZorMultiScreenShot::SelectRect)
                                   << "success/success" << "capture_overlay_add_rect.png";
    QTest::newRow("add polygon") << int(ZorMultiScreenShot::RegionUnite) << int(ZorMultiScreenShot::SelectPolygon)
                                 << "success/success" << QString();
}

// A region edit: the existing region outlined in the border colour, the
// shape being added or cut in the theme's success or danger colour, and the
// dimming showing the result.
void TestSelectionOverlay::regionEditColours()
{
    QFETCH(int, operation);
    QFETCH(int, mode);
    QFETCH(QString, token);
    QFETCH(QString, artifact);
    gSet.appearanceSelectionBorderColorMode = QStringLiteral("color");
    gSet.appearanceSelectionBorderColor = Qt::red;
    Capture c;
    c.item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    c.item->mSelectMode = SelectMode(mode);
    c.item->mRegionOperation = RegionOperation(operation);
    QPainterPath base;
    base.addRect(QRectF(60, 40, 200, 120));
    c.item->mRegionEditBasePath = base;
    QPoint onShape;
    if (mode == ZorMultiScreenShot::SelectFree) {
        auto &b = c.item->mFreeSelectBuilder;
        b.begin(QPointF(200, 100));
        for (const QPointF &p : {QPointF(400, 100), QPointF(400, 180), QPointF(200, 180), QPointF(200, 100)})
            for (int i = 1; i <= 20; ++i)
                b.appendPoint(b.points().constLast() + (p - b.points().constLast()) * 0.25, 3.0);
        b.appendCommittedSegments();
        b.refreshTailPath();
        b.refreshPreviewFillPath();
        onShape = b.points().at(b.pointCount() / 3).toPoint();
    } else if (mode == ZorMultiScreenShot::SelectPolygon) {
        auto &b = c.item->mPolygonSelectBuilder;
        b.begin(QPointF(200, 60));
        b.addPoint(QPointF(420, 80));
        b.setPreviewPoint(QPointF(300, 180));
        onShape = QPoint(310, 70);
    } else {
        c.item->setRect(QRectF(200, 80, 220, 100));
        onShape = QPoint(320, 180);
    }
    const QImage image = c.render(artifact);
    const QColor expected = ZorStyleTheme::instance()->color(token);
    QVERIFY(expected.isValid());
    QVERIFY2(near(image.pixel(onShape), expected, 30), qPrintable(pointText(onShape)));
    // The base region's outline keeps the border colour where the new shape is far.
    QVERIFY(near(image.pixel(60, 100), Qt::red, 30));
    // Inside the base and away from the new shape: clear.
    const QImage desktop = ZorTestScreens::expectedSceneImage(QRect(0, 0, 500, 200));
    QCOMPARE(image.pixel(100, 70), desktop.pixel(100, 70));
}

// Border, centre and thirds lines in dashes of the border colour, and the
// mouse lines inverting what lies under them.
void TestSelectionOverlay::guideLines()
{
    gSet.screenshotAuxiliaryItem = 1 | 2 | 4 | 16;
    Capture c;
    c.item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    c.item->setRect(QRectF(150, 50, 180, 90));
    c.item->setShowAuxiliary(true);
    c.moveMouse(QPointF(407, 163));
    QCOMPARE(c.scene.mousePos(), QPointF(407, 163));
    const QImage image = c.render(QStringLiteral("capture_overlay_guides.png"));
    const QImage desktop = ZorTestScreens::expectedSceneImage(QRect(0, 0, 500, 200));

    for (const QPoint &p : {QPoint(407, 20), QPoint(40, 163)}) {
        const QColor under = dimmed(desktop.pixel(p));
        const QColor inverted(255 - under.red(), 255 - under.green(), 255 - under.blue());
        QVERIFY2(near(image.pixel(p), inverted, 4), qPrintable(pointText(p)));
    }
    // Some dash of the border line above the selection, in the border colour.
    const QColor border = gSet.appearanceThemeColor;
    const auto dashedColumn = [&](int x, int fromY, int toY) {
        for (int y = fromY; y < toY; ++y)
            if (near(image.pixel(x, y), border, 10))
                return true;
        return false;
    };
    QVERIFY(dashedColumn(148, 0, 45));       // left border line, grown by the border
    QVERIFY(dashedColumn(240, 0, 45));       // centre line
    QVERIFY(dashedColumn(210, 52, 138));     // a thirds line inside
    QVERIFY(!dashedColumn(210, 150, 200));   // thirds stay inside the selection
    // Switched off: no lines.
    c.item->setShowAuxiliary(false);
    const QImage plain = c.render();
    QVERIFY(near(plain.pixel(407, 20), dimmed(desktop.pixel(407, 20))));
}

void TestSelectionOverlay::sceneRenderFlags_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("border");
    QTest::addColumn<bool>("anchors");
    QTest::newRow("live") << 0 << true << true;
    // The magnifier's renders: never the mask or guides; border and anchors by its setting.
    QTest::newRow("magnifier") << (2 | 16) << true << true;
    QTest::newRow("magnifier without anchors") << (2 | 4 | 16) << true << false;
    QTest::newRow("magnifier without selection") << (1 | 2 | 16) << false << false;
}

// What a render of the scene with paint flags draws of the selection.
void TestSelectionOverlay::sceneRenderFlags()
{
    QFETCH(int, flags);
    QFETCH(bool, border);
    QFETCH(bool, anchors);
    gSet.screenshotAuxiliaryItem = 1;
    Capture c;
    c.item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    c.item->setRect(QRectF(150, 50, 180, 90));
    c.item->setShowAuxiliary(true);
    c.moveMouse(QPointF(407, 163));
    c.scene.setPaintFlags(flags);
    const QImage image = c.render();
    const QImage desktop = ZorTestScreens::expectedSceneImage(QRect(0, 0, 500, 200));
    const bool live = flags == 0;
    const QPoint outside(450, 20);
    QCOMPARE(image.pixel(outside) != desktop.pixel(outside), live);
    const QPoint onMouseLine(407, 20);
    QCOMPARE(!near(image.pixel(onMouseLine), live ? dimmed(desktop.pixel(onMouseLine)) : desktop.pixel(onMouseLine)),
             live);
    QCOMPARE(near(image.pixel(240, 48), gSet.appearanceThemeColor, 10), border);
    // The white ring of the top-left anchor.
    QCOMPARE(near(image.pixel(148 - 6, 48), Qt::white, 40), anchors);
}

// The shadow or border effect shown round the live selection, switching
// kind with the post-processing setting.
void TestSelectionOverlay::effectPreview()
{
    gSet.postProcessShotModules = 2;
    gSet.postProcessBorderColor = Qt::green;
    gSet.postProcessBorderStrength = 8;
    Capture c;
    c.item->setStatus(TrigerGraphicRectSelectItem::StatusCustom);
    c.item->setRect(QRectF(150, 50, 180, 90));
    c.item->setPreviewShadowOrBoard(true);
    QVERIFY(dynamic_cast<ZorPathPainterOutside *>(c.item->mPathPainter.get()));
    const QImage image = c.render(QStringLiteral("capture_overlay_border_effect.png"));
    QVERIFY(near(image.pixel(240, 45), Qt::green, 10));
    QVERIFY(near(image.pixel(335, 100), Qt::green, 10));

    gSet.postProcessShotModules = 1;
    c.item->updateShadowOrBoard();
    QVERIFY(dynamic_cast<ZorPathPainterBlur *>(c.item->mPathPainter.get()));
    const QImage shadow = c.render(QStringLiteral("capture_overlay_shadow_effect.png"));
    const QImage desktop = ZorTestScreens::expectedSceneImage(QRect(0, 0, 500, 200));
    // A light shadow on every side of the selection.
    for (const QPoint &p : {QPoint(240, 48), QPoint(240, 141), QPoint(148, 100), QPoint(331, 100)})
        QVERIFY2(qGray(shadow.pixel(p)) > qGray(dimmed(desktop.pixel(p)).rgb()) + 10, qPrintable(pointText(p)));

    c.item->setPreviewShadowOrBoard(false);
    QVERIFY(!c.item->mPathPainter);
    const QImage off = c.render();
    QVERIFY(!near(off.pixel(240, 45), Qt::green, 10));
}

void TestSelectionOverlay::guideRepaintStrips_data()
{
    QTest::addColumn<bool>("mouse");
    QTest::addColumn<QPointF>("covered");
    QTest::addColumn<QPointF>("uncovered");
    // g = max(3, 4) * 5 = 20.
    QTest::newRow("mouse lines") << true << QPointF(100, 190) << QPointF(300, 150);
    QTest::newRow("selection lines") << false << QPointF(215, 190) << QPointF(150, 110);
}

// Guide lines span the desktop: their repaints are strips round the old and
// new lines, never the whole desktop.
void TestSelectionOverlay::guideRepaintStrips()
{
    QFETCH(bool, mouse);
    QFETCH(QPointF, covered);
    QFETCH(QPointF, uncovered);
    gSet.screenshotAuxiliaryItem = 15;
    Capture c;
    QCoreApplication::processEvents();
    QSignalSpy changed(&c.scene, &QGraphicsScene::changed);
    if (mouse)
        c.item->updateMouseIndicatorLine(QPointF(100, 50), QPointF(120, 60));
    else
        c.item->updateRectIndicatorLine(QRectF(), QRectF(100, 30, 230, 40));
    QVERIFY(changed.wait(zorTestCeiling(1000)));
    QRegion area;
    for (const QRectF &r : changed.first().first().value<QList<QRectF>>())
        area += r.toAlignedRect();
    QVERIFY(area.contains(covered.toPoint()));
    QVERIFY(!area.contains(uncovered.toPoint()));
}

ZOR_TEST_MAIN_ON_PRIVATE_DISPLAY(TestSelectionOverlay)
#include "test_selectionoverlay.moc"
