#pragma once

// The running program's windows as xdotool sees them, and the menu one of
// its buttons opened, told from the program's other small windows.
//
// Contract: menuOpenedAt() is null until a window of the program that was
// not mapped in `before` hangs below the anchor and across it. The desk bar
// at the screen's edge and a tool tip over the button may be mapped before
// the menu is, so the menu is told by being new and by where it hangs, not
// by its size.
// Callers: app/ocr/tests (test_ocrcapture_x11), app/translate/tests
// (test_translate_e2e_x11).

#include "zorcapturedesktop_x11.h"

#include <QPoint>
#include <QRect>
#include <QStringList>

namespace ZorMenuWindow {

// The program's mapped windows.
inline QStringList programWindows(const QByteArray &display, const ZorCaptureDesktop::RunningZorbel &zorbel)
{
    return QString::fromLatin1(ZorCaptureDesktop::run(display, QStringLiteral("xdotool"),
                                                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--pid"), QString::number(zorbel.processId())}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The menu that opened from the button at `anchor`, null while none has.
inline QRect menuOpenedAt(const QByteArray &display, const ZorCaptureDesktop::RunningZorbel &zorbel,
                          const QStringList &before, const QPoint &anchor)
{
    for (const QString &shown : programWindows(display, zorbel)) {
        if (before.contains(shown))
            continue;
        const QRect rect = ZorCaptureDesktop::windowGeometry(display, shown);
        if (rect.top() > anchor.y() && rect.left() <= anchor.x() && rect.right() >= anchor.x())
            return rect;
    }
    return QRect();
}

} // namespace ZorMenuWindow
