#include "longshotwindow.h"

#include "zoropencvlibraries.h"
#include "zorsettings.h"

#include "actionsbar.h"
#include "builtinshortcutmanage.h"
#include "clipboardoutput.h"
#include "clipmetadata.h"
#include "confstorage.h"
#include "imageeditwindow.h"
#include "imagesave.h"
#include "longshotboxplacement.h"
#include "longshotmaskoverlay.h"
#include "longshotresources.h"
#include "longshotsaveprogressdialog.h"
#include "pinwindowroute.h"
#include "zoractionsbarfollow.h"
#include "zordialogutils.h"
#include "zoriconbutton.h"
#include "zorkeymouseutils.h"
#include "zorlocalstorage.h"
#include "zorlogsanitizer.h"
#include "zorlongimage.h"
#include "zormemoryutils.h"
#include "zormsgbox.h"
#include "zorpathpainter.h"
#include "zorpixelratio.h"
#include "zorscreenmanager.h"
#include "zorscreenpick.h"
#include "zorshellintegration.h"
#include "zortrack.h"
#include "zortraymessage.h"
#include "zorwindowfocus.h"
#include "zorwindowlevel.h"
#include "zw2tooltip.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr char kSuperLongNoAsk[] = "LongShot.SuperLongWarningNoAsk";
constexpr char kMaxLengthNoAsk[] = "LongShot.MaxLengthWarningNoAsk";
constexpr char kMatchFailNoAsk[] = "LongShot.MatchFailWarningNoAsk";
constexpr char kStopClearNoAsk[] = "LongShot.StopClearConfirmNoAsk";

// Icon font glyphs of the bar.
constexpr ushort kGlyphIdle = 0xE626;
constexpr ushort kGlyphCapturing = 0xE60E;
constexpr ushort kGlyphAutoScrollOff = 0xF408;
constexpr ushort kGlyphAutoScrollVertical = 0xE62B;
constexpr ushort kGlyphAutoScrollHorizontal = 0xF303;

class DesktopCapturePort : public LongShotCapturePort
{
public:
    bool captureAvailable() const override { return true; }
    QImage grab(const QRect &rect) override
    {
        if (!ZorScreenManager::isInited())
            return QImage();
        return ZorScreenManager::instance()->grabScreen(rect, false).toImage();
    }
    // A negative amount scrolls down (or right): towards the content's end.
    void scroll(bool vertical, int step) override { SimulateMouseScroll(vertical, true, step); }
    QPoint cursorPos() const override { return QCursor::pos(); }
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    void reportFailure(const QString &reason, const QString &action) override
    {
        ZorTrack::instance()->trackFailure(QStringLiteral("long_shot"), reason, action);
    }
};

QString hexAddress(const void *pointer)
{
    return pointer ? QStringLiteral("0x%1").arg(quintptr(pointer), 0, 16) : QStringLiteral("0x0");
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString imageText(const QImage &image)
{
    if (image.isNull())
        return QStringLiteral("null");
    return QStringLiteral("size=%1x%2 format=%3 bytesPerLine=%4 bytes=%5 dpr=%6")
        .arg(image.width())
        .arg(image.height())
        .arg(int(image.format()))
        .arg(image.bytesPerLine())
        .arg(qint64(image.bytesPerLine()) * image.height())
        .arg(image.devicePixelRatio(), 0, 'g', 6);
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Runs place on a widget when it is about to show, after whatever it did
// to its own geometry and before it is mapped, and mapped once it first
// paints (the window manager has framed and mapped it by then). Owned by
// the widget.
class PlaceOnShow : public QObject
{
public:
    PlaceOnShow(QWidget *widget, std::function<void(QWidget *)> place, std::function<void(QWidget *)> mapped)
        : QObject(widget)
        , place(std::move(place))
        , mapped(std::move(mapped))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent())
            return false;
        if (event->type() == QEvent::Show) {
            painted = false;
            place(static_cast<QWidget *>(watched));
        } else if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            mapped(static_cast<QWidget *>(watched));
        }
        return false;
    }

private:
    std::function<void(QWidget *)> place;
    std::function<void(QWidget *)> mapped;
    bool painted = false;
};

// Width of the overlay's border around the rectangle.
constexpr int kOverlayBorder = 3;

bool localFlag(const char *key) { return LocalStorage.get(QLatin1String(key), false).toBool(); }

void setLocalFlag(const char *key)
{
    LocalStorage.set(QLatin1String(key), true);
    LocalStorage.save();
}

// A modal box with a "Don't prompt again" box; true when the user ticked it.
struct Answer
{
    bool confirmed = false;
    bool noAsk = false;
};

// place, when given, puts the box where it belongs before it shows.
Answer askWithNoAsk(const QString &title, const QString &message, const QString &accept, const QString &reject,
                    const std::function<void(ZorMsgBox &)> &place = {})
{
    ZorMsgBox box;
    box.setTitle(title);
    box.setMessage(message);
    box.setMsgType(ZorMsgBox::Warning);
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(LongShotWindow::tr("Don't prompt again"));
    box.setButton(ZorMsgBox::Confirm, accept, ZorMsgBox::Main);
    if (!reject.isEmpty())
        box.setButton(ZorMsgBox::Cancel, reject, ZorMsgBox::Normal);
    box.setIsTopmost(true);
    if (place)
        place(box);
    Answer answer;
    answer.confirmed = box.exec() == QDialog::Accepted && !box.isCancelButtonClicked();
    answer.noAsk = box.isNotAskAgainChecked();
    return answer;
}

} // namespace

LongShotWindow::LongShotWindow(const QRect &rect, std::unique_ptr<LongShotCapturePort> capturePort)
    : DynamicShotWidget(rect, false)
    , port(capturePort ? std::move(capturePort) : std::make_unique<DesktopCapturePort>())
{
    // The frame stays practically invisible; the overlay draws the border.
    changeBoardColor(QColor(255, 255, 255, 1));
    setFocusPolicy(Qt::StrongFocus);
    dir = gSet.screenshotAfterLongShotInitAction == 2 ? LongShotDir::Horizontal : LongShotDir::Vertical;
    respondToShortcuts = gSet.screenshotLongShotRespondToShortcuts;
    autoCropEnabled = gSet.screenshotLongShotAutoCrop;
    actionBarInit();

    maskOverlay = new LongShotMaskOverlay(getShotRect(), kOverlayBorder);
    maskOverlay->show();
    if (actionsBar) {
        SetWindowTopmost(actionsBar, true, ZorWindowType::ToolBar);
        actionsBar->raise();
    }
    captureTimer.setInterval(kTickMs);
    connect(&captureTimer, &QTimer::timeout, this, &LongShotWindow::onTimeOut);
    focusTimer.setInterval(1000);
    connect(&focusTimer, &QTimer::timeout, this, &LongShotWindow::onFocusTimerTimeout);
    if (respondToShortcuts)
        focusTimer.start();
    const int init = gSet.screenshotAfterLongShotInitAction;
    if (init == 1 || init == 2)
        onShotButton();
}

LongShotWindow::~LongShotWindow()
{
    destroying = true;
    captureTimer.stop();
    focusTimer.stop();
    qInfo().noquote() << QStringLiteral("[LongShotWidget::~LongShotWidget] Destroying widgets this=%1 imagePreview=%2 "
                                        "actBar=%3 maskOverlay=%4 zorStitching=%5 cropFloatPanel=%6")
                             .arg(hexAddress(this), hexAddress(imagePreview.data()), hexAddress(actionsBar.data()),
                                  hexAddress(maskOverlay.data()), hexAddress(stitcher.get()),
                                  hexAddress(cropFloatPanel.data()));
    if (imagePreview) {
        imagePreview->disconnect(this);
        delete imagePreview.data();
    }
    if (actionsBar) {
        actionsBar->disconnect(this);
        delete actionsBar.data();
    }
    delete maskOverlay.data();
    stitcher.reset();
    lastImage = QImage();
    ScheduleMemoryPressureRelief();
}

int LongShotWindow::scrollStepFor(int n)
{
    if (n < 300)
        return 25;
    if (n < 500)
        return 35;
    if (n < 700)
        return 45;
    if (n < 900)
        return 55;
    return 65;
}

double LongShotWindow::capturePixelRatio(const QImage &frame, const QRect &rect)
{
    double ratio = std::max(1.0, frame.devicePixelRatio());
    if (!rect.isValid())
        return ratio;
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(rect)) {
            if (QScreen *centre = QGuiApplication::screenAt(rect.center()))
                ratio = std::max(ratio, centre->devicePixelRatio());
            break;
        }
    }
    return ratio;
}

// The bar follows the frame's outer edge, not the capture rectangle: with a
// compositor the soft edge of its shadow would otherwise reach into the
// rectangle and be stitched.
QRect LongShotWindow::barFollowRect() const
{
    return getShotRect().marginsAdded(QMargins(getBorderWidth(), getBorderWidth(), getBorderWidth(), getBorderWidth()));
}

int LongShotWindow::axisLength(const QRect &rect) const
{
    return dir == LongShotDir::Horizontal ? rect.right() - rect.left() + 1 : rect.bottom() - rect.top() + 1;
}

int LongShotWindow::frameLength(const QImage &frame) const
{
    return qRound(axisLength(getShotRect()) * capturePixelRatio(frame, getShotRect()));
}

