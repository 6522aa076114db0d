#include "screenplaybackwindow.h"

namespace {

ScreenPlaybackWindow *gCurrent = nullptr;

} // namespace

ScreenPlaybackWindow *ScreenPlaybackWindow::getCurrentInstance()
{
    return gCurrent;
}

ScreenPlaybackWindow::ScreenPlaybackWindow()
{
    gCurrent = this;
}

ScreenPlaybackWindow::~ScreenPlaybackWindow()
{
    if (gCurrent == this)
        gCurrent = nullptr;
}
