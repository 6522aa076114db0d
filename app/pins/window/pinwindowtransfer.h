#pragma once

// The geometry layer of every pin: where a new pin goes, how its content is
// zoomed, rotated and mirrored, how large and where its window is, its
// opacity and lock, and how it keeps to an existing screen. Everything that
// lasts lives in the meta values; the window geometry is derived from them.

#include "pinwindowbase.h"
#include "rectselection.h"
#include "zorgesturewarp.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QTransform>

#include <functional>
#include <memory>

class MouseThroughCtrl;
class PinTitle;
class RoiRegionSelectItem;
class QDrag;
class QGraphicsSceneMouseEvent;
class QMimeData;
class QPinchGesture;
class QScreen;
class ScaleOpacityIndicateItem;

// A copy of the pixmap scaled so that its longer side is at most maxSide,
// painted at that opacity; smaller pixmaps come back unchanged.
QPixmap PixmapSetOpacityAndResizeToToMaxSideLen(const QPixmap &pixmap, float opacity, int maxSide);

class PinWindowTransfer : public PinWindowBase, public ZorGestureWarp
{
    Q_OBJECT
public:
    static constexpr int kMinSide = 32;
    static constexpr double kCreateFitFraction = 0.95;
    static constexpr double kDisplayFitFraction = 0.8;
    static constexpr double kPixelRatioZoomBase = 0.6;
    // Ratios closer than this count as the same screen scale.
    static constexpr double kPixelRatioTolerance = 0.01;
    // The content is drawn again this long after the last window move.
    static constexpr int kMoveOrResizeSettleMs = 200;
    static constexpr const char *kWinOpacity = "WinOpacity";
    static constexpr const char *kWinOpacityBeforePenetration = "WinOpacityBeforePenetration";
    static constexpr const char *kWinRotateAngle = "WinRotateAngle";
    static constexpr const char *kWinFlip = "WinFlip";
    static constexpr const char *kWinKeepRatio = "WinKeepRatio";
    static constexpr const char *kCenterPos = "CenterPos";
    // The picture's logical size where the ratio does not divide its device
    // pixels (a 603 px wide copy at ratio 2 is 301.5 wide); absent otherwise.
    static constexpr const char *kSrcExactSize = "SrcExactSize";
    static constexpr const char *kTransform = "Transform";
    static constexpr const char *kRoi = "ROI";
    // Drags start once the pointer went this far, except moves and resizes.
    static constexpr int kDragThreshold = 16;
    // A refused drag of a locked pin tells why beyond this distance.
    static constexpr int kLockedTipDistance = 48;
    static constexpr int kDragImageMaxSide = 256;
    static constexpr double kMinOpacity = 0.1;
    static constexpr double kMaxScale = 100.0;
    static constexpr int kWheelIntervalMs = 50;
    // A touch-pad reaches the pin as wheel deltas below one notch; they add
    // up to whole notches.
    static constexpr int kWheelNotch = 120;
    static constexpr int kKeyMoveRepeatMs = 99;
    static constexpr double kKeyMoveAcceleration = 1.1;
    static constexpr double kKeyMoveMaxFactor = 30.0;
    static constexpr int kTipDurationMs = 1000;
    // Thumbnails: the shorter side in logical pixels at ratio 1, the
    // smallest region a selection may choose, the Shift-wheel scroll per
    // notch, and the anchor that stands for the content centre.
    static constexpr double kThumbnailBaseSide = 60.0;
    static constexpr double kMinRoiSelection = 24.0;
    static constexpr double kRoiScrollPerNotch = 48.0;
    static constexpr int kNoAnchor = -2147483647 - 1;
    static constexpr const char *kRoiStandardImageSize = "RoiStandardImageSize";
    static constexpr const char *kNormalSavedScale = "NormalSavedScale";
    static constexpr const char *kRoiSavedScale = "RoiSavedScale";
    static constexpr const char *kIsRoiFromSelection = "IsRoiFromSelection";

    // The pointer interaction in progress: the code of its press, what the
    // drag does, and the press itself until the pointer went past the
    // drag threshold.
    struct DragActionData
    {
        int actionCode = 0;
        std::function<void(int, QMouseEvent *)> start;
        std::function<void(int, QMouseEvent *)> move;
        std::function<bool(int, QMouseEvent *)> end;
        std::unique_ptr<QMouseEvent> pendingPress;
        void init(QMouseEvent *press);
        void reset();
    };

    explicit PinWindowTransfer(QWidget *parent = nullptr);
    ~PinWindowTransfer() override;

