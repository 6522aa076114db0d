#pragma once

// The messages the pins show in toasts, as the tests read them.

#include "zortoastsmessage.h"

#include <QApplication>
#include <QLabel>
#include <QStringList>

inline QStringList toastTexts()
{
    QStringList texts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ZorToastsMessage *>(widget) && widget->isVisible())
            if (auto *label = widget->findChild<QLabel *>(QStringLiteral("lblMessage")))
                texts.append(label->text());
    }
    return texts;
}
