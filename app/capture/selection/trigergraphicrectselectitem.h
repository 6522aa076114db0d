#pragma once

// The selection of a capture: one graphics item over the whole frozen desktop
// that holds the selected rectangle, dims everything outside it, draws its
// border and anchors, and turns mouse, wheel and key input into selections.
// The capture view creates one per view, resets it for every capture, listens
// to its signals and reads the selection from it.
//
// Scene coordinates are desktop pixels from the top-left corner of the union
// of all screens; global = scene + the origin given to reset().
//
// Invariant: a selection is one device rectangle for one pair of corner
// pixels. A drawn rectangle holds the device pixel pressed and the device
// pixel released, both, whichever of the four ways it was drawn and on
// whichever monitors they lie: the same two pixels give the same rectangle,
// and a drag reaches a monitor's last column and row. Roads through it:
// a drag's moves and its release, a click without a drag (the pressed
// pixel alone) (setDrawnRect); the copy, pin, save and frames read it as
// deviceRect().

#include "rectselection.h"
#include "selectionpaths.h"
#include "zormultiscreenshot.h"
#include "zorpathpainter.h"

#include <QElapsedTimer>

#include <QGraphicsItem>
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QPoint>
#include <QRectF>

#include <functional>
#include <memory>

class ScreenShotView;
struct SelectionRecord;
class QIODevice;
class QGraphicsSceneMouseEvent;
class QGraphicsSceneWheelEvent;
class QGraphicsSceneHoverEvent;
class QKeyEvent;
class QGraphicsView;
class RectAnimationTimer;
class TrigerGraphicScene;
class UiElementFinder;
class UiElementFinderThreadWarp;
struct UiElementFinderParams;

class TrigerGraphicRectSelectItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    enum Status {
        StatusNone = 0,   // nothing selected
        StatusPreset = 1, // a proposed rectangle that follows the cursor
        StatusCustom = 2, // the user's own selection
    };

    // Result of the guarded multi-step operations.
    enum OperationOutcome {
        OperationDone = 0,
        OperationRefused = 1,
        OperationSuperseded = 2,
        OperationItemDestroyed = 3,
    };

    // What detection proposes under the cursor ("UIDetection").
    enum UiDetectionType {
        NoDetection = 0,
        OnlyWindow = 1,
        DetectionElements = 2,
    };

    static constexpr double DefaultZValue = 196608.0;
    static constexpr double RegionEditZValue = 65335.0;

    explicit TrigerGraphicRectSelectItem(ScreenShotView *view);
    ~TrigerGraphicRectSelectItem() override;

    // Starts a new capture on this item; `origin` is the global position of
    // scene point (0,0). Returns an OperationOutcome.
    int reset(QPoint origin);
    // Withdraws everything: status none, empty rectangle.
    void clear();
    // Every change of the selection rectangle passes here.
    void setRect(QRectF rect);
    void setStatus(Status status);
    void updateShape();
    // Annotation mode: the inside of a rectangle is left to the annotations.
    void setEditMode(bool on);
    void setPixelRatio(double ratio);
    void setRectRoundRadius(double radius);
    // Selects the screen under the cursor, or the whole desktop when that
    // screen is selected already.
    void selectScreen(QPoint origin);
    // Grows (delta > 0) or shrinks a proposed window rectangle by a pixel a
    // side; whether the wheel step was consumed.
    bool resizePresetWindow(int delta);
    // In element mode: a step up proposes the parent element, down its child.
    void wheelThroughElementTree(QPoint scenePoint, int delta);

    // The selection as a scene path (rounded when it has a corner radius).
    QPainterPath getCurPath() const;
    QPointF sceneMousePos() const;
    // The device pixel of a scene point: the pointer's own (the view's last
    // mouse event, zordevicepointer.h) for the point of that event, else the
    // one whose top-left corner is nearest.
    QPoint devicePixelAt(const QPointF &scenePoint) const;
    // The scene point of that device pixel's top-left corner.
    QPointF devicePixelCorner(const QPointF &scenePoint) const;
    // The device pixels of the selection: those between the device pixels
    // the drag that drew it pressed and ended on, or those a move or resize
    // by the pointer or the keys left it on (setDeviceRect), across monitors
    // of different ratios too; once anything else set the rectangle, those
    // of the rectangle as it lies on the monitor of its centre.
    QRect deviceRect() const;
    // The device pixels of the whole desk (every monitor's bounding box),
    // which moves and resizes keep the selection inside.
    QRect deskDeviceRect() const;
    // The selection becomes exactly these device pixels, placed in the scene
    // as the monitor of one of its corners shows them; false (nothing
    // changed) for pixels no such rectangle of the scene holds.
    bool setDeviceRect(const QRect &device);
    // The rectangle as the monitor holding device point `on` shows the
    // selection (scene coordinates): its device pixels mapped by that one
    // monitor's ratio, reaching past it where the selection goes on onto
    // another monitor.
    QRectF rectOnMonitorOf(const QPoint &on) const;
    // Whether the selection's device pixels lie on monitors that show them
    // at different places of the scene (other ratios), each drawing its own
    // part (rectOnMonitorOf).
    bool liesAcrossMonitors() const;
    // A drag draws the rectangle between the device pixels it pressed and
    // is at now.
    void setDrawnRect(const QPoint &pressed, const QPoint &pointer);
    // The point of the device drag (mDeviceDrag) a device pixel of the
    // pointer stands for.
    QPointF deviceDragPoint(const QPoint &device) const;
    bool isShiftHoldDown() const;
    bool isSpaceHoldDown() const;
    bool isAltHoldDown() const;

    bool hasFreeSelectPath() const { return !mFreeSelectPath.isEmpty(); }
    bool usesPathInteraction() const;
    bool hasCompletedSelection() const;
    QColor selectionBorderColor() const;
    // The rectangle grown outward so that a border of the set width lies just outside it.
    QRectF warpForDrawRect(const QRectF &rect) const;

    // What the view reads.
    Status status() const { return mStatus; }
    QRectF curRect() const { return mCurRect; }
    double borderMargin() const { return mBorderMargin; }
    double roundRadius() const { return mRoundRadius; }
    double pixelRatio() const { return mPixelRatio; }
    double borderWidth() const { return mBorderWidth; }
    ZorMultiScreenShot::SelectMode selectMode() const { return mSelectMode; }
    const QPainterPath &freeSelectPath() const { return mFreeSelectPath; }
    ZorMultiScreenShot::RegionOperation regionOperation() const { return mRegionOperation; }
    QPoint screenOrigin() const { return mScreenOrigin; }
    bool isEditMode() const { return mEditMode; }
    bool isMoving() const { return mMoving; }
    int uiDetectionType() const { return mUiDetectionType; }
    // The handles; the view sets its aspect ratio for a fixed-ratio selection.
    RectSelection &rectSelection() { return mRectSelection; }
    const RectSelection &rectSelection() const { return mRectSelection; }
    // Cleared by the view when it restores a selection, so that detection
    // does not move it.
    void setUiDetectionActive(bool on) { mUiDetectionActive = on; }
    bool isUiDetectionActive() const { return mUiDetectionActive; }

    // Overlay drawing: the region as drawn, its cached dimming and border,
    // guide lines and their repaint strips.
    QPainterPath getDrawingFreeSelectScenePath() const;
    // Clears the shape out of the cached dimming within `dirty`; the area changed.
    QRectF refreshFreeSelectPreviewMaskImage(const QPainterPath &dirty);
    void refreshFreeSelectBorderPixmap();
    void setShowAuxiliary(bool show);
    bool isShowAuxiliary() const { return mShowAuxiliary; }
    void updateRectIndicatorLine(QRectF oldRect, QRectF newRect);
    void updateMouseIndicatorLine(QPointF oldPos, QPointF newPos);
    bool shouldShowCornerAdjuster() const;

    // Window and element detection under the cursor. One detector (a worker
    // thread) per capture; scene points, and rectangles whose edges lie on
    // the device pixel edges of what was found.
    // Starts the detector; its first answer is taken when it comes (at once
    // for the program's own windows). 0 done, 1 superseded by a newer
    // operation, 2 item destroyed.
    int initUiElementFinder(QRectF &initialRect, quint64 serial);
    void refreshUiDetectionType();
    void refreshPresetRect(QPoint scenePoint);
    void applyInitialDetectedRect(QRectF rect);
    void applyDetectedRect(QRectF rect);
    QRectF adjustDetectedRect(QRectF rect) const;
    // A blocking lookup for callers outside the selection.
    QRectF getUiElementFinderRect(QPoint scenePoint);
    void switchDetWinOrEle();
    void suspendUiDetectionForModeSwitch();
    void resumeUiDetectionAfterModeSwitch();
    // The window under the selection, for the capture's metadata.
    QString getRectWinTitle();
    QString getRectWinProcessName();
