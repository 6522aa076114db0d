#include "annotationcanvas.h"
#include "availabletextwidth.h"
#include "edititemctrlbox.h"
#include "edititemcustom.h"
#include "edititemtextoutline.h"
#include "trigeredititemunredo.h"
#include "zorarrow.h"
#include "zorbelicon.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// An item with a control box around a 100 x 60 content, buttons as the text
// item places them.
class BoxedItem : public EditItem, public QGraphicsRectItem
{
public:
    explicit BoxedItem(TrigerGraphicEditManage *session)
        : EditItem(QStringLiteral("Text"), session)
        , QGraphicsRectItem(0, 0, 100, 60, session)
        , box(this)
    {
        setFlag(ItemIsFocusable, true);
        setAcceptHoverEvents(true);
        setPen(Qt::NoPen);
        setBrush(QColor(255, 255, 255, 160));
        box.addRotateCtrlButton(QPoint(0, 0));
        box.addZoomCtrlButton(QPoint(-1, -1));
        box.addRemoveCtrlButton(QPoint(-1, 0));
        box.addCtrlButton({QPoint(0, -1), QChar(0xE611), [this](QGraphicsSceneMouseEvent *) { ++customClicks; }});
        mBaseSize = 60;
        commitParams();
    }
    void afterParamsChanged(ParamsChangedType, const QMap<QString, QVariant> &) override
    {
        setPos(getParamsPos());
        setTransform(getParamsTransform());
    }
    void onConfigUpdate() override {}
    void coverConfig() override {}
    QRectF boundingRect() const override { return const_cast<EditItemCtrlBox &>(box).clacBoundRect(); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        QGraphicsRectItem::paint(painter, option, widget);
        box.paint(painter);
    }
    void setHovered(bool hovered) { mHovered = hovered; }

    EditItemCtrlBox box;
    int customClicks = 0;
};

QGraphicsSceneMouseEvent *mouseEvent(QEvent::Type type, const QPointF &scenePos, const QPointF &itemPos,
                                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    auto *event = new QGraphicsSceneMouseEvent(type);
    event->setScenePos(scenePos);
    event->setPos(itemPos);
    event->setButton(Qt::LeftButton);
    event->setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    event->setModifiers(modifiers);
    return event;
}

// Drives the box as the owner would: hover, press, moves, release.
void dragBox(BoxedItem *item, const QPointF &from, const QPointF &to, Qt::KeyboardModifiers modifiers = {})
{
    QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
    hover.setPos(item->mapFromScene(from));
    hover.setScenePos(from);
    item->box.handleMouseHover(&hover);
    std::unique_ptr<QGraphicsSceneMouseEvent> press(
        mouseEvent(QEvent::GraphicsSceneMousePress, from, item->mapFromScene(from), modifiers));
    item->box.handleMousePress(press.get());
    for (int i = 1; i <= 4; ++i) {
        const QPointF at = from + (to - from) * i / 4.0;
        std::unique_ptr<QGraphicsSceneMouseEvent> move(
            mouseEvent(QEvent::GraphicsSceneMouseMove, at, item->mapFromScene(at), modifiers));
        item->box.handleMouseMove(move.get());
    }
    std::unique_ptr<QGraphicsSceneMouseEvent> release(
        mouseEvent(QEvent::GraphicsSceneMouseRelease, to, item->mapFromScene(to), modifiers));
    item->box.handleMouseRelease(release.get());
}

// A boxed item recorded as new, with a history clock that keeps every
// later step apart from the one before.
BoxedItem *recordedItem(AnnotationCanvas &canvas, const QPointF &pos)
{
    auto *item = new BoxedItem(canvas.session);
    item->setPos(pos);
    item->setParamsPos(pos);
    item->box.setContentRect(item->rect());
    auto now = std::make_shared<qint64>(1000000);
    canvas.session->unredo()->setClock([now] { return *now += 5000; });
    canvas.session->unredo()->commitEditNew(item);
    return item;
}

QPointF buttonCentre(BoxedItem *item, int index)
{
    return item->box.buttonViewRect(item->box.buttons().at(index)).center();
}

