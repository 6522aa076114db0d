#include "floatingballanimation.h"

#include "artwork.h"
#include "captureprops.h"
#include "pointerprops.h"
#include "recordingprops.h"

#include <QEasingCurve>
#include <QEvent>

#include <algorithm>

namespace {

constexpr int kEaseOut = 1;
// The three clicks on the ball: the double-click, then the single click.
constexpr double kFirstClick = 1050;
constexpr double kSecondClick = 1260;
constexpr double kToolsClick = 4160;

double eased(double progress)
{
    return sceneEaseOut().valueForProgress(std::clamp(progress, 0.0, 1.0));
}

} // namespace

FloatingBallAnimation::FloatingBallAnimation(QWidget *parent)
    : SceneAnimation(parent)
    // Tip x, y, tool bar openness, ball, overlay, highlight x and opacity.
    , sequence({
          {600, 450, kEaseOut, {294, 292, 0, 1, 0, 0, 0}},
          {160, 100, kEaseOut, {356, 226, 0, 1, 0, 0, 0}},
          {200, 180, kEaseOut, {356, 226, 0, 1, 0, 0, 0}},
          {1100, 240, kEaseOut, {168, 148, 0, 0, 1, 0, 0}},
          {500, 450, kEaseOut, {294, 292, 0, 1, 0, 0, 0}},
          {180, 220, kEaseOut, {356, 226, 0, 1, 0, 0, 0}},
          {550, 350, kEaseOut, {356, 226, 1, 1, 0, 0, 0}},
          {650, 350, kEaseOut, {172, 226, 1, 1, 0, 0, 1}},
          {650, 350, kEaseOut, {212, 226, 1, 1, 0, 40, 1}},
          {850, 350, kEaseOut, {252, 226, 1, 1, 0, 80, 1}},
          {650, 180, kEaseOut, {294, 292, 0, 1, 0, 80, 0}},
      })
    , window(new SvgArtwork(QStringLiteral(":/ZorbelTutorial/Animation/app_window.svg"), QSizeF(292, 220), this))
    , overlay(new CaptureSelectionOverlay(this))
    , ball(new FloatingBallSurface(FloatingBallSurface::Ball, this))
    , toolbar(new FloatingBallSurface(FloatingBallSurface::Toolbar, this))
    , badge(new FloatingBallSurface(FloatingBallSurface::CloseBadge, this))
    , cursor(new DemoCursor(this))
    , ripple(new ClickRipple(this))
{
    ball->setObjectName(QStringLiteral("floatingBallArtwork"));
    toolbar->setObjectName(QStringLiteral("floatingToolbarArtwork"));
    overlay->setDimensionsVisible(false);
    overlay->setSelectionStyle(3, true);
    cursor->setType(DemoCursor::Pointer);
    cursor->setOpacity(1);
    setTimeline(sequence.duration(),
                {0, sequence.phaseStart(3), sequence.phaseStart(4), sequence.phaseStart(7)}, stepLabels());
    refreshScene();
}

QStringList FloatingBallAnimation::stepLabels() const
{
    return {tr("Double-click"), tr("Capture"), tr("Click for tools"), tr("Choose an action")};
}

QPointF FloatingBallAnimation::rippleAt(double t)
{
    const double u = t >= kToolsClick ? t - kToolsClick : t >= kSecondClick ? t - kSecondClick : t - kFirstClick;
    const double diameter = (0.7 + 0.9 * eased(u / 300)) * 28;
    double opacity = 0;
    if (u >= 0 && u < 300)
        opacity = u < 50 ? 0.85 * eased(u / 50) : 0.85 * (1 - eased((u - 50) / 250));
    return QPointF(diameter, opacity);
}

void FloatingBallAnimation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        setStepNames(stepLabels());
    SceneAnimation::changeEvent(event);
}

void FloatingBallAnimation::applySceneFrame(double t)
{
    sequence.sample(t);
    const auto V = [this](int i) { return sequence.value(i); };
    const double k = PixelRatio();

    placeWidget(window, QRectF(28, 66, 292, 220));
    overlay->setGeometry(rect());
    overlay->setFrame(QRectF((width() / k - kCanvasWidth) / 2 + 28, 66, 292, 220), V(4), V(4));

    placeWidget(ball, QRectF(330, 200, 52, 52));
    ball->setOpacity(V(3));
    // The tool bar slides 8 units to the left while it opens.
    placeWidget(toolbar, QRectF(150 + 8 * (1 - V(2)), 204, 168, 44));
    toolbar->setOpacity(V(2) * V(3));
    toolbar->setHighlight(V(5), V(6));
    placeWidget(badge, QRectF(376, 184, 12, 12));
    badge->setOpacity(V(2) * V(3));

    const QPointF hot = cursor->hotSpot();
    placeWidget(cursor, QRectF(V(0) - hot.x(), V(1) - hot.y(), 23, 23));

    placeWidget(ripple, QRectF(324, 194, 64, 64));
    const QPointF ring = rippleAt(t);
    ripple->setFrame(ring.x(), ring.y());
}
