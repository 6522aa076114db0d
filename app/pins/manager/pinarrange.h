#pragma once

// Arranging selected pins: alignment and distribution of their content
// rectangles, and the compact layout that packs their occupied rectangles
// into a tight block. The layout steps are pure functions over rectangles;
// the pin functions read and move pin windows.

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

#include <cfloat>

class PinWindow;

// Alignment and distribution modes, in the order of the "Alignment" menu.
enum class ArrangeMode {
    AlignTop = 0,
    AlignCenter = 1,
    AlignBottom = 2,
    AlignLeft = 3,
    AlignRight = 4,
    DistributeHorizontal = 5,
    DistributeVertical = 6,
    CompactLayout = 7,
};

// Where each content rectangle's top-left goes when aligned on the
// reference rectangle; empty rectangles keep their place (their own top-left).
QVector<QPoint> alignTargets(const QRect &reference, const QVector<QRect> &contents, ArrangeMode mode);

// Distribution of content rectangles between the outermost two in the
// order: the order (indexes), the gap, and each index's target top-left.
struct DistributionPlan {
    QVector<int> order;
    double gap = 0.0;
    QVector<QPoint> targets;   // per input rectangle; unmoved ones keep their top-left
};
DistributionPlan planDistribution(const QVector<QRect> &contents, ArrangeMode mode);

struct CompactLayoutItem {
    PinWindow *window = nullptr;
    QRect rect;
};

struct CompactLayoutInitialRow {
    QRect rect;
    QVector<int> indexes;
};

struct CompactLayoutPackedRows {
    bool valid = false;
    QVector<QVector<int>> rows;
};

struct CompactLayoutResult {
    bool valid = false;
    double area = DBL_MAX;
    QRect bounds;
    QVector<CompactLayoutItem> items;
};

// Geometry of one pin.
QRect getContentRect(PinWindow *pin);
QMargins getWindowContentInsets(PinWindow *pin);
QMargins getCompactArrangementInsets(PinWindow *pin);
QRect getCompactOccupiedRect(PinWindow *pin);
QPoint getWindowScreenDetectPoint(PinWindow *pin);
// Moves the window so that its content's top-left lands on r's top-left.
void moveWindowToContentRect(PinWindow *pin, const QRect &r);
void moveWindowToCompactRect(PinWindow *pin, const QRect &r);
// Moves a pin window to a top-left position (whole pixels).
void movePinWindowTo(PinWindow *pin, const QPoint &topLeft);
// The top-left corner of the next window of a cascade: a step right and down
// from the last one, inside `available`. When that would leave the area the
// cascade starts again near the area's top-left corner, a step further in at
// each new start (`restarts` counts them), from the corner again past the
// area's middle. What still does not fit moves up and left into the area; a
// window larger than the area keeps to its top-left corner.
QPoint nextCascadeTopLeft(const QPoint &last, const QSize &size, const QRect &available, int step, int *restarts);

// Sets of rectangles.
QRect getBoundingRect(const QList<PinWindow *> &pins);
QRect getBoundingRect(const QVector<QRect> &rects);
bool isAxisOverlapped(int aStart, int aEnd, int bStart, int bEnd);
int getCompactLayoutVerticalOverlap(const QRect &a, const QRect &b);
int getCompactedLeft(const QRect &r, int self, const QVector<QRect> &rects);
int getCompactedTop(const QRect &r, int self, const QVector<QRect> &rects);
// The centre with 64-bit sums, halves truncating toward zero.
QPoint rectCenter64(const QRect &r);

// Layout steps.
QVector<int> buildCompactLayoutRowScanOrder(const QVector<QRect> &rects);
int findBestCompactLayoutRowIndex(const QRect &rect, const QVector<CompactLayoutInitialRow> &rows);
void sortCompactLayoutRowByX(QVector<int> &indexes, const QVector<QRect> &rects);
QVector<CompactLayoutInitialRow> buildCompactLayoutInitialRows(const QVector<QRect> &rects);
QVector<int> buildCompactLayoutOrder(const QVector<CompactLayoutInitialRow> &rows);
QVector<int> buildCompactLayoutWidthCandidates(int minWidth, int maxWidth);
CompactLayoutPackedRows packCompactLayoutRowsForWidth(const QVector<int> &order, const QVector<QRect> &rects, int width);
QVector<QRect> buildCompactLayoutRectsFromPackedRows(const QVector<QVector<int>> &rows, const QVector<QRect> &rects);
CompactLayoutResult buildCompactLayoutResultFromRects(const QVector<CompactLayoutItem> &items,
                                                      const QVector<QRect> &rects);
CompactLayoutResult compactLayoutResultLocally(const CompactLayoutResult &result);
QVector<QRect> buildFlowCompactLayoutRects(const QVector<CompactLayoutItem> &items, int maxWidth, int maxHeight);

// Where the block of a final layout goes inside the available area,
// centred on the old bounding rectangle; false when it cannot fit.
bool placeCompactLayout(const CompactLayoutResult &layout, const QRect &oldBounds, const QRect &available,
                        QVector<QRect> *targets);
// The whole compact layout over occupied rectangles: the target occupied
// rectangles in item order, or false ("Not Enough Space").
bool planCompactLayout(const QVector<CompactLayoutItem> &items, const QRect &available, QVector<QRect> *targets);
