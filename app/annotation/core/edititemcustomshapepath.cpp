#include "edititemcustomshapepath.h"

#include "edititemcustomshape.h"

EditItemCustomShapePath::EditItemCustomShapePath(EditItemCustomShape *owner)
    : mOwner(owner)
{
}

QPainterPath EditItemCustomShapePath::buildPath(int mode, const QRectF &rect, double radius, double start,
                                                double sweep, double inner)
{
    QPainterPath path;
    if (mode == EditItemCustomShape::RectMode) {
        if (radius > 0)
            path.addRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
        else
            path.addRect(rect);
    } else if (mode == EditItemCustomShape::EllipseMode) {
        if (sweep != 1.0) {
            // Qt's arc angles run counter-clockwise on screen.
            path.moveTo(rect.center());
            path.arcTo(rect, -start, -360.0 * sweep);
            path.closeSubpath();
        } else {
            path.addEllipse(rect);
        }
        if (inner > 0) {
            QPainterPath hole;
            const QSizeF size(rect.width() * inner, rect.height() * inner);
            hole.addEllipse(QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size));
            path = path.subtracted(hole);
        }
    }
    return path;
}

QPainterPath &EditItemCustomShapePath::getPath()
{
    const QRectF rect = mOwner->getSelectionRect();
    const int mode = mOwner->getParamsPathMode();
    const double radius = mOwner->getRoundRadiusWithLimit();
    const double start = mOwner->getParamsSectorStart(0);
    const double sweep = mOwner->getParamsSectorSweep(1.0);
    const double inner = mOwner->getParamsSectorInnerRadius(0);
    if (mode == mMode && rect == mRect && sweep == mSweep && start == mStart && inner == mInner
        && radius == mRadius)
        return mPath;
    mMode = mode;
    mRect = rect;
    mSweep = sweep;
    mStart = start;
    mInner = inner;
    mRadius = radius;
    mPath = buildPath(mode, rect, radius, start, sweep, inner);
    ++mBuilds;
    return mPath;
}
