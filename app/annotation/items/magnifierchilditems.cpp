#include "magnifierchilditems.h"

#include "sceneexport.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsScene>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

constexpr double kImageStacking = 1.0;
constexpr double kLinkStacking = 0.5;
constexpr double kBorderStacking = 2.0;

void setupChild(QGraphicsItem *item, double stacking)
{
    item->setFlag(QGraphicsItem::ItemStacksBehindParent, false);
    item->setFlag(QGraphicsItem::ItemIsSelectable, false);
    item->setAcceptedMouseButtons(Qt::NoButton);
    item->setAcceptHoverEvents(false);
    item->setZValue(stacking);
}

bool paintFlagSet(const QGraphicsItem *item, int flag)
{
    return QPainterFlag::getPaintFlags(item->scene()) & flag;
}

// The lens' shadow; it keeps a picture of the lens, so renders that leave
// the lens out must skip the effect too.
class LensShadowEffect : public QGraphicsDropShadowEffect
{
public:
    explicit LensShadowEffect(const QGraphicsItem *lens)
        : mLens(lens)
    {
    }

protected:
    void draw(QPainter *painter) override
    {
        if (!paintFlagSet(mLens, QPainterFlag::NoMagnifierSubItems))
            QGraphicsDropShadowEffect::draw(painter);
    }

private:
    const QGraphicsItem *mLens;
};

QPainterPath shapePath(const QRectF &rect, bool ellipse, double radius)
{
    QPainterPath path;
    if (ellipse)
        path.addEllipse(rect);
    else if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}

// The whole-pixel rectangle of a source area: right and bottom inclusive.
QRect wholePixels(const QRectF &rect)
{
    const int left = qRound(rect.x());
    const int top = qRound(rect.y());
    return QRect(QPoint(left, top), QPoint(qRound(rect.x() + rect.width()) - 1, qRound(rect.y() + rect.height()) - 1));
}

} // namespace

QPainterPath MagnifierLensPainter::lensPath() const
{
    return shapePath(lensRect, pathMode == 3, pathMode == 2 ? cornerRadius : 0);
}

