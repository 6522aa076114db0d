#include "rectselection.h"

#include "zorcursor.h"

#include <QtMath>

#include <algorithm>

namespace {

// An empty bounds rectangle means: as good as unbounded.
constexpr double kUnbounded = 99999999.0;

struct Span {
    double lo;
    double hi;
    bool crossed;
};

// One axis of a resize. The edge being dragged goes to `m`; the other edge
// stays. When the dragged edge crosses the fixed one, the pixel next to the
// fixed edge stays selected and the drag continues on the other side.
Span dragEdge(double lo, double hi, bool movingLo, double m)
{
    if (movingLo) {
        if (m < hi)
            return {m, hi, false};
        return {hi - 1.0, std::max(m, hi), true};
    }
    if (m > lo)
        return {lo, m, false};
    return {m, lo + 1.0, true};
}

QRectF keptInside(QRectF r, const QRectF &bounds)
{
    if (r.width() > bounds.width())
        r.setWidth(bounds.width());
    if (r.height() > bounds.height())
        r.setHeight(bounds.height());
    if (r.left() < bounds.left())
        r.moveLeft(bounds.left());
    if (r.right() > bounds.right())
        r.moveRight(bounds.right());
    if (r.top() < bounds.top())
        r.moveTop(bounds.top());
    if (r.bottom() > bounds.bottom())
        r.moveBottom(bounds.bottom());
    return r;
}

} // namespace

RectSelection::RectSelection() = default;
RectSelection::~RectSelection() = default;

void RectSelection::setRect(const QRectF &rect)
{
    x = rect.x();
    y = rect.y();
    width = rect.width();
    height = rect.height();
}

void RectSelection::clear()
{
    setRect(QRectF());
    activeHandle = HandleNone;
    mStartPoint = mLastPoint = QPointF();
    mStartRect = QRectF();
    notifyChanged();
}

void RectSelection::notifyChanged()
{
    if (changed)
        changed();
}

int RectSelection::hitTest(const QPointF &point) const
{
    if (width <= 0.0 || height <= 0.0)
        return HandleOutside;
    const double left = x;
    const double right = x + width;
    const double top = y;
    const double bottom = y + height;
    const double band = edgeGrabHalfWidth;
    const bool inside = point.x() >= left && point.x() < right && point.y() >= top && point.y() < bottom;
    if (hitTestMode == 1 && inside)
        return HandleInside;

    int flags = HandleNone;
    if (point.x() >= left - band && point.x() <= right + band) {
        const double toTop = qAbs(point.y() - top);
        const double toBottom = qAbs(point.y() - bottom);
        if (toTop <= band && toTop <= toBottom)
            flags |= HandleTop;
        else if (toBottom <= band)
            flags |= HandleBottom;
    }
    if (point.y() >= top - band && point.y() <= bottom + band) {
        const double toLeft = qAbs(point.x() - left);
        const double toRight = qAbs(point.x() - right);
        if (toLeft <= band && toLeft <= toRight)
            flags |= HandleLeft;
        else if (toRight <= band)
            flags |= HandleRight;
    }
    flags &= ~(disabledHandles & EdgeMask);
    if (flags != HandleNone)
        return flags;
    return inside ? HandleInside : HandleOutside;
}

int RectSelection::dragStart(int handle, const QPointF &point)
{
    mStartPoint = mLastPoint = point;
    if (width <= 0.0 || height <= 0.0) {
        setRect(QRectF(point.x(), point.y(), 1.0, 1.0));
        mStartRect = rect();
        activeHandle = HandleTop | HandleLeft;
        return activeHandle;
    }
    if (handle == HandleNone)
        handle = hitTest(point);
    // A disabled outside (a pin's content) is never grown by a press beside it.
    if (handle == HandleOutside && isDisabled(HandleOutside)) {
        activeHandle = HandleNone;
        return activeHandle;
    }
    if (handle == HandleOutside) {
        double left = x, top = y, right = x + width, bottom = y + height;
        handle = HandleNone;
        if (point.x() < left) {
            left = point.x();
            handle |= HandleLeft;
        } else if (point.x() > right) {
            right = point.x();
            handle |= HandleRight;
        }
        if (point.y() < top) {
            top = point.y();
            handle |= HandleTop;
        } else if (point.y() > bottom) {
            bottom = point.y();
            handle |= HandleBottom;
        }
        setRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    }
    if (handle == HandleNone || handle == HandleOutside || isDisabled(handle)) {
        activeHandle = HandleNone;
        return activeHandle;
    }
    activeHandle = handle;
    mStartRect = rect();
    return activeHandle;
}

