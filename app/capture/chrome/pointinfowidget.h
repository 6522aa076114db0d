#pragma once

// The cursor magnifier: a small floating window that follows the cursor with
// an enlarged picture of the pixels round it, the cursor coordinates, the
// colour of the centre pixel in the user's colour format and key hints. The
// graphics view creates, feeds and deletes it.

#include "zorcolorformatlist.h"
#include "zorscreen.h"

#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QGraphicsScene;
class QLabel;
class QVBoxLayout;

// The root's device pixels `device` as the scene shows them, one pixmap
// pixel for each, rendered with the magnifier's content flags: each
// monitor's part mapped by that monitor, so that a rectangle across a seam
// between monitors of different ratios shows every device pixel once; one
// on a single monitor or partly on none mapped by the screen holding device
// pixel `on` (past its edge at its ratio). Through the scene's first view,
// or for a scene without a view with the scene's (0,0) at the global
// logical point viewlessOffset. Callers: the magnifier's picture and the
// colour an annotation tool picks from the capture.
QPixmap sceneDevicePixels(QGraphicsScene *scene, const QRect &device, const QPoint &on, const QPoint &viewlessOffset);

// The enlarged device pixels round the focus pixel with grid, cross and a
// framed centre pixel: one cell for each device pixel the scene shows on
// the screen, on any monitor at any ratio (a cell for a logical point
// would merge two device pixels at ratio 2 and skip the odd ones).
class ZoomWidget : public QWidget
{
public:
    explicit ZoomWidget(QWidget *parent);

    void setScene(QGraphicsScene *scene) { mScene = scene; }
    // The device pixel of the root in the middle.
    void setFocusPixel(const QPoint &device) { mFocusPixel = device; }
    QPoint focusPixel() const { return mFocusPixel; }
    // The global logical point of the scene's view's top-left, for a scene
    // without a view.
    void setScreenOffset(const QPoint &offset) { mScreenOffset = offset; }
    // Logical size of one magnified pixel.
    void setPixelSize(double size);
    double pixelSize() const { return mPixelSize; }
    int cellsAcross() const { return mCellsAcross; }
    int cellsDown() const { return mCellsDown; }

    // Renders the scene round the focus point; the colour of its pixel.
    QColor refreshMagnifiedPixmap();
    QSize sizeHint() const override;

    static void drawDoubleBorder(QPainter *painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const QPainterPath &gridPath();

    QPixmap mMagnifiedPixmap;
    QPoint mFocusPixel;
    QPoint mScreenOffset;
    QPointF mSubPixelOffset;
    int mCellsAcross = 15;
    int mCellsDown = 9;
    double mScale = 1.0;
    double mPixelSize = 11.0;
    QGraphicsScene *mScene = nullptr;
    QColor mCrossColor;
    QPainterPath mGridPath;
};

// The swatch of the centre pixel's colour.
class CenterColorBlock : public QWidget
{
public:
    explicit CenterColorBlock(QWidget *parent);
    void setColor(const QColor &color);
    QColor color() const { return mColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor mColor = Qt::white;
};

// The dark box behind the read-outs, styled by the magnifier's style
// sheet. The window is translucent and its partly transparent background
// would blend with what the box showed before: each repaint first clears
// its area, so a shorter text leaves nothing of the longer one.
class ReadoutBackground : public QWidget
{
public:
    explicit ReadoutBackground(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class PointInfoWidget : public QWidget
{
public:
    PointInfoWidget(QWidget *parent, QGraphicsScene *scene);

    static QString coordinateModeStorageKey();
    static QString colorFormatStorageKey();

    // Written by the views.
    void setFocusPoint(const QPoint &point) { mFocusPoint = point; }
    QPoint focusPoint() const { return mFocusPoint; }
    void setScreenOffset(const QPoint &offset, bool followCursor);
    QPoint screenOffset() const { return mScreenOffset; }
    bool followsCursor() const { return mFollowCursor; }
    void setShotRect(const QRect &rect) { mShotRect = rect; }
    QRect shotRect() const { return mShotRect; }

    ZoomWidget *zoomWidget() const { return mZoom; }
    CenterColorBlock *colorBlock() const { return mColorBlock; }
    ColorFormatItem colorFormat() const { return mColorFormat; }
    bool useRelativeCoordinate() const { return mUseRelativeCoordinate; }
    QLabel *coordinateLabel() const { return mLblPos; }
    QLabel *colorLabel() const { return mLblColor; }
    QLabel *coordinateModeHint() const { return mCoordinateModeHint; }

    // Focus point, picture, colour, texts and position for the scene point;
    // following the cursor, the picture is round the device pixel under the
    // pointer (zorDevicePointerAtKey: at a key, where it was pressed), as the
    // coordinate text is.
    void refreshMagnifier(const QPoint &focusPoint);
    void refreshColorText();
    void refreshCoordinateText(const QPoint &focusPoint);
    void refreshCoordinateLabelStyle();
    // The point the coordinate label shows.
    QPoint coordinatePoint() const;
    // The colour text of a colour in the current format.
    QString colorText(const QColor &color) const;
    bool isRelativeCoordinateAvailable() const;
    bool toggleCoordinateMode();
    void switchToNextColorFormat();
    void moveNearCursor(const QPoint &globalCursor);
    void applyPixelRatio(double ratio);
    // A global rectangle the magnifier keeps off (the capture's actions bar);
    // an empty one keeps none.
    void setKeepClearRect(const QRect &rect) { mKeepClear = rect; }
    QRect keepClearRect() const { return mKeepClear; }
    // Where a magnifier of this size goes for the cursor: below and right of
    // it at the offset, mirrored where the screen's edge ends it or where it
    // would cover keepClear (an invalid screen has no edges).
    static QPoint placementNearCursor(const QPoint &cursor, const QSize &size, const QPoint &offset,
                                      const QRect &screen, const QRect &keepClear);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void setUpHints();
    QPoint plainPoint() const;
    // The device pixel of the root the picture is round.
    QPoint focusPixel() const;
    QPoint relativePoint() const;

    QGraphicsScene *mScene = nullptr;
    ZoomWidget *mZoom = nullptr;
    QWidget *mLabelBg = nullptr;
    QVBoxLayout *mLabelLayout = nullptr;
    QLabel *mLblPos = nullptr;
    QWidget *mColorBoxContainer = nullptr;
    CenterColorBlock *mColorBlock = nullptr;
    QLabel *mLblColor = nullptr;
    QLabel *mLblTips2 = nullptr;
    QLabel *mLblTip1 = nullptr;
    QLabel *mCoordinateModeHint = nullptr;

    double mAppliedRatio = 0.0; // 0 until first placed
    QPoint mCursorOffset;
    QPoint mScreenOffset;
    bool mFollowCursor = true;
    QPoint mFocusPoint;
    ZorScreen mCurrentScreen;
    QRect mScreenRect;
    ColorFormatItem mColorFormat;
    QRect mShotRect;
    QRect mKeepClear;
    bool mUseRelativeCoordinate = false;
};