// A freehand stroke with a fixed pen.
class StrokeItem : public EditItemCustom
{
public:
    StrokeItem(const QPointF &pos, TrigerGraphicEditManage *session)
        : EditItemCustom(pos, QStringLiteral("Pencil"), session)
    {
        setParamsPen(QPen(QColor(40, 120, 220), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        commitParams();
    }
    StrokeItem(QMap<QString, QVariant> &params, TrigerGraphicEditManage *session)
        : EditItemCustom(params, session)
    {
    }
    void onConfigUpdate() override {}
    void coverConfig() override {}
};

void moveStroke(StrokeItem *item, const QPointF &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    std::unique_ptr<QGraphicsSceneMouseEvent> event(mouseEvent(QEvent::GraphicsSceneMouseMove, pos, pos, modifiers));
    item->globalMouseMoveEvent(event.get());
}

void releaseStroke(StrokeItem *item, const QPointF &pos)
{
    std::unique_ptr<QGraphicsSceneMouseEvent> event(mouseEvent(QEvent::GraphicsSceneMouseRelease, pos, pos));
    item->globalMouseReleaseEvent(event.get());
}

} // namespace

// The control box, the free-path item, text outlines and the text width.
class TestEditItemBases : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void moveBandWithoutFocus();
    void shiftMoveKeepsOneAxis();
    void shiftRotationSnapsTo45();
    void zoomFromTheCentreChangesNothing();
    void removeAndCustomButtons();
    void buttonAreaWidth_data();
    void buttonAreaWidth();
    void smallMovesAddNoPoints();
    void livePath_data();
    void livePath();
    void strokeOfFewPointsHasNoSeams_data();
    void strokeOfFewPointsHasNoSeams();
    void clickStoresStartPoint();
    void shiftSnapsStrokeToAngle();
    void outlineBand();
    void keystrokesRebuildOnce();
    void widthChangeDropsCache_data();
    void widthChangeDropsCache();
    void availableTextWidth_data();
    void availableTextWidth();
    void renderBases();
};

void TestEditItemBases::initTestCase()
{
    TrigerGraphicEditManage::initConfig();
    ZorbelIcon::Init();
}

void TestEditItemBases::moveBandWithoutFocus()
{
    AnnotationCanvas canvas;
    BoxedItem *item = recordedItem(canvas, QPointF(100, 100));
    QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
    // On the frame band, not on a button.
    hover.setPos(QPointF(50, -1));
    QVERIFY(item->box.handleMouseHover(&hover));
    QCOMPARE(item->box.mode(), EditItemCtrlBox::Move);
    QCOMPARE(item->cursor().shape(), Qt::SizeAllCursor);
    // Well inside the content: not the box's.
    hover.setPos(QPointF(50, 30));
    QVERIFY(!item->box.handleMouseHover(&hover));
    // Where a button would be: nothing without focus.
    hover.setPos(item->mapFromScene(buttonCentre(item, 0)));
    QVERIFY(!item->box.handleMouseHover(&hover));

    dragBox(item, QPointF(150, 99), QPointF(180, 139));
    QCOMPARE(item->pos(), QPointF(130, 140));
    // One step for the whole drag: one undo puts it back, the next removes the item.
    canvas.session->unredo()->undo();
    QCOMPARE(item->pos(), QPointF(100, 100));
    QVERIFY(canvas.session->hasEditItem(item));
    canvas.session->unredo()->undo();
    QVERIFY(!canvas.session->unredo()->undoEnable());
}

void TestEditItemBases::shiftMoveKeepsOneAxis()
{
    AnnotationCanvas canvas;
    auto *item = new BoxedItem(canvas.session);
    item->setPos(100, 100);
    item->box.setContentRect(item->rect());
    dragBox(item, QPointF(150, 99), QPointF(190, 109), Qt::ShiftModifier);
    QCOMPARE(item->pos().y(), 100.0);
    QVERIFY(std::abs(item->pos().x() - (100 + std::hypot(40, 10))) < 1e-6);
}

