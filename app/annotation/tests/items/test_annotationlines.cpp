#include "annotationcanvas.h"
#include "edititemarrow.h"
#include "edititembrokenline.h"
#include "edititemmarker.h"
#include "edititemmeta.h"
#include "embedtextpaths.h"
#include "edititempencil.h"
#include "marklineconfigs.h"
#include "trigeredititemunredo.h"
#include "zordialoganswer.h"
#include "zorsettings.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

// Lines, arrows, broken lines and the pencil cursor: how clicks build a
// line, where points stop at the limit, and the shapes drawn.
class TestAnnotationLines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void clicksBuildALine_data();
    void clicksBuildALine();
    void onePointLineFromDataIsGone();
    void pointsStopAtTheLimit_data();
    void pointsStopAtTheLimit();
    void shiftSnapsTo45Degrees();
    void filledBrokenLineWithTwoPointsIsAnOutline();
    void shortLastSegmentHidesTheCurrentPoint_data();
    void shortLastSegmentHidesTheCurrentPoint();
    void controlPointBendsAndRightClickStraightens();
    void doubleClickOpensTheCommentDialog();
    void outlineArrowIsStrokedThinner_data();
    void outlineArrowIsStrokedThinner();
    void colourGoesToTheSharedColour();
    void pencilCursorIsBuiltOncePerChange();
    void pencilCursorLooks_data();
    void pencilCursorLooks();
    void highlighterBlendModes_data();
    void highlighterBlendModes();
    void highlighterOpacityLimits_data();
    void highlighterOpacityLimits();
    void highlighterSnapping_data();
    void highlighterSnapping();
    void highlighterRectFromRectOnlyInRectMode_data();
    void highlighterRectFromRectOnlyInRectMode();
    void highlighterReloadsByItsMap_data();
    void highlighterReloadsByItsMap();
};

namespace {

EditItemLine *focusedLine(AnnotationCanvas &canvas)
{
    return dynamic_cast<EditItemLine *>(canvas.session->getFocusEditItem());
}

void click(AnnotationCanvas &canvas, const QPointF &at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    canvas.mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, modifiers);
    canvas.mouse(QEvent::MouseButtonPress, at, button, button, modifiers);
    canvas.mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

// Straight to the item, in scene coordinates.
void sendToItem(EditItem *item, QEvent::Type type, const QPointF &at, Qt::MouseButton button)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(button);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
    if (type == QEvent::GraphicsSceneMousePress)
        item->globalMousePressEvent(&event);
    else if (type == QEvent::GraphicsSceneMouseMove)
        item->globalMouseMoveEvent(&event);
    else
        item->globalMouseReleaseEvent(&event);
}

} // namespace

void TestAnnotationLines::initTestCase() { TrigerGraphicEditManage::initConfig(); }

void TestAnnotationLines::init()
{
    gSet.markUseTheSameColorForAllTools = true;
    gSet.markArrowDisableCurveControlPoint = false;
    MarkArrowConfigApp.setLineShape(1);
    MarkBrokenLineConfigApp.setFill(false);
    MarkBrokenLineConfigApp.setEndArrowType(0);
    MarkBrokenLineConfigApp.setPenWidth(12);
}

void TestAnnotationLines::clicksBuildALine_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("finishedAtSecondPoint");
    QTest::newRow("broken line waits for a right click") << "BrokenLine" << false;
    QTest::newRow("arrow finishes at its second point") << "Arrow" << true;
}

