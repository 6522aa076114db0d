#include "longscreenshotanimation.h"

#include "captureprops.h"
#include "pointerprops.h"
#include "recordingprops.h"

#include <QEvent>

#include <algorithm>
#include <array>

namespace {

constexpr int kEaseOut = 1;
constexpr int kEaseInOut = 2;
constexpr double kCursorBox = 23;
constexpr double kRippleBox = 64;

// The stitched image's height at each phase.
const std::array<int, 8> &stitchedHeights()
{
    static const std::array<int, 8> heights{{220, 220, 220, 380, 520, 660, 660, 660}};
    return heights;
}

QRectF rippleBox(const QPointF &centre)
{
    return QRectF(centre - QPointF(kRippleBox / 2, kRippleBox / 2), QSizeF(kRippleBox, kRippleBox));
}

} // namespace

LongScreenshotAnimation::LongScreenshotAnimation(QWidget *parent)
    : SceneAnimation(parent)
    // Scroll, strip height and opacity, capture bar, result bar, mouse top,
    // mouse opacity, wheel, cursor x, y, opacity.
    , sequence({
          {750, 320, kEaseInOut, {0, 24, 0, 1, 0, 132, 0, 17, 370, 372, 1}},
          {160, 180, kEaseOut, {0, 24, 0, 1, 0, 132, 0, 17, 0, 0, 1}},
          {280, 420, kEaseInOut, {0, 60, 1, 0, 1, 132, 1, 17, 370, 372, 0}},
          {180, 440, kEaseInOut, {-54, 106, 1, 0, 1, 150, 1, 24, 370, 372, 0}},
          {180, 440, kEaseInOut, {-108, 160, 1, 0, 1, 132, 1, 17, 370, 372, 0}},
          {300, 200, kEaseOut, {-162, 214, 1, 0, 1, 150, 1, 24, 370, 372, 0}},
          {160, 200, kEaseOut, {-162, 214, 1, 0, 1, 150, 0, 24, 0, 0, 1}},
          {1200, 180, kEaseInOut, {-162, 214, 1, 0, 1, 150, 0, 24, 0, 0, 0}},
      })
    , viewport(new ScrollingTable(false, this))
    , overlay(new CaptureSelectionOverlay(this))
    , captureBar(new SelectionToolbar(QChar(0xE61A), this))
    , strip(new ScrollingTable(true, this))
    , resultBar(new SelectionToolbar(QChar(0xE607), this))
    , mouse(new ScrollMouse(this))
    , cursor(new DemoCursor(this))
    , longShotRipple(new ClickRipple(this))
    , copyRipple(new ClickRipple(this))
{
    // The size label grows while the demonstration plays.
    connect(resultBar, &SceneGraphic::sigSizeHintChanged, this, &SceneAnimation::refreshScene);
    retranslate();
    setTimeline(sequence.duration(), {0, 1410, 3850, 4210},
                {tr("Long shot"), tr("Scroll"), tr("Copy"), tr("Done")});
    refreshScene();
}

void LongScreenshotAnimation::retranslate()
{
    setAccessibleName(tr("Long screenshot"));
    setStepNames({tr("Long shot"), tr("Scroll"), tr("Copy"), tr("Done")});
}

void LongScreenshotAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    SceneAnimation::changeEvent(event);
}

QSizeF LongScreenshotAnimation::sceneSize() const
{
    const QSizeF bar = resultBar->logicalSize();
    return QSizeF(std::max(bar.width() + 280, kCanvasWidth), std::max(bar.height() + 310, 396.0));
}

void LongScreenshotAnimation::applySceneFrame(double t)
{
    sequence.sample(t);
    const auto V = [this](int i) { return sequence.value(i); };
    const double k = PixelRatio();

    resultBar->setLabel(tr("%1 x %2").arg(292).arg(stitchedHeights()[std::clamp(sequence.phase(), 0, 7)]));

    placeWidget(viewport, QRectF(24, 62, 292, 220));
    viewport->setScrollOffset(V(0));
    // The hole stays over the viewport however wide the widget is.
    overlay->setGeometry(rect());
    overlay->setFrame(QRectF((width() / k - kCanvasWidth) / 2 + 24, 62, 292, 220), 1, 0);

    const QSizeF capture = captureBar->logicalSize();
    placeWidget(captureBar, QRectF(QPointF(92, 294), capture));
    captureBar->setOpacity(V(3));
    placeWidget(strip, QRectF(324, 282 - V(1), 76, V(1)));
    strip->setOpacity(V(2));
    const QSizeF result = resultBar->logicalSize();
    placeWidget(resultBar, QRectF(QPointF(102 - result.width() / 2, 294), result));
    resultBar->setOpacity(V(4));

    placeWidget(mouse, QRectF(149, V(5), 42, 58));
    mouse->setWheelPosition(V(7));
    mouse->setOpacity(V(6));

    const QPointF longShot = QPointF(92, 294) + captureBar->actionCenter();
    const QPointF copy = QPointF(102 - result.width() / 2, 294) + resultBar->actionCenter();
    const QPointF hot = cursor->hotSpot();
    sequence.setPoint(1, 8, 9, longShot - hot);
    sequence.setPoint(6, 8, 9, copy - hot);
    sequence.setPoint(7, 8, 9, copy - hot);
    placeWidget(cursor, QRectF(V(8), V(9), kCursorBox, kCursorBox));
    cursor->setOpacity(V(10));

    placeWidget(longShotRipple, rippleBox(longShot));
    longShotRipple->setElapsed(t - sequence.phaseStart(1));
    placeWidget(copyRipple, rippleBox(copy));
    copyRipple->setElapsed(t - sequence.phaseStart(6));
}
