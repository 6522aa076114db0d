#pragma once

// What the table recognition service is sent and what comes back: the size
// limits of an image, its bands, the request body and the workbook bytes of
// the reply.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace ZorTableRecRequest {

constexpr int kMaxHeight = 30000;
constexpr int kMaxWidth = 8000;
constexpr int kWholeWidthBelow = 2000;
constexpr int kWholeHeightBelow = 5000;
constexpr double kBandOverlap = 0.05;
constexpr int kTimeoutMs = 600000;

// The refusal text for an image the service does not take; empty when it
// may be sent. Height is judged before width.
QString sizeRefusal(const QSize &size);
bool sentWhole(const QSize &size);
// Highest band of an image this wide: wider images get lower bands.
int bandHeight(int width);
// The JSON body, or empty when no band could be encoded.
QByteArray body(const QImage &image);
// The decoded "tableData" of a reply body; empty when there is none.
QByteArray tableData(const QByteArray &replyBody);

} // namespace ZorTableRecRequest