void TestAnnotationLines::clicksBuildALine()
{
    QFETCH(QString, tool);
    QFETCH(bool, finishedAtSecondPoint);
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(tool);
    click(canvas, QPointF(50, 50));
    EditItemLine *line = focusedLine(canvas);
    QVERIFY(line);
    QVERIFY(line->isCreating());
    QCOMPARE(line->getParamsPtList().size(), 1);
    QCOMPARE(canvas.session->unredo()->count(), 0);

    click(canvas, QPointF(53, 50));
    QCOMPARE(line->getParamsPtList().size(), 2);
    QCOMPARE(line->isCreating(), !finishedAtSecondPoint);
    if (!finishedAtSecondPoint) {
        QCOMPARE(canvas.session->unredo()->count(), 0);
        click(canvas, QPointF(200, 120), Qt::RightButton);
    }
    QVERIFY(!line->isCreating());
    QCOMPARE(line->getParamsPtList(), (QVector<QPointF>{{50, 50}, {53, 50}}));
    QCOMPARE(canvas.session->unredo()->count(), 1);
    QVERIFY(!line->linePath().isEmpty() || !line->headPath().isEmpty());
}

void TestAnnotationLines::onePointLineFromDataIsGone()
{
    AnnotationCanvas canvas;
    QMap<QString, QVariant> params;
    params.insert(QStringLiteral("EditTypeName"), QStringLiteral("BrokenLine"));
    params.insert(QStringLiteral("ItemID"), EditItem::newItemID(QStringLiteral("BrokenLine")));
    params.insert(EditItemLine::kPtList, QVariant::fromValue(QVector<QPointF>{{10, 10}}));
    params.insert(EditItemLine::kPen, QVariant::fromValue(QPen(Qt::red, 4)));
    auto *line = new EditItemBrokenLine(params, canvas.session);
    QVERIFY(line->isDeleted());
    QVERIFY(!line->isVisible());
}

void TestAnnotationLines::pointsStopAtTheLimit_data()
{
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("inside stays") << QPointF(50, 50) << QPointF(90, 60) << QPointF(90, 60);
    QTest::newRow("leaves at the right edge") << QPointF(50, 50) << QPointF(150, 50) << QPointF(100, 50);
    QTest::newRow("leaves through the corner side") << QPointF(50, 50) << QPointF(150, 150) << QPointF(100, 100);
    QTest::newRow("both outside clamp") << QPointF(-50, 50) << QPointF(150, -20) << QPointF(100, 0);
}

void TestAnnotationLines::pointsStopAtTheLimit()
{
    QFETCH(QPointF, anchor);
    QFETCH(QPointF, point);
    QFETCH(QPointF, expected);
    QCOMPARE(EditItemLine::limitPointToRect(QRectF(0, 0, 100, 100), anchor, point), expected);

    // A dragged end point of a finished line on a pin stops there too.
    if (QRectF(0, 0, 100, 100).contains(anchor) && anchor != point) {
        AnnotationCanvas canvas;
        canvas.session->setEditLimitRect(QRectF(0, 0, 100, 100));
        canvas.session->onEditBtnSelected(QStringLiteral("Arrow"));
        click(canvas, anchor);
        click(canvas, anchor + QPointF(10, 10));
        EditItemLine *line = focusedLine(canvas);
        QVERIFY(line && !line->isCreating());
        sendToItem(line, QEvent::GraphicsSceneMousePress, anchor + QPointF(10, 10), Qt::LeftButton);
        sendToItem(line, QEvent::GraphicsSceneMouseMove, point, Qt::LeftButton);
        sendToItem(line, QEvent::GraphicsSceneMouseRelease, point, Qt::LeftButton);
        QCOMPARE(line->getParamsPtList().last(), expected);
    }
}

void TestAnnotationLines::shiftSnapsTo45Degrees()
{
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("BrokenLine"));
    click(canvas, QPointF(100, 100));
    click(canvas, QPointF(200, 110), Qt::LeftButton, Qt::ShiftModifier);
    const QPointF second = focusedLine(canvas)->getParamsPtList().at(1);
    QVERIFY(qAbs(second.y() - 100) < 1e-6);
    QVERIFY(qAbs(QLineF(QPointF(100, 100), second).length() - QLineF(QPointF(100, 100), QPointF(200, 110)).length())
            < 1e-6);
}

