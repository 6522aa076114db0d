#include "zw2focusborderanimator.h"

#include <QPropertyAnimation>

namespace ZorWidget2 {

FocusBorderAnimator::FocusBorderAnimator(QObject *target, const QByteArray &propertyName)
    : QObject(target),
      m_target(target),
      m_propertyName(propertyName),
      m_animation(new QPropertyAnimation(target, propertyName, this))
{
    m_animation->setDuration(160);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
}

FocusBorderAnimator::~FocusBorderAnimator() = default;

void FocusBorderAnimator::transitionTo(const QColor &from, const QColor &to, bool animate)
{
    m_animation->stop();
    if (from == to)
        return;
    if (animate) {
        m_animation->setStartValue(from);
        m_animation->setEndValue(to);
        m_animation->start(QAbstractAnimation::KeepWhenStopped);
        return;
    }
    m_target->setProperty(m_propertyName.constData(), to);
}

} // namespace ZorWidget2