void TestEditItemBases::shiftRotationSnapsTo45()
{
    AnnotationCanvas canvas;
    BoxedItem *item = recordedItem(canvas, QPointF(100, 100));
    item->setFocus();
    QVERIFY(item->hasFocus());
    const QPointF rotate = buttonCentre(item, 0);
    dragBox(item, rotate, rotate + QPointF(70, -20), Qt::ShiftModifier);
    const double angle = calcTransformAngle(item->transform());
    QVERIFY2(std::abs(std::remainder(angle, 45.0)) < 1e-6 && std::abs(angle) > 1,
             qPrintable(QString::number(angle)));
    // Shift with another modifier rotates freely.
    canvas.session->unredo()->undo();
    QCOMPARE(item->transform(), QTransform());
    dragBox(item, rotate, rotate + QPointF(70, -20), Qt::ShiftModifier | Qt::ControlModifier);
    QVERIFY(std::abs(std::remainder(calcTransformAngle(item->transform()), 45.0)) > 1);
    // One step per drag.
    canvas.session->unredo()->undo();
    QCOMPARE(item->transform(), QTransform());
}

void TestEditItemBases::zoomFromTheCentreChangesNothing()
{
    AnnotationCanvas canvas;
    auto *item = new BoxedItem(canvas.session);
    item->setPos(100, 100);
    // A collapsed item: every button lies on the content centre.
    item->setTransform(QTransform::fromScale(0, 0));
    item->box.setContentRect(item->rect());
    item->setFocus();
    const QPointF centre = item->mapToScene(item->rect().center());
    QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
    hover.setPos(item->rect().center());
    item->box.handleMouseHover(&hover);
    QCOMPARE(item->box.mode(), EditItemCtrlBox::Rotate);
    // The zoom button alone, so that the hit finds it.
    BoxedItem *zoomOnly = new BoxedItem(canvas.session);
    zoomOnly->setPos(100, 100);
    zoomOnly->setTransform(QTransform::fromScale(0, 0));
    zoomOnly->box = EditItemCtrlBox(zoomOnly);
    zoomOnly->box.addZoomCtrlButton(QPoint(-1, -1));
    zoomOnly->box.setContentRect(zoomOnly->rect());
    zoomOnly->setFocus();
    dragBox(zoomOnly, centre, centre + QPointF(40, 30));
    const QTransform after = zoomOnly->transform();
    for (double value : {after.m11(), after.m12(), after.m21(), after.m22(), after.dx(), after.dy()})
        QVERIFY2(std::isfinite(value), qPrintable(QString::number(value)));
    QCOMPARE(after, QTransform::fromScale(0, 0));
}

void TestEditItemBases::removeAndCustomButtons()
{
    AnnotationCanvas canvas;
    auto *item = new BoxedItem(canvas.session);
    item->setPos(100, 100);
    item->box.setContentRect(item->rect());
    item->setFocus();
    const QPointF custom = buttonCentre(item, 3);
    dragBox(item, custom, custom);
    QCOMPARE(item->customClicks, 1);
    QVERIFY(!canvas.session->unredo()->undoEnable());
    dragBox(item, buttonCentre(item, 2), buttonCentre(item, 2));
    QVERIFY(item->isDeleted());
    QVERIFY(canvas.session->unredo()->undoEnable());
}

void TestEditItemBases::buttonAreaWidth_data()
{
    QTest::addColumn<QList<QPoint>>("cells");
    QTest::addColumn<double>("contentWidth");
    QTest::addColumn<double>("width");
    // Widths in units; the frame is the content grown by one unit a side.
    QTest::newRow("right edge only, narrow") << QList<QPoint>{{-1, 0}} << 4.0 << 22.0;
    QTest::newRow("right edge only, wide") << QList<QPoint>{{-1, 0}} << 100.0 << 102.0;
    QTest::newRow("both edges, narrow: one pitch below the minimum") << QList<QPoint>{{0, 0}, {-1, 0}} << 4.0 << 22.0;
    QTest::newRow("three from the left, one from the right") << QList<QPoint>{{2, 0}, {-1, 0}} << 4.0 << 60.0;
}

void TestEditItemBases::buttonAreaWidth()
{
    QFETCH(QList<QPoint>, cells);
    QFETCH(double, contentWidth);
    QFETCH(double, width);
    AnnotationCanvas canvas;
    auto *item = new BoxedItem(canvas.session);
    item->box = EditItemCtrlBox(item);
    for (const QPoint &cell : cells)
        item->box.addRemoveCtrlButton(cell);
    item->box.setContentRect(QRectF(0, 0, 1, 1));
    const double unit = item->box.unit();
    item->box.setContentRect(QRectF(0, 0, contentWidth * unit, 4));
    QVERIFY(std::abs(item->box.buttonArea().width() / unit - width) < 1e-6);
}

