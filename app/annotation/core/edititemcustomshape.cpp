#include "edititemcustomshape.h"

#include "ctrlcircle.h"
#include "sceneexport.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorcursor.h"
#include "zorlinepath.h"
#include "zorpixelratio.h"
#include "zorsettings.h"

#include <QDebug>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

const QString kSelectionRect = QStringLiteral("SelectionRect");
const QString kPathMode = QStringLiteral("PathMode");
const QString kPen = QStringLiteral("Pen");
const QString kIsFilling = QStringLiteral("IsFilling");
const QString kAngle = QStringLiteral("Angle");
const QString kRoundRadius = QStringLiteral("RoundRadius");
const QString kSectorStart = QStringLiteral("SectorStart");
const QString kSectorSweep = QStringLiteral("SectorSweep");
const QString kSectorInnerRadius = QStringLiteral("SectorInnerRadius");

// Round-corner points keep this many size units inside each corner.
constexpr double kMinRoundCtrlInset = 16.0;

QPointF midpoint(const QPointF &a, const QPointF &b)
{
    return (a + b) / 2;
}

// The point at parametric angle theta (degrees, clockwise on screen) of the
// ellipse in rect; (0, 0) for a degenerate rectangle.
QPointF ellipsePoint(const QRectF &rect, double theta)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return QPointF();
    const double radians = qDegreesToRadians(theta);
    return rect.center() + QPointF(rect.width() / 2 * std::cos(radians), rect.height() / 2 * std::sin(radians));
}

// The rotation cursor for the direction of a pointer, in eight sectors.
ZorCursor::CursorType rotateCursorType(double angle)
{
    static const ZorCursor::CursorType kTypes[] = {
        ZorCursor::RotateAngle0,   ZorCursor::RotateAngle45,  ZorCursor::RotateAngle90,  ZorCursor::RotateAngle135,
        ZorCursor::RotateAngle180, ZorCursor::RotateAngle225, ZorCursor::RotateAngle270, ZorCursor::RotateAngle315,
    };
    const int sector = int(std::floor((angle + 22.5) / 45.0)) % 8;
    return kTypes[qMax(0, sector)];
}

QTransform rotationAbout(const QPointF &centre, double angle)
{
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(angle);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

} // namespace

ShapeRectSelection::ShapeRectSelection(EditItemCustomShape *owner)
    : mOwner(owner)
{
}

void ShapeRectSelection::refreshCtrlPoints()
{
    const QRectF r = rect();
    mCtrlPoints = {
        {HandleTop | HandleLeft, r.topLeft()},
        {HandleTop | HandleRight, r.topRight()},
        {HandleBottom | HandleRight, r.bottomRight()},
        {HandleBottom | HandleLeft, r.bottomLeft()},
        {HandleTop, QPointF(r.center().x(), r.top())},
        {HandleLeft, QPointF(r.left(), r.center().y())},
        {HandleRight, QPointF(r.right(), r.center().y())},
        {HandleBottom, QPointF(r.center().x(), r.bottom())},
    };
}

int ShapeRectSelection::hitTest(const QPointF &point) const
{
    mLastHit = hit(point);
    return mLastHit;
}

int ShapeRectSelection::hit(const QPointF &point) const
{
    if (!mOwner->hasFocus())
        return HandleInside;
    const double u = mOwner->scaledPixelRatio();
    const double half = EditItemCustomShape::kHandleSize * u / 2;
    for (auto it = mCtrlPoints.cbegin(); it != mCtrlPoints.cend(); ++it) {
        if (QRectF(it.value() - QPointF(half, half), QSizeF(2 * half, 2 * half)).contains(point))
            return it.key();
    }
    const double r = EditItemCustomShape::kCtrlCircleSize * u;
    const int mode = mOwner->getParamsPathMode();
    const int options = mOwner->options();
    if (mode == EditItemCustomShape::EllipseMode && !(options & EditItemCustomShape::NoSectorHit)) {
        const EditItemCustomShape::SectorCtrlPoints points = mOwner->getSectorCtrlPoints();
        if (QLineF(point, points.sweep).length() < r)
            return SectorSweep;
        if (!points.plain && QLineF(point, points.start).length() < r)
            return SectorStart;
        if (!points.plain && QLineF(point, points.inner).length() < r)
            return SectorInner;
    }
    QPointF corners[4];
    if (mode == EditItemCustomShape::RectMode && !(options & EditItemCustomShape::NoRoundCorner)
        && mOwner->getRoundCtrlPoint(corners)) {
        for (const QPointF &corner : corners) {
            if (QLineF(point, corner).length() < r)
                return RoundCorner;
        }
    }
    if (!rect().contains(point) && !(options & EditItemCustomShape::NoRotation))
        return Rotate;
    return HandleInside;
}