void TestAnnotationLines::filledBrokenLineWithTwoPointsIsAnOutline()
{
    MarkBrokenLineConfigApp.setFill(true);
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("BrokenLine"));
    click(canvas, QPointF(50, 50));
    click(canvas, QPointF(150, 50));
    EditItemLine *line = focusedLine(canvas);
    canvas.mouse(QEvent::MouseMove, QPointF(100, 150), Qt::NoButton, Qt::NoButton);
    // Placing the third point: a closed area through all three.
    QVERIFY(line->linePath().contains(QPointF(100, 70)));
    click(canvas, QPointF(100, 150), Qt::RightButton);
    // A filled line of two points stays a line of the pen's width.
    QVERIFY(!line->linePath().contains(QPointF(100, 70)));
    QVERIFY(line->linePath().contains(QPointF(100, 52)));
    QVERIFY(line->linePath().boundingRect().height() < 20);
}

void TestAnnotationLines::shortLastSegmentHidesTheCurrentPoint_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("within the head length") << 39.0 << false;
    QTest::newRow("at the head length") << 40.0 << false;
    QTest::newRow("beyond it") << 60.0 << true;
}

void TestAnnotationLines::shortLastSegmentHidesTheCurrentPoint()
{
    QFETCH(double, distance);
    QFETCH(bool, drawn);
    MarkBrokenLineConfigApp.setEndArrowType(7);
    MarkBrokenLineConfigApp.setPenWidth(10);
    QCOMPARE(EditItemBrokenLine::headLength(7, 10), 40.0);
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("BrokenLine"));
    click(canvas, QPointF(50, 150));
    click(canvas, QPointF(150, 150));
    EditItemLine *line = focusedLine(canvas);
    canvas.mouse(QEvent::MouseMove, QPointF(150, 150 - distance), Qt::NoButton, Qt::NoButton);
    QCOMPARE(line->linePath().boundingRect().top() < 150 - distance + 8, drawn);
}

void TestAnnotationLines::controlPointBendsAndRightClickStraightens()
{
    AnnotationCanvas canvas;
    // Steps far apart in time stay separate undo entries.
    qint64 now = 0;
    canvas.session->unredo()->setClock([&now] { return now += 10000; });
    canvas.session->onEditBtnSelected(QStringLiteral("Arrow"));
    click(canvas, QPointF(50, 150));
    click(canvas, QPointF(250, 150));
    auto *arrow = dynamic_cast<EditItemArrow *>(focusedLine(canvas));
    QVERIFY(arrow && !arrow->isCreating());
    QCOMPARE(arrow->controlPoint(), QPointF(150, 150));
    const int before = canvas.session->unredo()->count();

    sendToItem(arrow, QEvent::GraphicsSceneMousePress, QPointF(151, 150), Qt::LeftButton);
    sendToItem(arrow, QEvent::GraphicsSceneMouseMove, QPointF(150, 80), Qt::LeftButton);
    sendToItem(arrow, QEvent::GraphicsSceneMouseRelease, QPointF(150, 80), Qt::LeftButton);
    QVERIFY(arrow->isBent());
    QCOMPARE(canvas.session->unredo()->count(), before + 1);
    QVERIFY(arrow->headPath().boundingRect().top() < 120);

    sendToItem(arrow, QEvent::GraphicsSceneMousePress, QPointF(150, 80), Qt::RightButton);
    QVERIFY(!arrow->isBent());
    QCOMPARE(canvas.session->unredo()->count(), before + 1);
    sendToItem(arrow, QEvent::GraphicsSceneMouseRelease, QPointF(150, 80), Qt::RightButton);
    QCOMPARE(canvas.session->unredo()->count(), before + 2);
    QVERIFY(arrow->headPath().boundingRect().top() > 120);

    canvas.session->unredo()->undo();
    QVERIFY(arrow->isBent());
}