void TestEditItemBases::smallMovesAddNoPoints()
{
    AnnotationCanvas canvas;
    auto *stroke = new StrokeItem(QPointF(50, 50), canvas.session);
    moveStroke(stroke, QPointF(51, 50.4));
    QCOMPARE(stroke->points().size(), 1);
    moveStroke(stroke, QPointF(52, 50));
    QCOMPARE(stroke->points().size(), 2);
    moveStroke(stroke, QPointF(52.5, 50.5));
    QCOMPARE(stroke->points().size(), 2);
}

void TestEditItemBases::livePath_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("smooth");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("curves");
    QTest::newRow("one point, smoothed") << 1 << true << 0 << 0;
    QTest::newRow("five points, smoothed: one line") << 5 << true << 4 << 0;
    QTest::newRow("six points, smoothed: curves") << 6 << true << 0 << 2;
    QTest::newRow("twelve points, smoothed") << 12 << true << 0 << 8;
    QTest::newRow("six points, plain") << 6 << false << 5 << 0;
}

void TestEditItemBases::livePath()
{
    QFETCH(int, points);
    QFETCH(bool, smooth);
    QFETCH(int, lines);
    QFETCH(int, curves);
    QVector<QPointF> input;
    for (int i = 0; i < points; ++i)
        input << QPointF(10 + i * 7, 20 + (i % 2) * 9);
    const QPainterPath path = EditItemCustom::buildLivePath(input, smooth);
    int lineCount = 0, curveCount = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        if (path.elementAt(i).type == QPainterPath::LineToElement)
            ++lineCount;
        else if (path.elementAt(i).type == QPainterPath::CurveToElement)
            ++curveCount;
    }
    QCOMPARE(lineCount, lines);
    QCOMPARE(curveCount, curves);
    if (points > 1) {
        QCOMPARE(QPointF(path.elementAt(0)), input.first());
        QCOMPARE(path.currentPosition(), input.last());
    }
}

// A wide antialiased stroke along a straight line: across a joint it covers
// the same as across the middle of a segment. A stroke of separate pieces
// draws its soft edges twice at every joint, as dark notches in the stroke.
void TestEditItemBases::strokeOfFewPointsHasNoSeams_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("smooth");
    QTest::newRow("three points, smoothed") << 3 << true;
    QTest::newRow("five points, smoothed") << 5 << true;
    QTest::newRow("five points, plain") << 5 << false;
    QTest::newRow("twelve points, smoothed") << 12 << true;
}

void TestEditItemBases::strokeOfFewPointsHasNoSeams()
{
    QFETCH(int, points);
    QFETCH(bool, smooth);
    const double step = 240.0 / (points - 1);
    QVector<QPointF> input;
    for (int i = 0; i < points; ++i)
        input << QPointF(30 + i * step, 40);
    QImage image(300, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 40, 200), 19, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(EditItemCustom::buildLivePath(input, smooth));
    painter.end();
    const auto covered = [&image](int x) {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            sum += double(255 - qGreen(image.pixel(x, y))) / (255 - 40);
        return sum;
    };
    const double middle = covered(qRound(30 + step / 2));
    QVERIFY2(qAbs(middle - 19) < 0.5, qPrintable(QString::number(middle)));
    // At and around each inner joint, where the edges of two pieces would
    // both be drawn.
    for (int i = 1; i < points - 1; ++i) {
        for (const int offset : {-2, 0, 2}) {
            const int x = qRound(30 + i * step) + offset;
            QVERIFY2(qAbs(covered(x) - middle) < 0.2, qPrintable(QStringLiteral("joint %1%2: %3 against %4 between joints")
                                                                   .arg(i).arg(offset, 0, 10).arg(covered(x)).arg(middle)));
        }
    }
}

