#include "screenplaybackwindow.h"

namespace {

ScreenPlaybackWindow *gCurrent = nullptr;

ScreenPlaybackWindow::Factory &factory()
{
    static ScreenPlaybackWindow::Factory current;
    return current;
}

} // namespace

ScreenPlaybackWindow *ScreenPlaybackWindow::getCurrentInstance()
{
    return gCurrent;
}

void ScreenPlaybackWindow::registerFactory(Factory newFactory)
{
    factory() = std::move(newFactory);
}

bool ScreenPlaybackWindow::open(const QString &folder, const QRect &rect, int flags,
                                const QMap<QString, QString> &pathVars)
{
    return factory() && factory()(folder, rect, flags, pathVars);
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