void TestAnnotationLines::doubleClickOpensTheCommentDialog()
{
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Arrow"));
    click(canvas, QPointF(50, 150));
    click(canvas, QPointF(250, 150));
    EditItemLine *arrow = focusedLine(canvas);
    QVERIFY(arrow && !arrow->isCreating());
    // A double click right after drawing takes the new arrow back instead:
    // a pause at a user's pace.
    zorTestPause(QApplication::doubleClickInterval() + 50);
    QString seen;
    zorAnswerNextDialog([&seen](QDialog *dialog) {
        seen = dialog->objectName();
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("txtComment"))) {
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("Note"));
        }
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    const QPointF at(100, 150);
    canvas.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    canvas.mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, canvas.view.viewport()->mapToGlobal(at.toPoint()),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas.view.viewport(), &doubleClick);
    QVERIFY(doubleClick.isAccepted());
    canvas.mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(seen, QStringLiteral("EmbedTextInputDialog"));
    QVERIFY(arrow->hasEmbedTexts());
    QCOMPARE(arrow->embedTextPaths()->at(0)->text, QStringLiteral("Note"));
    QVERIFY(arrow->hasParams(EditItemLine::kEmbedText));
}

void TestAnnotationLines::outlineArrowIsStrokedThinner_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("stroked");
    for (int shape = 1; shape <= 10; ++shape)
        QTest::addRow("shape %d", shape) << shape << (shape == 3);
}

void TestAnnotationLines::outlineArrowIsStrokedThinner()
{
    QFETCH(int, shape);
    QFETCH(bool, stroked);
    MarkArrowConfigApp.setLineShape(shape);
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Arrow"));
    click(canvas, QPointF(50, 150));
    click(canvas, QPointF(250, 150));
    EditItemLine *arrow = focusedLine(canvas);
    QCOMPARE(!arrow->linePath().isEmpty(), stroked);
    QCOMPARE(arrow->headPath().isEmpty(), stroked);
}

void TestAnnotationLines::colourGoesToTheSharedColour()
{
    const QColor ownBefore = MarkBrokenLineConfigApp.ownColor;
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("BrokenLine"));
    click(canvas, QPointF(50, 50));
    click(canvas, QPointF(150, 50));
    EditItemLine *line = focusedLine(canvas);
    QPen pen = line->getParamsPen();
    pen.setColor(QColor(1, 2, 3));
    line->setParamsPen(pen);
    line->coverConfig();
    QCOMPARE(markCommonConfig().color, QColor(1, 2, 3));
    QCOMPARE(MarkBrokenLineConfigApp.ownColor, ownBefore);
}

void TestAnnotationLines::pencilCursorIsBuiltOncePerChange()
{
    PencilCursor cursor;
    cursor.refreshCursor(16, Qt::red);
    cursor.refreshCursor(16, Qt::red);
    QCOMPARE(cursor.buildCount(), 1);
    cursor.refreshCursor(17, Qt::red);
    cursor.refreshCursor(17, Qt::blue);
    QCOMPARE(cursor.buildCount(), 3);
    QCOMPARE(cursor.cursor().pixmap().size(), QSize(39, 39));
    QCOMPARE(cursor.cursor().hotSpot(), QPoint(19, 19));
}

void TestAnnotationLines::pencilCursorLooks_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("tickOutlineDark");
    QTest::addColumn<bool>("circle");
    QTest::newRow("white pen, dark outline") << 10.0 << QColor(Qt::white) << 3 << 32 << true << true;
    QTest::newRow("black pen, light outline") << 10.0 << QColor(Qt::black) << 3 << 32 << false << true;
    QTest::newRow("ticks only") << 10.0 << QColor(Qt::red) << 1 << 32 << false << false;
    QTest::newRow("circle only") << 10.0 << QColor(Qt::red) << 2 << 32 << false << true;
    QTest::newRow("width 0") << 0.0 << QColor(Qt::red) << 3 << 22 << false << false;
}