EditItemCustomShape::EditItemCustomShape(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItem(manager)
    , QGraphicsItem(manager)
    , mSelection(this)
    , mPathBuilder(this)
{
    init();
    loadSaveParams(params);
}

EditItemCustomShape::EditItemCustomShape(const QPointF &scenePos, const QString &editTypeName,
                                         TrigerGraphicEditManage *manager)
    : EditItem(editTypeName, manager)
    , QGraphicsItem(manager)
    , mSelection(this)
    , mPathBuilder(this)
{
    init();
    mOperating = true;
    mSelection.dragStart(RectSelection::HandleNone, mapFromScene(scenePos));
    refreshBoundRect();
}

EditItemCustomShape::~EditItemCustomShape() = default;

void EditItemCustomShape::init()
{
    mSelection.pixelRatio = getPixelRatio();
    mSelection.changed = [this] { onRectChange(getParamsAngle(0)); };
    setAcceptHoverEvents(true);
}

QRectF EditItemCustomShape::getParamsSelectionRect() const { return getParams(kSelectionRect).toRectF(); }
void EditItemCustomShape::setParamsSelectionRect(const QRectF &rect) { setParams(kSelectionRect, rect); }
int EditItemCustomShape::getParamsPathMode() const { return getParams(kPathMode, 0).toInt(); }
void EditItemCustomShape::setParamsPathMode(int mode) { setParams(kPathMode, mode); }
QPen EditItemCustomShape::getParamsPen() const { return getParams(kPen, QPen()).value<QPen>(); }
void EditItemCustomShape::setParamsPen(const QPen &pen) { setParams(kPen, pen); }
bool EditItemCustomShape::getParamsIsFilling() const { return getParams(kIsFilling, false).toBool(); }
void EditItemCustomShape::setParamsIsFilling(bool filling) { setParams(kIsFilling, filling); }
double EditItemCustomShape::getParamsAngle(double defaultValue) const { return getParams(kAngle, defaultValue).toDouble(); }
void EditItemCustomShape::setParamsAngle(double angle) { setParams(kAngle, angle); }
double EditItemCustomShape::getParamsRoundRadius() const { return getParams(kRoundRadius, 0.0).toDouble(); }
void EditItemCustomShape::setParamsRoundRadius(double radius) { setParams(kRoundRadius, radius); }

double EditItemCustomShape::getParamsSectorStart(double defaultValue) const
{
    return hasParams(kSectorStart) ? getParams(kSectorStart).toDouble() : defaultValue;
}

void EditItemCustomShape::setParamsSectorStart(double start) { setParams(kSectorStart, start); }

double EditItemCustomShape::getParamsSectorSweep(double defaultValue) const
{
    return hasParams(kSectorSweep) ? getParams(kSectorSweep).toDouble() : defaultValue;
}

void EditItemCustomShape::setParamsSectorSweep(double sweep) { setParams(kSectorSweep, sweep); }

double EditItemCustomShape::getParamsSectorInnerRadius(double defaultValue) const
{
    return hasParams(kSectorInnerRadius) ? getParams(kSectorInnerRadius).toDouble() : defaultValue;
}

void EditItemCustomShape::setParamsSectorInnerRadius(double inner) { setParams(kSectorInnerRadius, inner); }

void EditItemCustomShape::afterParamsChanged(ParamsChangedType type, const QMap<QString, QVariant> &values)
{
    Q_UNUSED(type)
    Q_UNUSED(values)
    mSelection.setRect(getParamsSelectionRect());
    mSelection.notifyChanged();
    mSelection.refreshCtrlPoints();
    setRotateTransform(getParamsAngle(0));
    refreshBoundRect();
}

void EditItemCustomShape::setRotateTransform(double angle)
{
    setTransform(rotationAbout(mSelection.rect().center(), angle));
}

void EditItemCustomShape::onRectChange(double angle)
{
    setParamsSelectionRect(mSelection.rect());
    if (getParamsAngle(0) != angle) {
        setParamsAngle(angle);
        setRotateTransform(angle);
    }
    refreshBoundRect();
}

void EditItemCustomShape::refreshBoundRect()
{
    const QPainterPath path = mPathBuilder.getPath();
    const QPen pen = getParamsPen();
    if (hasFocus()) {
        const double margin = qMax(2 * kHandleSize * unit(), pen.widthF());
        QPainterPath grown;
        grown.addRect(mSelection.rect().adjusted(-margin, -margin, margin, margin));
        mHitShape = grown;
    } else if (getParamsIsFilling()) {
        mHitShape = path;
    } else {
        mHitShape = ShapeFromPath(path, pen);
    }
    prepareGeometryChange();
    mBoundRect = mHitShape.boundingRect();
}

void EditItemCustomShape::updateSelectionRectWithoutUndo(const QRectF &rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    mSelection.setRect(rect);
    mSelection.notifyChanged();
    mSelection.refreshCtrlPoints();
    setParamsSelectionRect(rect);
    refreshBoundRect();
}

void EditItemCustomShape::setEndPoint(const QPointF &scenePos)
{
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
    event.setScenePos(scenePos);
    event.setPos(mapFromScene(scenePos));
    event.setButtons(Qt::LeftButton);
    globalMouseMoveEvent(&event);
    event.setButtons(Qt::NoButton);
    event.setButton(Qt::LeftButton);
    globalMouseReleaseEvent(&event);
}

void EditItemCustomShape::setSelectionPen(const QPen &pen)
{
    Q_UNUSED(pen)
    mSelection.refreshCtrlPoints();
}

QPainterPath EditItemCustomShape::getDrawPath(bool transformed)
{
    const QPainterPath &path = mPathBuilder.getPath();
    return transformed ? transform().map(path) : path;
}

QBrush EditItemCustomShape::transformBrush(QBrush &brush)
{
    if (getParamsAngle(0) != 0)
        brush.setTransform(brush.transform() * transform().inverted());
    return brush;
}

double EditItemCustomShape::getRoundRadiusWithLimit() const
{
    const QRectF rect = mSelection.rect();
    return qMax(0.0, qMin(qMin(rect.width(), rect.height()) / 2, getParamsRoundRadius()));
}

bool EditItemCustomShape::getRoundCtrlPoint(QPointF points[4]) const
{
    const QRectF rect = mSelection.rect();
    const double half = qMin(rect.width(), rect.height()) / 2;
    double r = qMax(0.0, qMin(half, getParamsRoundRadius()));
    const double minR = kMinRoundCtrlInset * mScaledPixelRatio;
    if (!(mRoundDrag && mOperating))
        r = qMax(r, minR);
    if (minR > half)
        return false;
    points[0] = QPointF(rect.left() + r, rect.top() + r);
    points[1] = QPointF(rect.right() - r, rect.top() + r);
    points[2] = QPointF(rect.right() - r, rect.bottom() - r);
    points[3] = QPointF(rect.left() + r, rect.bottom() - r);
    return true;
}

double EditItemCustomShape::ellipseAngle(double w, double h, double angle)
{
    double result = angle;
    const bool axis = qFuzzyCompare(angle, 90.0) || qFuzzyCompare(angle, 180.0) || qFuzzyCompare(angle, 270.0)
        || qFuzzyCompare(angle, 360.0) || qFuzzyIsNull(angle);
    if (!axis) {
        const double radians = qDegreesToRadians(angle);
        result = qRadiansToDegrees(std::atan2(std::sin(radians) * w, std::cos(radians) * h));
    }
    result = std::fmod(result, 360.0);
    return result < 0 ? result + 360.0 : result;
}

EditItemCustomShape::SectorCtrlPoints EditItemCustomShape::getSectorCtrlPoints() const
{
    SectorCtrlPoints points;
    const QRectF rect = mSelection.rect();
    const QPointF c = rect.center();
    const double start = getParamsSectorStart(0);
    const double sweep = getParamsSectorSweep(1.0);
    const double inner = getParamsSectorInnerRadius(0);
    points.plain = !(inner > 0 || sweep != 1.0);
    const QPointF outerStart = ellipsePoint(rect, start);
    points.start = midpoint(c, outerStart);
    points.inner = c;
    if (points.plain) {
        QLineF line(c, outerStart);
        line.setLength(line.length() - 1.5 * kCtrlCircleSize * mScaledPixelRatio);
        points.sweep = line.p2();
        return points;
    }
    const double end = 360.0 * sweep + start;
    points.sweep = midpoint(c, ellipsePoint(rect, end));
    const double ratio = inner > 0 ? inner : 0.005;
    const QLineF l1(c, points.start);
    const QLineF l2(c, points.sweep);
    const double turn = sweep > 0 ? -l2.angleTo(l1) : l1.angleTo(l2);
    const QSizeF innerSize(rect.width() * ratio, rect.height() * ratio);
    const QRectF innerRect(c - QPointF(innerSize.width() / 2, innerSize.height() / 2), innerSize);
    points.inner =
        ellipsePoint(innerRect, -ellipseAngle(innerSize.width(), innerSize.height(), l1.angle() + turn / 2));
    points.sweep = midpoint(ellipsePoint(rect, end), ellipsePoint(innerRect, end));
    points.start = midpoint(outerStart, ellipsePoint(innerRect, start));
    return points;
}

bool EditItemCustomShape::isDrawBoard() const
{
    if ((mOptions & DrawingBoard) && hasFocus())
        return false;
    return mHovered || !(mOptions & DrawingBoard);
}

bool EditItemCustomShape::isClickInCenterArea(const QPointF &scenePos) const
{
    return mSelection.hitTest(mapFromScene(scenePos)) == RectSelection::HandleInside;
}

void EditItemCustomShape::globalMousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = mapFromScene(event->scenePos());
    const int code = mSelection.hitTest(p);
    const QRectF rect = mSelection.rect();
    switch (code) {
    case ShapeRectSelection::RoundCorner: {
        const QPointF centre = rect.center();
        const int corner = p.x() < centre.x() ? (p.y() < centre.y() ? 0 : 3) : (p.y() < centre.y() ? 1 : 2);
        mRoundDrag.reset(new RoundDrag{rect, p, corner});
        break;
    }
    case ShapeRectSelection::Rotate: {
        const QPointF centre = mapToScene(rect.center());
        mRotateDrag.reset(new RotateDrag{centre, getParamsAngle(0), QLineF(centre, event->scenePos())});
        break;
    }
    case ShapeRectSelection::SectorSweep:
    case ShapeRectSelection::SectorStart:
    case ShapeRectSelection::SectorInner: {
        auto *drag = new SectorDrag;
        drag->rect = rect;
        drag->points = getSectorCtrlPoints();
        drag->start = getParamsSectorStart(0);
        drag->sweep = getParamsSectorSweep(1.0);
        drag->inner = getParamsSectorInnerRadius(0);
        const QPointF c = rect.center();
        drag->runningAngle = QLineF(c, drag->points.start).angleTo(QLineF(c, drag->points.sweep));
        drag->fullTurn = drag->sweep > 0;
        mSectorDrag.reset(drag);
        break;
    }
    default:
        mRotateDrag.reset();
        mSelection.dragStart(code, p);
        break;
    }
    refreshBoundRect();
    event->accept();
}

