#include "pinwindow.h"

PinWindow::PinWindow(QWidget *parent)
    : PinWindowMenu(parent)
{
}
