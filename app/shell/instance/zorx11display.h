#pragma once

// Whether a start can reach its X display, told before Qt's X11 platform
// would end the program with an abort: a DISPLAY that Xlib cannot read, or
// a display nobody serves. Another platform ("-platform", QT_QPA_PLATFORM)
// is not checked.

#include <QString>
#include <QStringList>

namespace ZorX11Display {

// Empty when the display's name reads, else why not. `arguments` are the
// start's, without the program's name ("-display" wins over DISPLAY).
QString nameProblem(const QStringList &arguments);
// Empty when the display accepts a connection, else why not.
QString connectProblem(const QStringList &arguments);

} // namespace ZorX11Display
