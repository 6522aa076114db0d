#pragma once

// The live window-region kind: its mime format ("windowRoi", the text
// "x,y,w,h") and its entry exist, but the entry is not registered and it
// makes no pin: following a window's picture live would need XComposite,
// which this program does not use.

#include "pinwindowrouteentry.h"

#include <QRect>

class QMimeData;

class PinWindowWinRoi
{
public:
    static constexpr const char *kMimeFormat = "windowRoi";

    // The region as "windowRoi" data; the caller owns it.
    static QMimeData *createMimeData(const QRect &rect);
    // The region of "windowRoi" data: exactly four base-10 integers; an
    // invalid rectangle otherwise.
    static QRect regionOfMimeData(const QMimeData *mime);
    // Mime factory only, never asked: the registry leaves the kind out.
    static PinWindowRouteEntry pinWindowRouteEntry();
};
