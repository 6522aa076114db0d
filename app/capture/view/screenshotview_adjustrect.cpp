// The info bar's rectangle button: the custom screenshot window bound to
// this capture, adjusting its selection.
#include "screenshotview.h"

#include "customscreenshot.h"
#include "zorscreenutils.h"

#include <QCursor>
#include <QPointer>
#include <QScreen>

namespace {

void centreFrameOnScreen(QWidget *window, const QScreen *screen)
{
    const QRect area = screen->geometry();
    const QRect frame = window->frameGeometry();
    const int left = (area.left() + area.right()) / 2 - (frame.right() - frame.left()) / 2;
    const int top = (area.top() + area.bottom()) / 2 - (frame.bottom() - frame.top()) / 2;
    window->move(window->pos() + QPoint(left, top) - frame.topLeft());
}

} // namespace

void ScreenShotView::showAdjustRectDialog()
{
    auto *window = new CustomScreenshot(this);
    window->setWindowModality(Qt::WindowModal);
    QPointer<QScreen> screen = ZorScreenAt(QCursor::pos());
    connect(window, &ZorWidget2::BaseWindow::sigPixelRatioChanged, window, [window, screen] {
        if (screen)
            centreFrameOnScreen(window, screen);
    });
    if (screen)
        centreFrameOnScreen(window, screen);
    window->show();
    if (screen)
        centreFrameOnScreen(window, screen);
    window->raise();
    window->activateWindow();
}
