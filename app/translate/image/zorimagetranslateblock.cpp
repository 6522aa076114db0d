#include "zorimagetranslateblock.h"

#include "zortranslatev3.h"

#include <QFontMetricsF>
#include <QHash>
#include <QJsonArray>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The value as an int when it is a whole number in range; otherwise fallback.
int integralOr(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double d = value.toDouble();
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return fallback;
    return int(d);
}

QPolygonF polygonFromJson(const QJsonObject &object)
{
    QJsonValue points = object.value(QLatin1String("box"));
    if (!points.isArray() || points.toArray().isEmpty())
        points = object.value(QLatin1String("points"));
    QPolygonF polygon;
    for (const QJsonValue &element : points.toArray()) {
        const QJsonArray pair = element.toArray();
        if (element.isArray() && pair.size() >= 2)
            polygon << QPointF(pair.at(0).toDouble(), pair.at(1).toDouble());
    }
    if (!polygon.isEmpty())
        return polygon;

    const QJsonObject rect = object.value(QLatin1String("rect")).toObject();
    const double width = rect.value(QLatin1String("width")).toDouble();
    const double height = rect.value(QLatin1String("height")).toDouble();
    if (!rect.isEmpty() && width > 0 && height > 0) {
        const double x = rect.value(QLatin1String("x")).toDouble();
        const double y = rect.value(QLatin1String("y")).toDouble();
        return QPolygonF(QRectF(x, y, width, height)).mid(0, 4);
    }

    for (int i = 0; i < 4; ++i) {
        const QStringList parts = object.value(QStringLiteral("pt%1").arg(i)).toString().split(QLatin1Char(','));
        if (parts.size() == 2)
            polygon << QPointF(parts.at(0).toDouble(), parts.at(1).toDouble());
    }
    return polygon;
}

} // namespace

ImageTranslateBlock ImageTranslateBlock::fromJson(const QJsonObject &object)
{
    ImageTranslateBlock block;
    block.polygon = polygonFromJson(object);
    for (const QJsonValue &line : object.value(QLatin1String("sourceTextLines")).toArray())
        block.sourceTextLines << ZorOcr::TextLine::fromJson(line.toObject());
    block.sourceText = TranslateV3::blockSourceText(object);
    block.translatedText = TranslateV3::blockTranslatedText(object);
    block.foregroundColor = colorFromJson(object.value(QLatin1String("foregroundColor")), Qt::black);
    block.backgroundColor = colorFromJson(object.value(QLatin1String("backgroundColor")), Qt::white);
    block.textDirection = integralOr(object.value(QLatin1String("textDirection")), 0);
    block.averageLineThickness = object.value(QLatin1String("averageLineThickness")).toDouble();
    const int alignment = integralOr(object.value(QLatin1String("textAlignment")), 0);
    if (alignment >= 0 && alignment <= 2)
        block.textAlignment = alignment;
    const QJsonValue recognised = object.value(QLatin1String("recognitionSucceeded"));
    block.recognitionSucceeded = recognised.isBool() ? recognised.toBool() : !block.sourceText.isEmpty();
    const QJsonValue status = object.value(QLatin1String("status"));
    block.statusOk = !status.isString() || status.toString() == QLatin1String("ok");
    return block;
}

QColor colorFromJson(const QJsonValue &value, const QColor &fallback)
{
    if (value.isString()) {
        QColor color;
        color.setNamedColor(value.toString());
        return color.isValid() ? color : fallback;
    }
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() < 3)
        return fallback;
    int parts[4] = {0, 0, 0, 255};
    for (int i = 0; i < std::min<int>(array.size(), 4); ++i)
        parts[i] = integralOr(array.at(i), i == 3 ? 255 : 0);
    for (int part : parts) {
        if (part < 0 || part > 255)
            return QColor(); // invalid, deliberately not the fallback
    }
    return QColor(parts[0], parts[1], parts[2], parts[3]);
}

Qt::Alignment horizontalAlignmentFlag(int textAlignment)
{
    return textAlignment == 1 ? Qt::AlignHCenter : textAlignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
}

