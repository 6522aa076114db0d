#pragma once

// The long screenshot lesson's demonstration: a window showing the top of a
// tall table is captured, the pointer picks the long screenshot action, a
// mouse scrolls three times while the stitched strip and its size grow, and
// the pointer copies the result.

#include "sceneanimation.h"

class CaptureSelectionOverlay;
class ClickRipple;
class DemoCursor;
class ScrollMouse;
class ScrollingTable;
class SelectionToolbar;

class ZORBELTUTORIAL_TESTS_EXPORT LongScreenshotAnimation : public SceneAnimation
{
    Q_OBJECT
public:
    explicit LongScreenshotAnimation(QWidget *parent = nullptr);

    void retranslate();

    ScrollingTable *viewportWidget() const { return viewport; }
    ScrollingTable *stripWidget() const { return strip; }
    CaptureSelectionOverlay *overlayWidget() const { return overlay; }
    SelectionToolbar *resultToolbar() const { return resultBar; }
    ScrollMouse *mouseWidget() const { return mouse; }
    DemoCursor *cursorWidget() const { return cursor; }

protected:
    void changeEvent(QEvent *event) override;
    void applySceneFrame(double milliseconds) override;
    QSizeF sceneSize() const override;

private:
    MotionSequence sequence;
    ScrollingTable *viewport;
    CaptureSelectionOverlay *overlay;
    SelectionToolbar *captureBar;
    ScrollingTable *strip;
    SelectionToolbar *resultBar;
    ScrollMouse *mouse;
    DemoCursor *cursor;
    ClickRipple *longShotRipple;
    ClickRipple *copyRipple;
};