bool LongShotWindow::isSuperLongMode() const
{
    return stitcher && stitcher->getLogicalImageLength() > kSuperLong;
}

bool LongShotWindow::hasLongShotResult() const
{
    return stitcher && stitcher->getLogicalImageLength() > 0;
}

QString LongShotWindow::sizeText() const
{
    return sizeLabel ? sizeLabel->text() : QString();
}

QString LongShotWindow::getPathVar(const QString &name, bool *found) const
{
    if (name == QLatin1String("width") || name == QLatin1String("height")) {
        const QSize size = stitcher ? stitcher->getLogicalImageSize() : QSize(-1, -1);
        if (found)
            *found = true;
        return QString::number(name == QLatin1String("width") ? size.width() : size.height());
    }
    return DynamicShotWidget::getPathVar(name, found);
}

bool LongShotWindow::beginClosing(const char *action)
{
    if (closing || destroying) {
        qWarning().noquote() << QStringLiteral("[LongShotWidget::%1] Ignore repeated terminal action while closing")
                                    .arg(QLatin1String(action));
        return false;
    }
    closing = true;
    return true;
}

void LongShotWindow::trackLongShotAction(const QString &action)
{
    QJsonObject properties;
    properties.insert(QStringLiteral("Action"), action);
    properties.insert(QStringLiteral("AutoCropEnabled"), autoCropEnabled);
    ZorTrack::instance()->trackEvent(QStringLiteral("LongShot_Action"), properties);
}

bool LongShotWindow::isUnavailableAfterReentrantCall(const QPointer<LongShotWindow> &window, const char *method,
                                                     const char *stage)
{
    if (window && !window->destroying)
        return false;
    qWarning().noquote() << QStringLiteral("[LongShotWidget::%1] Widget became unavailable during %2")
                                .arg(QLatin1String(method), QLatin1String(stage));
    return true;
}

// ---------------------------------------------------------------- capture

QImage LongShotWindow::grabFrame()
{
    QImage frame = port->grab(getShotRect());
    if (!frame.isNull())
        frame.setDevicePixelRatio(capturePixelRatio(frame, getShotRect()));
    return frame;
}

void LongShotWindow::onTimeOut()
{
    if (!port->captureAvailable()) {
        stopCaptureKeepingResult();
        return;
    }
    if (closing || destroying || !actionsBar || !sizeLabel) {
        captureTimer.stop();
        return;
    }
    if (!stitcher)
        return;
    const QRect rect = getShotRect();
    const bool vertical = dir == LongShotDir::Vertical;
    if (autoScrollEnabled && imagePreview && rect.contains(port->cursorPos())) {
        const double ratio = getPixelRatio(rect.center());
        const int n = int(axisLength(rect) / (ratio > 0 ? ratio : 1.0));
        port->scroll(vertical, scrollStepFor(n));
    }
    QImage frame = grabFrame();
    if (frame.isNull()) {
        stopCaptureKeepingResult();
        updateSuperLongActionState();
        return;
    }
    if (!imagePreview) {
        stitcher->tryAddImage(frame, ZorStitching::NoHint, 0, false);
        createImagePreviewIfNeeded(frame);
        lastFrameOffset = stitcher ? stitcher->frameOffset : 0;
        cropTrend = 0;
        firstMatchFailMs = 0;
        updateSizeLabel();
        updateSuperLongActionState();
        pauseForSuperLongWarningIfNeeded();
        return;
    }
    const int result = stitcher->tryAddImage(frame, autoScrollEnabled ? ZorStitching::ScrolledDown : ZorStitching::NoHint,
                                             kLengthLimit, lengthLimitReached);
    QPointer<LongShotWindow> self(this);
    onNewMatchResult(result, frame);
    if (!self || closing || destroying || !stitcher)
        return;
    if (result == AddedAtHead || result == AddedAtTail) {
        const int side = result == AddedAtTail ? 1 : -1;
        int &last = vertical ? lastGrowthVertical : lastGrowthHorizontal;
        if (side != last) {
            last = side;
            updateActionBarPositionForStitch(side);
        }
    }
    const int p = stitcher->frameOffset;
    const qint64 length = stitcher->getLogicalImageLength();

    if (result == MatchFailed) {
        lastFrameOffset = p;
        updateSizeLabel();
        if (matchFailWarningArmed && firstMatchFailMs <= 0) {
            firstMatchFailMs = port->nowMs();
        } else if (matchFailWarningArmed && port->nowMs() - firstMatchFailMs >= kMatchFailDialogMs) {
            firstMatchFailMs = 0;
            matchFailWarningArmed = false;
            if (!localFlag(kMatchFailNoAsk))
                QTimer::singleShot(0, this, &LongShotWindow::showMatchFailedDialog);
            return;
        } else if (!matchFailWarningArmed) {
            firstMatchFailMs = 0;
        }
        updateSuperLongActionState();
        if (pauseForSuperLongWarningIfNeeded() && self)
            firstMatchFailMs = 0;
        return;
    }
    if (result == LengthLimitReached) {
        lengthLimitReached = true;
        firstMatchFailMs = 0;
        lastFrameOffset = p;
        updateSizeLabel();
        updateSuperLongActionState();
        if (pauseForLogicalLengthLimitIfNeeded())
            return;
    }
    firstMatchFailMs = 0;
    if (autoCropEnabled && imagePreview && autoCropIfNeeded(result, p, length, frameLength(frame)))
        return;
    lastFrameOffset = p;
    updateSizeLabel();
    updateSuperLongActionState();
    pauseForSuperLongWarningIfNeeded();
}

bool LongShotWindow::autoCropIfNeeded(int result, int p, qint64 length, int f)
{
    int m = cropTrend;
    if (std::llabs(length - f) <= 4 && m != 0) {
        cropTrend = 0;
        lastFrameOffset = p;
        m = 0;
    }
    if (m == 0) {
        if (result == AddedAtHead || result == AddedAtTail) {
            cropTrend = result == AddedAtHead ? -1 : 1;
            lastFrameOffset = p;
        }
        return false;
    }
    int o = 0;
    if (result == AddedAtHead && m == 1)
        o = -1;
    else if ((result == AddedAtTail && m == -1) || p > lastFrameOffset)
        o = 1;
    else if (p != lastFrameOffset)
        o = -1;
    if (o == 0 || o == m)
        return false;
    const QImage frame = grabFrame();
    const bool vertical = dir == LongShotDir::Vertical;
    if (m == 1) {
        const qint64 end = qint64(p) + f;
        if (end >= length)
            return false;
        cropLogicalImage(0, 0, vertical ? 0 : int(end), vertical ? int(end) : 0, frame,
                         vertical ? QStringLiteral("Bottom") : QStringLiteral("Right"), false);
    } else {
        if (p <= 0)
            return false;
        cropLogicalImage(vertical ? 0 : p, vertical ? p : 0, 0, 0, frame,
                         vertical ? QStringLiteral("Top") : QStringLiteral("Left"), false);
    }
    updateSizeLabel();
    updateSuperLongActionState();
    return true;
}

void LongShotWindow::onNewMatchResult(int result, const QImage &frame)
{
    switch (result) {
    case AddedAtHead:
    case AddedAtTail:
    case NoNewContent:
        updateCropAvailabilityState(true);
        updateImagePreview(result, frame,
                           result == AddedAtHead   ? ImagePreviewAnchor::Head
                           : result == AddedAtTail ? ImagePreviewAnchor::Tail
                                                   : ImagePreviewAnchor::Follow);
        if (imagePreview)
            imagePreview->setCaptureFrameVisible(true);
        break;
    case LengthLimitReached:
        updateCropAvailabilityState(false);
        updateImagePreview(result, frame, ImagePreviewAnchor::Follow);
        if (imagePreview)
            imagePreview->setCaptureFrameVisible(false);
        break;
    default:
        updateCropAvailabilityState(false);
        if (imagePreview)
            imagePreview->setMatchFailed(true);
        break;
    }
}