void TestAnnotationLines::pencilCursorLooks()
{
    QFETCH(double, width);
    QFETCH(QColor, color);
    QFETCH(int, type);
    QFETCH(int, side);
    QFETCH(bool, tickOutlineDark);
    QFETCH(bool, circle);
    const QImage image = PencilCursor::buildPixmap(width, color, type).toImage();
    QCOMPARE(image.size(), QSize(side, side));
    const QColor centre = image.pixelColor(side / 2, side / 2);
    QCOMPARE(centre.alpha() > 200 && centre.rgb() == color.rgb(), circle);
    // The tick's outer rim, beside its coloured core.
    const QColor rim = image.pixelColor(side / 2 + 2, 1);
    QCOMPARE(rim.alpha() > 0, bool(type & 1));
    if (type & 1)
        QCOMPARE(qGray(rim.rgb()) < 128, tickOutlineDark);
}

void TestAnnotationLines::highlighterBlendModes_data()
{
    QTest::addColumn<int>("blend");
    QTest::addColumn<QColor>("expected");
    // Yellow over mid grey.
    QTest::newRow("multiply") << 0 << QColor(128, 128, 0);
    QTest::newRow("translucent") << 1 << QColor(147, 147, 109);
}

void TestAnnotationLines::highlighterBlendModes()
{
    QFETCH(int, blend);
    QFETCH(QColor, expected);
    gSet.markUseTheSameColorForAllTools = true;
    MarkMarkerConfigApp.setPathMode(5);
    MarkMarkerConfigApp.setMarkerBlendMode(blend);
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Marker"));
    canvas.drag({QPointF(50, 100), QPointF(120, 100), QPointF(200, 100)});
    auto *marker = dynamic_cast<EditItemMarker *>(canvas.session->editItems().value(0));
    QVERIFY(marker);
    QVERIFY(!marker->isCreating());
    QCOMPARE(marker->getParamsPen().color(), QColor(255, 255, 0));
    QCOMPARE(marker->getParamsPen().widthF(), 12.0);
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(128, 128, 128));
    {
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        marker->paint(&painter, &option, nullptr);
    }
    const QColor painted = image.pixelColor(120, 100);
    QVERIFY2(qAbs(painted.red() - expected.red()) <= 2 && qAbs(painted.green() - expected.green()) <= 2
                 && qAbs(painted.blue() - expected.blue()) <= 2,
             qPrintable(painted.name()));
    MarkMarkerConfigApp.setMarkerBlendMode(0);
}

void TestAnnotationLines::highlighterOpacityLimits_data()
{
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("down from full") << 255 << -120 << true;
    QTest::newRow("up at full") << 255 << 120 << false;
    QTest::newRow("down at 10 percent") << 26 << -120 << false;
}

void TestAnnotationLines::highlighterOpacityLimits()
{
    QFETCH(int, alpha);
    QFETCH(int, delta);
    QFETCH(bool, accepted);
    MarkMarkerConfigApp.setPathMode(5);
    MarkMarkerConfigApp.setColor(QColor(255, 255, 0, alpha));
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Marker"));
    canvas.drag({QPointF(50, 100), QPointF(200, 100)});
    EditItem *marker = canvas.session->editItems().value(0);
    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
    wheel.setDelta(delta);
    wheel.setModifiers(Qt::ControlModifier);
    wheel.setAccepted(false);
    marker->onCtrlWheelEvent(&wheel);
    QCOMPARE(wheel.isAccepted(), accepted);
    MarkMarkerConfigApp.setColor(QColor(255, 255, 0));
}

void TestAnnotationLines::highlighterSnapping_data()
{
    QTest::addColumn<int>("defaultMode");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("snapped");
    QTest::newRow("any angle") << 0 << false << false;
    QTest::newRow("any angle, Shift") << 0 << true << true;
    QTest::newRow("eight directions") << 1 << false << true;
    QTest::newRow("eight directions, Shift frees") << 1 << true << false;
}