void EditItemCustomShape::globalMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    mOperating = true;
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const QPointF p = mapFromScene(event->scenePos());
    if (mRotateDrag) {
        double angle = mRotateDrag->angle
            - (QLineF(mRotateDrag->center, event->scenePos()).angle() - mRotateDrag->pressLine.angle());
        if (shift)
            angle = qRound(angle / 15) * 15.0;
        onRectChange(angle);
        setCursor(rotateCursor(event->scenePos()));
        return;
    }
    if (mRoundDrag) {
        const QRectF r = mRoundDrag->rect;
        double candidate = 0;
        switch (mRoundDrag->corner) {
        case 0: candidate = qMin(p.x() - r.left(), p.y() - r.top()); break;
        case 1: candidate = qMin(r.right() - p.x(), p.y() - r.top()); break;
        case 2: candidate = qMin(r.right() - p.x(), r.bottom() - p.y()); break;
        default: candidate = qMin(p.x() - r.left(), r.bottom() - p.y()); break;
        }
        const double radius = qMax(0.0, qMin(qMin(r.width(), r.height()) / 2, candidate));
        setParamsRoundRadius(radius);
        onRoundRadiusDragged(radius);
        refreshBoundRect();
        update();
        return;
    }
    if (mSectorDrag) {
        moveSector(p, shift);
        refreshBoundRect();
        update();
        return;
    }
    TrigerGraphicScene *s = qobject_cast<TrigerGraphicScene *>(scene());
    const bool heldShift = s && s->shiftHoldDown();
    const bool space = s && s->spaceHoldDown();
    const bool alt = s && s->altHoldDown();
    if (alt && mSelection.lastHit() == RectSelection::HandleInside && supportAltDragCopy())
        setCursor(ZorCursor::getZorCursor(ZorCursor::DragCopy, 0));
    mSelection.dragMove(heldShift, heldShift, space, alt, p, QRectF());
    mSelection.notifyChanged();
    mSelection.refreshCtrlPoints();
}

