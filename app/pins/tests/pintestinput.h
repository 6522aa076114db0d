#pragma once

// Pointer events sent to a pin's view at global points, as a user's mouse
// would send them.

#include "pingraphicview.h"
#include "pinwindowpixmap.h"

#include <QCoreApplication>
#include <QMouseEvent>

inline void sendMouse(PinWindowPixmap *pin, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *viewport = pin->view()->viewport();
    QMouseEvent event(type, viewport->mapFromGlobal(global), viewport->mapFromGlobal(global), global, button, buttons,
                      modifiers);
    QCoreApplication::sendEvent(viewport, &event);
}
