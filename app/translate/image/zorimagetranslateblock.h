#pragma once

// One translated region of an image result as the image view shows it, its
// JSON form, and the two text layouts the view paints, fits and selects
// with: upright characters in columns, and word-wrapped lines stacked by
// their ink.

#include <zorocrtypes.h>

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QJsonObject>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVector>

struct ImageTranslateBlock
{
    QPolygonF polygon; // image coordinates, corners in the service's order
    QList<ZorOcr::TextLine> sourceTextLines;
    QString sourceText;
    QString translatedText;
    QColor foregroundColor = Qt::black;
    QColor backgroundColor = Qt::white;
    int textDirection = 0; // 1: vertical columns
    int textAlignment = 0; // 0 start, 1 centre, 2 end
    double averageLineThickness = 0.0;
    int fittedFontSize = 0;
    int fontSize = 0; // drawing size; 0 or less: not computed yet
    bool recognitionSucceeded = false;
    bool statusOk = true;

    // Never fails: missing or malformed keys keep the defaults.
    static ImageTranslateBlock fromJson(const QJsonObject &object);
};

// A string names a colour; an array is [r, g, b] or [r, g, b, a]. A
// component outside 0..255 gives an invalid colour, anything else unusable
// the fallback.
QColor colorFromJson(const QJsonValue &value, const QColor &fallback);

struct VerticalTextCell
{
    QList<QGlyphRun> glyphRuns;
    QRectF inkRect;
    QRectF cellRect;
    QPointF drawOrigin;
    int charIndex = 0;
    int column = 0; // 0 is the rightmost column
};

struct VerticalTextLayout
{
    QList<VerticalTextCell> cells;
    int columnCount = 0;
    bool fits = false;
};

struct HorizontalTextLine
{
    QList<QGlyphRun> glyphRuns;
    QVector<double> cursorXs; // textLength + 1 values; empty for a placeholder line
    int textStart = 0;
    int textLength = 0;
    double y = 0.0;
    double height = 0.0;
    double inkTop = 0.0;
};

struct HorizontalTextLayout
{
    QList<HorizontalTextLine> lines;
    double totalHeight = 0.0;
    bool fits = false;
};

// Qt's flag for a block's textAlignment in horizontal text.
Qt::Alignment horizontalAlignmentFlag(int textAlignment);

// The union of the glyph outlines' bounds; empty when nothing has ink.
QRectF glyphRunsInkRect(const QList<QGlyphRun> &runs);
QFont fontAtPointSizeF(const QFont &font, double size);
// The glyphs of text shaped in one line at (0, 0) wide enough never to wrap.
QList<QGlyphRun> glyphRunsOfOneLine(const QString &text, const QFont &font);
// alignment: a block's textAlignment. A layout made only to learn whether
// the text fits (`fitOnly`) stops as soon as it cannot, with fits false and
// the cells or lines made so far: fitting tries many sizes of a text the
// service may make long.
VerticalTextLayout layoutVerticalText(const QString &text, const QFont &font, const QRectF &rect, int alignment,
                                      bool fitOnly = false);
// `fitOnly` stops once the lines are taller than `maxHeight`.
HorizontalTextLayout layoutHorizontalText(const QString &text, const QFont &font, Qt::Alignment alignment,
                                          double width, bool fitOnly = false, double maxHeight = 0.0);
