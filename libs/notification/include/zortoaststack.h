#pragma once

// Where the toasts shown at one time sit. A toast's place is a screen's
// available area (a toast without a parent) or its parent widget.
//
// Invariant: toasts living at one place never overlap and none reaches
// past the place's bottom. The first sits centred at the place's 10 % line,
// each later one centred below the one shown before it, kGap apart; when one
// goes, those below move up. A toast that would pass the bottom makes the
// oldest ones go, until it fits.
//
// Callers: every toast (ZorToastsMessage) when it shows, changes size or
// goes; so every notice of the program that is a toast (the pin store's and
// the local store's troubles, failed saves, the editors' and dialogs' short
// messages).

#include "zornotification_export.h"

#include <QList>
#include <QRect>
#include <QSize>

namespace ZorToastStack {

constexpr int kGap = 6;

// The rectangles of toasts of `sizes`, oldest first, at `area`: one for each
// size, an invalid one for each oldest toast that has to go.
ZORNOTIFICATION_EXPORT QList<QRect> place(const QRect &area, const QList<QSize> &sizes);

} // namespace ZorToastStack
