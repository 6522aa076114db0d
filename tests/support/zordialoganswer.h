#pragma once

// Answers the next modal dialog from inside its exec(): once a modal widget
// is up, the action runs on it from a zero-time timer. A dialog that never
// appears leaves the action unrun after the time limit (on the test time scale).
// Until then the answerer stays armed and takes the next dialog that comes:
// a test that shows no dialog comes outlasts the limit with zorTestPause, on
// the same scale, before it asks for another.

#include "zortesttime.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

inline void zorAnswerNextDialog(std::function<void(QDialog *)> action, int limitMs = 5000)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, limitMs] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        const bool ready = dialog && dialog->isVisible();
        if (!ready && clock->elapsed() < zorTestCeiling(limitMs))
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (ready)
            action(dialog);
    });
    timer->start();
}
