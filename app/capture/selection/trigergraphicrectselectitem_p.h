#pragma once

// Shared by the files of the capture selection item: log texts and setting bits.

#include <QRectF>
#include <QString>

namespace ZorSelectLog {

// "Wheel function" bits: switching to the parent or child element, and
// resizing the selection.
constexpr int kWheelElementTreeBit = 1;
constexpr int kWheelResizeBit = 2;

// "Auxiliary lines" flags.
constexpr int kMouseIndicatorLine = 1;
constexpr int kSelectionCenterLine = 2;
constexpr int kSelectionBorderLine = 4;
constexpr int kRuleOfThirdsGrid = 16;
constexpr int kSelectionGuideFlags = kSelectionCenterLine | kSelectionBorderLine | kRuleOfThirdsGrid;

inline QString hexText(const void *p) { return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(p), 0, 16); }

inline QString rectText(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(QString::number(r.x()), QString::number(r.y()), QString::number(r.width()), QString::number(r.height()));
}

inline QString boolText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace ZorSelectLog