namespace {

// A glyph's outline is loaded (and hinted) by the font engine on every
// request, and fitting a block tries many sizes of the same few glyphs: the
// bounds are kept per font, size and glyph, in each thread.
struct GlyphInkKey
{
    QString family;
    QString style;
    double pixelSize;
    int weight;
    int slant;
    int hinting;
    quint32 glyph;
    bool operator==(const GlyphInkKey &other) const
    {
        return glyph == other.glyph && pixelSize == other.pixelSize && weight == other.weight && slant == other.slant
            && hinting == other.hinting && family == other.family && style == other.style;
    }
};

uint qHash(const GlyphInkKey &key, uint seed = 0)
{
    return ::qHash(key.family, seed) ^ ::qHash(key.style, seed) ^ ::qHash(key.pixelSize, seed)
        ^ ::qHash(key.glyph * 31u + uint(key.weight) * 7u + uint(key.slant) * 3u + uint(key.hinting), seed);
}

QRectF glyphInkBounds(const QRawFont &font, quint32 glyph)
{
    static thread_local QHash<GlyphInkKey, QRectF> cache;
    constexpr int kMaxEntries = 50000; // about 5 MiB; a new start when full
    const GlyphInkKey key{font.familyName(), font.styleName(), font.pixelSize(), font.weight(),
                          int(font.style()), int(font.hintingPreference()), glyph};
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();
    if (cache.size() >= kMaxEntries)
        cache.clear();
    const QRectF bounds = font.pathForGlyph(glyph).boundingRect();
    cache.insert(key, bounds);
    return bounds;
}

} // namespace

QRectF glyphRunsInkRect(const QList<QGlyphRun> &runs)
{
    QRectF ink;
    bool any = false;
    const auto unite = [&](const QRectF &rect) {
        ink = any ? ink.united(rect) : rect;
        any = true;
    };
    for (const QGlyphRun &run : runs) {
        const QVector<quint32> indexes = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        const int n = std::min(indexes.size(), positions.size());
        const QRawFont font = run.rawFont();
        bool contributed = false;
        for (int k = 0; k < n; ++k) {
            const QRectF bounds = glyphInkBounds(font, indexes.at(k));
            if (bounds.width() <= 0 || bounds.height() <= 0)
                continue;
            unite(bounds.translated(positions.at(k)));
            contributed = true;
        }
        const QRectF own = run.boundingRect();
        if (!contributed && own.width() > 0 && own.height() > 0)
            unite(own);
    }
    return any ? ink : QRectF(0, 0, 0, 0);
}

QFont fontAtPointSizeF(const QFont &font, double size)
{
    QFont copy(font);
    copy.setPointSizeF(std::max(size, 1.0));
    return copy;
}

QList<QGlyphRun> glyphRunsOfOneLine(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(16777215);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    return layout.glyphRuns();
}

