#pragma once

// The handle arithmetic of a rectangular selection: which edge, corner or
// area a point grabs, and how a drag of that handle moves or resizes the
// rectangle. Shared by the capture selection, pins and shape annotations.
//
// Edges are in edge coordinates: the right edge of (x, y, w, h) is x + w.

#include <QCursor>
#include <QPointF>
#include <QRectF>

#include <functional>

class RectSelection
{
public:
    enum HandleFlag {
        HandleNone = 0,
        HandleTop = 16,
        HandleBottom = 32,
        HandleLeft = 64,
        HandleRight = 128,
        HandleInside = 256,
        HandleOutside = 512,
    };
    static constexpr int EdgeMask = HandleTop | HandleBottom | HandleLeft | HandleRight;

    RectSelection();
    virtual ~RectSelection();

    // The rectangle, as (x, y, width, height). Setting it, starting and
    // moving drags leave the change callback to the owner, which decides
    // when a change is announced.
    QRectF rect() const { return QRectF(x, y, width, height); }
    void setRect(const QRectF &rect);
    // Forgets the rectangle and any drag, then runs the change callback.
    void clear();
    // Runs the change callback, when there is one.
    void notifyChanged();

    // Handle flags under the point: edges within `edgeGrabHalfWidth` on both
    // sides of an edge (corners combine two), else inside or outside.
    // Disabled edges are masked out; a point that then grabs nothing is
    // inside or outside by position.
    virtual int hitTest(const QPointF &point) const;

    // Begins a drag of `handle` (0: the handle under the point). A press
    // outside grows the rectangle to the point and drags the edge or corner
    // facing it; an empty rectangle becomes 1 by 1 at the point and drags
    // its top-left corner. Returns the active handle, 0 when nothing can be
    // dragged (a disabled handle).
    int dragStart(int handle, const QPointF &point);

    // Moves the active handle to the point. `axisLock` keeps a move to its
    // dominant axis, `square` keeps a resize at 1:1, `translate` moves the
    // whole rectangle with the point, `symmetric` mirrors a resize about the
    // centre. The result stays inside `bounds` (unbounded when empty).
    void dragMove(bool axisLock, bool square, bool translate, bool symmetric, const QPointF &point, QRectF bounds);

    // Ends the drag at the point (recorded as its last point).
    void dragEnd(const QPointF &point);

    bool isDisabled(int handle) const { return (handle & disabledHandles) != 0; }

    // The cursor that shows what a press on those handle flags would do.
    QCursor cursorFor(int handle) const;

    // The rectangle (x, y, width, height, kept as doubles).
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    // Handle flags of the active drag: 0 none, 256 moving the whole rectangle.
    int activeHandle = HandleNone;
    // Handles that may not be grabbed (flags).
    int disabledHandles = HandleNone;
    // Width over height kept by resizes; -1.0 for none.
    double aspectRatio = -1.0;
    double pixelRatio = 1.0;
    // Cursor shown over disabled handles.
    Qt::CursorShape disabledCursorShape = Qt::ForbiddenCursor;
    // Half-width of the band around each edge that grabs it.
    double edgeGrabHalfWidth = 8.0;
    // 1: a point inside counts as inside before the edge bands are tested
    // (pins with their frame shade on); 0: edges first.
    int hitTestMode = 0;
    // Called after the rectangle changes.
    std::function<void()> changed;

private:
    // The rectangle after dragging the active handle there; a handle that
    // crossed its opposite edge becomes that edge.
    QRectF resized(const QPointF &point, bool square, bool symmetric);

    QPointF mStartPoint;
    QPointF mLastPoint;
    QRectF mStartRect;
};
