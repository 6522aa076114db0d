#pragma once

// Shared by the files of the long screenshot window: the keys of its
// "Don't prompt again" flags, the bar's glyphs, the overlay's border and the
// texts of its log lines.

#include <QImage>
#include <QRect>
#include <QString>

namespace LongShotWindowPrivate {

constexpr char kSuperLongNoAsk[] = "LongShot.SuperLongWarningNoAsk";
constexpr char kMaxLengthNoAsk[] = "LongShot.MaxLengthWarningNoAsk";
constexpr char kMatchFailNoAsk[] = "LongShot.MatchFailWarningNoAsk";
constexpr char kStopClearNoAsk[] = "LongShot.StopClearConfirmNoAsk";

// Icon font glyphs of the bar.
constexpr ushort kGlyphIdle = 0xE626;
constexpr ushort kGlyphCapturing = 0xE60E;
constexpr ushort kGlyphAutoScrollOff = 0xF408;
constexpr ushort kGlyphAutoScrollVertical = 0xE62B;
constexpr ushort kGlyphAutoScrollHorizontal = 0xF303;

// Width of the overlay's border around the rectangle.
constexpr int kOverlayBorder = 3;

QString hexAddress(const void *pointer);
QString rectText(const QRect &r);
QString imageText(const QImage &image);
QString boolText(bool value);

bool localFlag(const char *key);
void setLocalFlag(const char *key);

} // namespace LongShotWindowPrivate
