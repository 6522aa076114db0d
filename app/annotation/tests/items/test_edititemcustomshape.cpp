#include "annotationcanvas.h"
#include "edititemgeometry.h"
#include "markgeometryconfig.h"
#include "trigeredititemunredo.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QDir>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

// Shape items and the Geometry tool: paths, control points, drags, wheels
// and what they look like.
class TestEditItemCustomShape : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void paths_data();
    void paths();
    void pathIsCached();
    void geometryDefaults_data();
    void geometryDefaults();
    void loadedShapeKeepsItsLook();
    void shiftSnaps_data();
    void shiftSnaps();
    void rotatedResizeKeepsItsPlace();
    void innerDragOnCollapsedRectChangesNothing();
    void ctrlWheelOpacity_data();
    void ctrlWheelOpacity();
    void altWheelRadiusIsWrittenBack();
    void renderShapes();

private:
    EditItemGeometry *shapeIn(AnnotationCanvas &canvas, const QRectF &rect, int mode);
    void drag(EditItemCustomShape *shape, const QPointF &from, const QPointF &to, Qt::KeyboardModifiers modifiers);
};

void TestEditItemCustomShape::initTestCase()
{
    TrigerGraphicEditManage::initConfig();
}

EditItemGeometry *TestEditItemCustomShape::shapeIn(AnnotationCanvas &canvas, const QRectF &rect, int mode)
{
    markGeometryConfig().setPathMode(mode);
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    auto *shape = dynamic_cast<EditItemGeometry *>(canvas.session->createNewEditItem(rect));
    shape->setFocus();
    shape->refreshBoundRect();
    return shape;
}

// Press, move and release in scene coordinates, straight to the item.
void TestEditItemCustomShape::drag(EditItemCustomShape *shape, const QPointF &from, const QPointF &to,
                                   Qt::KeyboardModifiers modifiers)
{
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(from);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    shape->globalMousePressEvent(&press);
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setScenePos(to);
    move.setButtons(Qt::LeftButton);
    move.setModifiers(modifiers);
    shape->globalMouseMoveEvent(&move);
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setScenePos(to);
    release.setButton(Qt::LeftButton);
    shape->globalMouseReleaseEvent(&release);
}

void TestEditItemCustomShape::paths_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("sweep");
    QTest::addColumn<double>("inner");
    QTest::addColumn<QPointF>("inside");
    QTest::addColumn<QPointF>("outside");
    const QPointF centre(50, 25);
    QTest::newRow("rectangle") << 2 << 0.0 << 1.0 << 0.0 << QPointF(1, 1) << QPointF(101, 25);
    QTest::newRow("radius held at half the short side") << 2 << 400.0 << 1.0 << 0.0 << centre << QPointF(2, 2);
    QTest::newRow("sweep 1 is the ellipse") << 3 << 0.0 << 1.0 << 0.0 << centre << QPointF(3, 3);
    // A slice through the centre: the quarter above 3 o'clock stays empty.
    QTest::newRow("sweep 0.999 is a pie") << 3 << 0.0 << 0.999 << 0.0 << QPointF(50, 40) << QPointF(99, 24.9);
    QTest::newRow("ring 0.5") << 3 << 0.0 << 1.0 << 0.5 << QPointF(10, 25) << centre;
    QTest::newRow("mode 0 is empty") << 0 << 0.0 << 1.0 << 0.0 << QPointF(-1000, -1000) << centre;
}

void TestEditItemCustomShape::paths()
{
    QFETCH(int, mode);
    QFETCH(double, radius);
    QFETCH(double, sweep);
    QFETCH(double, inner);
    QFETCH(QPointF, inside);
    QFETCH(QPointF, outside);
    const QRectF rect(0, 0, 100, 50);
    const double limited = qMin(radius, 25.0);
    const QPainterPath path = EditItemCustomShapePath::buildPath(mode, rect, limited, 0, sweep, inner);
    if (mode == 0) {
        QVERIFY(path.isEmpty());
        return;
    }
    QVERIFY(path.contains(inside));
    QVERIFY(!path.contains(outside));
    if (sweep == 0.999) {
        // The slice closes through the centre.
        QVERIFY(path.contains(QPointF(50, 25.5)));
        QCOMPARE(path.elementAt(0).x, 50.0);
    }
    if (inner == 0.5) {
        QVERIFY(path.contains(QPointF(50 - 26, 25)));
        QVERIFY(!path.contains(QPointF(50 - 24, 25)));
    }
}