void MagnifierLensPainter::paint(QPainter *painter) const
{
    if (lensRect.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    if (image.isNull()) {
        painter->fillRect(lensRect, QColor(255, 255, 255, 200));
        painter->restore();
        return;
    }
    const QPainterPath path = lensPath();
    painter->setClipPath(path);
    if (imageSourceRect.isNull()) {
        painter->drawPixmap(lensRect, image, QRectF(image.rect()));
    } else {
        const QRect part = wholePixels(imageSourceRect).intersected(image.rect());
        if (!part.isEmpty())
            painter->drawPixmap(lensRect, image, QRectF(part));
    }
    painter->setClipping(false);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

MagnifierImageItem::MagnifierImageItem(std::function<QPixmap()> fetchImage, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , mFetchImage(std::move(fetchImage))
{
    setupChild(this, kImageStacking);
    mShadow = new LensShadowEffect(this);
    mShadow->setBlurRadius(25);
    mShadow->setColor(QColor(134, 134, 134));
    mShadow->setOffset(3, 3);
    mShadow->setEnabled(false);
    setGraphicsEffect(mShadow);
    setCacheMode(NoCache);
}

void MagnifierImageItem::setRenderParams(const RenderParams &params)
{
    prepareGeometryChange();
    mParams = params;
    update();
}

void MagnifierImageItem::setShadowEnabled(bool enabled) { mShadow->setEnabled(enabled); }
bool MagnifierImageItem::shadowEnabled() const { return mShadow->isEnabled(); }

void MagnifierImageItem::updateShadowDirection(const QPointF &sourceCentre, const QPointF &lensCentre)
{
    // The shadow keeps its fixed offset whatever the lens' direction.
    Q_UNUSED(sourceCentre)
    Q_UNUSED(lensCentre)
}

void MagnifierImageItem::drawMagnifiedContent(QPainter *painter)
{
    if (mParams.lensRect.isEmpty())
        return;
    MagnifierLensPainter lens;
    // The effect would render its own shadow of a fetch that paints.
    const bool shadow = mShadow->isEnabled();
    mShadow->setEnabled(false);
    lens.image = mParams.sourceRect.isEmpty() ? QPixmap() : mFetchImage();
    mShadow->setEnabled(shadow);
    lens.imageSourceRect = mParams.eraseMarks ? mParams.sourceRect : QRectF();
    lens.lensRect = mParams.lensRect;
    lens.pathMode = mParams.pathMode;
    lens.cornerRadius = mParams.cornerRadius;
    lens.pen = mParams.pen;
    lens.smooth = mParams.smooth;
    lens.paint(painter);
}

QRectF MagnifierImageItem::boundingRect() const
{
    if (mParams.lensRect.isEmpty())
        return QRectF();
    const double margin = mParams.pen.widthF() + 1;
    return mParams.lensRect.adjusted(-margin, -margin, margin, margin);
}

void MagnifierImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    if (mParams.lensRect.isEmpty() || paintFlagSet(this, QPainterFlag::NoMagnifierSubItems))
        return;
    if (mParams.focused || mParams.cachedLens.isNull()) {
        drawMagnifiedContent(painter);
        return;
    }
    const QRectF &r = mParams.lensRect;
    const int left = qRound(r.x());
    const int top = qRound(r.y());
    painter->drawPixmap(QRect(left, top, qRound(r.x() + r.width()) - left, qRound(r.y() + r.height()) - top),
                        mParams.cachedLens);
}

MagnifierLinkLineItem::MagnifierLinkLineItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
    setupChild(this, kLinkStacking);
}

void MagnifierLinkLineItem::setRenderParams(const RenderParams &params)
{
    prepareGeometryChange();
    mParams = params;
    update();
}

QPointF MagnifierLinkLineItem::getClosestPointOnRoundedRect(const QPointF &point, const QRectF &rect, double radius)
{
    const QPointF topLeft(rect.left() + radius, rect.top() + radius);
    const QPointF topRight(rect.right() - radius, rect.top() + radius);
    const QPointF bottomLeft(rect.left() + radius, rect.bottom() - radius);
    const QPointF bottomRight(rect.right() - radius, rect.bottom() - radius);
    auto project = [&](const QPointF &centre, double sign) {
        const QPointF d = point - centre;
        const double length = std::hypot(d.x(), d.y());
        if (length == 0)
            return centre + QPointF(0, sign * radius);
        return centre + d * (radius / length);
    };
    if (point.x() < topLeft.x() && point.y() < topLeft.y())
        return project(topLeft, -1);
    if (point.x() > topRight.x() && point.y() < topRight.y())
        return project(topRight, -1);
    if (point.y() > bottomLeft.y() && point.x() < bottomLeft.x())
        return project(bottomLeft, 1);
    if (point.y() > bottomRight.y() && point.x() > bottomRight.x())
        return project(bottomRight, 1);
    return point;
}

QPointF MagnifierLinkLineItem::edgePoint(const QRectF &rect, const QPointF &from, const QPointF &towards, bool ellipse,
                                         double radius)
{
    const QPointF d = towards - from;
    const double a = rect.width() / 2;
    const double b = rect.height() / 2;
    if (d.isNull() || a <= 0 || b <= 0)
        return from;
    QPointF point;
    if (ellipse) {
        const double t = std::atan2(d.y() / b, d.x() / a);
        point = from + QPointF(a * std::cos(t), b * std::sin(t));
    } else if (std::abs(d.x()) * b > std::abs(d.y()) * a) {
        point = from + d * (a / std::abs(d.x()));
    } else {
        point = from + d * (b / std::abs(d.y()));
    }
    if (!ellipse && radius > 0)
        point = getClosestPointOnRoundedRect(point, rect, radius);
    return point;
}

QLineF MagnifierLinkLineItem::linkLine() const
{
    const QPointF source = mParams.sourceRect.center();
    const QPointF lens = mParams.lensRect.center();
    const bool ellipse = mParams.ellipse == 1;
    const QPointF lensEdge = edgePoint(mParams.lensRect, lens, source, ellipse, mParams.lensRadius);
    if (mParams.linkMode == EdgeToEdge)
        return QLineF(edgePoint(mParams.sourceRect, source, lens, ellipse, mParams.sourceRadius), lensEdge);
    return QLineF(source, lensEdge);
}

QRectF MagnifierLinkLineItem::boundingRect() const
{
    if (mParams.linkMode == NoLink || mParams.sourceRect.isEmpty() || mParams.lensRect.isEmpty())
        return QRectF();
    const double w = mParams.pen.widthF();
    const double margin = qMax(2 * w, w) + 5;
    return mParams.sourceRect.united(mParams.lensRect).adjusted(-margin, -margin, margin, margin);
}

void MagnifierLinkLineItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    if (mParams.linkMode == NoLink || mParams.sourceRect.isEmpty() || mParams.lensRect.isEmpty()
        || paintFlagSet(this, QPainterFlag::NoMagnifierSubItems))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(mParams.pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(linkLine());
    if (mParams.linkMode == CentreLineWithDot) {
        const double r = 2 * mParams.pen.widthF();
        painter->setPen(Qt::NoPen);
        painter->setBrush(mParams.pen.color());
        painter->drawEllipse(mParams.sourceRect.center(), r, r);
    }
    painter->restore();
}

MagnifierSourceBorderItem::MagnifierSourceBorderItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
    setupChild(this, kBorderStacking);
}

