#include "animationwidget.h"

#include <QDebug>
#include <QEvent>
#include <QVariantAnimation>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

AnimationWidget::AnimationWidget(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , clock(new QVariantAnimation(this))
{
    clock->setEasingCurve(QEasingCurve::Linear);
    connect(clock, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { updatePosition(value.toDouble()); });
    connect(clock, &QVariantAnimation::finished, this, &AnimationWidget::onClockFinished);
}

AnimationWidget::~AnimationWidget() = default;

int AnimationWidget::currentTime() const
{
    return int(std::floor(positionMs));
}

QString AnimationWidget::stepName(int number) const
{
    if (number < 1 || number > stepLabels.size())
        return QString();
    return stepLabels.at(number - 1);
}

int AnimationWidget::stepStartTime(int number) const
{
    if (number < 1 || number > stepStarts.size())
        return -1;
    return stepStarts.at(number - 1);
}

void AnimationWidget::setTimeline(int duration, const QVector<int> &starts, const QStringList &names)
{
    bool valid = duration > 0 && !starts.isEmpty() && starts.first() == 0 && names.size() == starts.size();
    for (int i = 1; valid && i < starts.size(); ++i)
        valid = starts.at(i) > starts.at(i - 1) && starts.at(i) < duration;
    if (!valid) {
        qWarning() << "[AnimationWidget::setTimeline] Invalid duration, step starts or names";
        return;
    }
    clock->stop();
    durationMs = duration;
    stepStarts = starts;
    stepLabels = names;
    updatePosition(std::min(positionMs, double(duration)));
    Q_EMIT sigStepsChanged();
    syncClock();
}

void AnimationWidget::setStepNames(const QStringList &names)
{
    if (names.size() != stepStarts.size() || names == stepLabels)
        return;
    stepLabels = names;
    Q_EMIT sigStepsChanged();
}

void AnimationWidget::setPlaybackRate(double newRate)
{
    if (!std::isfinite(newRate) || newRate < 0.1 || newRate > 10) {
        qWarning() << "[AnimationWidget::setPlaybackRate] Expected a finite rate in [0.1, 10]";
        return;
    }
    if (qFuzzyCompare(newRate, rate))
        return;
    rate = newRate;
    syncClock();
    Q_EMIT sigPlaybackRateChanged(rate);
}

void AnimationWidget::setLooping(bool looping)
{
    if (looping == loop)
        return;
    loop = looping;
    Q_EMIT sigLoopingChanged(loop);
}

void AnimationWidget::play()
{
    if (durationMs <= 0 || state == Playing)
        return;
    if (positionMs >= durationMs)
        updatePosition(0);
    setPlaybackState(Playing);
    syncClock();
}

void AnimationWidget::pause()
{
    clock->stop();
    setPlaybackState(Paused);
}

void AnimationWidget::stop()
{
    clock->stop();
    setPlaybackState(Stopped);
    if (durationMs > 0)
        updatePosition(0);
}

void AnimationWidget::restart()
{
    if (durationMs <= 0)
        return;
    seek(0);
    play();
}

void AnimationWidget::seek(int milliseconds)
{
    if (durationMs <= 0)
        return;
    clock->stop();
    updatePosition(std::clamp(milliseconds, 0, durationMs));
    if (positionMs >= durationMs && state == Playing)
        setPlaybackState(Paused);
    syncClock();
}

void AnimationWidget::jumpToStep(int number)
{
    if (number < 1 || number > stepStarts.size() || durationMs <= 0)
        return;
    seek(stepStarts.at(number - 1));
}

void AnimationWidget::showEvent(QShowEvent *event)
{
    ZorWidget2::BaseWidget::showEvent(event);
    syncClock();
}

void AnimationWidget::hideEvent(QHideEvent *event)
{
    clock->stop();
    ZorWidget2::BaseWidget::hideEvent(event);
}

void AnimationWidget::changeEvent(QEvent *event)
{
    ZorWidget2::BaseWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        syncClock();
}

void AnimationWidget::setPlaybackState(PlaybackState newState)
{
    if (newState == state)
        return;
    state = newState;
    Q_EMIT sigPlaybackStateChanged(state);
}

void AnimationWidget::updatePosition(double milliseconds)
{
    const double position = std::max(std::min(milliseconds, double(durationMs)), 0.0);
    int newStep = 0;
    for (int start : qAsConst(stepStarts)) {
        if (start > position)
            break;
        ++newStep;
    }
    const int previousStep = step;
    const int previousWhole = currentTime();
    positionMs = position;
    step = newStep;
    applyFrame(position);
    if (step != previousStep)
        Q_EMIT sigStepChanged(step);
    if (currentTime() != previousWhole)
        Q_EMIT sigPositionChanged(currentTime());
}

void AnimationWidget::syncClock()
{
    clock->stop();
    if (state != Playing || !isVisible() || !isEnabled() || positionMs >= durationMs)
        return;
    const bool wasBlocked = clock->blockSignals(true);
    clock->setDuration(std::max(1, int(std::round((durationMs - positionMs) / rate))));
    clock->setStartValue(positionMs);
    clock->setEndValue(double(durationMs));
    clock->start(QAbstractAnimation::KeepWhenStopped);
    clock->blockSignals(wasBlocked);
}

void AnimationWidget::onClockFinished()
{
    if (state != Playing)
        return;
    if (loop) {
        updatePosition(0);
        Q_EMIT sigLooped();
        syncClock();
        return;
    }
    setPlaybackState(Stopped);
    Q_EMIT sigFinished();
}
