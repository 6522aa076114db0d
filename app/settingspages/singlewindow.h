#pragma once

// Windows the settings pages keep one of: a second request brings the open
// one forward, restored when minimised.

#include <QApplication>
#include <QWidget>

namespace SettingsPages {

inline void bringForward(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

// The open top-level window of the class, brought forward; false when none is open.
template <class Window> bool bringForwardOpen()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget)) {
            bringForward(window);
            return true;
        }
    }
    return false;
}

} // namespace SettingsPages
