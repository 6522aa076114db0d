#pragma once

// What the pin tests do as a user: pointer events sent to a pin's view at
// global points, and answers to message boxes.

#include "pingraphicview.h"
#include "pinwindowpixmap.h"
#include "zormsgbox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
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

// A picture whose every pixel differs from its neighbours.
inline QPixmap picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    return QPixmap::fromImage(image);
}

// A press, two moves and a release, each at a global point.
inline void drag(PinWindowPixmap *pin, const QPoint &from, const QPoint &to, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(pin, QEvent::MouseButtonPress, from, button, button, modifiers);
    sendMouse(pin, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button, modifiers);
    sendMouse(pin, QEvent::MouseMove, to, Qt::NoButton, button, modifiers);
    sendMouse(pin, QEvent::MouseButtonRelease, to, button, Qt::NoButton, modifiers);
}

// One wheel turn over the middle of the pin; whether the pin used it.
inline bool sendWheel(PinWindowPixmap *pin, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      Qt::MouseEventSource source = Qt::MouseEventNotSynthesized)
{
    QWidget *viewport = pin->view()->viewport();
    const QPoint global = pin->getContentRect().center();
    QWheelEvent event(viewport->mapFromGlobal(global), global, QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false, source);
    event.setAccepted(false);
    QCoreApplication::sendEvent(viewport, &event);
    return event.isAccepted();
}

// The pin window with its view, as the screen shows them, at that ratio.
inline QImage renderPinAt(PinWindowPixmap *pin, double ratio)
{
    QImage image(pin->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(ratio, ratio);
    pin->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    pin->view()->render(&painter, QRectF(pin->view()->geometry()), pin->view()->viewport()->rect());
    painter.end();
    return image;
}

// Any widget with its children, at that ratio.
inline QImage renderWidgetAt(QWidget *widget, double ratio)
{
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(ratio, ratio);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}