public Q_SLOTS:
    // A detector answer: the rectangle found and the point asked. Public so
    // that tests can hand in late answers.
    void onUiElementDetected(QRectF rect, QPoint point);

public:
    bool hasUiDetector() const { return mUiDetector != nullptr; }
    bool hasDetectedRect() const { return mHasDetectedRect; }

    // Tests put a finder of their own behind the detector; an empty factory
    // restores the real finder.
    using UiElementFinderFactory = std::function<std::unique_ptr<UiElementFinder>(const UiElementFinderParams &)>;
    static void setUiElementFinderFactory(UiElementFinderFactory factory);

    // Select modes and region edits. The mode-changing operations return an
    // OperationOutcome.
    int setSelectMode(ZorMultiScreenShot::SelectMode mode);
    static void saveDefaultSelectMode(ZorMultiScreenShot::SelectMode mode);
    bool canSwitchSelectMode() const;
    // Adds a shape to the selection (RegionUnite) or cuts one out of it
    // (RegionSubtract); the next shape drawn or picked completes the edit.
    int beginRegionEdit(ZorMultiScreenShot::RegionOperation operation);
    // Combines a finished shape (scene coordinates) with the base; whether it took it.
    bool completeRegionEdit(const QPainterPath &path);
    // Ends a region edit with the base selection restored.
    void cancelRegionEdit();
    void clearRegionEdit();
    // The base combined with `path`, for previews.
    QPainterPath applyRegionOperation(const QPainterPath &path) const;
    const QPainterPath &regionEditBasePath() const { return mRegionEditBasePath; }
    // A region in scene coordinates becomes the selection.
    void setFreeSelectPath(const QPainterPath &scenePath);
    void clearFreeSelectPath();
    QPainterPath getFreeSelectScenePath() const;
    void clearFreeSelectPreviewMaskImage();
    bool finishPolygonSelection();

    // The selection as a byte record for the selection history, and back.
    // A record without a rectangle is refused and changes nothing.
    bool saveToFile(QIODevice *device) const;
    QByteArray saveToByteArray() const;
    bool loadFromFile(QIODevice *device);
    bool loadFromByteArray(const QByteArray &bytes);
    // The rectangle (and corner radius) of a record, without an item.
    static QRect getRectFromByteArray(const QByteArray &bytes, double *radius = nullptr);
    bool isFreeDrawing() const { return mFreeDrawing; }
    bool isPolygonDrawing() const { return mPolygonDrawing; }
    const ZorMultiScreenShot::FreeSelectPathBuilder &freeSelectBuilder() const { return mFreeSelectBuilder; }
    const ZorMultiScreenShot::PolygonSelectPathBuilder &polygonSelectBuilder() const { return mPolygonSelectBuilder; }
    // Starts the element finder of a rectangle mode and waits for its first
    // answer; returns a FinderStartResult. Without one nothing is waited for.
    void setUiElementFinderStart(std::function<int()> start) { mUiElementFinderStart = std::move(start); }

    // QGraphicsItem
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF &point) const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

