#pragma once

#include "texatom_p.h"
#include "texbox_p.h"
#include "texmathfont_p.h"

namespace tex {

// TeX's four styles: 0 display, 1 text, 2 script, 3 scriptscript.
struct MathStyle
{
    int level = 0;
    bool cramped = false;

    bool display() const { return level == 0; }
    MathStyle sup() const { return MathStyle{level < 2 ? 2 : 3, cramped}; }
    MathStyle sub() const { return MathStyle{level < 2 ? 2 : 3, true}; }
    MathStyle numerator() const { return MathStyle{level == 0 ? 1 : level == 1 ? 2 : 3, cramped}; }
    MathStyle denominator() const { return MathStyle{numerator().level, true}; }
    MathStyle crampedStyle() const { return MathStyle{level, true}; }
};

// Turns atoms into boxes following TeX's math rules, with the constants,
// variants and assemblies of the OpenType MATH table.
class MathLayout
{
public:
    MathLayout(const MathFont &font, double textSize, double lineSpace);

    BoxPtr layoutFormula(const AtomPtr &root);

private:
    double sizeOf(MathStyle style) const { return m_size * m_font.scriptScale(style.level - 1); }
    double units(double fontUnits, MathStyle style) const { return fontUnits * sizeOf(style) / m_font.unitsPerEm(); }
    double constant(MathConstant c, MathStyle style) const { return units(m_font.constant(c), style); }
    double em(double value, MathStyle style) const { return value * sizeOf(style); }

    BoxPtr layoutList(const AtomList &atoms, MathStyle style, bool leadingOrd = false);
    BoxPtr layoutAtom(const AtomPtr &atom, MathStyle style);
    BoxPtr glyphBox(quint32 glyph, double size);
    BoxPtr symbolBox(char32_t codePoint, MathStyle style);
    BoxPtr textBox(const QString &text, double size, bool bold, bool italic, const QString &familyHint);
    BoxPtr functionBox(const QString &name, MathStyle style);
    BoxPtr ruleBox(double width, double height, double depth);
    BoxPtr kernBox(double width);

    BoxPtr stretchVertical(char32_t codePoint, double length, MathStyle style);
    BoxPtr stretchHorizontal(char32_t codePoint, double length, MathStyle style);
    BoxPtr stretch(char32_t codePoint, double length, MathStyle style, bool vertical);
    // How far the ink reaches below the baseline; negative when it stays above.
    double inkDepth(const Box &box) const;
    BoxPtr centerOnAxis(const BoxPtr &box, MathStyle style);
    BoxPtr fence(char32_t codePoint, double height, double depth, MathStyle style);

    BoxPtr layoutFraction(const Atom &atom, MathStyle style);
    BoxPtr layoutRadical(const Atom &atom, MathStyle style);
    BoxPtr layoutScripts(const Atom &atom, MathStyle style);
    BoxPtr layoutLimits(const BoxPtr &nucleus, const AtomPtr &over, const AtomPtr &under, MathStyle style,
                        double italic);
    BoxPtr layoutLargeOp(const Atom &atom, MathStyle style);
    BoxPtr layoutFenced(const Atom &atom, MathStyle style);
    BoxPtr layoutAccent(const Atom &atom, MathStyle style);
    BoxPtr layoutOverUnder(const Atom &atom, MathStyle style);
    BoxPtr layoutStack(const Atom &atom, MathStyle style);
    BoxPtr layoutArray(const Atom &atom, MathStyle style);
    BoxPtr layoutBoxed(const Atom &atom, MathStyle style);
    BoxPtr layoutPhantom(const Atom &atom, MathStyle style);

    const MathFont &m_font;
    double m_size;
    double m_lineSpace;
};

} // namespace tex