void EditItemCustomShape::moveSector(const QPointF &p, bool shift)
{
    SectorDrag &drag = *mSectorDrag;
    const QPointF c = drag.rect.center();
    const double w = drag.rect.width();
    const double h = drag.rect.height();
    const QLineF lp(c, p);
    const QLineF ls(c, drag.points.start);
    const QLineF lw(c, drag.points.sweep);
    const QLineF li(c, drag.points.inner);
    switch (mSelection.lastHit()) {
    case ShapeRectSelection::SectorSweep: {
        const double g = ls.angleTo(lp);
        const double d = ellipseAngle(w, h, ls.angle()) - ellipseAngle(w, h, lp.angle());
        const double v = lp.angle() < ls.angle() ? d - 360 : d;
        if ((drag.runningAngle > 270 && g < 90) || (drag.runningAngle < 90 && g > 270))
            drag.fullTurn = !drag.fullTurn;
        double sweep = v / 360 + (drag.fullTurn ? 1 : 0);
        if (shift) {
            sweep = qRound(sweep * 16) / 16.0;
        } else if (std::abs(sweep) < 0.005) {
            sweep = 0;
        } else if (std::abs(sweep) > 0.995) {
            sweep = 1.0;
        }
        drag.runningAngle = g;
        setParamsSectorSweep(sweep);
        break;
    }
    case ShapeRectSelection::SectorStart: {
        const double e = ellipseAngle(w, h, lp.angle());
        double start = e > 180 ? 360 - e : -e;
        if (shift)
            start = qRound(start / 15) * 15.0;
        else if (lp.angle() > 357 || lp.angle() < 3)
            start = 0;
        setParamsSectorStart(start);
        break;
    }
    case ShapeRectSelection::SectorInner: {
        const double R = QLineF(c, ellipsePoint(drag.rect, ellipseAngle(w, h, lp.angle()))).length();
        // A collapsed rectangle has no ratio to drag.
        if (R <= 0)
            return;
        double ratio = qMin(lp.length(), R) / R;
        const double a1 = qMin(ls.angle(), lw.angle());
        const double a2 = qMax(ls.angle(), lw.angle());
        const bool pressSide = a1 < li.angle() && li.angle() < a2;
        const bool pointerSide = a1 < lp.angle() && lp.angle() < a2;
        double sweep = drag.sweep;
        if (pressSide != pointerSide)
            sweep = drag.sweep > 0 ? drag.sweep - 1 : drag.sweep + 1;
        if (ratio < 0.05)
            ratio = 0;
        else if (shift)
            ratio = qRound(ratio * 10) / 10.0;
        setParamsSectorSweep(sweep);
        setParamsSectorInnerRadius(ratio);
        break;
    }
    default:
        qWarning() << "mSectorControlPoint lastAdjustFlag error" << mSelection.lastHit();
        break;
    }
}