void TestEditItemBases::clickStoresStartPoint()
{
    AnnotationCanvas canvas;
    auto *stroke = new StrokeItem(QPointF(80, 60), canvas.session);
    releaseStroke(stroke, QPointF(80, 60));
    QCOMPARE(stroke->getParams(EditItemCustom::kStartPt).toPointF(), QPointF(80, 60));
    QVERIFY(stroke->pathIsEmpty());
    QCOMPARE(stroke->boundingRect(), canvas.session->boundRect());
    QVERIFY(!(stroke->flags() & QGraphicsItem::ItemIsFocusable));
    QVERIFY(canvas.session->unredo()->undoEnable());
    QVERIFY(!stroke->adjustPos(QPoint(1, 0), false));

    auto *line = new StrokeItem(QPointF(10, 10), canvas.session);
    for (int x = 14; x <= 60; x += 4)
        moveStroke(line, QPointF(x, 10 + (x % 8)));
    releaseStroke(line, QPointF(60, 10));
    QVERIFY(!line->pathIsEmpty());
    QVERIFY(line->boundingRect().width() < 70);
    QMap<QString, QVariant> saved = line->dumpSaveParams();
    auto *loaded = new StrokeItem(saved, canvas.session);
    QCOMPARE(loaded->getPath(), line->getPath());
    QVERIFY(!loaded->isCreating());
}

void TestEditItemBases::shiftSnapsStrokeToAngle()
{
    const int saved = gSet.markPencilShiftMode;
    gSet.markPencilShiftMode = 1;
    AnnotationCanvas canvas;
    auto *stroke = new StrokeItem(QPointF(100, 100), canvas.session);
    moveStroke(stroke, QPointF(110, 100));
    moveStroke(stroke, QPointF(112, 100), Qt::ShiftModifier);
    moveStroke(stroke, QPointF(150, 141), Qt::ShiftModifier);
    gSet.markPencilShiftMode = saved;
    const QPointF end = stroke->points().last();
    const QLineF segment(QPointF(112, 100), end);
    QVERIFY2(std::abs(std::remainder(segment.angle(), 45.0)) < 1e-6, qPrintable(QString::number(segment.angle())));
}

void TestEditItemBases::outlineBand()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    QCOMPARE(CalculateTextOutlineSize(font), 4.0);
    QGraphicsTextItem text(QStringLiteral("Ab"));
    text.setFont(font);
    const QPainterPath glyphs = CreateTextPath(text.document());
    QVERIFY(!glyphs.isEmpty());
    QCOMPARE(CreateTextOutlinePath(glyphs, 0), glyphs);
    QCOMPARE(CreateTextOutlinePath(glyphs, -2), glyphs);
    const QRectF band = CreateTextOutlinePath(glyphs, 4).boundingRect();
    QVERIFY(std::abs(band.width() - (glyphs.boundingRect().width() + 8)) < 0.5);
    QGraphicsTextItem empty;
    QVERIFY(CreateTextPath(empty.document()).isEmpty());
    QVERIFY(CreateTextPath(nullptr).isEmpty());
}

void TestEditItemBases::keystrokesRebuildOnce()
{
    QGraphicsScene scene;
    auto *text = new QGraphicsTextItem;
    scene.addItem(text);
    EditItemTextOutLine outline(text);
    outline.setSize(3);
    ZOR_TRY_VERIFY(!outline.rebuildPending());
    const int before = outline.cacheBuilds();
    QString typed;
    for (const QChar c : QStringLiteral("hello")) {
        typed += c;
        text->setPlainText(typed);
        outline.setText(typed);
        // The queued work between two keystrokes runs.
        QCoreApplication::processEvents();
    }
    QVERIFY(outline.rebuildPending());
    QCOMPARE(outline.cacheBuilds(), before);
    ZOR_TRY_VERIFY(!outline.rebuildPending());
    QCOMPARE(outline.cacheBuilds(), before + 1);
    // The same text again starts nothing.
    outline.setText(typed);
    QVERIFY(!outline.rebuildPending());
}

void TestEditItemBases::widthChangeDropsCache_data()
{
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("3 to 9") << 9.0 << true;
    QTest::newRow("3 to 6") << 6.0 << false;
}

void TestEditItemBases::widthChangeDropsCache()
{
    QFETCH(double, to);
    QFETCH(bool, dropped);
    QGraphicsScene scene;
    auto *text = new QGraphicsTextItem(QStringLiteral("outline"));
    scene.addItem(text);
    EditItemTextOutLine outline(text);
    outline.setText(text->toPlainText());
    outline.setSize(3);
    ZOR_TRY_VERIFY(!outline.rebuildPending());
    QVERIFY(!outline.cache().isNull());
    outline.setSize(to);
    QCOMPARE(outline.cache().isNull(), dropped);
    QVERIFY(outline.rebuildPending());
    ZOR_TRY_VERIFY(!outline.rebuildPending());
    QVERIFY(!outline.cache().isNull());
}

