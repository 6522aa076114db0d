#pragma once

// The outline a shape item paints and hit-tests: rectangle, rounded
// rectangle, ellipse, elliptic sector or ring sector, rebuilt only when one
// of the item's shape parameters changed.

#include <QPainterPath>
#include <QRectF>

class EditItemCustomShape;

class EditItemCustomShapePath
{
public:
    explicit EditItemCustomShapePath(EditItemCustomShape *owner);

    // Valid until the next call.
    QPainterPath &getPath();
    int builds() const { return mBuilds; }

    // The path for the inputs, without cache: the sector and the ring cut-out
    // of an ellipse run clockwise from start (degrees from 3 o'clock).
    static QPainterPath buildPath(int mode, const QRectF &rect, double radius, double start, double sweep,
                                  double inner);

private:
    EditItemCustomShape *mOwner;
    int mMode = -1;
    double mSweep = 0;
    double mStart = 0;
    double mInner = 0;
    double mRadius = 0;
    QRectF mRect;
    QPainterPath mPath;
    int mBuilds = 0;
};
