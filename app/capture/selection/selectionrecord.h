#pragma once

// The byte record of a selection that the selection history keeps: a
// QDataStream (Qt 5.15 defaults, no version written) of one QVariantMap with
// "rect", "SelectPath", "SelectMode", "RoundRadius" and "FreePath", streamed
// in descending key order.

#include "zormultiscreenshot.h"

#include <QByteArray>
#include <QPainterPath>
#include <QRect>
#include <QRectF>

#include <optional>

class QIODevice;

struct SelectionRecord
{
    // The selection rectangle, or the region's bounding rectangle, in scene coordinates.
    QRectF rect;
    ZorMultiScreenShot::SelectMode selectMode = ZorMultiScreenShot::SelectRect;
    double roundRadius = 0.0;
    // The region in scene coordinates; empty for a plain rectangle.
    QPainterPath regionPath;
};

namespace SelectionRecordCodec {

// Writes the record to an open device; false when the device took less than all of it.
bool write(QIODevice *device, const SelectionRecord &record);
QByteArray toByteArray(const SelectionRecord &record);

// The record on the device; nothing when it has no "rect" entry, which is
// also how an empty or unreadable record reads. An unknown mode is the
// rectangle mode, a missing radius 0, a path entry that holds no path an
// empty region.
std::optional<SelectionRecord> read(QIODevice *device);
std::optional<SelectionRecord> fromByteArray(const QByteArray &bytes);

// The rectangle of a record as whole pixels (QRectF::toRect), without a
// selection item; an invalid QRect, `radius` untouched, when it has no
// "rect". `radius` receives the corner radius (0 when missing).
QRect rectFromByteArray(const QByteArray &bytes, double *radius = nullptr);

} // namespace SelectionRecordCodec
