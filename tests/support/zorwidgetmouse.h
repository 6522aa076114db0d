#pragma once

// Mouse input sent straight to a widget (a view's viewport, most often), as
// the window system would deliver it, for offscreen tests.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

inline void zorSendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                         Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// A left-button drag from `from` to `to` through the middle of the two.
inline void zorDragMouse(QWidget *target, const QPoint &from, const QPoint &to)
{
    zorSendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    zorSendMouse(target, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    zorSendMouse(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    zorSendMouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}
