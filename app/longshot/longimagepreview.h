#pragma once

// The strip beside the capture rectangle that shows the long image growing:
// one slice of it scaled to the strip's width, the place of the current
// frame outlined in green, fades and chevrons at the ends beyond which more
// image exists. Where it goes and which slice it shows are pure functions,
// so they can be checked without windows.

#include "longshotdir.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QVector>
#include <QWidget>


struct LongImagePreviewState
{
    QSize captureSize = QSize(-1, -1); // the capture rectangle in points
    int framePos = 0;                  // the current frame inside the slice, points
    bool atHead = true;                // the slice starts at the image's start
    bool atTail = true;                // and ends at its end
};

namespace LongImagePreviewLayout {

constexpr int kGap = 15;
constexpr int kStripThickness = 200;
constexpr int kArrowReserve = 50;
constexpr int kBorderWidth = 4;

struct Screen
{
    QRect geometry;
    QRect available;
    double scale = 1; // UI scale, at least 1
};

struct Placement
{
    QRect strip;
    double uiScale = 1;
    QRect screenRect; // null when inside the rectangle
    bool placedRight = false;
    bool placedBelow = false;
    bool placedInside = false;
};

// The strip beside reference (after: right or below) on the screen that
// needs the least pushing; false when no screen has room.
bool tryPlace(const QRect &reference, bool vertical, bool after, const QSize &referenceSize,
              const QVector<Screen> &screens, Placement *out);
// The strip along the rectangle's left (vertical) or top edge.
Placement placeInside(const QRect &rect, bool vertical, const QSize &referenceSize, const QVector<Screen> &screens);
// After, then before, else inside.
Placement place(const QRect &reference, const QRect &rect, bool vertical, const QSize &referenceSize,
                const QVector<Screen> &screens);
QVector<Screen> desktopScreens();

enum Anchor { Follow = 0, Head = 1, Tail = 2 };

struct SliceRequest
{
    qint64 logicalLength = 0; // L
    int limit = 0;            // M, logical pixels the strip shows at most
    int frameLength = 0;      // d
    int frameOffset = 0;      // the stitcher's place of the frame
    Anchor anchor = Follow;
    bool hasSlice = false;
    int previousStart = 0;
    int previousFramePos = 0;
};

struct Slice
{
    bool valid = false;
    int start = 0;
    int length = 0;
    int framePos = 0; // h, logical pixels
};

// The window kept still while the frame moves in its first or second half,
// re-centred once the frame's centre crosses the middle going that way.
Slice chooseSlice(const SliceRequest &request);

// Logical pixels that fit the span for a capture of size at ratio.
int limitLength(double ratio, const QSize &captureSize, bool vertical, double uiScale, int span);

} // namespace LongImagePreviewLayout

class LongImagePreview : public QWidget
{
    Q_OBJECT
public:
    LongImagePreview(const QImage &image, LongShotDir dir, QWidget *owner);

    // A null rect means the owner's geometry; barGeometry, when valid, joins
    // the reference when the bar sits in the strip's way.
    void initGeometry(const QRect &rect, const QRect &barGeometry = QRect());
    void setPreviewImage(const QImage *image, const LongImagePreviewState &state);
    void setCaptureFrameVisible(bool visible);
    void setMatchFailed(bool failed);
    // The strip bypasses the window manager, so it stays over every managed
    // window; this stacks it right below window (a box that must be seen),
    // still over the windows below that one.
    void stackBelow(const QWidget *window);
    // Where the strip shows on the screen: its picture and border.
    QRect shownGeometry() const;
    bool isMatchFailed() const { return matchFailed; }
    bool isCaptureFrameVisible() const { return captureFrameVisible; }
    bool isPlacedInside() const { return placedInside; }
    bool isPlacedRight() const { return placedRight; }
    bool isPlacedBelow() const { return placedBelow; }
    QRect getImageRect() const { return imageRect; }
    LongImagePreviewState state() const;

    int getPreviewDisplayLimitSpan() const;
    int getPreviewLimitLength(double ratio, const QSize &captureSize) const;
    QImage createDisplayImage() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int sca(int value) const { return qRound(value * uiScale); }
    bool isVertical() const { return horizontal == LongShotDir::Vertical; }
    void drawOverflowArrow(QPainter &painter, const QRect &rect, bool atStart, const QColor &color) const;

    double uiScale = 1;
    LongShotDir horizontal;
    QRect imageRect;
    QRect screenRect;
    QImage displayImage;
    QSize referenceSize;
    QSize captureSize = QSize(-1, -1);
    int framePos = 0;
    bool atHead = true;
    bool atTail = true;
    QWidget *owner;
    bool matchFailed = false;
    bool captureFrameVisible = true;
    float displayScale = 1;
    double imageRatio = 1;
    bool placedRight = true;
    bool placedBelow = true;
    bool placedInside = false;
};