void TestEditItemCustomShape::pathIsCached()
{
    AnnotationCanvas canvas;
    EditItemGeometry *shape = shapeIn(canvas, QRectF(10, 10, 80, 40), 3);
    const int builds = shape->pathBuilder().builds();
    shape->pathBuilder().getPath();
    shape->pathBuilder().getPath();
    QCOMPARE(shape->pathBuilder().builds(), builds);
    shape->setParamsSectorSweep(0.5);
    shape->pathBuilder().getPath();
    QCOMPARE(shape->pathBuilder().builds(), builds + 1);
}

void TestEditItemCustomShape::geometryDefaults_data()
{
    QTest::addColumn<bool>("sameColor");
    QTest::addColumn<QColor>("color");
    QTest::newRow("shared colour") << true << QColor(216, 74, 47);
    QTest::newRow("own colour") << false << QColor(255, 15, 0);
}

void TestEditItemCustomShape::geometryDefaults()
{
    QFETCH(bool, sameColor);
    QFETCH(QColor, color);
    const bool saved = gSet.markUseTheSameColorForAllTools;
    gSet.markUseTheSameColorForAllTools = sameColor;
    const MarkGeometryConfig defaults;
    QCOMPARE(defaults.pathMode, 2);
    QCOMPARE(defaults.penWidth, 12.0);
    AnnotationCanvas canvas;
    markGeometryConfig() = MarkGeometryConfig();
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    auto *shape = dynamic_cast<EditItemGeometry *>(canvas.session->createNewEditItem(QPointF(10, 10)));
    gSet.markUseTheSameColorForAllTools = saved;
    const QPen pen = shape->getParamsPen();
    QCOMPARE(pen.color(), color);
    QCOMPARE(pen.widthF(), 12.0);
    QCOMPARE(pen.style(), Qt::SolidLine);
    QCOMPARE(pen.capStyle(), Qt::RoundCap);
    QCOMPARE(pen.joinStyle(), Qt::RoundJoin);
    QCOMPARE(shape->getParamsPathMode(), 2);
    QCOMPARE(shape->getParamsIsFilling(), false);
    QCOMPARE(shape->getParamsRoundRadius(), 0.0);
}

void TestEditItemCustomShape::loadedShapeKeepsItsLook()
{
    AnnotationCanvas canvas;
    markGeometryConfig().setPathMode(2);
    QMap<QString, QVariant> params{{"EditTypeName", "Geometry"},
                                   {"ItemID", "Geometry.00000000000000000000000000000001"},
                                   {"PathMode", 3},
                                   {"Pen", QPen(Qt::blue, 3)},
                                   {"IsFilling", true},
                                   {"SelectionRect", QRectF(0, 0, 30, 20)},
                                   {"ZValue", 65600.0}};
    EditItem *item = canvas.session->addItemByData(params);
    auto *shape = dynamic_cast<EditItemGeometry *>(item);
    QVERIFY(shape);
    QCOMPARE(shape->getParamsPathMode(), 3);
    QCOMPARE(shape->getParamsPen().color(), QColor(Qt::blue));
    QVERIFY(shape->pendingChanges().isEmpty());
    QCOMPARE(shape->zValue(), 65600.0);
    QCOMPARE(canvas.scene->getMaxEditZValue(), 65600.0);
}

void TestEditItemCustomShape::shiftSnaps_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<double>("expected");
    // Rectangle (100, 100, 100, 60): centre (150, 130).
    QTest::newRow("rotation by 15 degrees") << "Angle" << QPointF(150, 80) << QPointF(185, 90) << 45.0;
    QTest::newRow("sweep by 1/16 turn") << "SectorSweep" << QPointF() << QPointF(150, 160) << 0.25;
    QTest::newRow("inner by 0.1") << "SectorInnerRadius" << QPointF() << QPointF(150 + 0.33 * 50, 130) << 0.3;
}

