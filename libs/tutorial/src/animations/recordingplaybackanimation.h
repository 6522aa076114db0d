#pragma once

// The recording lessons played from a vector scene: each key frame of the
// scene becomes one synthetic root holding that frame's layers on the whole
// canvas, and the playback window's timer and trim labels follow the times
// the key frames carry.

#include "sceneanimation.h"

class RecordingPlaybackScene;

class ZORBELTUTORIAL_TESTS_EXPORT RecordingPlaybackAnimation : public SceneAnimation
{
    Q_OBJECT
public:
    RecordingPlaybackAnimation(const QString &sceneFile, const QVector<int> &stepFrames, const QStringList &stepNames,
                               QWidget *parent = nullptr);

    RecordingPlaybackScene *playbackScene() const { return scene; }
    int frameCount() const { return frames; }

protected:
    void applySceneFrame(double milliseconds) override;
    int resetDuration() const override { return closingDuration; }

private:
    MotionSequence sequence;
    RecordingPlaybackScene *scene = nullptr;
    int frames = 0;
    int closingDuration = 250;
};

class ZORBELTUTORIAL_TESTS_EXPORT RecordingTrimAnimation : public RecordingPlaybackAnimation
{
    Q_OBJECT
public:
    explicit RecordingTrimAnimation(QWidget *parent = nullptr);
    void retranslate();

protected:
    void changeEvent(QEvent *event) override;
};

class ZORBELTUTORIAL_TESTS_EXPORT KeyMouseRecordingAnimation : public RecordingPlaybackAnimation
{
    Q_OBJECT
public:
    explicit KeyMouseRecordingAnimation(QWidget *parent = nullptr);
    void retranslate();

protected:
    void changeEvent(QEvent *event) override;
};
