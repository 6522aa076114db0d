#pragma once

// The capture view: the graphics view of one interactive capture. Its scene
// holds the frozen desktop, the selection and (later) the annotations; it
// runs the capture's session (statuses, start, end, regrab), the selection
// control the keys and scripts use, and the capture's output and finishing
// actions.

#include "bglayerrecord.h"
#include "quickshotparams.h"
#include "trigergraphicview.h"
#include "zorabstractshot.h"

#include <QJsonDocument>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QVector>

#include <optional>

class LoadingIndicatorItem;
class QGraphicsProxyWidget;
class QProgressBar;
class QRCodeLayer;
class ScreenShotQRCodeAction;
class QPropertyAnimation;
class ScreenShotModeButton;
class SelectModeSwitcher;
class ScreenShotBgLayer;
class ScreenShotEdit;
class ZorScreen;
class ShortcutTipsWidget;
class ShotInfoBar;
class ShotInfoButtonBar;
class TrigerGraphicRectSelectItem;

// Compared by order: a later stage of a capture has a larger value.
enum ScreenShotStatus {
    ShotIdle = 0,
    ShotNoSelection = 2,
    ShotProposed = 4,
    ShotSelecting = 8,
    ShotSelected = 16,
    ShotEditing = 32,
    ShotExited = 64,
};

class WindowsAboveCapture;

class ScreenShotView : public TrigerGraphicView, public ZorAbstractShot
{
    Q_OBJECT
public:
    ScreenShotView(ScreenShotBgLayer *layer, QWidget *parent);
    ~ScreenShotView() override;

    // Freezes the screens before the capture window exists.
    static ScreenShotBgLayer *prepareScreenShotBgLayer();
    // The capture view of the open capture window, or null.
    static ScreenShotView *openView();
    // The rectangle of an area history entry in desktop coordinates; invalid
    // before the oldest entry.
    static QRect getHistoryShotRect(int index);
    // The same on the device pixels the selection lay on, edges that whole
    // logical pixels do not hold included.
    static QRect getHistoryShotDeviceRect(int index);
    // Tab with `modifiers` for the open view when it is one of its select-mode
    // keys: sent as Tab, or Backtab with Shift; whether the view took it.
    static bool redirectControlTab(Qt::KeyboardModifiers modifiers);

    // A view built before its capture, on no layer, gets the frozen desktop
    // here, once, before refreshScreenShot().
    void attachLayer(ScreenShotBgLayer *layer);
    // Builds the info bar and the key tips panel, styled and laid out, ahead
    // of the capture; what they show is set when the capture starts.
    void prepareChrome();
    void refreshScreenShot();
    void resetStatus();
    void setStatus(ScreenShotStatus status);
    void setLoadingStatus(bool loading, const QString &text);
    bool isLoading() const { return mLoadingItem != nullptr; }
    LoadingIndicatorItem *loadingItem() const { return mLoadingItem; }

    void setCompletionAction(int action) { mCompletionAction = action; }
    int completionAction() const { return mCompletionAction; }
    void setQuickShotParams(const QuickShotParams &params) { mQuickShotParams = params; }
    QuickShotParams quickShotParams() const { return mQuickShotParams; }
    void setQuickShotEndPos(const QPoint &globalPos) { mQuickShotParams.endPos = globalPos; }
    void endQuickShot() { mQuickShotParams.isQuickShot = false; }
    QPoint desktopOrigin() const { return mDesktopOrigin; }
    ScreenShotBgLayer *bgLayer() const { return mBgLayer; }
    TrigerGraphicRectSelectItem *selectItem() const { return mSelectItem; }
    // The annotation side, made by the first Edit action; null before.
    ScreenShotEdit *shotEdit() const { return mShotEdit; }
    ScreenShotEdit *ensureShotEdit();
    bool hasAllScreenImages() const;