void TestAnnotationLines::highlighterSnapping()
{
    QFETCH(int, defaultMode);
    QFETCH(bool, shift);
    QFETCH(bool, snapped);
    gSet.markHighlighterDefaultMode = defaultMode;
    MarkMarkerConfigApp.setPathMode(5);
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Marker"));
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    canvas.drag({QPointF(50, 100), QPointF(120, 105), QPointF(200, 112)}, modifiers);
    auto *marker = dynamic_cast<EditItemLine *>(canvas.session->editItems().value(0));
    QVERIFY(marker);
    QCOMPARE(qAbs(marker->getParamsPtList().last().y() - 100) < 1e-6, snapped);
    gSet.markHighlighterDefaultMode = 0;
}

void TestAnnotationLines::highlighterRectFromRectOnlyInRectMode_data()
{
    QTest::addColumn<int>("pathMode");
    QTest::addColumn<bool>("made");
    QTest::newRow("stroke mode") << 5 << false;
    QTest::newRow("rectangle mode") << 2 << true;
}

void TestAnnotationLines::highlighterRectFromRectOnlyInRectMode()
{
    QFETCH(int, pathMode);
    QFETCH(bool, made);
    MarkMarkerConfigApp.setPathMode(pathMode);
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Marker"));
    QGraphicsItem *item = canvas.session->createNewEditItem(QRectF(40, 40, 100, 60));
    QCOMPARE(item != nullptr, made);
    if (made) {
        auto *rect = dynamic_cast<EditItemRectMarker *>(item);
        QVERIFY(rect && rect->getParamsIsFilling());
    }
    MarkMarkerConfigApp.setPathMode(5);
}

void TestAnnotationLines::highlighterReloadsByItsMap_data()
{
    QTest::addColumn<int>("drawnIn");
    QTest::addColumn<int>("reloadedIn");
    QTest::newRow("stroke reloaded in rectangle mode") << 5 << 2;
    QTest::newRow("rectangle reloaded in stroke mode") << 2 << 5;
}

void TestAnnotationLines::highlighterReloadsByItsMap()
{
    QFETCH(int, drawnIn);
    QFETCH(int, reloadedIn);
    MarkMarkerConfigApp.setPathMode(drawnIn);
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Marker"));
    canvas.drag({QPointF(50, 60), QPointF(120, 100), QPointF(200, 140)});
    QCOMPARE(canvas.session->editItems().size(), 1);
    EditItem *drawn = canvas.session->editItems().first();
    const bool stroke = dynamic_cast<EditItemMarker *>(drawn) != nullptr;
    QCOMPARE(stroke, drawnIn != 2);
    QMap<QString, QVariant> saved = drawn->dumpSaveParams();

    MarkMarkerConfigApp.setPathMode(reloadedIn);
    // Copy, and undo and redo of a deletion, rebuild through the record too.
    saved.insert(QStringLiteral("ItemID"), EditItem::newItemID(QStringLiteral("Marker")));
    EditItem *reloaded = getEditItemMeta(QStringLiteral("Marker"))->createByData(saved, canvas.session);
    QCOMPARE(dynamic_cast<EditItemMarker *>(reloaded) != nullptr, stroke);
    QCOMPARE(dynamic_cast<EditItemRectMarker *>(reloaded) != nullptr, !stroke);
    QCOMPARE(reloaded->hasParams(QStringLiteral("SelectionRect")), !stroke);
    delete reloaded->graphicsItem();
    const QString id = drawn->getParamsItemID();
    drawn->deleteThisItem();
    canvas.session->unredo()->undo();
    EditItem *restored = canvas.session->findEditItemWithID(id);
    QVERIFY(restored);
    QCOMPARE(dynamic_cast<EditItemMarker *>(restored) != nullptr, stroke);
    MarkMarkerConfigApp.setPathMode(5);
}

QTEST_MAIN(TestAnnotationLines)
#include "test_annotationlines.moc"