VerticalTextLayout layoutVerticalText(const QString &text, const QFont &font, const QRectF &rect, int alignment,
                                      bool fitOnly)
{
    VerticalTextLayout result;
    const QString s = text.simplified();
    if (s.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return result;

    const QRectF reference = QFontMetricsF(font).tightBoundingRect(QStringLiteral("中"));
    const double refW = std::max(reference.width(), 1.0);
    const double refH = std::max(reference.height(), 1.0);
    double maxW = 0, maxH = 0;
    for (int i = 0; i < s.size(); ++i) {
        VerticalTextCell cell;
        cell.glyphRuns = glyphRunsOfOneLine(s.mid(i, 1), font);
        const QRectF ink = glyphRunsInkRect(cell.glyphRuns);
        cell.inkRect = ink.width() > 0 && ink.height() > 0 ? ink : QRectF(0, 0, refW, refH);
        cell.charIndex = i;
        maxW = std::max(maxW, cell.inkRect.width());
        maxH = std::max(maxH, cell.inkRect.height());
        result.cells << cell;
        if (fitOnly) {
            // The cells so far only grow the pitch: once all the text at
            // this pitch needs more columns than the frame holds, it never fits.
            const int rowsAtMost = int(std::floor((rect.height() + 0.2 * maxH) / (1.2 * maxH)));
            const int columnsAtLeast = rowsAtMost < 1 ? 0 : (s.size() + rowsAtMost - 1) / rowsAtMost;
            if (rowsAtMost < 1 || columnsAtLeast * maxW + 0.2 * maxW * (columnsAtLeast - 1) > rect.width() + 0.5)
                return result;
        }
    }

    const double gapX = 0.2 * maxW, gapY = 0.2 * maxH;
    const double pitchX = maxW + gapX, pitchY = maxH + gapY;
    const int rowsFit = int(std::floor((rect.height() + gapY) / pitchY));
    if (rowsFit < 1)
        return result;
    const int n = result.cells.size();
    const int columns = std::max(1, (n + rowsFit - 1) / rowsFit);
    const int rows = std::max(1, (n + columns - 1) / columns);
    const double usedW = columns * maxW + gapX * (columns - 1);
    const double usedH = rows * maxH + gapY * (rows - 1);
    result.fits = usedW <= rect.width() + 0.5 && usedH <= rect.height() + 0.5;
    result.columnCount = columns;

    const double f = alignment == 1 ? 0.5 : alignment == 2 ? 1.0 : 0.0;
    const double left = rect.x() + std::max(rect.width() - usedW, 0.0) / 2;
    const double top = rect.y() + std::max(rect.height() - usedH, 0.0) * f;
    for (int k = 0; k < n; ++k) {
        VerticalTextCell &cell = result.cells[k];
        const int c = k / rows, r = k % rows;
        cell.column = c;
        cell.cellRect = QRectF(left + (columns - 1 - c) * pitchX, top + r * pitchY, maxW, maxH);
        cell.drawOrigin = QPointF(cell.cellRect.x() + (maxW - cell.inkRect.width()) / 2 - cell.inkRect.x(),
                                  cell.cellRect.y() + (maxH - cell.inkRect.height()) / 2 - cell.inkRect.y());
    }
    return result;
}

HorizontalTextLayout layoutHorizontalText(const QString &text, const QFont &font, Qt::Alignment alignment,
                                          double width, bool fitOnly, double maxHeight)
{
    HorizontalTextLayout result;
    result.fits = true;
    if (width <= 0 || text.isEmpty()) {
        result.fits = false;
        return result;
    }
    const double refH = std::max(QFontMetricsF(font).tightBoundingRect(QStringLiteral("Ag中")).height(), 1.0);
    const double gap = 0.2 * refH;
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WordWrap);

    int offset = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 0));
        }
        layout.endLayout();

        const auto nextY = [&] { return (result.lines.isEmpty() ? 0.0 : gap) + result.totalHeight; };
        if (layout.lineCount() == 0) {
            HorizontalTextLine placeholder;
            placeholder.textStart = offset;
            placeholder.y = nextY();
            placeholder.height = refH;
            result.totalHeight = placeholder.y + refH;
            result.lines << placeholder;
        }
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine source = layout.lineAt(i);
            HorizontalTextLine line;
            line.glyphRuns = source.glyphRuns();
            const QRectF ink = glyphRunsInkRect(line.glyphRuns);
            const bool hasInk = ink.width() > 0 && ink.height() > 0;
            line.textStart = source.textStart() + offset;
            line.textLength = source.textLength();
            line.height = hasInk ? ink.height() : refH;
            line.inkTop = hasInk ? ink.y() : 0.0;
            line.y = nextY();
            for (int p = source.textStart(); p <= source.textStart() + line.textLength; ++p)
                line.cursorXs << source.cursorToX(p);
            result.fits = result.fits && source.naturalTextWidth() <= width + 0.5 &&
                          (!hasInk || (ink.x() >= -0.5 && ink.x() + ink.width() <= width + 0.5));
            result.totalHeight = line.y + line.height;
            result.lines << line;
        }
        offset += paragraph.size() + 1;
        if (fitOnly && (!result.fits || result.totalHeight > maxHeight + 0.5)) {
            result.fits = false;
            return result;
        }
    }
    return result;
}
