#pragma once

// A screen area as it settles, for x11 tests that look at pixels a window
// manager or compositor paints in its own time.
//
// Contract: zorSettledScreen(area, shows) grabs area of the primary screen
// until a grab for which shows(grab) holds is the same picture as the grab
// before it, or the scaled ceiling (kZorTestWaitMs) has passed, and returns
// the last grab either way: a wait on the pixels, never a guess of how long
// painting takes; at the ceiling the caller's own checks of the picture name
// what is wrong.
//
// Callers: libs/widget/tests (test_zorwidgetrest_x11, test_zorwidget_compositor,
// test_zorwidget_x11), app/shell/tests (test_zorbeltray, test_zorbelatrest_x11,
// test_zorbeldiskfaults_x11).

#include "zortesttime.h"

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>

#include <functional>

inline QImage zorGrabScreen(const QRect &area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

inline QImage zorSettledScreen(const QRect &area, const std::function<bool(const QImage &)> &shows)
{
    QImage previous;
    QImage shot;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            previous = shot;
            shot = zorGrabScreen(area);
            return shows(shot) && shot == previous;
        },
        zorTestCeiling(kZorTestWaitMs)));
    return shot;
}