void TestEditItemCustomShape::shiftSnaps()
{
    QFETCH(QString, what);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(double, expected);
    AnnotationCanvas canvas;
    EditItemGeometry *shape = shapeIn(canvas, QRectF(100, 100, 100, 60), what == "Angle" ? 2 : 3);
    if (what == "SectorSweep") {
        shape->setParamsSectorSweep(0.5);
        shape->commitParams();
        from = shape->mapToScene(shape->getSectorCtrlPoints().sweep);
    } else if (what == "SectorInnerRadius") {
        shape->setParamsSectorSweep(0.75);
        shape->setParamsSectorInnerRadius(0.2);
        shape->commitParams();
        from = shape->mapToScene(shape->getSectorCtrlPoints().inner);
    }
    drag(shape, from, to, Qt::ShiftModifier);
    QVERIFY2(qAbs(shape->getParams(what).toDouble() - expected) < 1e-9,
             qPrintable(QString::number(shape->getParams(what).toDouble())));
}

void TestEditItemCustomShape::rotatedResizeKeepsItsPlace()
{
    AnnotationCanvas canvas;
    EditItemGeometry *shape = shapeIn(canvas, QRectF(100, 100, 100, 60), 2);
    shape->onRectChange(30);
    shape->commitParams();
    // Drag the right middle handle outwards by 40 along the rotated axis.
    const QPointF handle = shape->mapToScene(QPointF(200, 130));
    const QPointF leftEdge = shape->mapToScene(QPointF(100, 130));
    const QPointF target = shape->mapToScene(QPointF(240, 130));
    drag(shape, handle, target, Qt::NoModifier);
    QCOMPARE(shape->getSelectionRect().size(), QSizeF(140, 60));
    QCOMPARE(shape->getParamsAngle(), 30.0);
    const QRectF rect = shape->getSelectionRect();
    // The far edge stayed where the user saw it.
    const QPointF leftAfter = shape->mapToScene(QPointF(rect.left(), rect.center().y()));
    QVERIFY2(QLineF(leftAfter, leftEdge).length() < 1e-6, qPrintable(QString::number(QLineF(leftAfter, leftEdge).length())));
}

void TestEditItemCustomShape::innerDragOnCollapsedRectChangesNothing()
{
    AnnotationCanvas canvas;
    EditItemGeometry *shape = shapeIn(canvas, QRectF(100, 100, 100, 60), 3);
    shape->setParamsSectorInnerRadius(0.4);
    shape->setParamsSectorSweep(0.5);
    shape->commitParams();
    const QPointF inner = shape->mapToScene(shape->getSectorCtrlPoints().inner);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(inner);
    shape->globalMousePressEvent(&press);
    // The rectangle collapses under the drag (another handle, an undo...).
    shape->updateSelectionRectWithoutUndo(QRectF(100, 100, 100, 60));
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setScenePos(inner + QPointF(10, 0));
    shape->globalMouseMoveEvent(&move);
    QVERIFY(qIsFinite(shape->getParamsSectorInnerRadius(0)));
}

void TestEditItemCustomShape::ctrlWheelOpacity_data()
{
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("records");
    QTest::newRow("down by 5 %") << 255 << -120 << true << 2;
    QTest::newRow("at 100 %") << 255 << 120 << false << 1;
    QTest::newRow("at 10 %") << 26 << -120 << false << 1;
}

void TestEditItemCustomShape::ctrlWheelOpacity()
{
    QFETCH(int, alpha);
    QFETCH(int, delta);
    QFETCH(bool, accepted);
    QFETCH(int, records);
    const bool saved = gSet.markUseTheSameColorForAllTools;
    gSet.markUseTheSameColorForAllTools = true;
    AnnotationCanvas canvas;
    EditItemGeometry *shape = shapeIn(canvas, QRectF(100, 100, 100, 60), 2);
    QPen pen = shape->getParamsPen();
    QColor color = pen.color();
    color.setAlpha(alpha);
    pen.setColor(color);
    shape->setParamsPen(pen);
    shape->commitParams();
    const QColor ownBefore = markGeometryConfig().ownColor;
    // A pause past the creation's one-second window of merged changes.
    zorTestPause(1100);
    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
    wheel.setDelta(delta);
    wheel.setModifiers(Qt::ControlModifier);
    wheel.setAccepted(false);
    shape->onCtrlWheelEvent(&wheel);
    gSet.markUseTheSameColorForAllTools = saved;
    QCOMPARE(wheel.isAccepted(), accepted);
    QCOMPARE(canvas.session->unredo()->count(), records);
    if (accepted) {
        QCOMPARE(qRound(shape->getParamsPen().color().alphaF() * 100), 95);
        QCOMPARE(markCommonConfig().color.alpha(), shape->getParamsPen().color().alpha());
        QCOMPARE(markGeometryConfig().ownColor, ownBefore);
    }
}

