#pragma once

// The clock of a lesson demonstration: a timeline of named steps that plays,
// pauses, seeks and loops, and asks the subclass for the picture of every
// position it reaches.

#include "zorbeltutorial_export.h"
#include "zw2basewidget.h"

#include <QStringList>
#include <QVector>

class QVariantAnimation;

class ZORBELTUTORIAL_TESTS_EXPORT AnimationWidget : public ZorWidget2::BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(double playbackRate READ playbackRate WRITE setPlaybackRate NOTIFY sigPlaybackRateChanged)
    Q_PROPERTY(PlaybackState playbackState READ playbackState NOTIFY sigPlaybackStateChanged)
    Q_PROPERTY(int currentTime READ currentTime WRITE seek NOTIFY sigPositionChanged)
    Q_PROPERTY(int currentStep READ currentStep NOTIFY sigStepChanged)
    Q_PROPERTY(bool looping READ isLooping WRITE setLooping NOTIFY sigLoopingChanged)
public:
    enum PlaybackState { Stopped = 0, Playing = 1, Paused = 2 };
    Q_ENUM(PlaybackState)

    explicit AnimationWidget(QWidget *parent = nullptr);
    ~AnimationWidget() override;

    double playbackRate() const { return rate; }
    PlaybackState playbackState() const { return state; }
    bool isPlaying() const { return state == Playing; }
    bool isLooping() const { return loop; }
    int currentTime() const;
    int duration() const { return durationMs; }
    int currentStep() const { return step; }
    int stepCount() const { return stepStarts.size(); }
    QStringList stepNames() const { return stepLabels; }
    // Steps count from 1; out of range gives an empty name and -1.
    QString stepName(int step) const;
    int stepStartTime(int step) const;

    void setTimeline(int duration, const QVector<int> &starts, const QStringList &names);
    void setStepNames(const QStringList &names);
    void setPlaybackRate(double rate);
    void setLooping(bool looping);
    void play();
    void pause();
    void stop();
    void restart();
    void seek(int milliseconds);
    void jumpToStep(int step);

Q_SIGNALS:
    void sigPlaybackRateChanged(double rate);
    void sigPlaybackStateChanged(AnimationWidget::PlaybackState state);
    void sigLoopingChanged(bool looping);
    void sigPositionChanged(int milliseconds);
    void sigStepChanged(int step);
    void sigStepsChanged();
    void sigSizeHintChanged();
    void sigFinished();
    void sigLooped();

protected:
    // Puts the props into their state at this position (milliseconds).
    virtual void applyFrame(double milliseconds) = 0;

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setPlaybackState(PlaybackState newState);
    void updatePosition(double milliseconds);
    void syncClock();
    void onClockFinished();

    QVariantAnimation *clock;
    QVector<int> stepStarts;
    QStringList stepLabels;
    double positionMs = 0;
    double rate = 1.0;
    int durationMs = 0;
    int step = 0;
    PlaybackState state = Stopped;
    bool loop = true;
};
