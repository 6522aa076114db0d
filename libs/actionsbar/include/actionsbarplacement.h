#pragma once

// Where an actions bar goes, worked out without screens or widgets: next to
// the primary rectangle, inside the limit, clear of the secondary one. All
// rectangles are global except the layers' union, which is in bar
// coordinates.

#include "zoractionsbar_export.h"

#include <QPoint>
#include <QRect>
#include <QSize>

struct ActionsBarPlacementInput
{
    QRect primary;
    QRect limit;
    QRect secondary;
    QRect layersUnion;   // not valid when the bar has no layers
    int shadowSize = 0;  // of layer 0
    QSize barSize;
    bool manual = false; // the user placed the bar: nothing moves it
};

struct ActionsBarPlacement
{
    bool place = false; // false in manual mode
    QPoint topLeft;
    int arrangeType = 0; // 0 below the reference, 1 above it
};

// A rectangle is valid when left <= right and top <= bottom.
ZORACTIONSBAR_EXPORT bool actionsBarRectValid(const QRect &rect);

// The part of the primary rectangle the bar lines up with: the primary
// clipped to the limit, or, when it lies outside, a one-pixel line along the
// limit's nearest edge.
ZORACTIONSBAR_EXPORT QRect actionsBarEffectivePrimary(const QRect &primary, const QRect &limit);

ZORACTIONSBAR_EXPORT ActionsBarPlacement computeActionsBarPlacement(const ActionsBarPlacementInput &in);
