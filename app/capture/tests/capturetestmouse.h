#pragma once

// Mouse input sent straight to a capture view's viewport, for the offscreen
// capture tests and the capture benchmarks.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace CaptureTestMouse {

inline void send(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                 Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// A left-button drag through the middle of the two points.
inline void drag(QWidget *viewport, const QPoint &from, const QPoint &to)
{
    send(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(viewport, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace CaptureTestMouse