void RectSelection::dragMove(bool axisLock, bool square, bool translate, bool symmetric, const QPointF &point,
                             QRectF bounds)
{
    if (activeHandle == HandleNone)
        return;
    if (bounds.isEmpty())
        bounds = QRectF(-kUnbounded / 2, -kUnbounded / 2, kUnbounded, kUnbounded);
    const QPointF step = point - mLastPoint;
    mLastPoint = point;

    if (activeHandle == HandleInside && !translate) {
        QPointF total = point - mStartPoint;
        if (axisLock) {
            if (qAbs(total.x()) >= qAbs(total.y()))
                total.setY(0.0);
            else
                total.setX(0.0);
        }
        setRect(keptInside(mStartRect.translated(total), bounds));
        return;
    }
    if (translate) {
        mStartRect.translate(step);
        setRect(keptInside(rect().translated(step), bounds));
        return;
    }
    setRect(resized(point, square, symmetric).intersected(bounds));
}

void RectSelection::dragEnd(const QPointF &point)
{
    mLastPoint = point;
    activeHandle = HandleNone;
}

QRectF RectSelection::resized(const QPointF &point, bool square, bool symmetric)
{
    double left = x, top = y, right = x + width, bottom = y + height;
    int handle = activeHandle;
    const bool horizontal = handle & (HandleLeft | HandleRight);
    const bool vertical = handle & (HandleTop | HandleBottom);
    if (horizontal) {
        if (symmetric) {
            const double centre = mStartRect.center().x();
            const double half = std::max(qAbs(point.x() - centre), 0.5);
            left = centre - half;
            right = centre + half;
        } else {
            const Span s = dragEdge(left, right, handle & HandleLeft, point.x());
            left = s.lo;
            right = s.hi;
            if (s.crossed)
                handle ^= HandleLeft | HandleRight;
        }
    }
    if (vertical) {
        if (symmetric) {
            const double centre = mStartRect.center().y();
            const double half = std::max(qAbs(point.y() - centre), 0.5);
            top = centre - half;
            bottom = centre + half;
        } else {
            const Span s = dragEdge(top, bottom, handle & HandleTop, point.y());
            top = s.lo;
            bottom = s.hi;
            if (s.crossed)
                handle ^= HandleTop | HandleBottom;
        }
    }
    const double ratio = square ? 1.0 : aspectRatio;
    if (ratio > 0.0) {
        if (horizontal) {
            const double h = (right - left) / ratio;
            if (handle & HandleTop)
                top = bottom - h;
            else
                bottom = top + h;
        } else if (vertical) {
            const double w = (bottom - top) * ratio;
            if (handle & HandleLeft)
                left = right - w;
            else
                right = left + w;
        }
    }
    activeHandle = handle;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QCursor RectSelection::cursorFor(int handle) const
{
    if (isDisabled(handle))
        return QCursor(disabledCursorShape);
    switch (handle) {
    case HandleTop:
    case HandleBottom:
        return QCursor(Qt::SizeVerCursor);
    case HandleLeft:
    case HandleRight:
        return QCursor(Qt::SizeHorCursor);
    case HandleTop | HandleLeft:
    case HandleBottom | HandleRight:
        return QCursor(Qt::SizeFDiagCursor);
    case HandleBottom | HandleLeft:
    case HandleTop | HandleRight:
        return QCursor(Qt::SizeBDiagCursor);
    case HandleInside:
        return QCursor(Qt::SizeAllCursor);
    case HandleOutside:
        return ZorCursor::getZorCursor(ZorCursor::Cross, pixelRatio);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}
