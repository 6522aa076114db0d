#include "screenrecordwindow.h"

#include <QDebug>

namespace {

ScreenRecordWindow *gCurrent = nullptr;

ScreenRecordWindow::Factory &factory()
{
    static ScreenRecordWindow::Factory current;
    return current;
}

} // namespace

ScreenRecordWindow *ScreenRecordWindow::getCurrentInstance()
{
    return gCurrent;
}

void ScreenRecordWindow::registerFactory(Factory newFactory)
{
    factory() = std::move(newFactory);
}

ScreenRecordWindow *ScreenRecordWindow::create(const QRect &deviceRect)
{
    if (!factory()) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            qWarning() << "[ScreenRecordWindow::create] No screen recorder registered, no recording window created";
        }
        return nullptr;
    }
    return factory()(deviceRect);
}

ScreenRecordWindow::ScreenRecordWindow()
{
    gCurrent = this;
}

ScreenRecordWindow::~ScreenRecordWindow()
{
    if (gCurrent == this)
        gCurrent = nullptr;
}

void ScreenRecordWindow::placeDialog(QDialog *) {}

void ScreenRecordWindow::forgetCurrent()
{
    if (gCurrent == this)
        gCurrent = nullptr;
}
