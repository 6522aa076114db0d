#pragma once

// The step indicator beside a lesson's demonstration: a header, a track
// with one numbered dot per step and a label under each dot. Step changes
// glide over a short eased transition; a click on a dot asks for that step.

#include "zorbeltutorial_export.h"
#include "zw2basewidget.h"

#include <QStringList>
#include <QVector>

class QPropertyAnimation;

class ZORBELTUTORIAL_TESTS_EXPORT StepProgress : public ZorWidget2::BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(int step READ step WRITE setStep NOTIFY sigStepChanged)
    Q_PROPERTY(int stepCount READ stepCount WRITE setStepCount NOTIFY sigStepCountChanged)
    Q_PROPERTY(QStringList stepLabels READ stepLabels WRITE setStepLabels NOTIFY sigStepLabelsChanged)
    Q_PROPERTY(double transitionProgress READ transitionProgress WRITE setTransitionProgress)
public:
    explicit StepProgress(QWidget *parent = nullptr);
    ~StepProgress() override;

    int step() const { return current; }
    int stepCount() const { return labels.size(); }
    // Null entries show their default label.
    QStringList stepLabels() const;
    QString stepLabel(int step) const;
    double transitionProgress() const { return progress; }
    QVector<double> stepWeights() const;
    int stepAt(const QPointF &point) const;

    QFont textFont(double size) const;
    QFont numberFont() const;
    double textLineHeight() const;
    double dotDiameter() const;
    double haloDiameter() const;
    QVector<double> labelWidths() const;
    QVector<double> stepCenters() const;
    QVector<QPointF> displayStepCenters() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setStep(int step);
    void setStepCount(int count);
    void setStepLabels(const QStringList &labels);
    void setStepLabel(int step, const QString &text);
    void setTransitionProgress(double progress);
    void finishTransition();
    void updateMetrics();
    void updateAccessibility();

Q_SIGNALS:
    void sigStepChanged(int step);
    void sigStepCountChanged(int count);
    void sigStepLabelsChanged(const QStringList &labels);
    void sigStepRequested(int step);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void onPixelRatioChanged() override;

private:
    QString headerText() const;
    QSize measureSizeHint() const;
    void resetInteraction();

    QPropertyAnimation *transition;
    QStringList labels;
    // Measured by updateMetrics, which every change of labels, font,
    // language or scale runs: layouts ask for the hint many times a pass.
    QSize measuredHint;
    QVector<double> startWeights;
    double progress = 1;
    int current = 1;
    int pressedStep = 0;
    int lastAutomaticWidth = -1;
};
