#pragma once

// A card showing one task with a round status badge; a state change plays a
// short celebration driven by one animated position (0 to do, 1 celebrating,
// 2 completed).

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

class QPainter;
class QPropertyAnimation;

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT TaskCompletion : public BaseWidget
{
    Q_OBJECT
public:
    enum class State { Incomplete = 0, Celebrating = 1, Completed = 2 };
    Q_ENUM(State)

private:
    Q_PROPERTY(QString taskName READ taskName WRITE setTaskName NOTIFY sigTaskNameChanged)
    Q_PROPERTY(State state READ state WRITE setState NOTIFY sigStateChanged)
    Q_PROPERTY(double visualPosition READ visualPosition WRITE setVisualPosition)

public:
    explicit TaskCompletion(QWidget *parent = nullptr);
    explicit TaskCompletion(const QString &taskName, QWidget *parent = nullptr);
    TaskCompletion(const QString &taskName, State state, QWidget *parent = nullptr);

    QString taskName() const { return m_taskName; }
    void setTaskName(const QString &name);
    State state() const { return m_state; }
    void setState(State state);
    void setState(State state, bool animated);
    void setTransitionPaused(bool paused);
    double visualPosition() const { return m_visualPosition; }
    void setVisualPosition(double position);
    State displayedState() const;
    static QString statusText(State state);
    QPropertyAnimation *transition() const { return m_transition; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void sigTaskNameChanged(const QString &taskName);
    void sigStateChanged(ZorWidget2::TaskCompletion::State state);

protected:
    void onPixelRatioChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateAccessibility();
    void updateMetrics();
    void startStateTransition(bool animated);
    void jumpToTarget();
    double layoutText(const QString &text, bool emphasised, double width, QPainter *painter = nullptr,
                      const QPointF &origin = QPointF()) const;
    double statusHeight(double width) const;

    QPropertyAnimation *m_transition;
    QString m_taskName;
    State m_state;
    double m_visualPosition;
    bool m_transitionPaused = false;
    int m_lastAppliedWidth = -1;
};

} // namespace ZorWidget2
