#pragma once

// The long screenshot window: a capture frame over one screen rectangle
// that grabs it every 100 ms while the user (or the window itself) scrolls
// the application below, stitches the frames into one long image, shows it
// growing in a strip beside the rectangle and finishes it like a capture.

#include "actionsbaritems.h"
#include "cropfloatpanel.h"
#include "dynamicshotwidget.h"
#include "longimagepreview.h"
#include "longshotcaptureport.h"
#include "longshotdir.h"
#include "longshotdirctrl.h"
#include "longshotmask.h"
#include "longshotownwindows.h"
#include "longshotwidget.h"
#include "zoriconbutton.h"
#include "zorkeypresses.h"
#include "zorpathformat.h"
#include "zorstitching.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <memory>

class LongShotSaveProgressDialog;
class ZorMsgBox;
class QKeyEvent;
struct ClipMetaData;

class LongShotWindow : public DynamicShotWidget, public LongShotWidget
{
    Q_OBJECT
public:
    using ImagePreviewAnchor = LongImagePreviewLayout::Anchor;

    static constexpr int kTickMs = 100;
    static constexpr int kResumeMs = 100;
    // The first frame after windows were set aside waits for the ones below
    // to be drawn again.
    static constexpr int kSetAsideMs = 400;
    static constexpr qint64 kSuperLongWarning = 28000;
    static constexpr qint64 kSuperLong = 29000;
    static constexpr int kLengthLimit = 2000000;
    static constexpr qint64 kMatchFailDialogMs = 3000;
    // Longest image written as JPEG; longer ones are written as PNG only.
    static constexpr qint64 kJpegLengthLimit = 65000;

    // Without a port the window captures the real desktop.
    explicit LongShotWindow(const QRect &rect, std::unique_ptr<LongShotCapturePort> port = {});
    ~LongShotWindow() override;

    // LongShotWidget
    QWidget *window() override { return this; }
    void setShotDeviceRect(const QRect &deviceRect) override { DynamicShotWidget::setShotDeviceRect(deviceRect); }
    void setPathVars(const QMap<QString, QString> &vars) override { pathVars = vars; }

    // The wheel step for an axis length in points.
    static int scrollStepFor(int axisPoints);
    // Frame pixels per point: the frame's own ratio, or the screen's when the
    // rectangle lies on one screen.
    static double capturePixelRatio(const QImage &frame, const QRect &rect);

    bool isSuperLongMode() const;
    bool hasLongShotResult() const;
    bool isClosingOrDestroying() const { return closing || destroying; }
    bool isCapturing() const { return captureTimer.isActive(); }
    ZorStitching *getStitcher() const { return stitcher.get(); }
    LongImagePreview *getImagePreview() const { return imagePreview; }
    LongShotMask *getShotMask() const { return shotMask.get(); }
    LongShotDir getDir() const { return dir; }
    bool isCropAvailable() const { return cropAvailable; }
    bool isAutoScrollEnabled() const { return autoScrollEnabled; }
    QString sizeText() const;
    QLabel *getSizeLabel() const { return sizeLabel; }
    QImage getLastImage() const { return lastImage; }
    ZorIconButton *buttonFor(const QString &toolTip) const;
    CropFloatPanel *getCropFloatPanel() const { return cropFloatPanel; }
    LongShotDirCtrl *getDirCtrl() const { return dirCtrl; }

    QString getPathVar(const QString &name, bool *found = nullptr) const override;

    bool beginClosing(const char *action);
    void changeDir(LongShotDir newDir);
    void setAutoCropEnabled(bool enabled) { onAutoCropChanged(enabled); }
    void cropLogicalImage(int left, int top, int right, int bottom, const QImage &base, const QString &mode,
                          bool track);
    QImage getExportPixmap();
    static QImage ApplyPostImageProcess(const QImage &image);
    ClipMetaData getClipMetaData(const QImage &image) const;

    // The file a super-long image asked for at path is written to: the path
    // itself for PNG, and for JPEG up to the JPEG length limit; else a PNG of
    // the same base name beside it, numbered when avoidConflict and taken.
    static QString superLongSavePath(const QString &path, qint64 length, bool avoidConflict);
    // Streams the stitched image to path with a progress window; false when
    // it could not start (the caller then ends the window).
    bool startSuperLongImageSave(const QString &path, const QString &actionName, bool showNotification);

    Q_INVOKABLE bool activateForShortcut();
    Q_INVOKABLE bool canExecSharedShortcut(int id) const;
    Q_INVOKABLE bool execSharedShortcut(int id);
    bool execShortcut(QKeyEvent *event, bool isPress);
    bool execShortcut(const QKeySequence &sequence, bool isPress) override;
    static QKeySequence longShotKeySequence(int id);

Q_SIGNALS:
    void sigPasteImage(QImage image, QRect showRect);

public Q_SLOTS:
    void closeLongShot();
    void copy();
    void edit();
    void copyOcrText();
    void saveToFile();
    void pinToScreen() override;
    void quickSave();
    void toggleAutoScroll();
    void cropStart();
    void cropEnd();
    void startStop();

