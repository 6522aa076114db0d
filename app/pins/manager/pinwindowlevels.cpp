#include "pinwindowlevels.h"

#include "zorwindowlevel.h"

bool isAboveNormalWindowLevel(QWidget *window)
{
    return IsWindowsTopmost(window, ZorWindowType::Default);
}

void raiseToPinGroupWindowLevel(QWidget *window)
{
    SetWindowTopmost(window, true, ZorWindowType::PinGroupWindow);
}

void showUserWindowAbovePins(QWidget *window)
{
    ShowUserWindow(window);
}
