#pragma once

// Small helpers the group dialogs and windows share.

#include <QCursor>
#include "zormonitors.h"
#include <QGuiApplication>
#include <QScreen>
#include <QString>

class PinGroupManage;

namespace PinGroupUi {

// The pin manager's group registry, or null without a manager.
PinGroupManage *registry();

// The available area of the monitor under the pointer (RandR monitors count).
inline QRect availableUnderCursor()
{
    return ZorMonitors::underPointer().available;
}

// Names a widget or layout; the name is also its style-sheet selector.
template <typename W> W *named(W *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace PinGroupUi
