#pragma once

// What the kit's buttons share: colour blending, transition durations,
// activation keys, and the outline with one rounded side.

#include "zorwidget2_export.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

namespace ZorWidget2 {
namespace Internal {
namespace ButtonInteraction {

// Per RGBA component from + (to - from) * t, t clamped to [0, 1].
ZORWIDGET2_EXPORT QColor blendColor(const QColor &from, const QColor &to, double t);
// 80 ms into the pressed state, 100 ms out of it, 120 ms otherwise.
ZORWIDGET2_EXPORT int transitionDuration(double from, double to);
ZORWIDGET2_EXPORT bool isActivationKey(int key);

} // namespace ButtonInteraction
} // namespace Internal

// The rectangle with quarter-circle corners on one side (right when
// roundRight, else left) and square corners on the other.
ZORWIDGET2_EXPORT QPainterPath sideRoundedRectPath(const QRectF &rect, bool roundRight, double radius);

} // namespace ZorWidget2
