#include "texmathfont_p.h"

#include <QtEndian>

#include <cmath>

namespace tex {

namespace {

std::unique_ptr<MathFont> &loadedFont()
{
    static std::unique_ptr<MathFont> font;
    return font;
}

// Big-endian reads that answer 0 outside the table instead of reading past it.
class TableReader
{
public:
    explicit TableReader(const QByteArray &data) : m_data(data) {}
    quint16 u16(int offset) const
    {
        if (offset < 0 || offset + 2 > m_data.size())
            return 0;
        return qFromBigEndian<quint16>(m_data.constData() + offset);
    }
    qint16 i16(int offset) const { return qint16(u16(offset)); }

    // Glyph → coverage index of the coverage table at `offset`.
    QHash<quint32, int> coverage(int offset) const
    {
        QHash<quint32, int> map;
        const int format = u16(offset);
        const int count = u16(offset + 2);
        if (format == 1) {
            for (int i = 0; i < count; ++i)
                map.insert(u16(offset + 4 + 2 * i), i);
        } else if (format == 2) {
            for (int i = 0; i < count; ++i) {
                const int record = offset + 4 + 6 * i;
                const int start = u16(record);
                const int end = u16(record + 2);
                const int index = u16(record + 4);
                for (int g = start; g <= end && g - start < 65536; ++g)
                    map.insert(quint32(g), index + g - start);
            }
        }
        return map;
    }

private:
    const QByteArray &m_data;
};

} // namespace

bool MathFont::load(const QByteArray &data)
{
    std::unique_ptr<MathFont> font(new MathFont);
    if (!font->parse(data))
        return false;
    loadedFont() = std::move(font);
    return true;
}

const MathFont *MathFont::instance()
{
    return loadedFont().get();
}

bool MathFont::parse(const QByteArray &data)
{
    m_raw.loadFromData(data, 1000, QFont::PreferNoHinting);
    if (!m_raw.isValid())
        return false;
    m_unitsPerEm = m_raw.unitsPerEm();
    m_raw.setPixelSize(m_unitsPerEm);
    m_table = m_raw.fontTable("MATH");
    const TableReader r(m_table);
    if (m_table.size() < 10 || r.u16(0) != 1)
        return false;
    const int constants = r.u16(4);
    m_scriptPercent = r.i16(constants);
    m_scriptScriptPercent = r.i16(constants + 2);
    m_displayOperatorMinHeight = r.u16(constants + 6);
    for (int i = 0; i < int(MathConstant::Count); ++i)
        m_constants[i] = r.i16(constants + 8 + 4 * i);
    m_radicalDegreeBottomRaisePercent = r.i16(constants + 8 + 4 * int(MathConstant::Count));
    parseGlyphInfo(r.u16(6));
    parseVariants(r.u16(8));
    return true;
}

void MathFont::parseGlyphInfo(int offset)
{
    const TableReader r(m_table);
    auto readValues = [&](int table, QHash<quint32, double> &out) {
        if (table == 0)
            return;
        const QHash<quint32, int> cover = r.coverage(table + r.u16(table));
        const int count = r.u16(table + 2);
        for (auto it = cover.cbegin(); it != cover.cend(); ++it) {
            if (it.value() < count)
                out.insert(it.key(), r.i16(table + 4 + 4 * it.value()));
        }
    };
    const int italics = r.u16(offset);
    const int accents = r.u16(offset + 2);
    readValues(italics ? offset + italics : 0, m_italics);
    readValues(accents ? offset + accents : 0, m_topAccents);
}

void MathFont::parseVariants(int offset)
{
    const TableReader r(m_table);
    m_minConnectorOverlap = r.u16(offset);
    const int vertCoverage = r.u16(offset + 2);
    const int horizCoverage = r.u16(offset + 4);
    const int vertCount = r.u16(offset + 6);
    const int horizCount = r.u16(offset + 8);
    auto readConstructions = [&](int coverageOffset, int first, int count, QHash<quint32, QVector<GlyphVariant>> &variants,
                                 QHash<quint32, QVector<GlyphPart>> &parts) {
        if (coverageOffset == 0)
            return;
        const QHash<quint32, int> cover = r.coverage(offset + coverageOffset);
        for (auto it = cover.cbegin(); it != cover.cend(); ++it) {
            if (it.value() >= count)
                continue;
            const int construction = offset + r.u16(offset + 10 + 2 * (first + it.value()));
            const int assembly = r.u16(construction);
            const int variantCount = r.u16(construction + 2);
            QVector<GlyphVariant> list;
            for (int i = 0; i < variantCount; ++i)
                list.append(GlyphVariant{r.u16(construction + 4 + 4 * i), double(r.u16(construction + 6 + 4 * i))});
            variants.insert(it.key(), list);
            if (assembly == 0)
                continue;
            const int a = construction + assembly;
            const int partCount = r.u16(a + 4);
            QVector<GlyphPart> partList;
            for (int i = 0; i < partCount; ++i) {
                const int p = a + 6 + 10 * i;
                partList.append(GlyphPart{r.u16(p), double(r.u16(p + 2)), double(r.u16(p + 4)), double(r.u16(p + 6)),
                                          (r.u16(p + 8) & 1) != 0});
            }
            parts.insert(it.key(), partList);
        }
    };
    readConstructions(vertCoverage, 0, vertCount, m_vertVariants, m_vertParts);
    readConstructions(horizCoverage, vertCount, horizCount, m_horizVariants, m_horizParts);
}

double MathFont::scriptScale(int level) const
{
    if (level <= 0)
        return 1.0;
    return (level == 1 ? m_scriptPercent : m_scriptScriptPercent) / 100.0;
}

quint32 MathFont::glyphFor(char32_t codePoint) const
{
    QChar units[2];
    int count = 1;
    if (QChar::requiresSurrogates(codePoint)) {
        units[0] = QChar::highSurrogate(codePoint);
        units[1] = QChar::lowSurrogate(codePoint);
        count = 2;
    } else {
        units[0] = QChar(ushort(codePoint));
    }
    quint32 glyphs[2] = {0, 0};
    int glyphCount = 2;
    if (!m_raw.glyphIndexesForChars(units, count, glyphs, &glyphCount) || glyphCount < 1)
        return 0;
    return glyphs[0];
}

GlyphMetrics MathFont::metrics(quint32 glyph) const
{
    GlyphMetrics m;
    QPointF advance;
    m_raw.advancesForGlyphIndexes(&glyph, &advance, 1);
    m.advance = advance.x();
    const QRectF ink = m_raw.boundingRect(glyph);
    m.height = -ink.top();
    m.depth = ink.bottom();
    m.left = ink.left();
    m.right = ink.right();
    m.italic = m_italics.value(glyph, 0);
    m.topAccent = m_topAccents.value(glyph, -1);
    return m;
}

QVector<GlyphVariant> MathFont::variants(quint32 glyph, bool vertical) const
{
    return (vertical ? m_vertVariants : m_horizVariants).value(glyph);
}

QVector<PlacedPart> MathFont::assemble(quint32 glyph, bool vertical, double length, double &total) const
{
    const QVector<GlyphPart> parts = (vertical ? m_vertParts : m_horizParts).value(glyph);
    QVector<PlacedPart> placed;
    if (parts.isEmpty())
        return placed;
    bool hasExtender = false;
    for (const GlyphPart &p : parts)
        hasExtender = hasExtender || p.extender;
    for (int repeats = 0; repeats < 200; ++repeats) {
        QVector<GlyphPart> sequence;
        for (const GlyphPart &p : parts) {
            for (int i = 0; i < (p.extender ? repeats : 1); ++i)
                sequence.append(p);
        }
        if (sequence.isEmpty())
            continue;
        double advances = 0;
        double maxOverlapTotal = 0;
        for (int i = 0; i < sequence.size(); ++i) {
            advances += sequence.at(i).fullAdvance;
            if (i > 0)
                maxOverlapTotal += std::max(m_minConnectorOverlap,
                                            std::min(sequence.at(i - 1).endConnector, sequence.at(i).startConnector));
        }
        const int joints = sequence.size() - 1;
        const double longest = advances - joints * m_minConnectorOverlap;
        if (longest < length && hasExtender && repeats + 1 < 200)
            continue;
        double overlap = m_minConnectorOverlap;
        if (joints > 0 && longest > length)
            overlap = std::min((advances - length) / joints, maxOverlapTotal / joints);
        overlap = std::max(overlap, m_minConnectorOverlap);
        double position = 0;
        for (int i = 0; i < sequence.size(); ++i) {
            if (i > 0)
                position -= overlap;
            placed.append(PlacedPart{sequence.at(i).glyph, position});
            position += sequence.at(i).fullAdvance;
        }
        total = position;
        return placed;
    }
    return placed;
}

const Font_qt *MathFont::fontAt(double pixelSize) const
{
    const int key = int(std::lround(pixelSize * 64));
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        QRawFont raw = m_raw;
        raw.setPixelSize(key / 64.0);
        QFont font(QStringLiteral("Latin Modern Math"));
        font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
        it = m_fonts.emplace(key, std::make_unique<Font_qt>(font, raw)).first;
    }
    return it->second.get();
}

} // namespace tex