void LongShotWindow::updateSizeLabel()
{
    if (!sizeLabel || !stitcher)
        return;
    const QSize size = stitcher->getLogicalImageSize();
    sizeLabel->setText(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
    // A style that came later may have widened the text.
    if (sizeLabel->sizeHint().width() > sizeLabel->width())
        fitSizeLabelToWidestSize();
}

// The size grows while capturing, and the bar keeps the width it was laid
// out with: the label takes from the start the width of the widest size it
// can show (any frame width, any length up to the limit).
void LongShotWindow::fitSizeLabelToWidestSize()
{
    if (!sizeLabel)
        return;
    sizeLabel->ensurePolished();
    const QString text = sizeLabel->text();
    const QString digit(QLatin1Char('8'));
    const int lengthDigits = int(QString::number(kLengthLimit).size());
    sizeLabel->setText(QStringLiteral("%1 x %2").arg(digit.repeated(5), digit.repeated(lengthDigits)));
    const int width = std::max(sizeLabel->sizeHint().width(), sizeLabel->width());
    sizeLabel->setText(text);
    sizeLabel->setFixedWidth(width);
}

void LongShotWindow::updateSuperLongActionState()
{
    const qint64 length = stitcher ? stitcher->getLogicalImageLength() : 0;
    const bool enabled = length > 0 && length <= kSuperLong;
    for (ZorIconButton *button : {editButton.data(), ocrButton.data(), pinButton.data(), copyCloseButton.data()}) {
        if (button)
            button->setEnabled(enabled);
    }
}

void LongShotWindow::updateCropAvailabilityState(bool available)
{
    cropAvailable = available;
    if (cropFloatPanel)
        cropFloatPanel->setCropButtonsEnabled(available);
}

void LongShotWindow::switchAutoScrollOff()
{
    autoScrollEnabled = false;
    if (autoScrollButton)
        autoScrollButton->setChecked(false);
    updateAutoScrollIcon();
}

void LongShotWindow::resumeLater()
{
    QPointer<LongShotWindow> self(this);
    QTimer::singleShot(kResumeMs, this, [self] {
        if (self && !self->isClosingOrDestroying() && self->stitcher && !self->captureTimer.isActive())
            self->captureTimer.start(kTickMs);
    });
}

void LongShotWindow::raiseBarLater()
{
    QPointer<ActionsBar> bar = actionsBar;
    QTimer::singleShot(0, this, [bar] {
        if (bar && bar->isVisible()) {
            SetWindowTopmost(bar, true, ZorWindowType::ToolBar);
            bar->raise();
        }
    });
}

bool LongShotWindow::pauseForSuperLongWarningIfNeeded()
{
    if (superLongWarned || !stitcher || stitcher->getLogicalImageLength() <= kSuperLongWarning)
        return false;
    superLongWarned = true;
    if (localFlag(kSuperLongNoAsk))
        return false;
    captureTimer.stop();
    QPointer<LongShotWindow> self(this);
    const Answer answer = askWithNoAsk(
        tr("About to enter super long screenshot mode"),
        tr("The screenshot is about to enter super long screenshot mode (over 29000 pixels).\n\nLimitations:\n1. Only "
           "saving is available.\n2. PNG supports up to 2 million pixels, JPG supports up to 65000 pixels.\n3. Some "
           "software may not open or process super long images correctly.\n\nIf you do not need a super long "
           "screenshot, stop now and finish the current screenshot."),
        QCoreApplication::translate("", "Continue"), QCoreApplication::translate("", "Stop"),
        [this](ZorMsgBox &box) { placeBoxClearOfTheCapture(box); });
    if (!self || destroying)
        return true;
    raiseBarLater();
    if (answer.noAsk)
        setLocalFlag(kSuperLongNoAsk);
    if (!answer.confirmed)
        switchAutoScrollOff();
    resumeLater();
    return true;
}

bool LongShotWindow::pauseForLogicalLengthLimitIfNeeded()
{
    if (lengthLimitHandled || !stitcher)
        return false;
    lengthLimitHandled = true;
    firstMatchFailMs = 0;
    switchAutoScrollOff();
    if (localFlag(kMaxLengthNoAsk))
        return false;
    captureTimer.stop();
    QPointer<LongShotWindow> self(this);
    const Answer answer = askWithNoAsk(
        tr("Warning"),
        tr("The current screenshot has reached the maximum stitching range and cannot continue stitching.\nIf the "
           "green frame is not visible in the current preview window, it means the current screenshot area has "
           "exceeded the maximum stitching size (the current window content is not fully within the stitched "
           "image). Please scroll back a short distance and use the screenshot position where the green frame "
           "reappears as the reference."),
        tr("Confirm"), QString(), [this](ZorMsgBox &box) { placeBoxClearOfTheCapture(box); });
    if (!self || destroying)
        return true;
    raiseBarLater();
    if (answer.noAsk)
        setLocalFlag(kMaxLengthNoAsk);
    resumeLater();
    return true;
}

// The strip is an override-redirect window, stacked over every managed one:
// a box under it cannot be read. The box keeps clear of the strip, then of
// the rectangle and the bar, on the screen that shows the rectangle.
void LongShotWindow::placeBoxClearOfTheCapture(ZorMsgBox &box) const
{
    const QRect rect = getShotRect();
    QScreen *screen = ZorQScreenHoldingMost(rect);
    if (!screen)
        return;
    QVector<QRect> keepClear;
    if (imagePreview && imagePreview->isVisible())
        keepClear << imagePreview->shownGeometry();
    keepClear << rect.adjusted(-kOverlayBorder, -kOverlayBorder, kOverlayBorder, kOverlayBorder);
    if (actionsBar && actionsBar->isVisible())
        keepClear << actionsBar->frameGeometry();
    const QRect area = screen->availableGeometry();
    // The box lays itself out, centred, when it runs; it is moved after that,
    // and the strip goes under it once it is up.
    QPointer<LongImagePreview> strip = imagePreview;
    new PlaceOnShow(
        &box,
        [keepClear, area](QWidget *widget) { widget->move(longShotBoxPosition(widget->size(), area, keepClear)); },
        [strip](QWidget *widget) {
            if (strip)
                strip->stackBelow(widget);
        });
}

void LongShotWindow::showMatchFailedDialog()
{
    if (closing || destroying)
        return;
    port->reportFailure(QStringLiteral("image_match_failed"), QStringLiteral("capture"));
    if (localFlag(kMatchFailNoAsk))
        return;
    // The capture goes on under the box: each tick checks the window itself.
    QPointer<LongShotWindow> self(this);
    const Answer answer = askWithNoAsk(
        tr("Match Failed"),
        tr("Image matching failed. Possible reasons:\n1. The scrolling speed is too fast.\n2. You switched to another "
           "window during capture.\n3. The capture background is a dynamic image.\n\nTry returning to the last "
           "successfully matched frame and continue the screenshot."),
        tr("Confirm"), QString(), [this](ZorMsgBox &box) { placeBoxClearOfTheCapture(box); });
    if (!self || destroying)
        return;
    raiseBarLater();
    if (answer.noAsk)
        setLocalFlag(kMatchFailNoAsk);
}

void LongShotWindow::beginShot()
{
    // Frames are matched with OpenCV: without it no long shot starts.
    const QString missing = ZorOpenCvLibraries::missingMessage(tr("Taking a long screenshot"));
    if (!missing.isEmpty()) {
        ZorMissingLibrary::tell(missing);
        return;
    }
    stitcher = std::make_unique<ZorStitching>(dir == LongShotDir::Vertical ? ZorStitchingDirection::Vertical
                                                                            : ZorStitchingDirection::Horizontal);
    lastImage = QImage();
    lastFrameOffset = 0;
    cropTrend = 0;
    lastGrowthVertical = 0;
    lastGrowthHorizontal = 0;
    updateActionBarAvoidanceState();
    previewSliceStart = previewSliceLength = previewFramePos = 0;
    previewHasSlice = cropAvailable = lengthLimitReached = superLongWarned = false;
    lengthLimitHandled = false;
    matchFailWarningArmed = true;
    firstMatchFailMs = 0;
    captureTimer.start(kTickMs);
    if (startStopButton)
        startStopButton->setText(QChar(kGlyphCapturing));
    for (const auto &button : resultButtons) {
        if (button)
            button->setEnabled(true);
    }
    updateSuperLongActionState();
    updateCropAvailabilityState(false);
    if (moveControl)
        moveControl->setMoveMode(dir == LongShotDir::Vertical ? MoveControl::MoveModeVertical
                                                               : MoveControl::MoveModeHorizontal);
    setTransStatus(TransIgnoreMouse);
    updateAutoScrollIcon();
}

void LongShotWindow::reAdjust()
{
    setTransStatus(TransParent);
    captureTimer.stop();
    if (startStopButton)
        startStopButton->setText(QChar(kGlyphIdle));
    if (imagePreview) {
        imagePreview->disconnect(this);
        imagePreview->deleteLater();
        imagePreview = nullptr;
    }
    for (const auto &button : resultButtons) {
        if (button)
            button->setEnabled(false);
    }
    stitcher.reset();
    updateSuperLongActionState();
    if (moveControl)
        moveControl->setMoveMode(MoveControl::MoveModeFree);
    lengthLimitHandled = false;
    matchFailWarningArmed = true;
    previewSliceStart = previewSliceLength = previewFramePos = 0;
    previewHasSlice = cropAvailable = lengthLimitReached = false;
    firstMatchFailMs = 0;
    switchAutoScrollOff();
    updateCropAvailabilityState(false);
}

void LongShotWindow::stopCaptureKeepingResult()
{
    setTransStatus(TransParent);
    captureTimer.stop();
    firstMatchFailMs = 0;
    if (autoScrollEnabled)
        switchAutoScrollOff();
    updateSuperLongActionState();
    showPreviewIfAllowed();
}

void LongShotWindow::changeDir(LongShotDir newDir)
{
    if (newDir == dir)
        return;
    if (captureTimer.isActive() || stitcher || imagePreview)
        reAdjust();
    dir = newDir;
    cropTrend = 0;
    if (cropFloatPanel) {
        cropFloatPanel->updateDirection(dir);
        cropFloatPanel->updateShortcutTips(longShotKeySequence(92), longShotKeySequence(93));
    cropFloatPanel->setAutoCropChecked(gSet.screenshotLongShotAutoCrop);
    autoCropEnabled = cropFloatPanel->isAutoCropChecked();
    }
    if (autoScrollEnabled)
        switchAutoScrollOff();
    const int init = gSet.screenshotAfterLongShotInitAction;
    if (init == 1 || init == 2)
        beginShot();
    QJsonObject properties;
    properties.insert(QStringLiteral("Direction"),
                      dir == LongShotDir::Vertical ? QStringLiteral("Vertical") : QStringLiteral("Horizontal"));
    ZorTrack::instance()->trackEvent(QStringLiteral("LongShot_DirectionChanged"), properties);
}

void LongShotWindow::toggleAutoScroll()
{
    if (!autoScrollButton)
        return;
    autoScrollButton->setChecked(!autoScrollButton->isChecked());
    onAutoScrollButtonClicked();
}

void LongShotWindow::onAutoScrollButtonClicked()
{
    autoScrollEnabled = autoScrollButton && autoScrollButton->isChecked();
    if (!autoScrollEnabled) {
        updateAutoScrollIcon();
        return;
    }
    ZorTrack::instance()->trackEvent(QStringLiteral("LongShot_AutoScrollEnabled"), QJsonObject());
    if (!captureTimer.isActive())
        beginShot();
    const QRect rect = getShotRect();
    QCursor::setPos((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
    updateAutoScrollIcon();
}

void LongShotWindow::updateAutoScrollIcon()
{
    if (!autoScrollButton)
        return;
    ushort glyph = kGlyphAutoScrollOff;
    if (autoScrollEnabled && captureTimer.isActive())
        glyph = dir == LongShotDir::Vertical ? kGlyphAutoScrollVertical : kGlyphAutoScrollHorizontal;
    autoScrollButton->setText(QChar(glyph));
}

void LongShotWindow::onAutoCropChanged(bool enabled)
{
    autoCropEnabled = enabled;
    if (ConfStorage::instance())
        ConfStorage::instance()->set<bool>(QStringLiteral("Screenshot.Long Screenshot.AutoCrop"), enabled);
    gSet.screenshotLongShotAutoCrop = enabled;
    if (enabled && stitcher) {
        lastFrameOffset = stitcher->frameOffset;
        cropTrend = 0;
    }
}

// ---------------------------------------------------------------- crop

void LongShotWindow::cropStart()
{
    if (dir == LongShotDir::Horizontal)
        onCropLeft();
    else
        onCropTop();
}

void LongShotWindow::cropEnd()
{
    if (dir == LongShotDir::Horizontal)
        onCropRight();
    else
        onCropBottom();
}

void LongShotWindow::startStop()
{
    onShotButton();
}

void LongShotWindow::onCropTop()
{
    if (!stitcher || !imagePreview || !cropAvailable)
        return;
    const QImage frame = grabFrame();
    const int p = stitcher->frameOffset;
    const qint64 length = stitcher->getLogicalImageLength();
    const int f = frameLength(frame);
    if (p <= 0 && f >= length)
        return;
    const int amount = p > 0 ? p : int(length - f);
    const bool vertical = dir == LongShotDir::Vertical;
    cropLogicalImage(vertical ? 0 : amount, vertical ? amount : 0, 0, 0, frame,
                     vertical ? QStringLiteral("Top") : QStringLiteral("Left"), true);
}

void LongShotWindow::onCropLeft()
{
    onCropTop();
}

void LongShotWindow::onCropBottom()
{
    if (!stitcher || !imagePreview || !cropAvailable)
        return;
    const QImage frame = grabFrame();
    const qint64 end = qint64(stitcher->frameOffset) + frameLength(frame);
    if (end >= stitcher->getLogicalImageLength())
        return;
    const bool vertical = dir == LongShotDir::Vertical;
    cropLogicalImage(0, 0, vertical ? 0 : int(end), vertical ? int(end) : 0, frame,
                     vertical ? QStringLiteral("Bottom") : QStringLiteral("Right"), true);
}

void LongShotWindow::onCropRight()
{
    onCropBottom();
}

void LongShotWindow::cropLogicalImage(int left, int top, int right, int bottom, const QImage &base,
                                      const QString &mode, bool track)
{
    if (!stitcher || !imagePreview)
        return;
    const qint64 length = stitcher->getLogicalImageLength();
    if (length < 1)
        return;
    const bool vertical = dir == LongShotDir::Vertical;
    const int s = vertical ? top : left;
    const int e = vertical ? bottom : right;
    const bool cropsStart = s > 0 && e == 0 && s < length;
    const bool cropsEnd = s == 0 && e >= 1 && e <= length;
    if (!cropsStart && !cropsEnd)
        return;
    const bool wasRunning = captureTimer.isActive();
    captureTimer.stop();
    const int before = stitcher->frameOffset;
    const bool cropped = cropsStart ? stitcher->cropLogicalImageToRange(s, int(length))
                                    : stitcher->cropLogicalImageToRange(0, e);
    if (!cropped) {
        if (wasRunning)
            captureTimer.start(kTickMs);
        return;
    }
    // The export cache shows the image before the cut.
    lastImage = QImage();
    if (!base.isNull())
        stitcher->setBaseFromImageKeepStitched(base);
    const int offset = cropsStart ? std::max(0, before - s) : std::max(0, e - frameLength(base));
    stitcher->frameOffset = offset;
    updateImagePreview(AddedAtHead, base, cropsStart ? ImagePreviewAnchor::Head : ImagePreviewAnchor::Tail);
    updateSizeLabel();
    lastFrameOffset = offset;
    lengthLimitReached = false;
    lengthLimitHandled = false;
    firstMatchFailMs = 0;
    if (wasRunning)
        captureTimer.start(kTickMs);
    updateSuperLongActionState();
    if (track) {
        QJsonObject properties;
        properties.insert(QStringLiteral("CropMode"), mode);
        ZorTrack::instance()->trackEvent(QStringLiteral("LongShot_Crop"), properties);
    }
}

// ---------------------------------------------------------------- preview

void LongShotWindow::createImagePreviewIfNeeded(const QImage &frame)
{
    if (imagePreview)
        return;
    if (actionsBar) {
        actionsBar->prepareReAdjustSize(true);
        if (actionsBar->posMode() == ActionsBar::PosModeAuto)
            AdjustActionBarByFllowRect(actionsBar, barFollowRect(), QPoint(), true);
        updateActionBarAvoidanceState();
    }
    previewSliceStart = previewSliceLength = previewFramePos = 0;
    previewHasSlice = false;
    imagePreview = new LongImagePreview(frame, dir, this);
    connect(imagePreview, &QObject::destroyed, this, &LongShotWindow::onImagePreviewDestroyed);
    if (actionsBar)
        imagePreview->initGeometry(geometry(), actionsBar->calcRealGlobalGeometry());
    updateImagePreview(NoNewContent, frame, ImagePreviewAnchor::Follow);
    updateCropAvailabilityState(true);
    showPreviewIfAllowed();
    QPointer<LongShotWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->onFocusTimerTimeout();
    });
}

// X11 cannot keep a window out of a grab: a strip inside the rectangle
// would be stitched, and unmapping it every tick lets the application below
// show half repainted. It waits, unmapped, until the capture stops.
void LongShotWindow::showPreviewIfAllowed()
{
    if (!imagePreview)
        return;
    if (imagePreview->isPlacedInside() && captureTimer.isActive())
        imagePreview->hide();
    else
        imagePreview->show();
}

void LongShotWindow::updateImagePreview(int, const QImage &frame, ImagePreviewAnchor anchor)
{
    if (!imagePreview || !stitcher)
        return;
    const QRect rect = getShotRect();
    const double r = capturePixelRatio(frame, rect);
    const QSize s = rect.size();
    const int along = dir == LongShotDir::Vertical ? s.height() : s.width();
    LongImagePreviewLayout::SliceRequest request;
    request.frameLength = qRound(along * r);
    request.logicalLength = stitcher->getLogicalImageLength();
    request.limit = imagePreview->getPreviewLimitLength(r, s);
    if (request.limit <= 0)
        request.limit = std::max(1, qRound(std::max(r, 1.0) * along));
    request.frameOffset = stitcher->frameOffset;
    request.anchor = anchor;
    request.hasSlice = previewHasSlice;
    request.previousStart = previewSliceStart;
    request.previousFramePos = previewFramePos;
    const LongImagePreviewLayout::Slice slice = LongImagePreviewLayout::chooseSlice(request);
    if (!slice.valid)
        return;
    const QImage image = stitcher->getLogicalImageSlice(slice.start, slice.start + slice.length);
    if (image.isNull())
        return;
    LongImagePreviewState state;
    state.captureSize = s;
    state.framePos = std::max(0, qRound((slice.framePos - slice.start) / r));
    state.atHead = slice.start == 0;
    state.atTail = slice.start + slice.length >= request.logicalLength;
    imagePreview->setPreviewImage(&image, state);
    previewSliceStart = slice.start;
    previewSliceLength = slice.length;
    previewFramePos = slice.framePos;
    previewHasSlice = true;
}

void LongShotWindow::onImagePreviewDestroyed()
{
    imagePreview = nullptr;
    previewSliceStart = previewSliceLength = previewFramePos = 0;
    previewHasSlice = false;
    cropAvailable = false;
    updateCropAvailabilityState(false);
    if (captureTimer.isActive())
        reAdjust();
}

// ---------------------------------------------------------------- bar

QKeySequence LongShotWindow::longShotKeySequence(int id)
{
    if (!gSet.screenshotLongShotRespondToShortcuts)
        return QKeySequence();
    return BuiltInShortcutManage::instance()->getKeySequenceById(id, QString());
}

ZorIconButton *LongShotWindow::buttonFor(const QString &toolTip) const
{
    if (!actionsBar)
        return nullptr;
    for (ZorIconButton *button : actionsBar->findChildren<ZorIconButton *>()) {
        if (button->toolTip() == toolTip)
            return button;
    }
    return nullptr;
}

void LongShotWindow::actionBarInit()
{
    auto *bar = new ActionsBar(getPixelRatio(this), ActionsBar::ActionsBarModeIndenpWindow);
    actionsBar = bar;
    bar->installEventFilter(this);
    connect(bar, &QObject::destroyed, this, &LongShotWindow::onActionBarDestroyed);

    sizeLabel = bar->addLabel(QStringLiteral("%1 x %2").arg(getShotRect().width()).arg(getShotRect().height()), 0, 0);
    fitSizeLabelToWidestSize();
    moveControl = bar->addMoveControl(bar, 0);
    moveControl->setIconfont(QChar(0xE614), QChar(0xE605), QChar(0xE606));
    connect(moveControl, &MoveControl::sigMove, this, &LongShotWindow::onBarMove);
    connect(moveControl, &MoveControl::sigMoveEnd, this, &LongShotWindow::onShotRectChanged);
    bar->addGapLine(0);
    dirCtrl = new LongShotDirCtrl(dir, bar->getLayer(0) ? bar->getLayer(0)->mainWidget() : nullptr);
    bar->addWidget(dirCtrl, 0);
    connect(dirCtrl, &LongShotDirCtrl::sigDirChanged, this, &LongShotWindow::changeDir);

    const auto add = [this, bar](ushort glyph, const char *tip, int shortcutId, auto slot) {
        ZorIconButton *button = bar->addButton(QChar(glyph), tr(tip), 0);
        if (shortcutId >= 0)
            ZorWidget2::ZorTooltip::setKeySequence(button, longShotKeySequence(shortcutId));
        connect(button, &QAbstractButton::clicked, this, slot);
        return button;
    };
    autoScrollButton = add(kGlyphAutoScrollOff, "Auto Scroll Screenshot", 91, &LongShotWindow::onAutoScrollButtonClicked);
    autoScrollButton->setCheckable(true);
    cropButton = bar->addButton(QChar(0xE745), tr("Crop"), 0);
    cropFloatPanel = new CropFloatPanel(this, bar->pixelRatio(), dir, gSet.screenshotLongShotAutoCrop);
    cropFloatPanel->updateShortcutTips(longShotKeySequence(92), longShotKeySequence(93));
    cropFloatPanel->setAutoCropChecked(gSet.screenshotLongShotAutoCrop);
    autoCropEnabled = cropFloatPanel->isAutoCropChecked();
    connect(cropFloatPanel, &CropFloatPanel::sigCropTop, this, &LongShotWindow::onCropTop);
    connect(cropFloatPanel, &CropFloatPanel::sigCropBottom, this, &LongShotWindow::onCropBottom);
    connect(cropFloatPanel, &CropFloatPanel::sigCropLeft, this, &LongShotWindow::onCropLeft);
    connect(cropFloatPanel, &CropFloatPanel::sigCropRight, this, &LongShotWindow::onCropRight);
    connect(cropFloatPanel, &CropFloatPanel::sigAutoCropChanged, this, &LongShotWindow::onAutoCropChanged);
    cropFloatPanel->setAttachParentWidget(cropButton);
    startStopButton = add(kGlyphIdle, "Start/Stop", 94, &LongShotWindow::onShotButton);
    startStopButton->setObjectName(QStringLiteral("StartStopButton"));
    const int init = gSet.screenshotAfterLongShotInitAction;
    startStopButton->setVisible(init == 0 || init == 3);
    editButton = add(0xE69F, "Edit", 95, &LongShotWindow::edit);
    ocrButton = add(0xE9CE, "Ocr and copy", 59, &LongShotWindow::copyOcrText);
    ocrButton->setEnabled(false);
    pinButton = add(0xE617, "Pin", 16, &LongShotWindow::pinToScreen);
    ZorIconButton *save = add(0xE61D, "Save", 3, &LongShotWindow::saveToFile);
    ZorIconButton *quick = add(0xE647, "Quick Save", 4, &LongShotWindow::quickSave);
    add(0xE62E, "Close", 0, &LongShotWindow::closeLongShot);
    copyCloseButton = add(0xE607, "Copy and close", 2, &LongShotWindow::copy);
    resultButtons = {pinButton, save, quick, copyCloseButton};
    for (const auto &button : resultButtons)
        button->setEnabled(false);

    bar->prepareReAdjustSize(true);
    AdjustActionBarByFllowRect(bar, barFollowRect(), QPoint(), true);
    bar->show();
    updateQSS();
    updateActionBarAvoidanceState();
}

void LongShotWindow::updateQSS()
{
    if (!actionsBar)
        return;
    initLongShotResources();
    QString sheet = QStringLiteral(":/qss/LongShotActionsBar");
#ifndef NDEBUG
    // A developer's edited sheet in the working folder wins in Debug builds.
    const QString development = QStringLiteral("resources/qss/LongShotActionsBar.qss");
    if (QFile::exists(development))
        sheet = development;
#endif
    actionsBar->addQssFile(sheet);
    actionsBar->refreshStyleSheet();
}

void LongShotWindow::onActionBarDestroyed()
{
    captureTimer.stop();
    focusTimer.stop();
    autoScrollEnabled = false;
    sizeLabel = nullptr;
    moveControl = nullptr;
    resultButtons.clear();
    if (destroying)
        return;
    qWarning() << "[LongShotWidget::actionBarInit] ActionsBar was destroyed before LongShotWidget";
    closing = true;
    deleteLater();
}

void LongShotWindow::onBarMove(const QPoint &proposed)
{
    if (!actionsBar)
        return;
    if (actionsBar->posMode() != ActionsBar::PosModeManual)
        actionsBar->setPosMode(ActionsBar::PosModeManual);
    const QPoint d = proposed - actionsBar->getPosGlobal();
    QRect desktop;
    if (ZorScreenManager::isInited())
        desktop = ZorScreenManager::instance()->wholeRect();
    else if (QGuiApplication::primaryScreen())
        desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    if (std::abs(d.x()) > std::max(100, desktop.width() / 3) || std::abs(d.y()) > std::max(100, desktop.height() / 3))
        return;
    move(pos() + d);
}

void LongShotWindow::onShotRectChanged()
{
    if (maskOverlay)
        maskOverlay->updateCaptureRect(getShotRect());
    if (imagePreview)
        imagePreview->initGeometry(geometry(), actionsBar ? actionsBar->calcRealGlobalGeometry() : QRect());
    if (actionsBar && actionsBar->posMode() == ActionsBar::PosModeAuto) {
        AdjustActionBarByFllowRect(actionsBar, barFollowRect(), QPoint(), true);
        updateActionBarAvoidanceState();
    }
}

void LongShotWindow::updateActionBarAvoidanceState()
{
    barAvoidance = false;
    hasSavedBarPos = false;
    if (!actionsBar)
        return;
    const QRect bar = actionsBar->geometryGlobal();
    const QRect rect = getShotRect();
    if (!bar.isValid() || !rect.isValid())
        return;
    barAvoidance = rect.left() < bar.right() && rect.right() > bar.left() && rect.top() < bar.bottom()
                   && rect.bottom() > bar.top();
    if (!barAvoidance)
        return;
    hasSavedBarPos = true;
    savedBarPos = actionsBar->getPosGlobal();
    const bool horizontal = dir == LongShotDir::Horizontal;
    const int rStart = horizontal ? rect.left() : rect.top();
    const int rEnd = horizontal ? rect.right() : rect.bottom();
    const int bStart = horizontal ? bar.left() : bar.top();
    const int bEnd = horizontal ? bar.right() : bar.bottom();
    if (rStart >= bEnd)
        barAtEnd = false;
    else if (rEnd <= bStart)
        barAtEnd = true;
    else
        barAtEnd = std::abs(rEnd - bEnd) <= std::abs(bStart - rStart);
}

void LongShotWindow::updateActionBarPositionForStitch(int side)
{
    if (barAvoidance && actionsBar && (side == -1) != barAtEnd)
        moveActionBarWithinShotRect(side == -1);
}

void LongShotWindow::moveActionBarWithinShotRect(bool toSaved)
{
    if (!actionsBar)
        return;
    const QPoint current = actionsBar->getPosGlobal();
    const QPoint base = hasSavedBarPos ? savedBarPos : current;
    const QRect rect = getShotRect();
    QPoint target = current;
    if (dir == LongShotDir::Horizontal)
        target.setX(toSaved ? base.x() : rect.left());
    else
        target.setY(toSaved ? base.y() : rect.top());
    actionsBar->setPosMode(ActionsBar::PosModeManual);
    actionsBar->setPosGlobal(target);
    barAtEnd = toSaved;
}

// ---------------------------------------------------------------- keys

bool LongShotWindow::execShortcut(QKeyEvent *event, bool isPress)
{
    if (!respondToShortcuts)
        return false;
    if (closing || destroying)
        return true;
    if (!event || event->isAutoRepeat())
        return false;
    if (event->matches(QKeySequence::Quit)) {
        event->accept();
        return true;
    }
    QKeySequence sequence = GetKeySequence(event);
    if (sequence.isEmpty() && event->key() == Qt::Key_Alt)
        sequence = QKeySequence(Qt::Key_Alt);
    if (sequence.isEmpty())
        return false;
    if (!BuiltInShortcutManage::instance()->execLongShot(sequence, this, isPress))
        return false;
    event->accept();
    return true;
}

bool LongShotWindow::execShortcut(const QKeySequence &sequence, bool isPress)
{
    if (!respondToShortcuts)
        return false;
    if (closing || destroying)
        return true;
    if (sequence.isEmpty())
        return false;
    return BuiltInShortcutManage::instance()->execLongShot(sequence, this, isPress);
}

void LongShotWindow::keyPressEvent(QKeyEvent *event)
{
    if (!execShortcut(event, true))
        DynamicShotWidget::keyPressEvent(event);
}

void LongShotWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (!execShortcut(event, false))
        DynamicShotWidget::keyReleaseEvent(event);
}