    // Where a new pin of that size goes: the capture position or the
    // "PinPosition" rule. Halves truncate toward zero.
    static QPoint placementTopLeft(int mode, const QSize &size, const QPoint *capturePos, const QPoint &cursor,
                                   const QRect &primaryScreen, const QRect &cursorScreen);
    // The window around a content rectangle, each edge rounded half away from zero.
    static QRect windowGeometryFor(const QRectF &content, int margin);
    // Qt places windows and widgets on whole logical pixels, a picture stands
    // on the device pixels it came from: the distance, in logical pixels,
    // from the view's first device pixel (at `viewDevice`) to the content's
    // (at `contentDevice`), kept within [0, 1) by moving the view's place
    // (`viewPos`, logical) by whole pixels.
    static double contentOffsetInView(int contentDevice, double viewDevice, double ratio, int *viewPos);
    // The zoom that fits the size into `fraction` of the screen (1.0 when it fits).
    static double fitScale(const QSizeF &size, const QRect &screen, double fraction);
    // The zoom factor after moving from ratio r0 to ratio r1.
    static double pixelRatioZoom(double r0, double r1);
    // Whether the screen is the content's own: it holds the content's centre.
    // A pin whose screen has gone (a monitor turned off) is brought wholly
    // onto a remaining one, not left hanging over its edge.
    static bool isDisplayedOn(const QRect &content, const QRect &screen);
    // Where content shown through `transform` lands when it is zoomed by
    // `factor` so that the content point under `cursor` stays under it.
    static QRectF zoomedAboutCursor(const QRectF &content, const QTransform &transform, const QRectF &sceneRect,
                                    const QPoint &cursor, double factor);

    Q_INVOKABLE double scaleValue() const;
    void setScaleValue(double value, bool showIndicator);
    double getMinScaleValue() const;
    Q_INVOKABLE void setRotateAngle(int rotateAngle, bool keepCenter = false);
    Q_INVOKABLE void resetTransform();
    Q_INVOKABLE void setFlip(int xflip, int yflip);
    void changePinSize(const QSize &size);
    Q_INVOKABLE void setKeepRatio(bool keep);
    QRect getContentRect() const;
    QRectF contentRectF() const { return m_contentRect.rect(); }
    Q_INVOKABLE void setWindowOpacity(double level, bool showTooltips = true);
    double windowOpacityValue() const;
    Q_INVOKABLE bool isLocked() const;
    Q_INVOKABLE void setLocked(bool locked);
    Q_INVOKABLE void setLockedDirect(bool locked);
    Q_INVOKABLE void setMousePenetration(bool on) override;

    // What the pin shows (false) or its content at its own size (true).
    virtual QPixmap getExportPixmap(bool rawSize);
    // The kind's mime data with the recorded text forms; the caller owns it.
    virtual QMimeData *getExportMimeData(QMouseEvent *event, QPixmap *pixmap);
    bool hasMimeHtml() const;
    bool hasMimeText() const;

    bool shouldAdjustByMouse();
    bool isOnlyLocked() const;
    bool testLockedFlag(int flag) const;
    bool isMouseEventWithoutFloatLayer(QMouseEvent *event) const;
    bool isMouseEventWithoutFloatLayer(QGraphicsSceneMouseEvent *event) const;
    void resetScaleAndOpacity(const QPoint &globalAnchor);
    void setScaleValueByWheel(const QPoint &globalPoint, int anchorType, double zoom);
    const DragActionData &dragAction() const { return m_dragAction; }
    void cancelDragAction() { m_dragAction.reset(); }
    void makeSureOnTheScreen();
    ScaleOpacityIndicateItem *indicator() const { return m_indicator; }
    PinTitle *titleWidget() const { return m_title; }
    MouseThroughCtrl *mouseThroughCtrl() const { return m_mouseThrough; }
    // Places the penetration bar beside the pin on the nearest screen.
    void updateMouseThroughCtrlGeometry();
    void setVisible(bool visible) override;
    // Puts the title under (or above) the pin; an empty title removes it.
    void setTitle(const QString &title);
    // Test seam: the process-wide clock of the key moves and the touch-pad sum.
    static void setInteractionClockForTests(std::function<qint64()> clock);

    Q_INVOKABLE void addOpacity(double step0to1);
    Q_INVOKABLE void moveWindowBy(int dx, int dy);
    Q_INVOKABLE void moveWindowCenterBy(int x, int y);
    Q_INVOKABLE void simulateWheel(int delta);
    Q_INVOKABLE void enterChangeTitleState();
    Q_INVOKABLE bool isMagnifierVisible() const;
    Q_INVOKABLE bool setMagnifierVisible(bool on);
    Q_INVOKABLE bool copyMagnifierColor();
    Q_INVOKABLE bool copyMagnifierCoordinate();
    Q_INVOKABLE bool switchMagnifierColorFormat();

