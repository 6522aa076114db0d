#pragma once

// Fades a floating panel in when it shows, and out after it has hidden by
// fading a snapshot of it in a click-through window of its own. Without a
// compositor both fades jump.

#include "zorwidget2_export.h"

#include <QEasingCurve>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT FloatingPanelTransition : public QWidget
{
public:
    explicit FloatingPanelTransition(QWidget *parent = nullptr);

    void showPanel(QWidget *panel, const QPoint &position, bool animated);
    void animateHiddenPanel(QWidget *panel, bool animated);
    void cancel();
    void stopAnimation();
    void startAnimation(QObject *target, double start, double end, int duration, const QEasingCurve &easing);
    bool isShowingSnapshot() const { return m_showingSnapshot; }
    QPropertyAnimation *animation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onFinished();

    QPropertyAnimation *m_animation;
    QPointer<QWidget> m_panel;
    QPixmap m_snapshot;
    bool m_showingSnapshot = false;
};

} // namespace ZorWidget2