bool LongShotWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == actionsBar && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        if (closing || destroying)
            return true;
        return execShortcut(static_cast<QKeyEvent *>(event), event->type() == QEvent::KeyPress);
    }
    return DynamicShotWidget::eventFilter(watched, event);
}

bool LongShotWindow::canExecSharedShortcut(int id) const
{
    if (closing || destroying || id < 0 || id > 59)
        return false;
    switch (id) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 16:
    case 17:
        return true;
    case 59:
        return ocrButton && ocrButton->isEnabled();
    default:
        return false;
    }
}

bool LongShotWindow::execSharedShortcut(int id)
{
    if (closing || destroying)
        return true;
    switch (id) {
    case 0:
    case 1:
        closeLongShot();
        return true;
    case 2:
    case 17:
        copy();
        return true;
    case 3:
        saveToFile();
        return true;
    case 4:
        quickSave();
        return true;
    case 16:
        pinToScreen();
        return true;
    case 59:
        copyOcrText();
        return true;
    default:
        return false;
    }
}

bool LongShotWindow::activateForShortcut()
{
    if (!respondToShortcuts)
        return false;
    if (closing || destroying) {
        qWarning() << "[LongShotWidget::activateForShortcut] Skip activation while closing";
        return false;
    }
    if (activating) {
        qWarning() << "[LongShotWidget::activateForShortcut] Skip reentrant activation";
        return false;
    }
    QPointer<LongShotWindow> self(this);
    activating = true;
    if (actionsBar) {
        SetWindowTopmost(actionsBar, true, ZorWindowType::ToolBar);
        actionsBar->raise();
    }
    raise();
    ActivateTopmostCandidateWindow(isVisible() ? QList<quint64>{quint64(winId())} : QList<quint64>());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!self || self->closing || self->destroying) {
        qWarning() << "[LongShotWidget::activateForShortcut] Widget became unavailable while processing activation "
                      "events";
        if (self)
            self->activating = false;
        return false;
    }
    activateWindow();
    setFocus(Qt::ShortcutFocusReason);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (self && !self->closing && !self->destroying) {
        activating = false;
        return true;
    }
    qWarning() << "[LongShotWidget::activateForShortcut] Widget became unavailable while processing focus events";
    if (self)
        self->activating = false;
    return false;
}

