#pragma once

// A window moved onto a monitor of another ratio: Qt keeps its device size,
// so on a monitor of twice the ratio its content gets half the points it
// was laid out for (cut texts, scroll bars) and on one of half the ratio
// twice as many.
//
// Invariant: a window that changes monitor takes that monitor's size for
// its content: the logical size it had on the monitor it left, as a window
// opened there has it, no larger than that monitor's free area. Maximised and full-screen windows are left to the
// window manager. Callers: the settings window (ConfigurationWindow) and
// every ZorDialog (the save dialog among them); pins size themselves
// (PinWindowTransfer).

#include "zorwidget_export.h"

class QWidget;

namespace ZorWidget {

// Installed once per window; later calls do nothing.
ZORWIDGET_EXPORT void KeepContentSizeAcrossScreens(QWidget *window);

} // namespace ZorWidget
