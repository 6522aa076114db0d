#pragma once

// The application's icon font "ZorbelIconfont": every tool and menu icon is a
// glyph at a private-use code point, drawn either as text in the font or as a
// vector outline scaled to any size.

#include "zorbelicon_export.h"

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMargins>
#include <QPainterPath>
#include <QPixmap>
#include <QString>
#include <QStringRef>

namespace ZorbelIcon {

// Registers the embedded font; called once at start-up, after the
// application object exists.
ZORBELICON_EXPORT void Init();
ZORBELICON_EXPORT QFont IconFont();
// The first registered family name; empty before Init.
ZORBELICON_EXPORT QString IconFontName();
// The glyph drawn as text, centred in a size x size transparent pixmap
// shrunk by the margins.
ZORBELICON_EXPORT QPixmap Pixmap(const QChar &ch, const QColor &color, int size, QMargins margins = QMargins());
// The same for a screen of `devicePixelRatio` device pixels per point: size
// is in points, the pixmap has that many times more pixels and says so.
ZORBELICON_EXPORT QPixmap PixmapForScreen(const QChar &ch, const QColor &color, int size, qreal devicePixelRatio,
                                          QMargins margins = QMargins());
// Drawn afresh at each size asked, never larger than `size` points.
ZORBELICON_EXPORT QIcon Icon(const QChar &ch, const QColor &color, int size, QMargins margins = QMargins());

// Test access to the generated data.
ZORBELICON_TESTS_EXPORT QByteArray FontBytes();
ZORBELICON_TESTS_EXPORT int GlyphCount();
ZORBELICON_TESTS_EXPORT QChar GlyphCode(int row);
ZORBELICON_TESTS_EXPORT QString GlyphName(int row);

} // namespace ZorbelIcon

// The glyph outline scaled from the 1024 design box into a size x size box;
// empty for the null character, an unknown code point or bad path data.
ZORBELICON_EXPORT QPainterPath getZorbelIconFontPath(const QChar &ch, double size);
// The path data text of a code point, or null.
ZORBELICON_EXPORT const char *getFontPathByChar(const QChar &ch);
// This library's own build of the SVG path data parser.
ZORBELICON_EXPORT bool ZorbelIconParsePathDataFast(const QStringRef &data, QPainterPath &path);