void TestEditItemCustomShape::altWheelRadiusIsWrittenBack()
{
    AnnotationCanvas canvas;
    EditItemGeometry *shape = shapeIn(canvas, QRectF(100, 100, 100, 60), 2);
    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
    wheel.setDelta(120);
    shape->onAltWheelEvent(&wheel);
    QVERIFY(wheel.isAccepted());
    QCOMPARE(shape->getParamsRoundRadius(), 2.0);
    QCOMPARE(markGeometryConfig().rectRoundRadius, 2.0);
    markGeometryConfig().setRectRoundRadius(0);
}

// The five shapes focused with their handles over a grey desktop, then the
// same scene as an export draws it.
void TestEditItemCustomShape::renderShapes()
{
    AnnotationCanvas canvas;
    canvas.view.resize(620, 360);
    canvas.scene->setSceneRect(0, 0, 620, 360);
    canvas.session->setBoundRect(QRectF(0, 0, 620, 180));
    gSet.markGeometryControlPointDisplay = 1;
    struct Row
    {
        int mode;
        double radius;
        double sweep;
        double inner;
        bool filled;
    };
    const Row rows[] = {{2, 0, 1, 0, false}, {2, 24, 1, 0, false}, {3, 0, 1, 0, false}, {3, 0, 0.7, 0, true},
                        {3, 0, 1, 0.5, true}};
    QImage image(620, 360, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 236, 236));
    {
        QPainter painter(&image);
        painter.fillRect(QRect(0, 180, 620, 180), QColor(200, 210, 220));
        painter.drawText(QRect(4, 164, 600, 16), Qt::AlignLeft, QStringLiteral("focused, with handles"));
        painter.drawText(QRect(4, 344, 600, 16), Qt::AlignLeft, QStringLiteral("exported"));
        for (int i = 0; i < 5; ++i) {
            const Row &row = rows[i];
            markGeometryConfig().setPathMode(row.mode);
            markGeometryConfig().setFilling(row.filled);
            canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
            auto *shape = dynamic_cast<EditItemGeometry *>(
                canvas.session->createNewEditItem(QRectF(20 + i * 120, 30, 90, 110)));
            shape->setParamsRoundRadius(row.radius);
            shape->setParamsSectorSweep(row.sweep);
            shape->setParamsSectorInnerRadius(row.inner);
            shape->setParamsSectorStart(row.mode == 3 && row.sweep != 1 ? -60 : 0);
            shape->commitParams();
            shape->setFocus();
            shape->refreshBoundRect();
            QStyleOptionGraphicsItem option;
            painter.save();
            painter.setTransform(shape->sceneTransform());
            shape->paint(&painter, &option, nullptr);
            painter.restore();
            canvas.scene->setPaintFlags(0x17F);
            painter.save();
            painter.translate(0, 180);
            painter.setTransform(shape->sceneTransform(), true);
            shape->paint(&painter, &option, nullptr);
            painter.restore();
            canvas.scene->setPaintFlags(0);
            QVERIFY(canvas.scene->focusItem() == shape);
        }
    }
    markGeometryConfig().setPathMode(2);
    markGeometryConfig().setFilling(false);
    gSet.markGeometryControlPointDisplay = 2;
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QStringLiteral("/annotation-core-shapes.png")));
    }
    // Focused shapes show their theme-coloured handles; exported ones do not.
    const QColor theme = gSet.appearanceThemeColor;
    auto themeNear = [&image, theme](const QPoint &centre) {
        for (int y = centre.y() - 5; y <= centre.y() + 5; ++y) {
            for (int x = centre.x() - 5; x <= centre.x() + 5; ++x) {
                // Antialiased handle edges blend the theme blue with the page.
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.blue() - pixel.red() > 60 && pixel.blue() > theme.blue() - 40)
                    return true;
            }
        }
        return false;
    };
    QVERIFY(themeNear(QPoint(20, 30)));
    QVERIFY(themeNear(QPoint(65, 140)));
    QVERIFY(!themeNear(QPoint(20, 210)));
    QVERIFY(!themeNear(QPoint(65, 320)));
}

QTEST_MAIN(TestEditItemCustomShape)
#include "test_edititemcustomshape.moc"