void EditItemCustomShape::globalMouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    mOperating = false;
    if (mRotateDrag) {
        mRotateDrag.reset();
    } else if (mRoundDrag) {
        mRoundDrag.reset();
        coverConfig();
    } else if (mSectorDrag) {
        mSectorDrag.reset();
    } else {
        mSelection.dragEnd(mapFromScene(event->scenePos()));
        mSelection.refreshCtrlPoints();
        const double angle = getParamsAngle(0);
        if (angle != 0) {
            // Keep the shape where the user saw it: rotate about the new centre.
            const QPointF visibleCentre = transform().map(mSelection.rect().center());
            QRectF rect = mSelection.rect();
            rect.moveCenter(visibleCentre);
            mSelection.setRect(rect);
            mSelection.notifyChanged();
            mSelection.refreshCtrlPoints();
            setRotateTransform(angle);
        }
    }
    refreshBoundRect();
    commitEdit();
    update();
    if (gSet.markSecondaryEditing == 2)
        clearFocus();
}

void EditItemCustomShape::commitEdit()
{
    if (TrigerGraphicEditManage *session = manager())
        session->unredo()->commitEditNewOrChanage(this);
}

bool EditItemCustomShape::adjustPos(const QPoint &delta, bool resize)
{
    QRectF rect = mSelection.rect();
    if (!resize) {
        rect.translate(delta);
    } else {
        if (delta.x() < 0)
            rect.setLeft(rect.left() + delta.x());
        else
            rect.setRight(rect.right() + delta.x());
        if (delta.y() < 0)
            rect.setTop(rect.top() + delta.y());
        else
            rect.setBottom(rect.bottom() + delta.y());
    }
    mSelection.setRect(rect);
    mSelection.notifyChanged();
    mSelection.refreshCtrlPoints();
    return true;
}

