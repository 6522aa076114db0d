// The long screenshot window: the strip that shows the stitched image, and
// the cuts made to that image, by hand and automatically.

#include "longshotwindow.h"

#include "zorsettings.h"

#include "actionsbar.h"
#include "confstorage.h"
#include "zoractionsbarfollow.h"
#include "zortrack.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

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
    request.frameLength = frameLength();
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

void LongShotWindow::onCropTop()
{
    if (!stitcher || !imagePreview || !cropAvailable)
        return;
    const QImage frame = grabFrame();
    const int p = stitcher->frameOffset;
    const qint64 length = stitcher->getLogicalImageLength();
    const int f = frameLength();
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
    const qint64 end = qint64(stitcher->frameOffset) + frameLength();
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
    const int offset = cropsStart ? std::max(0, before - s) : std::max(0, e - frameLength());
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
