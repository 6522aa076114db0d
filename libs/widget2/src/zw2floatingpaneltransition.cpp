#include "zw2floatingpaneltransition.h"

#include "zortranslucency.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPropertyAnimation>

namespace ZorWidget2 {

FloatingPanelTransition::FloatingPanelTransition(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                          | Qt::NoDropShadowWindowHint),
      m_animation(new QPropertyAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_animation->setPropertyName("windowOpacity");
    connect(m_animation, &QPropertyAnimation::finished, this, &FloatingPanelTransition::onFinished);
}

void FloatingPanelTransition::onFinished()
{
    if (m_showingSnapshot) {
        hide();
        m_snapshot = QPixmap();
        m_showingSnapshot = false;
    } else if (m_panel) {
        m_panel->setWindowOpacity(1);
    }
    m_panel.clear();
}

void FloatingPanelTransition::showPanel(QWidget *panel, const QPoint &position, bool animated)
{
    if (!panel)
        return;
    // Without a compositor a half-transparent window shows black: no fade.
    animated = animated && ZorWidget::TranslucencyAvailable();
    double start = 0;
    if (animated) {
        if (m_showingSnapshot && isVisible())
            start = windowOpacity();
        else if (m_panel == panel && panel->isVisible())
            start = panel->windowOpacity();
    }
    stopAnimation();
    m_panel = panel;
    panel->setWindowOpacity(animated ? start : 1.0);
    panel->move(position);
    panel->show();
    panel->raise();
    if (animated)
        startAnimation(panel, start, 1.0, 160, QEasingCurve::OutCubic);
    else
        m_panel.clear();
}

void FloatingPanelTransition::animateHiddenPanel(QWidget *panel, bool animated)
{
    if (!panel)
        return;
    double opacity = panel->windowOpacity();
    const QPoint position = panel->pos();
    stopAnimation();
    panel->setWindowOpacity(1);
    if (!animated || QCoreApplication::closingDown() || !ZorWidget::TranslucencyAvailable())
        return;
    opacity = qBound(0.0, opacity, 1.0);
    if (opacity <= 0)
        return;
    const QPixmap grab = panel->grab();
    if (grab.isNull())
        return;
    m_snapshot = grab;
    m_showingSnapshot = true;
    setGeometry(QRect(position, panel->size()));
    setWindowOpacity(opacity);
    show();
    raise();
    startAnimation(this, opacity, 0.0, 110, QEasingCurve::InCubic);
}

void FloatingPanelTransition::cancel()
{
    stopAnimation();
}

void FloatingPanelTransition::stopAnimation()
{
    m_animation->stop();
    if (m_panel)
        m_panel->setWindowOpacity(1);
    m_panel.clear();
    m_showingSnapshot = false;
    m_snapshot = QPixmap();
    hide();
}

void FloatingPanelTransition::startAnimation(QObject *target, double start, double end, int duration,
                                             const QEasingCurve &easing)
{
    m_animation->setTargetObject(target);
    m_animation->setDuration(duration);
    m_animation->setEasingCurve(easing);
    m_animation->setStartValue(start);
    m_animation->setEndValue(end);
    m_animation->start();
}

void FloatingPanelTransition::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_snapshot);
}

} // namespace ZorWidget2