void LongShotWindow::onFocusTimerTimeout()
{
    if (respondToShortcuts && !closing && !destroying && isVisible() && !QApplication::activeModalWidget()
        && !isActiveWindow())
        activateForShortcut();
}

// ---------------------------------------------------------------- finishing

QImage LongShotWindow::getExportPixmap()
{
    const QRect rect = getShotRect();
    QImage image;
    if (!captureTimer.isActive()) {
        if (!lastImage.isNull()) {
            image = lastImage;
            qInfo().noquote() << QStringLiteral("[LongShotWidget::getExportPixmap] Export from last stitched image "
                                                "this=%1 image=%2 shotRect=%3 zorStitching=%4")
                                     .arg(hexAddress(this), imageText(image), rectText(rect),
                                          hexAddress(stitcher.get()));
        } else if (hasLongShotResult()) {
            const qint64 length = stitcher->getLogicalImageLength();
            image = stitcher->getLogicalImageSlice(0, int(length));
            if (!image.isNull()) {
                lastImage = image;
                qInfo().noquote() << QStringLiteral("[LongShotWidget::getExportPixmap] Export from stitching slice "
                                                    "this=%1 image=%2 logicalLength=%3 shotRect=%4 zorStitching=%5")
                                         .arg(hexAddress(this), imageText(image))
                                         .arg(length)
                                         .arg(rectText(rect), hexAddress(stitcher.get()));
            } else {
                qWarning().noquote() << QStringLiteral("[LongShotWidget::getExportPixmap] Stitching slice is null "
                                                       "this=%1 logicalLength=%2 shotRect=%3 zorStitching=%4")
                                            .arg(hexAddress(this))
                                            .arg(length)
                                            .arg(rectText(rect), hexAddress(stitcher.get()));
            }
        }
        if (image.isNull()) {
            image = port->grab(rect);
            if (image.isNull()) {
                qWarning().noquote() << QStringLiteral("[LongShotWidget::getExportPixmap] Fallback screen grab is null "
                                                       "this=%1 shotRect=%2 zorStitching=%3")
                                            .arg(hexAddress(this), rectText(rect), hexAddress(stitcher.get()));
                return image;
            }
        }
    } else {
        captureTimer.stop();
        const qint64 length = stitcher ? stitcher->getLogicalImageLength() : 0;
        if (length > 0)
            image = stitcher->getLogicalImageSlice(0, int(length));
        if (image.isNull()) {
            qWarning().noquote() << QStringLiteral("[LongShotWidget::getExportPixmap] Export image is null after "
                                                   "stopping timer this=%1 logicalLength=%2 shotRect=%3 "
                                                   "zorStitching=%4")
                                        .arg(hexAddress(this))
                                        .arg(length)
                                        .arg(rectText(rect), hexAddress(stitcher.get()));
            return image;
        }
        lastImage = image;
    }
    image.setDevicePixelRatio(capturePixelRatio(image, rect));
    return ApplyPostImageProcess(image);
}