    QKeySequence selectModeShortcut() const;
    QKeySequence previousSelectModeShortcut() const;
    bool switchSelectModeFromShortcut(int step);
    SelectModeSwitcher *modeSwitcher();
    QList<ScreenShotModeButton *> modeButtons() const;
    void cancelPendingSelectMode();
    // Shows or hides the shadow or border preview of the selection.
    void setPreviewShadowBoardEnabled(bool enable);
    // Adds a shape to a region selection, or cuts one out of it.
    void beginCaptureAreaEdit(bool remove);

    // ZorAbstractShot
    QPixmap getRawPixmap(bool saveHistory) override;
    QString getPathVar(QString name, bool *ok) override;
    QPainterPath getShotPath() override;
    bool isPostImageProcessAllowed() const override;
    ClipMetaData getClipMetaData(const QPixmap &image) override;
    QRect getScreenCutRect() override;
    QRect getScreenCutDeviceRect() override;
    QMap<QString, QString> genPathMap() override;
    void exitShot() override;
    void refreshPreview(bool enable) override;

    // The selection record, also pushed to the area history.
    QByteArray saveAreaToHistory();
    // Keeps what the capture shows in the screenshot history; an entry shown
    // from there and output unchanged is not kept again.
    void saveToHistory();
    // Puts a selection record on the selection; false when it does not load.
    bool loadShotAreaData(const QByteArray &data);

    // Selection item signals.
    void onSectionChangeBegin();
    void onSectionChange();
    void onSectionChangeEnd();
    void onSectionPresetChange();
    void onSectionReset();
    void onEditModeEnable(bool enable);

    // The pixel ratio of the output: that of the screen holding the larger
    // part of the rectangle (the first listed on equal parts), 1.0 off screen.
    static double outputPixelRatio(const QRect &globalRect, const QList<QRect> &screens,
                                   const QList<double> &ratios);
    // Nearest-integer edges, right and bottom inclusive.
    static QRect roundedRect(const QRectF &rect, const QPointF &offset = QPointF());

    // A window opened from the capture shows above its windows and has the
    // keyboard until it closes.
    void showAboveView(QWidget *window) override;
    bool runLeftDoubleClickAction() override;
    // What the automatic mosaic asks of the capture.
    int captureStatus() const override { return int(mShotStatus); }
    void connectCaptureStatus(QObject *context, std::function<void(int)> onStatus) override;
    QJsonDocument qrCodeResultJson() const override { return getQRCodeResultJson(); }
    bool runCopyAndClose() override;
    WindowsAboveCapture *windowsAbove() const { return mWindowsAbove; }

    // The info bar beside the selection and the tips panel.
    ShotInfoBar *infoBar() const { return mInfoBar; }
    QGraphicsProxyWidget *infoBarProxy() const { return mInfoBarProxy; }
    ShortcutTipsWidget *shortcutTips() const;
    void readjustPixInfoBar();
    ShotInfoButtonBar *infoButtonBar() const { return mInfoButtonBar; }
    QGraphicsProxyWidget *infoButtonBarProxy() const { return mInfoButtonBarProxy; }
    ShotInfoButtonBar *ensureShotInfoButtonBar();
    void avoidInfoButtonBarForMarkCursor(const QPoint &viewPos);
    void onShadowPreviewPanelVisibleChanged(bool visible);
    void invalidateInfoBarPlacement() { mInfoBarPlaced = false; }
    void updateInfoBarVisibility(bool visible);

    // QR codes in the selection, detected when the Edit action runs.
    void initQrCodeDetect();
    QRCodeLayer *qrCodeLayer() const { return mQrCodeLayer; }
    ScreenShotQRCodeAction *qrCodeAction() const { return mQrCodeAction; }
    void setQRCodeText(const QString &json);

