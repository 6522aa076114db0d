#pragma once

// The messages of the short self-closing notices (toasts) the program shows
// now, as the pin tests check what the user is told.

#include "zortoastsmessage.h"

#include <QApplication>
#include <QLabel>
#include <QStringList>

inline QStringList shownNotices()
{
    QStringList texts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *toast = qobject_cast<ZorToastsMessage *>(widget);
        if (toast && toast->isVisible())
            texts << toast->messageLabel()->text();
    }
    return texts;
}

// Closes every notice, so that the next check sees only new ones.
inline void closeNotices()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ZorToastsMessage *>(widget))
            widget->close();
    }
}
