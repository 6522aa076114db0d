#pragma once

// The generated icon font data: the TrueType bytes and one outline per code
// point (SVG path data in a 1024 x 1024 box).

namespace ZorbelIconData {

struct GlyphRow
{
    unsigned short code;
    const char *name;
    const char *path;
};

extern const unsigned char kFontBytes[];
extern const int kFontSize;
extern const GlyphRow kGlyphRows[];
extern const int kGlyphRowCount;

} // namespace ZorbelIconData
