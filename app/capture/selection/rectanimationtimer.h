#pragma once

#include <QRectF>
#include <QTimer>

#include <functional>

// Moves a rectangle smoothly to a target over 120 ms in 17 ms ticks with a
// quadratic ease-out. A new target during a movement turns from where the
// rectangle is and still arrives when the first 120 ms are over.
class RectAnimationTimer : public QTimer
{
    Q_OBJECT
public:
    // Milliseconds from any fixed start; tests inject their own.
    using Clock = std::function<qint64()>;

    static constexpr int kDurationMs = 120;
    static constexpr int kTickMs = 17;

    explicit RectAnimationTimer(QObject *parent = nullptr);

    void setClock(Clock clock);
    // Starts or redirects a movement from current to target.
    void animateTo(const QRectF &current, const QRectF &target);
    // Stops and emits the target (when it is not empty).
    void snapToTarget();
    // One step of the movement; the timer runs it every 17 ms.
    void tick();

    QRectF target() const { return m_target; }
    double progress() const { return m_progress; }

Q_SIGNALS:
    void rectChanged(const QRectF &rect);

private:
    double elapsedProgress() const;
    void restartClock();

    QRectF m_start;
    QRectF m_target;
    double m_progress = 1.0;
    double m_progressAtRetarget = 0.0;
    Clock m_clock;
    qint64 m_clockStart = -1; // -1: the clock was never started
};
