#pragma once

// A stand-alone window for one image: a zoomable, pannable canvas with the
// annotation tools, cutting of row or column strips, and the output actions
// (translate, recognise text or a table, save, quick save, copy and close)
// on a floating bar. Created with new, it shows itself and deletes itself on
// close.

#include "zordialog.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRectF>

class ActionsBar;
class BtnActionInfo;
class ImageEditGraphicsView;
class ImageEditStatusBar;
class QAbstractButton;
class QGraphicsRectItem;
class QKeyEvent;
class QLabel;
class QPushButton;
class TrigerGraphicEditManage;
class TrigerGraphicImageItem;

class ImageEditWindow : public ZorDialog
{
    Q_OBJECT
public:
    enum StripDeleteDirection {
        StripDeleteNone = 0,
        StripDeleteRows = 1,
        StripDeleteColumns = 2,
    };
    enum ResizeEdge {
        EdgeNone = 0,
        EdgeLeft = 1,
        EdgeRight = 2,
        EdgeTop = 4,
        EdgeBottom = 8,
    };

    // The zoom range of the canvas and the factor of one wheel step.
    static constexpr double kMinScale = 0.1;
    static constexpr double kMaxScale = 10.0;
    static constexpr double kWheelStep = 1.15;

    explicit ImageEditWindow(const QImage &image);
    explicit ImageEditWindow(const QString &filePath);
    ~ImageEditWindow() override;

    bool setImage(const QImage &image);
    bool loadImage(const QString &path);
    bool replaceImagePreservingView(const QImage &image);
    QRectF currentImageLogicalRect() const;

    // View operations.
    void refreshSceneRect();
    void fitImageInView();
    void centerCurrentImageWithMinMargin(double margin);
    void scaleAtPoint(const QPointF &viewportPos, double scale);
    void toggleZoomOrCenter(const QPointF &viewportPos);
    void alignScenePointToViewportCenter(const QPointF &scenePos);
    void updateGridItemGeometry();
    void updateStatusBar();
    void updateViewDragMode();
    bool handleUndoRedoShortcut(QKeyEvent *event);
    // Ctrl+C copies the edited picture and keeps the window open; a text
    // being typed keeps the key for itself.
    bool handleCopyShortcut(QKeyEvent *event);
    void setRenderingSuspended(bool suspended);
    bool isRenderingSuspended() const { return mRenderingSuspended; }
    void adjustActionsBar();
    void syncActionsBarTopmost(bool topmost);
    // Restacks the bar over the window: the window manager raises the window
    // over its bar on a click, both being kept above other windows.
    void keepActionsBarAbove();
    void updateQss();
    // The scale a wheel step of delta d leads to from scale s: one step in
    // d's direction, clamped, stopping at exactly 1 on the way across it.
    static double wheelStepScale(double s, int d);

    // The canvas as output.
    QImage renderSceneToImage();
    QImage sourceImageForRecognition() const;
    // An output image gets the ratio, and a resolution to match it when it
    // has none of its own.
    static void applyRatioAndResolution(QImage &image, double ratio);
    // 72 dpi per unit of ratio, in dots per metre.
    static int ratioDotsPerMeter(double ratio);
    void prepareForOutputAction();

    // Strip deletion.
    void startStripDeleteMode(StripDeleteDirection direction);
    void cancelStripDeleteMode();
    bool isStripDeleteModeActive() const { return mStripDirection != StripDeleteNone; }
    StripDeleteDirection stripDirection() const { return mStripDirection; }
    bool handleStripDeleteViewportEvent(QEvent *event);
    void beginStripDeleteSelection(const QPoint &pos);
    void updateStripDeleteSelection(const QPoint &pos);
    void finishStripDeleteSelection(const QPoint &pos);
    void beginStripDeleteAdjustment(const QPoint &pos, ResizeEdge edge, bool jump);
    void updateStripDeleteAdjustment(const QPoint &pos);
    void finishStripDeleteAdjustment(const QPoint &pos);
    void setStripDeleteSelection(const QRectF &rect, bool showButton);
    void clearStripDeleteSelection();
    bool isViewPosInsideImage(const QPoint &pos) const;
    ResizeEdge hitTestStripDeleteEdge(const QPoint &pos) const;
    ResizeEdge nearestStripDeleteOutsideEdge(const QPointF &scenePos) const;
    QPointF clampScenePointToImage(const QPointF &p) const;
    QRectF stripDeleteRectForScenePos(const QPointF &p) const;
    QRectF adjustedStripDeleteRectForScenePos(const QPointF &p) const;
    bool isStripDeleteRectTooSmall(const QRectF &rect) const;
    bool hasStripSelection() const { return mStripHasSelection; }
    QRectF stripSelection() const { return mStripSelection; }
    void updateStripDeletePreview(const QRectF &rect);
    void clearStripDeletePreview();
    void ensureStripDeleteCropButton();
    void setStripDeleteCropButtonVisible(bool visible);
    void updateStripDeleteCropButtonGeometry();
    void updateStripDeleteCursor(const QPoint &pos);
    void updateStripDeleteButtonState();
    void executeStripDeleteSelection();
    bool confirmStripDelete();
    bool applyStripDelete(const QRectF &rect);
    // The image without the strip, in device pixels; null when nothing or
    // everything would be cut.
    static QImage deleteStripFromImage(const QImage &image, const QRectF &rect, StripDeleteDirection direction);
    void commitStripDeleteHistory(const QImage &before, const QImage &after);
    void restoreImageFromHistory(const QImage &image);