Q_SIGNALS:
    void sigSectionChangeBegin();          // a user drag of the selection begins
    void sigSectionChange();               // the custom selection changed
    void sigSectionChangeEnd();            // a user change of the selection is complete
    void sigSectionPresetChange();         // the proposed rectangle changed
    void sigSectionReset();                // the selection was withdrawn
    void sigRoundRadiusChange(double radius); // the corner radius was dragged
    void sigSelectModeChanged();

public Q_SLOTS:
    // The shadow or border effect shown round the live selection.
    void setPreviewShadowOrBoard(bool enable);
    void updateShadowOrBoard();
    // The scene's mouse moved: repaints the mouse guide lines.
    void onMousePointUpdate(QPointF newPos, QPointF oldPos);

public:
    // Input handlers, public so that the view and tests can drive them with
    // scene positions.
    bool leftMousePressEvent(QPointF pos, QGraphicsSceneMouseEvent *event);
    void leftMouseMoveEvent(QPointF pos, QGraphicsSceneMouseEvent *event);
    void leftMouseReleaseEvent(QPointF pos, QGraphicsSceneMouseEvent *event);
    void rightMouseReleaseEvent(QPointF pos, QGraphicsSceneMouseEvent *event);
    // Snaps a point that lies on an edge onto that edge.
    QPoint adjustMousePos(QPoint point) const;
    void clearCornerAdjusterHoverState();

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    friend class ScreenShotView;
    friend class TestSelectionOverlay;

    // Steps of the selection and its drawing.
    void applyBorderMetrics(double ratio);
    void repaintRectChange(const QRectF &oldRect, const QRectF &newRect);
    void announceRectChange();
    bool cornerAdjustersAvailable() const;
    QPointF cornerAdjusterPoint(int corner) const;
    void trackCornerHover(const QPointF &pos);
    void dragCornerTo(const QPointF &pos);
    int paintFlags() const;
    void drawExcludeRectMask(QPainter *painter, const QRectF &exposed);
    void drawSelectBoard(QPainter *painter, bool withEdgeMarkers);
    void drawRoundedRect(QPainter *painter, QRectF rect, double radius) const;
    void drawFreeSelectBoard(QPainter *painter);
    void drawCornerAdjusters(QPainter *painter, const QRectF &rect);
    void drawMoveGuide(QPainter *painter);
    void drawAuxiliary(QPainter *painter);
    void connectOverlay();
    void resetOverlayDrawing();
    bool isRectInteraction() const;
    QString invalidMouseState(const char *method, const char *what, QGraphicsSceneMouseEvent *event) const;
    // Path and region input.
    bool pathMousePress(const QPointF &pos);
    void pathMouseRelease(const QPointF &pos);
    void pathHover(const QPointF &pos);
    void moveRegionBy(const QPointF &delta);
    void extendFreeStroke(const QPointF &pos);
    void finishFreeStroke(const QPointF &pos);
    // Drops the region or the shape in progress; false when the item or
    // the operation went away meanwhile (with a warning naming the step).
    bool withdrawRegion(const char *clearingStep, const char *resettingStep);
    void stopWindowDetection();
    // A rectangle mode's start: the detection type for the mode, the element
    // finder, then the proposal under the cursor; an OperationOutcome.
    int proposeUnderCursor(const char *method);
    SelectionRecord selectionRecord() const;
    bool restoreSelection(const SelectionRecord &record);
    void hideSelectionPreview();

    // What the scene knows: the first view, pixel ratios, the mouse and held keys.
    QGraphicsView *firstView() const;
    TrigerGraphicScene *triggerScene() const;
    double scenePixelRatio(const QPointF &scenePoint) const;

    // Calls into the owning view.
    int viewShotStatus() const;
    bool viewIsQuickShot() const;
    Qt::MouseButton viewQuickShotButton() const;
    QPoint viewQuickShotStartPos() const;
    bool viewQuickShotShowsMask() const;
    void viewEndQuickShot();
    void viewExitShot();
    void viewSetShotRect(const QRect &rect);

    // Detection steps.
    void stopUiDetector();
    void resetUiDetectorCache();
    QPoint cursorScenePos() const;
    // The control under the point in one of the program's own windows (the
    // settings window, a pin), from its own window list: the finder may not
    // ask this process's tree while the GUI thread is busy.
    QRect ownWindowElementAt(QPoint scenePoint) const;

    int mUiDetectionType = DetectionElements;
    Status mStatus = StatusNone;
    QRectF mCurRect;
    double mRoundRadius = 0.0;
    QPoint mScreenOrigin;
    QPoint mPressPoint;
    // The press of a new rectangle on the device pixel corner the server
    // has the pointer at: under a fractional ratio no whole logical pixel
    // lies there.
    QPointF mPressCorner;
    QPoint mPressDevice; // the device pixel of mPressCorner
    QPoint mLastDevice;  // the device pixel of the last drag step
    // The device pixels a drag drew, moved or resized, and the rectangle
    // they were placed as; they hold while the selection is that rectangle.
    QRect mDrawnDevice;
    QRectF mDrawnDeviceAs;
    // A drag of an existing rectangle's edge or inside, worked out on its
    // device pixels with the pointer's device pixel (zordevicepointer.h):
    // the pixels under the pointer on every monitor, whatever its ratio.
    RectSelection mDeviceDrag;
    bool mDeviceDragging = false;
    QPoint mLastPoint;
    QPointF mMoveOffset; // edge offset of the press that began a move
    RectSelection mRectSelection;
    ZorMultiScreenShot::SelectMode mSelectMode = ZorMultiScreenShot::SelectRect;
    QPainterPath mFreeSelectPath;
    ZorMultiScreenShot::RegionOperation mRegionOperation = ZorMultiScreenShot::RegionNone;
    UiElementFinderThreadWarp *mUiDetector = nullptr;
    bool mHasDetectedRect = false;
    // True while the proposal's movement sets the rectangle.
    bool mAnimationStep = false;
    QRectF mLastDetectedWindowRect;
    int mWindowRectGrowth = 0;
    bool mLeftPressed = false;
    bool mEditMode = false;
    bool mMoving = false;
    quint64 mOperationSerial = 0;
    QRectF mBoundingRect;
    QPainterPath mShapePath;
    bool mUiDetectionActive = true;
    int mHoverCorner = -1;
    int mActiveCorner = -1;
    bool mCornerHovered = false;
    double mPixelRatio = 1.0;
    double mBorderWidth = 4.0;
    double mSizeLabelMinSide = 100.0;
    double mBorderMargin = 8.0;
    ScreenShotView *mView = nullptr;
    // Moves the proposed rectangle smoothly between detected rectangles.
    RectAnimationTimer *mRectAnimationTimer = nullptr;

    // Free-hand and polygon regions as they are drawn, and a region edit's base.
    ZorMultiScreenShot::FreeSelectPathBuilder mFreeSelectBuilder;
    ZorMultiScreenShot::PolygonSelectPathBuilder mPolygonSelectBuilder;
    QPainterPath mRegionEditBasePath;
    // Overlay drawing caches and state.
    QPixmap mFreeSelectBorderPixmap;
    QPointF mFreeSelectBorderPixmapPos;
    QPainterPath mFreeSelectBorderPixmapPath; // the region the border pixmap shows
    QImage mFreeSelectPreviewMaskImage;
    QPointF mFreeSelectPreviewMaskPos;
    QPointF mFreeSelectPrevPoint;
    QPointF mFreeSelectCurPoint;
    bool mShowAuxiliary = false;
    QPixmap mCornerAdjusterPixmap;
    int mPreviewShadowBoardState = 0;
    std::unique_ptr<ZorPathPainter> mPathPainter;
    double mIndicatorMinWidth = 3.0;
    QRectF mRegionEditBaseRect;
    QElapsedTimer mFreeSelectTimer;
    bool mFreeDrawing = false;
    bool mPolygonDrawing = false;
    bool mMovingRegion = false;
    // The drag draws a new rectangle: the pointer is its far edge.
    bool mDrawingNewRect = false;
    std::function<int()> mUiElementFinderStart;
};
