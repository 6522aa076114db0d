#pragma once

// What pins need of the command object and the application object, which
// sit above them: the program start fills these. An empty hook answers
// false.

#include <QKeySequence>

#include <functional>

class QMenu;
class QObject;
class QPoint;
class QString;
class QWidget;

struct PinHooks
{
    // The built-in pin shortcuts; true when the key was consumed.
    std::function<bool(const QKeySequence &key, QObject *pin, bool pressed)> execPinWindow;
    // The key shown beside a menu entry of a pin: that of the built-in
    // shortcut of that id (of the pin class `className`, or a common one
    // when empty) when pressing it on `pin` runs that very shortcut, else none.
    std::function<QKeySequence(int id, const QString &className, QObject *pin)> builtInKeySequence;
    // A global shortcut's action is running (it counts as a key request).
    std::function<bool()> isGlobalShortcutRunning;
    std::function<bool()> isTrayIconVisible;
    // The tray menu's "Configuration": opens the settings window.
    std::function<void()> openConfiguration;
    // What the pin manager adds for groups and the multi-selection.
    std::function<void(QMenu *menu, QWidget *pin)> fillMoveToGroupMenu;
    std::function<void(QWidget *pin)> moveToNewGroup;
    // A feature was used, for the command object's usage signal.
    std::function<void(int feature)> featureUsed;
    std::function<void(const QPoint &globalPos, QWidget *pin)> popupMutilSelectMenu;
};

PinHooks &pinHooks();
