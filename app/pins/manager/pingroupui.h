#pragma once

// Small helpers the group dialogs and windows share.

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QString>

class PinGroupManage;

namespace PinGroupUi {

// The pin manager's group registry, or null without a manager.
PinGroupManage *registry();

// The screen under the cursor, else the primary screen.
inline QScreen *screenUnderCursor()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Names a widget or layout; the name is also its style-sheet selector.
template <typename W> W *named(W *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace PinGroupUi
