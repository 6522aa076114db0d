#pragma once

#include "zortex.h"

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QVector>

#include <map>
#include <memory>

namespace tex {

// The constants of an OpenType MATH table, in table order after the four
// leading integers.
enum class MathConstant {
    MathLeading, AxisHeight, AccentBaseHeight, FlattenedAccentBaseHeight, SubscriptShiftDown, SubscriptTopMax,
    SubscriptBaselineDropMin, SuperscriptShiftUp, SuperscriptShiftUpCramped, SuperscriptBottomMin,
    SuperscriptBaselineDropMax, SubSuperscriptGapMin, SuperscriptBottomMaxWithSubscript, SpaceAfterScript,
    UpperLimitGapMin, UpperLimitBaselineRiseMin, LowerLimitGapMin, LowerLimitBaselineDropMin, StackTopShiftUp,
    StackTopDisplayStyleShiftUp, StackBottomShiftDown, StackBottomDisplayStyleShiftDown, StackGapMin,
    StackDisplayStyleGapMin, StretchStackTopShiftUp, StretchStackBottomShiftDown, StretchStackGapAboveMin,
    StretchStackGapBelowMin, FractionNumeratorShiftUp, FractionNumeratorDisplayStyleShiftUp,
    FractionDenominatorShiftDown, FractionDenominatorDisplayStyleShiftDown, FractionNumeratorGapMin,
    FractionNumDisplayStyleGapMin, FractionRuleThickness, FractionDenominatorGapMin, FractionDenomDisplayStyleGapMin,
    SkewedFractionHorizontalGap, SkewedFractionVerticalGap, OverbarVerticalGap, OverbarRuleThickness,
    OverbarExtraAscender, UnderbarVerticalGap, UnderbarRuleThickness, UnderbarExtraDescender, RadicalVerticalGap,
    RadicalDisplayStyleVerticalGap, RadicalRuleThickness, RadicalExtraAscender, RadicalKernBeforeDegree,
    RadicalKernAfterDegree,
    Count
};

// Ink box and advance of one glyph in font units, y up.
struct GlyphMetrics
{
    double advance = 0;
    double height = 0;
    double depth = 0;
    double left = 0;
    double right = 0;
    double italic = 0;
    double topAccent = -1;
};

struct GlyphVariant
{
    quint32 glyph = 0;
    double advance = 0;
};

struct GlyphPart
{
    quint32 glyph = 0;
    double startConnector = 0;
    double endConnector = 0;
    double fullAdvance = 0;
    bool extender = false;
};

// A glyph placed along the stretch direction of an assembly.
struct PlacedPart
{
    quint32 glyph = 0;
    double offset = 0;
};

class MathFont
{
public:
    static bool load(const QByteArray &data);
    static const MathFont *instance();

    double unitsPerEm() const { return m_unitsPerEm; }
    double constant(MathConstant c) const { return m_constants[int(c)]; }
    double scriptScale(int level) const;
    double displayOperatorMinHeight() const { return m_displayOperatorMinHeight; }
    double radicalDegreeBottomRaise() const { return m_radicalDegreeBottomRaisePercent / 100.0; }

    quint32 glyphFor(char32_t codePoint) const;
    GlyphMetrics metrics(quint32 glyph) const;
    QVector<GlyphVariant> variants(quint32 glyph, bool vertical) const;
    // Parts placed to cover at least `length`, or empty without an assembly.
    QVector<PlacedPart> assemble(quint32 glyph, bool vertical, double length, double &total) const;

    const Font_qt *fontAt(double pixelSize) const;

private:
    MathFont() = default;
    bool parse(const QByteArray &data);
    void parseGlyphInfo(int offset);
    void parseVariants(int offset);

    QRawFont m_raw;
    QByteArray m_table;
    double m_unitsPerEm = 1000;
    double m_constants[int(MathConstant::Count)] = {};
    int m_scriptPercent = 70;
    int m_scriptScriptPercent = 50;
    int m_radicalDegreeBottomRaisePercent = 60;
    double m_displayOperatorMinHeight = 0;
    double m_minConnectorOverlap = 0;
    QHash<quint32, double> m_italics;
    QHash<quint32, double> m_topAccents;
    QHash<quint32, QVector<GlyphVariant>> m_vertVariants;
    QHash<quint32, QVector<GlyphVariant>> m_horizVariants;
    QHash<quint32, QVector<GlyphPart>> m_vertParts;
    QHash<quint32, QVector<GlyphPart>> m_horizParts;
    mutable std::map<int, std::unique_ptr<Font_qt>> m_fonts;
};

} // namespace tex