void EditItemCustomShape::onShiftWheelEvent(QGraphicsSceneWheelEvent *event)
{
    const double step = event->delta() > 0 ? 2 : -2;
    const QRectF rect = mSelection.rect();
    if (rect.width() + 2 * step > 10 && rect.height() + 2 * step > 10) {
        mSelection.setRect(rect.adjusted(-step, -step, step, step));
        mSelection.notifyChanged();
        mSelection.refreshCtrlPoints();
        commitEdit();
        update();
    }
    event->accept();
}

void EditItemCustomShape::onAltWheelEvent(QGraphicsSceneWheelEvent *event)
{
    if (getParamsPathMode() != RectMode) {
        event->ignore();
        return;
    }
    const QRectF rect = mSelection.rect();
    const double wanted = getParamsRoundRadius() + (event->delta() > 0 ? 2 : -2);
    setParamsRoundRadius(qMax(0.0, qMin(qMin(rect.width(), rect.height()) / 2, wanted)));
    refreshBoundRect();
    update();
    commitEdit();
    coverConfig();
    event->accept();
}

void EditItemCustomShape::beforePaint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
}

void EditItemCustomShape::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    if (!shouldPaintThisItem())
        return;
    const QPainterPath path = mPathBuilder.getPath();
    const QPen pen = getDrawPen();
    const bool filling = getParamsIsFilling();
    if (!(mItemFlags & CtrlBoxOnly)) {
        painter->save();
        beforePaint(painter);
        painter->setPen(pen);
        if (getParamsPathMode() == RectMode && getParamsRoundRadius() < 1 && !filling && pen.widthF() < 6) {
            double d = std::fmod(getParamsAngle(0), 360.0);
            if (d < 0)
                d += 360;
            // Axis-aligned thin edges stay crisp.
            if (std::abs(d - 90 * qRound(d / 90)) < 0.01)
                painter->setRenderHint(QPainter::Antialiasing, false);
        }
        if (filling) {
            QBrush brush = pen.brush();
            if (!brush.textureImage().isNull())
                transformBrush(brush);
            painter->fillPath(path, brush);
        } else {
            painter->drawPath(path);
        }
        painter->restore();
    }
    const bool board = !(QPainterFlag::getPaintFlags(scene()) & QPainterFlag::NoItemBoard);
    if (board && (hasFocus() || mHovered))
        paintCtrlBox(painter, path, !filling && pen.widthF() < 2 * unit());
}