    // Cursor magnifier.
    void setPointInfoVisible(bool visible) override;
    void refreshPointInfoVisible();
    // The magnifier keeps off the actions bar wherever the bar is.
    void keepPointInfoClearOfActionsBar();
    // Whether the pointer's device pixel lies in the selection, on whichever
    // monitor either is: the selection is one device rectangle.
    bool selectionHoldsPointer() const;
    void initPointInfo();

Q_SIGNALS:
    // The selection in device pixels.
    void sigLongScreenShot(QRect deviceRect, QMap<QString, QString> varMap);
    void sigGifScreenShot(QRect deviceRect, QMap<QString, QString> varMap);
    void sigStatusChanged(ScreenShotStatus status);
    void sigExitShot();
    void sigPreviewShadowBoard(bool enable);
    void sigUpdatePreviewShadowBoard();

public Q_SLOTS:
    void close();
    void copyColor();
    void copyMouseCoordinate();
    bool copyScreenColorAndApplyToMark();
    void copyOcrText();
    void runAction(int action) override;
    void longShot();
    void gifShot();
    void setCursorVisible(bool isVisible);
    bool isCursorVisible() const;
    void showAdjustRectDialog();
    void switchColorFormat();
    void switchCoordinateMode();
    void selectScreenOrAll();
    void addCaptureArea();
    void removeCaptureArea();
    void refreshCurrentArea();
    QRect getShotScreenRect() const;
    void setShotScreenRect(QRect shotRect);
    double getShotRectRatio() const;
    void setShotRectRatio(double ratio);
    QRect getShotRect() const;
    // The device pixels the selection covers (global), each edge on the
    // nearest device pixel edge: what the label tells, a copy holds and a
    // pin shows.
    QRect getShotDeviceRect() const;
    // The scene rectangle the selection's label, column and actions bar
    // stand by: of a selection across monitors of different ratios its part
    // on one monitor, else the selection.
    QRect placementShotRect() const;
    // The frozen screens' own device pixels inside a global device
    // rectangle (pixel ratio 1); transparent where no screen lies.
    QPixmap frozenDevicePicture(const QRect &device) const;
    // Those device pixels as scene coordinates, edges exact.
    QRectF getShotExactRect() const;
    double getShotRectRoundRadius() const;
    void setShotRectRoundRadius(double radius);
    void setShotRectRoundRadius(int radius);
    void setShotRect(QRect shotRect);
    void setHistoryShotRect(int step);
    void setHistoryShot(int step);
    bool isShowAuxiliary() const;
    void setShowAuxiliary(bool showAuxiliary);
    void switchDetWinOrEle();
    void setQRCodeDetectEnable(bool enable);
    bool qrCodeDetectEnable() const;
    QJsonDocument getQRCodeResultJson() const;
    void setMarkBarVisible(bool visible);
    bool isMarkBarVisible() const;
    void undoMark();
    void redoMark();
    void clearAllMark();
    // The keys' steps, in device pixels: the pointer while a selection is
    // being made, else the selection's device pixels, across monitors of
    // different ratios too (adjustSelectBy moves its left, top, right and
    // bottom edges).
    void moveSelectBy(int x, int y);
    void adjustSelectBy(int x1, int y1, int x2, int y2);
    void setMarkItemReoperateEnable(bool enable);
    bool isMarkItemReoperateEnable() const;
    bool isPathSelectMode() const;
    QString nextSelectModeText() const;
    bool switchSelectModeFromShortcut();
    bool switchPreviousSelectModeFromShortcut();
    void startRefreshFromShortcut();
    void stopRefreshFromShortcut();
    void switchMarkEditTypeTo(QString editType);
    ScreenShotStatus getScreenshotStatus() const { return mShotStatus; }

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void initRectSelectItem();
    void changeStatus(ScreenShotStatus status, bool postCompletion);
    void fillCursorPicture();
    bool isPlainRectangle() const;
    QPixmap desktopPicture() const;
    void runSettingAction(int action);
    // Hands a key to the selection item first when nothing has the focus.
    bool offerKeyToSelection(QKeyEvent *event, bool press);
    void finishRegrab();
    // Magnifier updates of a mouse move and of a changed selection.
    void updatePointInfoOnMouseMove();
    // The view's mouse-move update, for a cursor at that view point.
    void onMouseMove(QPoint viewPos);
    void refreshPointInfoShotRect();
    void ensureModeButtons();
    void showModeButtons();
    void hideModeButtons();
    void updateModeButtonSelection(int mode);
    void applySelectMode(int mode);
    void initInfoBar();
    void initShortcutTips();
    // The screen they are placed on, in scene coordinates: that of
    // placementShotRect() for a selection across monitors, else the one
    // holding the selection's centre.
    QRect placementScreenRect() const;
    // Of a selection drawn across monitors of different ratios, the monitor
    // its label and column stand on; null for any other selection.
    ZorScreen chromeScreenOfDrawnSelection() const;
    // The scene inside a device rectangle that lies on more than one of the
    // screens (logical rectangles, their ratios) on a pixmap of exactly its
    // device pixels, each monitor's part at that monitor's ratio; null for a
    // rectangle on one screen.
    QPixmap sceneDevicePixelsAcross(const QRect &device, const QList<QRect> &screens, const QList<double> &ratios,
                                    double outputRatio);