QImage LongShotWindow::ApplyPostImageProcess(const QImage &image)
{
    if (image.isNull() || !gSet.postProcessShotEnable)
        return image;
    const QPixmap pixmap = QPixmap::fromImage(image);
    if (pixmap.isNull()) {
        qWarning() << "[LongShotWidget::ApplyPostImageProcess] Failed to convert image to pixmap";
        ZorTrack::instance()->trackFailure(QStringLiteral("long_shot"), QStringLiteral("post_process_failed"),
                                           QStringLiteral("post_process"));
        return image;
    }
    QPainterPath outline;
    outline.addRect(QRectF(QPointF(0, 0), QSizeF(pixmap.size()) / pixmap.devicePixelRatio()));
    const QPixmap processed = gSet.postProcessShotModules == 1
                                  ? PixmapProcessAddShadow(pixmap, outline, gSet.postProcessBlurStrength,
                                                           gSet.postProcessBlurColor)
                                  : PixmapProcessAddBoard(pixmap, outline, gSet.postProcessBorderStrength,
                                                          gSet.postProcessBorderColor);
    return processed.toImage();
}

ClipMetaData LongShotWindow::getClipMetaData(const QImage &image) const
{
    ClipMetaData meta;
    meta.processName = pathVars.value(QStringLiteral("process"));
    meta.winTitle = pathVars.value(QStringLiteral("title"));
    meta.devicePixelRatio = image.devicePixelRatio();
    if (gSet.postProcessShotEnable) {
        const bool shadow = gSet.postProcessShotModules == 1;
        meta.borderParams.insert(QStringLiteral("module"), shadow ? 1 : 2);
        meta.borderParams.insert(QStringLiteral("strength"),
                                 shadow ? gSet.postProcessBlurStrength : gSet.postProcessBorderStrength);
        meta.borderParams.insert(QStringLiteral("color"),
                                 (shadow ? gSet.postProcessBlurColor : gSet.postProcessBorderColor).name());
    }
    return meta;
}

void LongShotWindow::tryAutoSave(const QImage &image)
{
    if (image.isNull()) {
        qWarning().noquote() << QStringLiteral("[LongShotWidget::tryAutoSave] Skip auto save because export image is "
                                               "null this=%1 shotRect=%2 zorStitching=%3 timerActive=%4")
                                    .arg(hexAddress(this), rectText(getShotRect()), hexAddress(stitcher.get()),
                                         boolText(captureTimer.isActive()));
        return;
    }
    if (autoSaved || !gSet.saveAutoSaveEnable || !(gSet.saveAutoSaveSaveTypes & 32))
        return;
    qInfo().noquote() << QStringLiteral("[LongShotWidget::tryAutoSave] Saving long shot image this=%1 image=%2 "
                                        "shotRect=%3 zorStitching=%4 autoCropEnabled=%5")
                             .arg(hexAddress(this), imageText(image), rectText(getShotRect()),
                                  hexAddress(stitcher.get()), boolText(autoCropEnabled));
    QPointer<LongShotWindow> self(this);
    const QString path = AutoSaveImage(image, gSet.saveAutoSave, gSet.saveAutoSaveWhenConflict,
                                       [self](const QString &name, bool *ok) {
                                           if (self)
                                               return self->getPathVar(name, ok);
                                           if (ok)
                                               *ok = false;
                                           return QString();
                                       });
    if (!path.isEmpty())
        qInfo().noquote() << QStringLiteral("[LongShotWidget::tryAutoSave] Scheduled long shot image save this=%1 "
                                            "path=%2")
                                 .arg(hexAddress(this), ZorLogSanitizer::SafePathForLog(path));
    else
        qWarning().noquote() << QStringLiteral("[LongShotWidget::tryAutoSave] DirectSavePixmap returned empty path "
                                               "this=%1 image=%2")
                                    .arg(hexAddress(this), imageText(image));
    autoSaved = true;
}

