// The capture's chrome during a drag: 1000 scripted moves of a selection
// corner over two 1920x1080 screens, each move timed from the event to the
// end of its handling (the view's scene work, the info bar and column
// placement, the tips' placement and the actions bar). The median with the
// chrome against the same run with "ShowInfoBar" and "showShortCutTips" off;
// the target is at most 1.25 times.
//
//   bench_capture_chrome       (offscreen; QT_QPA_PLATFORM is set when unset)

#include "capturetestmouse.h"
#include "screenshotedit.h"
#include "screenshotview.h"
#include "screenshotwindow.h"
#include "shotactioninfo.h"
#include "trigergraphiceditmanage.h"
#include "zorbel.h"
#include "zorbelicon.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zortestscreens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMoves = 1000;

using CaptureTestMouse::send;

// A finished selection with its bar, then 1000 moves of its bottom-right
// handle along a path across both screens; the median of the moves, in µs.
double medianMoveMicros(bool chrome)
{
    gSet.screenshotShowInfoBar = chrome;
    gSet.screenshotShowShortCutTips = chrome;
    QPointer<ScreenShotWindow> window = new ScreenShotWindow(ScreenShotWindow::prepareScreenShotBgLayer(), nullptr);
    ScreenShotView *view = window->shotView();
    view->setCompletionAction(0);
    window->show();
    window->refreshScreenShot();
    QWidget *viewport = view->viewport();
    const QPoint from(1500, 300);
    QPoint corner(2300, 700);
    send(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(viewport, QEvent::MouseMove, corner, Qt::NoButton, Qt::LeftButton);
    send(viewport, QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();

    // Drag the bottom-right corner handle back and forth over the seam.
    send(viewport, QEvent::MouseMove, corner, Qt::NoButton, Qt::NoButton);
    send(viewport, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    std::vector<double> times;
    times.reserve(kMoves);
    QElapsedTimer timer;
    for (int i = 0; i < kMoves; ++i) {
        const int phase = i % 400;
        const int step = phase < 200 ? phase : 400 - phase;
        const QPoint to(2300 - step * 3, 700 + (i % 7));
        timer.start();
        send(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1000.0);
    }
    send(viewport, QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
    view->exitShot();
    while (window) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::nth_element(times.begin(), times.begin() + kMoves / 2, times.end());
    return times[kMoves / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir store;
    LocalStorage.init(QDir(store.path()).filePath(QStringLiteral("LocalStorage.data")));
    Zorbel::instance();
    TrigerGraphicEditManage::initConfig();
    initShotBtnActionInfoConf();
    ZorbelIcon::Init();
    ZorTestScreens::install({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)});

    // A first run warms caches and style sheets for both.
    medianMoveMicros(true);
    const double without = medianMoveMicros(false);
    const double with = medianMoveMicros(true);
    const double ratio = with / without;
    std::printf("bench_capture_chrome: %d drag moves over two 1920x1080 screens\n", kMoves);
    std::printf("  median per move, chrome off : %8.1f us\n", without);
    std::printf("  median per move, chrome on  : %8.1f us\n", with);
    std::printf("  ratio %.2f (target <= 1.25): %s\n", ratio, ratio <= 1.25 ? "within" : "OVER");
    ZorTestScreens::uninstall();
    return ratio <= 1.25 ? 0 : 1;
}
