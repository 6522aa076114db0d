#pragma once

// What the pin tests do as a user: pointer events sent to a pin's view at
// global points, and answers to message boxes.

#include "pingraphicview.h"
#include "pinwindowpixmap.h"
#include "zormsgbox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

inline void sendMouse(PinWindowPixmap *pin, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *viewport = pin->view()->viewport();
    QMouseEvent event(type, viewport->mapFromGlobal(global), viewport->mapFromGlobal(global), global, button, buttons,
                      modifiers);
    QCoreApplication::sendEvent(viewport, &event);
}

// Answers the next message box that shows (Yes or Cancel, "Don't ask
// again" ticked or not) and counts it.
inline void answerNextMsgBox(QObject *context, bool yes, bool tick, int *answered)
{
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [=] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<ZorMsgBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            poll->stop();
            poll->deleteLater();
            ++*answered;
            box->setNotAskAgainChecked(tick);
            box->button(yes ? ZorMsgBox::Confirm : ZorMsgBox::Cancel)->click();
            return;
        }
    });
    poll->start(10);
}