    bool ZorGestureWarpPinchTriggered(QPinchGesture *gesture) override;
    bool ZorGestureWarpTwoPointDoubleTapTriggered(QPointF point) override;

    void autoFitToScreen(double fraction);
    // Whether every device pixel of a window's logical rectangle is on some
    // monitor.
    static bool onTheDesk(const QRectF &content);
    void MakeSureDisplayed();
    void adjustPixelRatioToCurrentScreen();
    double pixelRatio() const { return m_pixelRatio; }
    // The pin is being dragged onto a screen of that ratio: its zoom follows
    // the ratio while the content point under the cursor stays under it.
    virtual void onPixelRatioChanged(double newRatio);
    // A joint move carried the pin to a screen of this ratio (its scale is
    // already adjusted): records it without laying the pin out again.
    void setPixelRatioAfterMultiSelectMove(double ratio);
    // The interface scale at a desktop point.
    static double pixelRatioAt(const QPoint &point);
    // The union of all screens.
    static QRect wholeDesktop();
    // Test seam: where pixelRatioAt reads, so that one platform screen can
    // stand for screens of different ratios.
    static void setPixelRatioSourceForTests(std::function<double(const QPoint &)> source);

    // While the window moves the scene's own changes are not drawn; the
    // content is drawn again once the window has rested for a moment.
    void enterMoveOrResize();
    bool isMovingOrResizing() const { return m_moveOrResizeTimer.isActive(); }
    // Applies the "DesktopDisplayMode" setting to the window.
    void applyDesktopPlacement();
    void refreshTransform();

    // Thumbnail display: the pin shows only the region "ROI" of its content.
    Q_INVOKABLE virtual void setDisplayMode(int mode, QPoint globalPos);
    Q_INVOKABLE void setDisplayMode(int mode) { setDisplayMode(mode, QPoint(0, 0)); }
    Q_INVOKABLE void setDisplayRoiMode(bool enable);
    Q_INVOKABLE bool isDisplayRoiMode() const;
    Q_INVOKABLE QRectF getDisplayRoi() const;
    Q_INVOKABLE void setDisplayRoi(QRect roi);
    bool isThumbnailAllowed() const { return m_thumbnailAllowed; }
    void setThumbnailAllowed(bool allowed) { m_thumbnailAllowed = allowed; }
    // The region as shown now and the rectangle the whole source would
    // take, both in global coordinates around the content centre.
    void getRoiTransform(QRectF &roiRect, QRectF &wholeRect) const;
    void setRoiContentScaleValue(const QPointF &globalPoint, double value);
    bool scrollRoiVerticallyByWheel(QWheelEvent *event);
    void onRoiRegionSelectStart(int code, QMouseEvent *event);
    void onRoiRegionSelectMove(int code, QMouseEvent *event);
    bool onRoiRegionSelectEnd(int code, QMouseEvent *event);
    void onRoiRegionAdjustStart(int code, QMouseEvent *event);
    void onRoiRegionAdjustMove(int code, QMouseEvent *event);
    void persistRoiPersistState();
    void restoreRoiPersistState();
    QPointF mapGlobalPointToImage(const QPointF &point, const QTransform &transform, const QRectF &sceneRect) const;
    QPointF mapImagePointToGlobal(const QPointF &point, const QTransform &transform, const QRectF &sceneRect) const;
    RoiRegionSelectItem *roiSelectItem() const { return m_roiSelectItem; }

Q_SIGNALS:
    void sigOpacityChanged(double opacity);
    void sigEnterMoveOrResize();
    void sigLeaveMoveOrResize();
    void sigViewScaleChanged();

public Q_SLOTS:
    void onChangedTitleByUser(const QString &title);
    void leaveMoveOrResize();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool closeConfirm() override;
    bool destoryConfirm() override;
    void onWindowActivationChange() override;
    void showTips(const QString &text) override;
    void showLockedTips();
    // The display mode has changed, by the menu, a key or a drawn region.
    virtual void onDisplayModeApplied(int) {}
    // The pin now draws for a screen of another ratio.
    virtual void onPixelRatioAdopted() {}
    // The desktop point whose screen decides the ratio of content there.
    static QPoint screenProbe(const QRectF &content);

    // The kind's own data for a copy or a drag; none by default.
    virtual QMimeData *getSpecificMimeData(QMouseEvent *event, QPixmap *pixmap);
    virtual void handleMouseClickAction(QMouseEvent *event);
    virtual void onMouseHover(QMouseEvent *event);
    virtual void onMouseActionCopyText(int code, QMouseEvent *event);
    // The actions the click codes trigger; the menu layer supplies them.
    virtual void triggerCopy() {}
    virtual void triggerCopyPlainText() {}
    virtual void triggerClose() { closePin(); }
    virtual void toggleMarkBar() {}
    // The pin's menu a pointer button asks for, at the pointer.
    virtual void openMenuAtPointer(const QPoint &, const QPoint &) {}

