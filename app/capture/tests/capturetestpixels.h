#pragma once

// Pixel checks shared by the capture rendering tests.

#include "zorsettings.h"

#include <QColor>
#include <QRgb>
#include <QtGlobal>

namespace CaptureTestPixels {

// The desktop pixel under the dimming mask.
inline QColor dimmed(QRgb under)
{
    const QColor mask = gSet.appearanceMaskColor;
    const double a = mask.alphaF();
    return QColor(qRound(qRed(under) * (1 - a) + mask.red() * a), qRound(qGreen(under) * (1 - a) + mask.green() * a),
                  qRound(qBlue(under) * (1 - a) + mask.blue() * a));
}

inline bool near(QRgb actual, const QColor &expected, int tolerance = 2)
{
    return qAbs(qRed(actual) - expected.red()) <= tolerance && qAbs(qGreen(actual) - expected.green()) <= tolerance &&
           qAbs(qBlue(actual) - expected.blue()) <= tolerance;
}

} // namespace CaptureTestPixels
