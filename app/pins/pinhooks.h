#pragma once

// What pins need of the command object and the application object, which
// sit above them: the program start fills these. An empty hook answers
// false.

#include <QKeySequence>

#include <functional>

class QObject;

struct PinHooks
{
    // The built-in pin shortcuts; true when the key was consumed.
    std::function<bool(const QKeySequence &key, QObject *pin, bool pressed)> execPinWindow;
};

PinHooks &pinHooks();
