#pragma once

// The screen recording lesson's demonstration: a window is selected, the
// recording bar replaces the capture toolbar, the pointer records a drag
// while the timer runs and the window's outline turns red, stops, plays the
// recording back and copies it.

#include "sceneanimation.h"

class CaptureSelectionOverlay;
class ClickRipple;
class DemoCursor;
class RecordingToolbar;
class SelectionToolbar;
class SoftwareSkeleton;

class ZORBELTUTORIAL_TESTS_EXPORT ScreenRecordingAnimation : public SceneAnimation
{
    Q_OBJECT
public:
    explicit ScreenRecordingAnimation(QWidget *parent = nullptr);

    void retranslate();

    RecordingToolbar *recordingBar() const { return recording; }
    RecordingToolbar *playbackBar() const { return playback; }
    DemoCursor *cursorWidget() const { return cursor; }
    ClickRipple *ripple(int index) const { return ripples.value(index); }

protected:
    void changeEvent(QEvent *event) override;
    void applySceneFrame(double milliseconds) override;
    QSizeF sceneSize() const override;

private:
    MotionSequence sequence;
    SoftwareSkeleton *software;
    CaptureSelectionOverlay *overlay;
    SelectionToolbar *captureBar;
    RecordingToolbar *recording;
    RecordingToolbar *playback;
    DemoCursor *cursor;
    QVector<ClickRipple *> ripples;
};