void LongShotWindow::applyAfterSaveActions(const QString &path)
{
    if (path.isEmpty() || gSet.saveAfterSaveActions == 0)
        return;
    auto *mime = new QMimeData;
    if (gSet.saveAfterSaveActions & 1)
        mime->setUrls({QUrl::fromLocalFile(path)});
    if (gSet.saveAfterSaveActions & 2)
        mime->setText(NormalizePathForClipboard(path));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void LongShotWindow::hideForSave()
{
    if (actionsBar)
        actionsBar->hide();
    if (cropFloatPanel)
        cropFloatPanel->hide();
    if (imagePreview)
        imagePreview->hide();
    if (maskOverlay)
        maskOverlay->hide();
    hide();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void LongShotWindow::closeLongShot()
{
    if (!beginClosing("closeLongShot"))
        return;
    qInfo().noquote() << QStringLiteral("[LongShotWidget::closeLongShot] Closing this=%1 superLong=%2 hasResult=%3 "
                                        "timerActive=%4 shotRect=%5 zorStitching=%6")
                             .arg(hexAddress(this), boolText(isSuperLongMode()), boolText(hasLongShotResult()),
                                  boolText(captureTimer.isActive()), rectText(getShotRect()),
                                  hexAddress(stitcher.get()));
    QPointer<LongShotWindow> self(this);
    if (!isSuperLongMode()) {
        const QImage image = getExportPixmap();
        if (isUnavailableAfterReentrantCall(self, "closeLongShot", "image export"))
            return;
        if (image.isNull())
            qWarning().noquote() << QStringLiteral("[LongShotWidget::closeLongShot] Export image is null before "
                                                   "close this=%1 shotRect=%2 zorStitching=%3")
                                        .arg(hexAddress(this), rectText(getShotRect()), hexAddress(stitcher.get()));
        tryAutoSave(image);
        if (isUnavailableAfterReentrantCall(self, "closeLongShot", "automatic save"))
            return;
    }
    trackLongShotAction(QStringLiteral("Close"));
    deleteLater();
}

QImage LongShotWindow::exportForClosingAction(const char *method, bool *exportFailed)
{
    if (exportFailed)
        *exportFailed = false;
    if (!hasLongShotResult() || isSuperLongMode())
        return QImage();
    QPointer<LongShotWindow> self(this);
    const QImage image = getExportPixmap();
    if (isUnavailableAfterReentrantCall(self, method, "image export"))
        return QImage();
    if (image.isNull()) {
        qWarning().noquote() << QStringLiteral("[LongShotWidget::%1] export image is null").arg(QLatin1String(method));
        if (exportFailed)
            *exportFailed = true;
        return QImage();
    }
    if (!beginClosing(method))
        return QImage();
    tryAutoSave(image);
    if (isUnavailableAfterReentrantCall(self, method, "automatic save"))
        return QImage();
    return image;
}

void LongShotWindow::copy()
{
    QPointer<LongShotWindow> self(this);
    const QImage image = exportForClosingAction("copy");
    if (image.isNull())
        return;
    const ClipMetaData meta = getClipMetaData(image);
    ClipSetImage(image, &meta, QString());
    if (isUnavailableAfterReentrantCall(self, "copy", "clipboard update"))
        return;
    trackLongShotAction(QStringLiteral("Copy"));
    deleteLater();
}

void LongShotWindow::edit()
{
    QPointer<LongShotWindow> self(this);
    bool exportFailed = false;
    const QImage image = exportForClosingAction("edit", &exportFailed);
    if (exportFailed)
        port->reportFailure(QStringLiteral("image_export_failed"), QStringLiteral("edit"));
    if (image.isNull())
        return;
    // The editor shows itself and owns its own lifetime.
    new ImageEditWindow(image);
    if (isUnavailableAfterReentrantCall(self, "edit", "editor creation"))
        return;
    trackLongShotAction(QStringLiteral("Edit"));
    deleteLater();
}

void LongShotWindow::copyOcrText()
{
    QPointer<LongShotWindow> self(this);
    const QImage image = exportForClosingAction("copyOcrText");
    if (image.isNull())
        return;
    const bool scheduled = ImageEditWindow::copyImageOcrText(image, nullptr, true);
    if (isUnavailableAfterReentrantCall(self, "copyOcrText", "OCR clipboard update"))
        return;
    if (scheduled)
        trackLongShotAction(QStringLiteral("CopyOcr"));
    else
        port->reportFailure(QStringLiteral("ocr_copy_failed"), QStringLiteral("copy_ocr"));
    deleteLater();
}

void LongShotWindow::pinToScreen()
{
    if (!hasLongShotResult())
        return;
    if (isSuperLongMode()) {
        qWarning() << "[LongShotWidget::pinToScreen] pin is disabled in super long mode";
        return;
    }
    // Exported before the window commits to closing, so a failed export
    // keeps the capture instead of pinning nothing and losing it.
    QPointer<LongShotWindow> self(this);
    const QImage image = getExportPixmap();
    if (isUnavailableAfterReentrantCall(self, "pinToScreen", "image export"))
        return;
    if (image.isNull()) {
        qWarning() << "[LongShotWidget::pinToScreen] export image is null";
        return;
    }
    if (!beginClosing("pinToScreen"))
        return;
    tryAutoSave(image);
    if (isUnavailableAfterReentrantCall(self, "pinToScreen", "automatic save"))
        return;
    const ClipMetaData meta = getClipMetaData(image);
    {
        QMimeData mime;
        mime.setImageData(image);
        SetClipMetaDataToMimeData(&mime, &meta);
        PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime, nullptr);
    }
    if (isUnavailableAfterReentrantCall(self, "pinToScreen", "pin window loading"))
        return;
    if (gSet.screenshotSaveAndCopy) {
        ClipSetImage(image, &meta, QString());
        if (isUnavailableAfterReentrantCall(self, "pinToScreen", "clipboard update"))
            return;
    }
    trackLongShotAction(QStringLiteral("Pin"));
    close();
}

void LongShotWindow::saveToFile()
{
    if (!hasLongShotResult() || !beginClosing("saveToFile"))
        return;
    QPointer<LongShotWindow> self(this);
    if (isSuperLongMode()) {
        hideForSuperLongSave();
        if (isUnavailableAfterReentrantCall(self, "saveToFile", "hidden-window event processing"))
            return;
        saveSuperLongImageToFile();
        return;
    }
    const QImage image = getExportPixmap();
    if (isUnavailableAfterReentrantCall(self, "saveToFile", "image export"))
        return;
    if (image.isNull()) {
        qWarning() << "[LongShotWidget::saveToFile] save image is null";
        close();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    if (pixmap.isNull()) {
        qWarning() << "[LongShotWidget::saveToFile] convert image to pixmap failed";
        close();
        return;
    }
    const ZorPathVarFunc resolver = pathVarsForSize(image.size());
    const ZorImageWriter writer = [image](const QString &path) { return SaveQImage(image, path, -1, false); };
    hideForSave();
    if (isUnavailableAfterReentrantCall(self, "saveToFile", "hidden-window event processing"))
        return;
    if (gSet.appearanceSaveDialogStyle != 0) {
        SaveImageWithDialog(writer, pixmap, resolver, this, [self](bool ok, const QString &) {
            if (isUnavailableAfterReentrantCall(self, "saveToFile", "asynchronous save dialog"))
                return;
            if (ok)
                self->trackLongShotAction(QStringLiteral("Save"));
            else
                ZorTrack::instance()->trackFailure(QStringLiteral("long_shot"), QStringLiteral("save_failed"),
                                                   QStringLiteral("save"));
            self->deleteLater();
        });
        return;
    }
    const QString path = SaveImageWithDialog(writer, pixmap, resolver, nullptr);
    if (isUnavailableAfterReentrantCall(self, "saveToFile", "save dialog"))
        return;
    if (!path.isEmpty()) {
        applyAfterSaveActions(path);
        if (isUnavailableAfterReentrantCall(self, "saveToFile", "after-save clipboard update"))
            return;
        trackLongShotAction(QStringLiteral("Save"));
    }
    deleteLater();
}

void LongShotWindow::quickSave()
{
    if (!hasLongShotResult())
        return;
    QPointer<LongShotWindow> self(this);
    if (isSuperLongMode()) {
        if (!beginClosing("quickSave"))
            return;
        hideForSuperLongSave();
        if (isUnavailableAfterReentrantCall(self, "quickSave", "hidden-window event processing"))
            return;
        quickSaveSuperLongImage();
        return;
    }
    // Exported first: a null image keeps the window and its capture.
    const QImage image = getExportPixmap();
    if (isUnavailableAfterReentrantCall(self, "quickSave", "image export"))
        return;
    if (image.isNull()) {
        qWarning() << "[LongShotWidget::quickSave] export image is null";
        return;
    }
    if (!beginClosing("quickSave"))
        return;
    const QString path = DirectSavePixmap(image, gSet.saveQuickSave, gSet.saveQuickSaveWhenConflict,
                                          gSet.saveQuickSaveShowNotification, livePathVars(),
                                          gSet.saveQuickSaveNotifAction);
    if (isUnavailableAfterReentrantCall(self, "quickSave", "direct save"))
        return;
    if (!path.isEmpty()) {
        applyAfterSaveActions(path);
        if (isUnavailableAfterReentrantCall(self, "quickSave", "after-save clipboard update"))
            return;
        trackLongShotAction(QStringLiteral("QuickSave"));
    }
    deleteLater();
}

ZorPathVarFunc LongShotWindow::pathVarsForSize(const QSize &size) const
{
    const QMap<QString, QString> vars = pathVars;
    return [vars, size](const QString &name, bool *ok) {
        if (name == QLatin1String("width") || name == QLatin1String("height")) {
            if (ok)
                *ok = true;
            return QString::number(name == QLatin1String("width") ? size.width() : size.height());
        }
        if (ok)
            *ok = vars.contains(name);
        return vars.value(name);
    };
}

ZorPathVarFunc LongShotWindow::livePathVars()
{
    QPointer<LongShotWindow> self(this);
    return [self](const QString &name, bool *ok) {
        if (self && !self->destroying)
            return self->getPathVar(name, ok);
        if (ok)
            *ok = false;
        return QString();
    };
}

void LongShotWindow::hideForSuperLongSave()
{
    setTransStatus(TransParent);
    captureTimer.stop();
    firstMatchFailMs = 0;
    switchAutoScrollOff();
    updateSuperLongActionState();
    hideForSave();
}

QString LongShotWindow::superLongSavePath(const QString &path, qint64 length, bool avoidConflict)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("png"))
        return path;
    if ((suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) && length <= kJpegLengthLimit)
        return path;
    QString base = info.completeBaseName();
    if (base.isEmpty())
        base = info.fileName();
    const QString name = base + QStringLiteral(".png");
    const QString folder = info.path();
    const QString target = folder.isEmpty() || folder == QLatin1String(".")
                               ? name
                               : info.absolutePath() + QLatin1Char('/') + name;
    return avoidConflict ? HandleFileNameConflict(target) : target;
}