    // Output actions.
    void translateCurrentImage();
    void copyCurrentImageOcrText();
    void recognizeCurrentImageTable();
    // Saving with the dialog and quick saving close the window only after a
    // confirmed write; true when the file was written.
    void saveWithDialog();
    bool quickSave();
    void copyAndClose();
    bool copyToClipboard();
    bool saveToFile(const QString &path);
    static bool copyImageOcrText(const QImage &image, QWidget *parent, bool deferred);
    // The six action records of the bar, declared on first use.
    static QList<BtnActionInfo *> *actionInfoList();

    // Parts, for the tests and the benchmark.
    ImageEditGraphicsView *view() const { return mView; }
    ImageEditStatusBar *statusBar() const { return mStatusBar; }
    TrigerGraphicEditManage *editManage() const { return mEditManage; }
    ActionsBar *actionsBar() const { return mActionsBar; }
    QAbstractButton *deleteRowsButton() const { return mDeleteRowsButton; }
    QAbstractButton *deleteColumnsButton() const { return mDeleteColumnsButton; }
    QPushButton *stripCropButton() const { return mStripCropButton; }
    QGraphicsRectItem *stripPreviewItem() const { return mStripPreviewItem; }
    QLabel *freezeLabel() const { return mFreezeLabel; }
    QWidget *previewBlock() const { return mPreviewBlock; }
    QPixmap pixmap() const { return mPixmap; }
    double scale() const { return mScale; }
    double pixelRatio() const { return mPixelRatio; }
    bool appFilterInstalled() const { return mAppFilterInstalled; }
    QString lastEditTypeName() const { return mLastEditTypeName; }

public Q_SLOTS:
    void onParentWindowTempHideForSaveDialog();
    void onParentWindowRestoreFromSaveDialog();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void initWindowShell();
    void initView();
    void initEditManage();
    void initActionsBar();
    void initOutputActions();
    void finishWindowInit();
    void onZoomLevelChanged(int percent);
    void onTriggered(int actionId);
    void afterTransformChange();
    bool handleViewportMouse(QEvent *event);
    void updatePointerCursor(QObject *object, QEvent *event);
    bool isOwnWidget(QObject *object) const;
    double stripMinThickness() const;
    void dropStripBand();
    void removeAppFilter();
    void closeAfterFailedRender(const char *message);

    ImageEditGraphicsView *mView = nullptr;
    TrigerGraphicEditManage *mEditManage = nullptr;
    TrigerGraphicImageItem *mImageItem = nullptr;
    ActionsBar *mActionsBar = nullptr;
    QWidget *mBodyWidget = nullptr;
    QWidget *mPreviewBlock = nullptr;
    ImageEditStatusBar *mStatusBar = nullptr;
    QLabel *mFreezeLabel = nullptr;
    QAbstractButton *mDeleteRowsButton = nullptr;
    QAbstractButton *mDeleteColumnsButton = nullptr;
    QPixmap mPixmap;
    double mScale = 1.0;
    double mPixelRatio = 1.0;
    bool mAppFilterInstalled = false;
    bool mNeedsInitialFit = true;
    bool mRenderingSuspended = false;
    int mSavedUpdateMode = 1;
    bool mPanning = false;
    QPoint mLastPanPos;
    StripDeleteDirection mStripDirection = StripDeleteNone;
    bool mStripSelecting = false;
    bool mStripAdjusting = false;
    bool mStripHasSelection = false;
    ResizeEdge mStripAdjustEdge = EdgeNone;
    QPointF mStripAnchor;
    QRectF mStripSelection;
    QGraphicsRectItem *mStripPreviewItem = nullptr;
    QPushButton *mStripCropButton = nullptr;
    QString mLastEditTypeName = QStringLiteral("Pencil");
};