    void onDragAdjustStart(int code, QMouseEvent *event);
    void onDragAdjustMove(int code, QMouseEvent *event);
    bool onDragAdjustEnd(int code, QMouseEvent *event);
    void onDragContentStart(int code, QMouseEvent *event);

    virtual void initWithSizeAndCapPos(const QSize &size, const QPoint *capturePos);
    // The content exactly on the logical rectangle of the device pixels it
    // was copied from (edges between logical pixels at fractional ratios).
    void placeOnDevicePixels(const QRectF &exactPlace);
    void initWithPinDataItem(PinDataItem &row) override;
    void afterDataInit() override;
    void initTransform();
    void saveData() override;
    // Left drags move the pin unless the scene wants the mouse (annotating).
    virtual bool sceneTakesMouse() const { return false; }
    // Text laid over the content under a viewport point: a left press there
    // selects text (the scene's text layer takes the mouse), not the pin.
    virtual bool hasTextAt(const QPoint &) const { return false; }
    // The pointer came over that text, resting or pressed: its first use.
    virtual void onPointerOverText(const QPoint &) {}
    // The pointer moved over the content, no button held (global position).
    virtual void onPointerOverContent(const QPoint &) {}
    // A left press beside the text: the text layer's selection goes.
    virtual void clearTextSelection() {}
    bool eventFilter(QObject *watched, QEvent *event) override;

    RectSelection m_contentRect;

private:
    bool confirmPinGoes(bool destroy);
    void syncMouseThroughCtrl(bool on);
    void followWindowPosition();
    // A pointer event over the content, handled as if it reached the window.
    void pointerFromView(QEvent *event);
    // The pointer events of the view: the pin's own unless they select text.
    bool filterViewPointer(QMouseEvent *event);
    // The I-beam over text while the pointer hovers, the pin's cursor elsewhere.
    void updateTextCursor(const QPoint &viewportPos);
    void applyHandleRules();
    // Takes the present layout as the start of the running pointer drag.
    void rememberDragStart();
    // Gives a layout whose centre went onto another screen in that screen's
    // plane; true when it did.
    bool crossOntoPlaneOf(QRectF *content, QRect *window);
    void adoptPixelRatio(double ratio);
    void repaintDuringMove();
    QPoint anchorFor(int type, const QPoint &point) const;
    QTransform reTranslated(const QTransform &transform) const;
    QSizeF sourceSize() const;
    QScreen *screenOfContent() const;
    QRectF keptInsideSource(QRectF region) const;
    bool hasStandardRoiSize() const { return m_roiStandardSize.width() > 0 && m_roiStandardSize.height() > 0; }
    // The source point under a global point, the selection drags' mapping.
    QPointF roiSourcePointAt(const QPoint &global) const;
    void applyDisplayModeEnd(int mode);
    // A resize drag of a thumbnail: the region follows the new content rectangle.
    void resizeRoiTo(const QRectF &content);
    void dropRoiSelectItem();

    double m_pixelRatio = 1.0;
    double m_initialPixelRatio = 1.0;
    bool m_adapting = false;
    QTimer m_moveOrResizeTimer;

    DragActionData m_dragAction;
    int m_movedButtons = 0;
    int m_hoverHandles = 0;
    // A text selection runs in the scene from a press on text to its
    // release; the view's events the window sees meanwhile are not the pin's.
    bool m_textGesture = false;
    bool m_textReleasePending = false;
    bool m_hoverOverText = false;
    QPointer<QDrag> m_contentDrag;
    double m_rememberedOpacity = 1.0;
    double m_rememberedZoom = 1.0;
    QPoint m_lockedPressPos;
    QTransform m_dragStartTransform;
    QRectF m_dragStartRect;
    double m_pinchStartZoom = 1.0;
    QPoint m_pinchAnchor;
    ScaleOpacityIndicateItem *m_indicator = nullptr;
    PinTitle *m_title = nullptr;
    MouseThroughCtrl *m_mouseThrough = nullptr;

    bool m_thumbnailAllowed = true;
    QTransform m_roiDragStartTransform;
    QRectF m_roiDragStartRegion;
    QPoint m_roiDragStartPoint;
    QPointF m_roiSelectionStart;
    RoiRegionSelectItem *m_roiSelectItem = nullptr;
    bool m_roiStateLoaded = false;
    QSizeF m_roiStandardSize{-1, -1};
    double m_normalSavedScale = 0;
    double m_roiSavedScale = 0;
    bool m_roiFromSelection = false;
};