void MagnifierSourceBorderItem::setRenderParams(const RenderParams &params)
{
    prepareGeometryChange();
    mParams = params;
    update();
}

QPointF MagnifierSourceBorderItem::getControlPointPos(CtrlBoxPos pos) const
{
    const QRectF &r = mParams.sourceRect;
    switch (pos) {
    case TopLeft: return r.topLeft();
    case TopMiddle: return QPointF(r.center().x(), r.top());
    case TopRight: return r.topRight();
    case RightMiddle: return QPointF(r.right(), r.center().y());
    case BottomRight: return r.bottomRight();
    case BottomMiddle: return QPointF(r.center().x(), r.bottom());
    case BottomLeft: return r.bottomLeft();
    case LeftMiddle: return QPointF(r.left(), r.center().y());
    }
    return r.center();
}

bool MagnifierSourceBorderItem::drawsDashedBorder() const
{
    return mParams.created && mParams.focused
        && (mParams.linkMode == 1 || mParams.linkMode == 2 || mParams.linkMode == 4);
}

QPainterPath MagnifierSourceBorderItem::outlinePath() const
{
    return shapePath(mParams.sourceRect, mParams.ellipse == 1, mParams.cornerRadius);
}

QRectF MagnifierSourceBorderItem::boundingRect() const
{
    if (mParams.sourceRect.isEmpty())
        return QRectF();
    const double w = mParams.pen.widthF();
    const double margin = (mParams.focused ? qMax(mParams.ctrlPointSize, w) : w) + 5;
    return mParams.sourceRect.adjusted(-margin, -margin, margin, margin);
}

void MagnifierSourceBorderItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    const bool focus = hasFocus() || (parentItem() && parentItem()->hasFocus()) || mParams.focused;
    if (!focus || mParams.sourceRect.isEmpty() || paintFlagSet(this, QPainterFlag::NoItemBoard))
        return;
    painter->save();
    if (drawsDashedBorder())
        drawDashedBorder(painter);
    if (mParams.focused)
        drawControlPoints(painter);
    painter->restore();
}

void MagnifierSourceBorderItem::drawDashedBorder(QPainter *painter)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setCompositionMode(QPainter::RasterOp_SourceAndNotDestination);
    painter->setPen(QPen(QBrush(Qt::white), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(outlinePath());
    painter->restore();
}

void MagnifierSourceBorderItem::drawControlPoints(QPainter *painter)
{
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QBrush(Qt::white), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double side = mParams.ctrlPointSize;
    const QColor blue(0, 120, 215);
    for (int pos = TopLeft; pos <= LeftMiddle; ++pos) {
        const QPointF centre = getControlPointPos(CtrlBoxPos(pos));
        const QRectF square(centre - QPointF(side / 2, side / 2), QSizeF(side, side));
        if (mParams.thinPen) {
            painter->setBrush(blue);
            painter->drawEllipse(square);
        } else {
            painter->setBrush(Qt::white);
            painter->drawRect(square);
            painter->save();
            painter->setPen(Qt::NoPen);
            painter->setBrush(blue);
            painter->drawEllipse(centre, 2.0, 2.0);
            painter->restore();
        }
    }
    painter->restore();
}