    void placeInfoButtonBar(const QRect &shot, const QRect &markBar, double gap);
    // Shows the screenshot history entry at mShotHistoryIndex.
    void loadFromHistory();
    // Back to the capture's own screens after history entries were shown.
    void restoreLiveLayer();

    TrigerGraphicRectSelectItem *mSelectItem = nullptr;
    ScreenShotBgLayer *mBgLayer = nullptr;
    ScreenShotEdit *mShotEdit = nullptr;
    WindowsAboveCapture *mWindowsAbove = nullptr;
    ShotInfoBar *mInfoBar = nullptr;
    QGraphicsProxyWidget *mInfoBarProxy = nullptr;
    ShotInfoButtonBar *mInfoButtonBar = nullptr;
    QGraphicsProxyWidget *mInfoButtonBarProxy = nullptr;
    QPointer<ShortcutTipsWidget> mShortcutTips;
    QPointer<QGraphicsProxyWidget> mShortcutTipsProxy;
    bool mInfoBarPlaced = false;
    // Set while the actions bar moves clear of the info bar: the placement
    // that move sets off does not move the bar again.
    bool mMovingBarClearOfInfoBar = false;
    QRect mPlacedScreenRect;
    QRect mPlacedShotRect;
    QRect mPlacedMarkBarRect;
    bool mButtonBarLeftInside = false;
    SelectModeSwitcher *mModeSwitcher = nullptr;
    QVector<QPointer<ScreenShotModeButton>> mModeButtons;
    QVector<QGraphicsProxyWidget *> mModeButtonProxies;
    QProgressBar *mModeCountdownBar = nullptr;
    QGraphicsProxyWidget *mModeCountdownProxy = nullptr;
    QPropertyAnimation *mModeCountdownAnimation = nullptr;
    ScreenShotQRCodeAction *mQrCodeAction = nullptr;
    QRCodeLayer *mQrCodeLayer = nullptr;
    bool mPreviewing = false;
    bool mQrPopupVisible = false;
    ScreenShotStatus mShotStatus = ShotIdle;
    QPoint mDesktopOrigin;
    int mCompletionAction = 0;
    bool mPreviewShadowBoardShown = false;
    bool mPreviewShadowBoardWanted = false;
    bool mSelectModeChosen = false;
    bool mRestoreMarkBar = false;
    bool mExiting = false;
    LoadingIndicatorItem *mLoadingItem = nullptr;
    bool mRegrabbing = false;
    bool mShowAuxiliary = false;
    bool mItemVisibleBeforeRegrab = true;
    bool mLayerVisibleBeforeRegrab = true;
    qint64 mStartTime = 0;
    // Positions in the histories: 0 the capture itself, -1 the newest entry.
    int mAreaHistoryIndex = 0;
    int mShotHistoryIndex = 0;
    QByteArray mHistoryMarkData;
    QByteArray mHistoryAreaData;
    // The capture's own screens while a history entry is shown.
    std::optional<BgLayerRecord> mLiveLayer;
    QuickShotParams mQuickShotParams;
};