void EditItemCustomShape::paintCtrlBox(QPainter *painter, const QPainterPath &path, bool dashed)
{
    const double u = unit();
    const bool focus = hasFocus();
    painter->save();
    QPen themePen(gSet.appearanceThemeColor, focus ? u : 2 * u, dashed ? Qt::DashLine : Qt::SolidLine);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setBrush(Qt::NoBrush);
    if (isDrawBoard()) {
        painter->setPen(themePen);
        if (focus && !mOperating)
            painter->drawRect(mSelection.rect());
        painter->drawPath(path);
    }
    if (focus && !mOperating) {
        painter->setPen(QPen(gSet.appearanceThemeColor, u));
        painter->setBrush(QColor(255, 255, 255, 200));
        const double side = kHandleSize * u;
        for (const QPointF &point : mSelection.ctrlPoints())
            painter->drawRect(QRectF(point - QPointF(side / 2, side / 2), QSizeF(side, side)));
        const int display = gSet.markGeometryControlPointDisplay;
        if (display == 1 || (display == 2 && mHovered)) {
            painter->setPen(QPen(gSet.appearanceThemeColor, u));
            QPointF corners[4];
            if (getParamsPathMode() == RectMode && !(mOptions & NoRoundCorner) && getRoundCtrlPoint(corners)) {
                for (const QPointF &corner : corners)
                    drawCtrlCircle(painter, corner, true, u);
            } else if (getParamsPathMode() == EllipseMode) {
                const SectorCtrlPoints points = getSectorCtrlPoints();
                if (!points.plain) {
                    drawCtrlCircle(painter, points.start, true, u);
                    drawCtrlCircle(painter, points.inner, false, u);
                }
                painter->setBrush(Qt::white);
                const double d = kCtrlCircleSize * u;
                painter->drawEllipse(points.sweep, d / 2, d / 2);
            }
        }
    }
    painter->restore();
}

QCursor EditItemCustomShape::rotateCursor(const QPointF &scenePos) const
{
    const QLineF line(mapToScene(mBoundRect.center()), scenePos);
    return ZorCursor::getZorCursor(rotateCursorType(line.angle()), 0);
}

void EditItemCustomShape::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    Q_UNUSED(event)
    mHovered = true;
    update();
}

void EditItemCustomShape::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    Q_UNUSED(event)
    mHovered = false;
    update();
}

void EditItemCustomShape::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    auto *s = qobject_cast<TrigerGraphicScene *>(scene());
    if (s && s->altHoldDown() && supportAltDragCopy()) {
        setCursor(ZorCursor::getZorCursor(ZorCursor::DragCopy, 0));
        return;
    }
    const int code = mSelection.hitTest(event->pos());
    switch (code) {
    case ShapeRectSelection::RoundCorner:
    case ShapeRectSelection::SectorSweep:
    case ShapeRectSelection::SectorStart:
    case ShapeRectSelection::SectorInner:
        setCursor(ZorCursor::getZorCursor(ZorCursor::RectRound, 0));
        break;
    case ShapeRectSelection::Rotate: setCursor(rotateCursor(event->scenePos())); break;
    default: setCursor(mSelection.cursorFor(code)); break;
    }
}

void EditItemCustomShape::focusInEvent(QFocusEvent *event)
{
    QGraphicsItem::focusInEvent(event);
    onEditItemFocusIn();
    refreshBoundRect();
}

void EditItemCustomShape::focusOutEvent(QFocusEvent *event)
{
    QGraphicsItem::focusOutEvent(event);
    if (mOptions & NoReOperate)
        setOperateEnable(false);
    unsetCursor();
    refreshBoundRect();
}

QVariant EditItemCustomShape::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (TrigerGraphicEditManage *session = manager())
        session->onGraphicsItemChange(this, change, value);
    return QGraphicsItem::itemChange(change, value);
}
