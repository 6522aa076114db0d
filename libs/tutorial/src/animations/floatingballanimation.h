#pragma once

// The floating ball lesson's demonstration: a double-click on the ball
// captures the window beside it; a single click slides out the ball's tool
// bar, whose actions the pointer runs over before it closes again.

#include "sceneanimation.h"

class CaptureSelectionOverlay;
class ClickRipple;
class DemoCursor;
class FloatingBallSurface;
class SvgArtwork;

class ZORBELTUTORIAL_TESTS_EXPORT FloatingBallAnimation : public SceneAnimation
{
    Q_OBJECT
public:
    explicit FloatingBallAnimation(QWidget *parent = nullptr);

    QStringList stepLabels() const;
    // Diameter and opacity of the ring around the ball at that moment.
    static QPointF rippleAt(double milliseconds);

    FloatingBallSurface *ballWidget() const { return ball; }
    FloatingBallSurface *toolbarWidget() const { return toolbar; }
    FloatingBallSurface *badgeWidget() const { return badge; }
    CaptureSelectionOverlay *overlayWidget() const { return overlay; }
    ClickRipple *rippleWidget() const { return ripple; }

protected:
    void changeEvent(QEvent *event) override;
    void applySceneFrame(double milliseconds) override;

private:
    MotionSequence sequence;
    SvgArtwork *window;
    CaptureSelectionOverlay *overlay;
    FloatingBallSurface *ball;
    FloatingBallSurface *toolbar;
    FloatingBallSurface *badge;
    DemoCursor *cursor;
    ClickRipple *ripple;
};