    void beginShot();
    void reAdjust();
    void stopCaptureKeepingResult();
    void onTimeOut();
    void onShotButton();
    void onAutoScrollButtonClicked();
    void onCropTop();
    void onCropBottom();
    void onCropLeft();
    void onCropRight();
    void onAutoCropChanged(bool enabled);

protected:
    void onShotRectChanged() override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void actionBarInit();
    void updateQSS();
    void onActionBarDestroyed();
    void onFocusTimerTimeout();
    void onNewMatchResult(int result, const QImage &frame);
    bool autoCropIfNeeded(int result, int frameOffset, qint64 length, int frameLength);
    void createImagePreviewIfNeeded(const QImage &frame);
    void updateImagePreview(int result, const QImage &frame, ImagePreviewAnchor anchor);
    void onImagePreviewDestroyed();
    void showPreviewIfAllowed();
    void updateSizeLabel();
    void fitSizeLabelToWidestSize();
    void placeBoxClearOfTheCapture(ZorMsgBox &box) const;
    void updateSuperLongActionState();
    void updateCropAvailabilityState(bool available);
    void updateAutoScrollIcon();
    void switchAutoScrollOff();
    bool pauseForSuperLongWarningIfNeeded();
    bool pauseForLogicalLengthLimitIfNeeded();
    void showMatchFailedDialog();
    void resumeLater();
    void raiseBarLater();
    void updateActionBarAvoidanceState();
    void updateActionBarPositionForStitch(int side);
    void moveActionBarWithinShotRect(bool toSaved);
    void onBarMove(const QPoint &proposed);
    QImage grabFrame();
    // A frame's pixels along the direction: the device pixels grabbed.
    int frameLength() const;
    int axisLength(const QRect &rect) const;
    QRect barFollowRect() const;
    void tryAutoSave(const QImage &image);
    void applyAfterSaveActions(const QString &path);
    void hideForSave();
    void hideForSuperLongSave();
    void saveSuperLongImageToFile();
    void quickSaveSuperLongImage();
    void finishSuperLongImageSave(LongShotSaveProgressDialog *dialog, bool success, const QString &path,
                                  const QString &actionName, bool showNotification);
    // Path variables with width and height from size and the rest from a
    // copy of this window's map.
    ZorPathVarFunc pathVarsForSize(const QSize &size) const;
    // Path variables read from this window while it lives.
    ZorPathVarFunc livePathVars();
    void trackLongShotAction(const QString &action);
    // Export, commit to closing and the automatic save that copy, edit and
    // text recognition share. A null image ends the action; exportFailed
    // tells an export that came back empty from a refused or ended one.
    QImage exportForClosingAction(const char *method, bool *exportFailed = nullptr);
    static bool isUnavailableAfterReentrantCall(const QPointer<LongShotWindow> &window, const char *method,
                                                const char *stage);

    std::unique_ptr<LongShotCapturePort> port;
    std::unique_ptr<ZorStitching> stitcher;
    QPointer<LongImagePreview> imagePreview;
    QTimer captureTimer;
    QTimer focusTimer;
    bool respondToShortcuts = false;
    // Its shortcuts run on releases too: only for keys pressed here or on its bar.
    ZorKeyPresses keyPresses;
    bool activating = false;
    QPointer<QLabel> sizeLabel;
    QPointer<ZorIconButton> startStopButton;
    QPointer<ZorIconButton> editButton;
    QPointer<ZorIconButton> ocrButton;
    QPointer<ZorIconButton> pinButton;
    QPointer<ZorIconButton> copyCloseButton;
    QPointer<ZorIconButton> cropButton;
    QPointer<ZorIconButton> autoScrollButton;
    QPointer<MoveControl> moveControl;
    QPointer<LongShotDirCtrl> dirCtrl;
    QPointer<CropFloatPanel> cropFloatPanel;
    LongShotDir dir = LongShotDir::Vertical;
    QList<QPointer<ZorIconButton>> resultButtons;
    bool autoCropEnabled = false;
    int lastFrameOffset = 0;
    int cropTrend = 0;
    int lastGrowthVertical = 0;
    int lastGrowthHorizontal = 0;
    bool autoScrollEnabled = false;
    std::unique_ptr<LongShotMask> shotMask;
    // The program's windows over the rectangle, hidden while frames are taken.
    std::unique_ptr<LongShotOwnWindows> ownWindowsAside;
    bool barAvoidance = false;
    bool barAtEnd = true;
    QPoint savedBarPos;
    bool hasSavedBarPos = false;
    QImage lastImage;
    bool autoSaved = false;
    int previewSliceStart = 0;
    int previewSliceLength = 0;
    int previewFramePos = 0;
    bool previewHasSlice = false;
    bool cropAvailable = false;
    bool lengthLimitReached = false;
    bool superLongWarned = false;
    bool lengthLimitHandled = false;
    bool matchFailWarningArmed = true;
    qint64 firstMatchFailMs = 0;
    bool closing = false;
    bool destroying = false;
};