void TestEditItemBases::availableTextWidth_data()
{
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("width");
    const QRectF rect(0, 0, 100, 50);
    QTest::newRow("unrotated") << QPointF(10, 10) << QTransform() << rect << 90.0;
    QTest::newRow("scaled by 2") << QPointF(10, 10) << QTransform::fromScale(2, 2) << rect << 45.0;
    QTest::newRow("turned down") << QPointF(10, 10) << QTransform().rotate(90) << rect << 40.0;
    QTest::newRow("left of the rectangle") << QPointF(-50, 10) << QTransform() << rect << 150.0;
    QTest::newRow("right of it, facing away") << QPointF(150, 10) << QTransform() << rect << -1.0;
    QTest::newRow("empty rectangle") << QPointF(10, 10) << QTransform() << QRectF(0, 0, 0, 50) << -1.0;
    QTest::newRow("collapsed item") << QPointF(10, 10) << QTransform::fromScale(0, 0) << rect << -1.0;
}

void TestEditItemBases::availableTextWidth()
{
    QFETCH(QPointF, pos);
    QFETCH(QTransform, transform);
    QFETCH(QRectF, rect);
    QFETCH(double, width);
    QGraphicsRectItem item;
    item.setPos(pos);
    item.setTransform(transform);
    QVERIFY(std::abs(CalculateAvailableTextWidth(&item, rect) - width) < 1e-9);
    QCOMPARE(CalculateAvailableTextWidth(nullptr, rect), -1.0);
}

// A control box focused with its buttons, one hovered with the dashed
// frame, a rotated one, a freehand stroke and outlined text.
void TestEditItemBases::renderBases()
{
    AnnotationCanvas canvas;
    canvas.view.resize(520, 300);
    canvas.scene->setSceneRect(0, 0, 520, 300);
    canvas.scene->setBackgroundBrush(QColor(70, 90, 110));
    auto *focused = new BoxedItem(canvas.session);
    focused->setPos(40, 50);
    focused->box.setContentRect(focused->rect());
    auto *hovered = new BoxedItem(canvas.session);
    hovered->setPos(200, 50);
    hovered->box.setContentRect(hovered->rect());
    hovered->setHovered(true);
    auto *rotated = new BoxedItem(canvas.session);
    rotated->setPos(360, 60);
    QTransform turn;
    turn.translate(50, 30).rotate(20).translate(-50, -30);
    rotated->setTransform(turn);
    rotated->box.setContentRect(rotated->rect());
    auto *stroke = new StrokeItem(QPointF(40, 200), canvas.session);
    for (int i = 1; i <= 30; ++i)
        moveStroke(stroke, QPointF(40 + i * 6, 200 + 30 * std::sin(i / 4.0)));
    releaseStroke(stroke, stroke->points().last());
    QImage image(520, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    focused->setFocus();
    canvas.scene->render(&painter, QRectF(0, 0, 520, 300), QRectF(0, 0, 520, 300));
    // A second focused frame: only one item holds the focus at a time.
    rotated->setFocus();
    painter.save();
    painter.setTransform(rotated->sceneTransform());
    rotated->box.paint(&painter);
    painter.restore();
    // Outlined text: the band first, the glyphs over it.
    QGraphicsTextItem text(QStringLiteral("Outline"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    text.setFont(font);
    text.setDefaultTextColor(Qt::white);
    painter.translate(280, 190);
    PaintTextOutline(&painter, CreateTextPath(text.document()), CalculateTextOutlineSize(font), QColor(216, 74, 47));
    QStyleOptionGraphicsItem option;
    text.paint(&painter, &option, nullptr);
    painter.end();
    QCOMPARE(image.pixelColor(40 + 50, 50 + 30).alpha(), 255);
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QStringLiteral("/annotation-core-bases.png")));
    }
}

QTEST_MAIN(TestEditItemBases)
#include "test_edititembases.moc"
