#pragma once

// Moves an input's outline colour property to a new colour, animated or at once.

#include "zorwidget2_export.h"

#include <QByteArray>
#include <QColor>
#include <QObject>

class QPropertyAnimation;

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT FocusBorderAnimator : public QObject
{
public:
    // Becomes a child of target; target must have a writable QColor property of that name.
    FocusBorderAnimator(QObject *target, const QByteArray &propertyName);
    ~FocusBorderAnimator() override;

    void transitionTo(const QColor &from, const QColor &to, bool animate);

private:
    QObject *m_target;
    QByteArray m_propertyName;
    QPropertyAnimation *m_animation;
};

} // namespace ZorWidget2