void LongShotWindow::saveSuperLongImageToFile()
{
    QPointer<LongShotWindow> self(this);
    const QSize size = stitcher ? stitcher->getLogicalImageSize() : QSize();
    const qint64 length = stitcher ? stitcher->getLogicalImageLength() : 0;
    QString defaultSuffix;
    const QString defaultPath = GetSaveImagePath(defaultSuffix, QStringLiteral("png"), pathVarsForSize(size));
    const QString pngFilter = tr("Portable Network Graphics (*.png)");
    QString filters = pngFilter;
    if (length < kJpegLengthLimit + 1)
        filters += QStringLiteral(";;") + tr("Joint Photographic Experts Group (*.jpg)");
    QString selectedFilter = pngFilter;
    QString path = GetSaveFileNameByDialog(nullptr, tr("Save Image"), defaultPath, filters, &selectedFilter);
    if (isUnavailableAfterReentrantCall(self, "saveSuperLongImageToFile", "save dialog"))
        return;
    if (path.isEmpty()) {
        deleteLater();
        return;
    }
    if (QFileInfo(path).suffix().isEmpty())
        path += selectedFilter.contains(QLatin1String("*.jpg"), Qt::CaseInsensitive) ? QStringLiteral(".jpg")
                                                                                    : QStringLiteral(".png");
    // A format the encoder cannot write at this length is written as PNG
    // beside the chosen name, and the user is told where it went, instead of
    // the capture being thrown away.
    const QString target = superLongSavePath(path, length, true);
    if (target != path)
        qWarning().noquote() << QStringLiteral("[LongShotWidget::saveSuperLongImageToFile] %1 is not supported for "
                                               "current logical length: %2, saving as PNG")
                                    .arg(QFileInfo(path).suffix().toLower())
                                    .arg(length);
    if (!startSuperLongImageSave(target, QStringLiteral("Save"), target != path))
        deleteLater();
}

void LongShotWindow::quickSaveSuperLongImage()
{
    QPointer<LongShotWindow> self(this);
    const QString prepared =
        PrepareDirectSavePath(gSet.saveQuickSave, gSet.saveQuickSaveWhenConflict, livePathVars(), nullptr, QString());
    if (isUnavailableAfterReentrantCall(self, "quickSave", "save path preparation"))
        return;
    if (prepared.isEmpty()) {
        deleteLater();
        return;
    }
    const qint64 length = stitcher ? stitcher->getLogicalImageLength() : 0;
    const QString target = superLongSavePath(prepared, length, gSet.saveQuickSaveWhenConflict == 1);
    const bool started =
        startSuperLongImageSave(target, QStringLiteral("QuickSave"), gSet.saveQuickSaveShowNotification);
    if (isUnavailableAfterReentrantCall(self, "quickSave", "super-long save startup"))
        return;
    if (!started)
        deleteLater();
}

namespace {

void dismissProgressDialog(LongShotSaveProgressDialog *dialog)
{
    if (!dialog)
        return;
    dialog->markCompleted();
    dialog->close();
    dialog->deleteLater();
}

} // namespace

bool LongShotWindow::startSuperLongImageSave(const QString &path, const QString &actionName, bool showNotification)
{
    QPointer<LongShotWindow> self(this);
    ZorLongImage *image = stitcher ? stitcher->getLogicalImage() : nullptr;
    if (!image) {
        qWarning() << "[LongShotWidget::startSuperLongImageSave] logical image is null";
        return false;
    }
    QPointer<LongShotSaveProgressDialog> dialog = new LongShotSaveProgressDialog;
    dialog->setProgress(0, tr("Save progress:"));
    dialog->show();
    if (isUnavailableAfterReentrantCall(self, "startSuperLongImageSave", "progress dialog display")) {
        dismissProgressDialog(dialog);
        return false;
    }
    connect(dialog, &LongShotSaveProgressDialog::sigCancelRequested, image, [image] { image->cancelEncodeToFile(); });
    connect(this, &QObject::destroyed, dialog, [dialog] { dismissProgressDialog(dialog); });
    connect(image, &ZorLongImage::sigEncodeProgress, dialog,
            [dialog](int percent) { dialog->setProgress(percent, tr("Save progress:")); });
    connect(image, &ZorLongImage::sigEncodeFinished, this,
            [this, dialog, path, actionName, showNotification](bool success) {
                finishSuperLongImageSave(dialog, success, path, actionName, showNotification);
            });
    if (image->startEncodeToFile(path))
        return true;
    dismissProgressDialog(dialog);
    qWarning().noquote() << QStringLiteral("[LongShotWidget::startSuperLongImageSave] failed to start encode for %1")
                                .arg(ZorLogSanitizer::SafePathForLog(path));
    port->reportFailure(QStringLiteral("encode_start_failed"), QStringLiteral("save"));
    return false;
}

void LongShotWindow::finishSuperLongImageSave(LongShotSaveProgressDialog *dialog, bool success, const QString &path,
                                              const QString &actionName, bool showNotification)
{
    QPointer<LongShotWindow> self(this);
    dismissProgressDialog(dialog);
    if (isUnavailableAfterReentrantCall(self, "startSuperLongImageSave", "encode completion"))
        return;
    if (success) {
        if (showNotification)
            ShowTrayMessage(tr("Save Image"), tr("Success save to \n %1").arg(path), TrayMessageType::Information,
                            tr("Locating file"), [path] { RevealInExplorerView(path); });
        if (!actionName.isEmpty())
            trackLongShotAction(actionName);
    } else {
        qWarning() << "[LongShotWidget::startSuperLongImageSave] encode failed or was canceled";
        port->reportFailure(QStringLiteral("encode_failed"), QStringLiteral("save"));
        ShowTrayMessage(tr("Save Image"), tr("Failed save to \n %1").arg(path), TrayMessageType::Critical);
    }
    deleteLater();
}

void LongShotWindow::onShotButton()
{
    if (captureTimer.isActive() || stitcher) {
        if (!localFlag(kStopClearNoAsk)) {
            QPointer<LongShotWindow> self(this);
            ZorMsgBox box;
            box.setTitle(tr("Clear current screenshot"));
            box.setMessage(tr("Do you want to clear the current screenshot?\nTip: To start a new screenshot, please "
                              "click this button again."));
            box.setNotAskAgainVisible(true);
            box.setNotAskAgainText(tr("Don't ask again"));
            box.setButton(ZorMsgBox::Confirm, tr("Confirm"), ZorMsgBox::Main);
            box.setButton(ZorMsgBox::Cancel, tr("Cancel"), ZorMsgBox::Normal);
            box.setDefaultButton(ZorMsgBox::Cancel);
            placeBoxClearOfTheCapture(box);
            const bool confirmed = box.exec() == QDialog::Accepted && !box.isCancelButtonClicked();
            if (box.isNotAskAgainChecked())
                setLocalFlag(kStopClearNoAsk);
            if (!confirmed)
                return;
            if (!self)
                return;
        }
        if (!closing && !destroying)
            reAdjust();
        return;
    }
    beginShot();
}
