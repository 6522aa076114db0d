#pragma once

// The stage of most demonstrations: a design canvas 436 units wide, centred
// in the widget, with the desktop backdrop behind the subclass's props and
// an eased blend from each loop's last moment back into its first frame.

#include "animationwidget.h"
#include "measuredfont.h"

#include <QRectF>
#include <QSizeF>

class DesktopSkeleton;
class QEasingCurve;

// The two curves all key-frame motion eases with: cubic Béziers through
// (0, 0), (0.58, 1) and (0.42, 0), (0.58, 1).
ZORBELTUTORIAL_TESTS_EXPORT const QEasingCurve &sceneEaseOut();
ZORBELTUTORIAL_TESTS_EXPORT const QEasingCurve &sceneEaseInOut();
class SceneCrossfade;

class ZORBELTUTORIAL_TESTS_EXPORT SceneAnimation : public AnimationWidget
{
    Q_OBJECT
public:
    explicit SceneAnimation(QWidget *parent = nullptr);
    ~SceneAnimation() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Design coordinates to widget pixels.
    QPoint scenePosition(const QPointF &point) const;
    void placeWidget(QWidget *widget, const QRectF &sceneRect);
    void refreshScene();

    static constexpr double kCanvasWidth = 436;

protected:
    virtual void applySceneFrame(double milliseconds) = 0;
    virtual QSizeF sceneSize() const;
    // Length of the blend that closes each loop.
    virtual int resetDuration() const;

    void applyFrame(double milliseconds) override;
    void onPixelRatioChanged() override;
    void onThemeChanged() override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

    DesktopSkeleton *backdropWidget() const { return backdrop; }
    SceneCrossfade *crossfadeWidget() const { return crossfade; }

private:
    QPixmap snapshot() const;
    double canvasLeft() const;
    void queueRefresh();

    DesktopSkeleton *backdrop;
    SceneCrossfade *crossfade;
    MeasuredFont measuredFont;
    // The size hint as of the last refresh: layouts ask for it many times a
    // pass, and the scene size measures the props' texts.
    mutable QSize measuredHint;
    mutable bool hintMeasured = false;
    bool applying = false;
};

// Keyframes that turn a time into a phase and the progress of that phase's
// move to the next one; the last phase moves back to the first.
class ZORBELTUTORIAL_TESTS_EXPORT MotionSequence
{
public:
    struct Phase
    {
        int hold = 0;
        int transition = 0;
        // 0 linear, 1 ease-out, else ease-in-out.
        int easing = 0;
        QVector<double> values;
    };

    explicit MotionSequence(const QVector<Phase> &phases);

    int duration() const { return totalMs; }
    int phaseStart(int i) const;
    int transitionStart(int i) const;
    int phase() const { return currentPhase; }
    double progress() const { return currentProgress; }
    void sample(double milliseconds);
    double value(int i) const;
    void setPoint(int phase, int xIndex, int yIndex, const QPointF &point);

private:
    QVector<Phase> phases;
    QVector<int> phaseStarts;
    int totalMs = 0;
    int currentPhase = 0;
    double currentProgress = 0;
};
