#include "zw2buttoninteraction.h"

#include "zw2buttonbehaviour_p.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QWidget>

namespace ZorWidget2 {
namespace Internal {
namespace ButtonInteraction {

QColor blendColor(const QColor &from, const QColor &to, double t)
{
    t = qBound(0.0, t, 1.0);
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

int transitionDuration(double from, double to)
{
    if (to > 1)
        return 80;
    if (from > 1)
        return 100;
    return 120;
}

bool isActivationKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

} // namespace ButtonInteraction

ButtonBehaviour::ButtonBehaviour(QWidget *widget, std::function<void()> changed, std::function<void()> clicked)
    : m_widget(widget), m_changed(std::move(changed)), m_clicked(std::move(clicked))
{
    widget->installEventFilter(this);
}

bool ButtonBehaviour::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget)
        return false;
    bool consumed = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        consumed = mousePress(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        mouseMove(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        consumed = mouseRelease(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::Enter:
        enter();
        break;
    case QEvent::Leave:
        leave();
        break;
    case QEvent::FocusIn:
        focusIn(static_cast<QFocusEvent *>(event));
        break;
    case QEvent::FocusOut:
        focusOut();
        break;
    case QEvent::KeyPress:
        consumed = keyPress(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::KeyRelease:
        consumed = keyRelease(static_cast<QKeyEvent *>(event));
        break;
    default:
        break;
    }
    if (consumed)
        event->accept();
    return consumed;
}

double ButtonBehaviour::target() const
{
    if (!m_widget->isEnabled())
        return 0;
    if (keyPressed || (mousePressed && pressedInside))
        return 2;
    return hovered ? 1 : 0;
}

bool ButtonBehaviour::mousePress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_widget->isEnabled())
        return false;
    focusVisible = false;
    m_widget->setFocus(Qt::MouseFocusReason);
    mousePressed = true;
    pressedInside = m_widget->rect().contains(event->localPos().toPoint());
    m_changed();
    return true;
}

void ButtonBehaviour::mouseMove(QMouseEvent *event)
{
    if (!mousePressed)
        return;
    pressedInside = m_widget->rect().contains(event->localPos().toPoint());
    m_changed();
}

bool ButtonBehaviour::mouseRelease(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !mousePressed)
        return false;
    const bool inside = m_widget->rect().contains(event->localPos().toPoint());
    mousePressed = false;
    pressedInside = false;
    m_changed();
    if (inside && m_widget->isEnabled())
        m_clicked();
    return true;
}

void ButtonBehaviour::enter()
{
    if (m_widget->isEnabled()) {
        hovered = true;
        if (mousePressed)
            pressedInside = true;
    }
    m_changed();
}

void ButtonBehaviour::leave()
{
    hovered = false;
    pressedInside = false;
    m_changed();
}

void ButtonBehaviour::focusIn(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    focusVisible = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    m_widget->update();
}

void ButtonBehaviour::focusOut()
{
    focusVisible = keyPressed = mousePressed = pressedInside = false;
    m_changed();
    m_widget->update();
}

bool ButtonBehaviour::keyPress(QKeyEvent *event)
{
    if (!ButtonInteraction::isActivationKey(event->key()))
        return false;
    if (!event->isAutoRepeat()) {
        focusVisible = true;
        keyPressed = true;
        m_changed();
    }
    return true;
}

bool ButtonBehaviour::keyRelease(QKeyEvent *event)
{
    if (!ButtonInteraction::isActivationKey(event->key()))
        return false;
    if (!event->isAutoRepeat() && keyPressed) {
        keyPressed = false;
        m_changed();
        if (m_widget->isEnabled())
            m_clicked();
    }
    return true;
}

void ButtonBehaviour::enabledChanged()
{
    const bool enabled = m_widget->isEnabled();
    m_widget->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!enabled)
        focusVisible = keyPressed = mousePressed = pressedInside = hovered = false;
    else
        hovered = m_widget->underMouse();
    m_changed();
    m_widget->update();
}

void ButtonBehaviour::clearPressState()
{
    keyPressed = mousePressed = pressedInside = false;
    m_changed();
}

void animateProgress(QWidget *widget, QPropertyAnimation *animation, double current, double target, int duration,
                     bool animate, const std::function<void(double)> &set)
{
    animation->stop();
    if (qFuzzyCompare(current + 1, target + 1))
        return;
    if (animate && widget->isVisible()) {
        animation->setDuration(duration);
        animation->setStartValue(current);
        animation->setEndValue(target);
        animation->start();
    } else {
        set(qMax(0.0, target));
    }
}

} // namespace Internal

QPainterPath sideRoundedRectPath(const QRectF &rect, bool roundRight, double radius)
{
    QPainterPath path;
    const double r = qBound(0.0, radius, qMin(rect.width(), rect.height()) / 2);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    const double d = 2 * r;
    if (roundRight) {
        path.moveTo(rect.topLeft());
        path.lineTo(rect.right() - r, rect.top());
        path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
        path.lineTo(rect.right(), rect.bottom() - r);
        path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0, -90);
        path.lineTo(rect.bottomLeft());
    } else {
        path.moveTo(rect.topRight());
        path.lineTo(rect.bottomRight());
        path.lineTo(rect.left() + r, rect.bottom());
        path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 270, -90);
        path.lineTo(rect.left(), rect.top() + r);
        path.arcTo(QRectF(rect.left(), rect.top(), d, d), 180, -90);
    }
    path.closeSubpath();
    return path;
}

} // namespace ZorWidget2
