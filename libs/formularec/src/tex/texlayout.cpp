#include "texlayout_p.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace tex {

namespace {

// Space between atom classes in mu: 0 none, 1 thin, 2 medium, 3 thick;
// negative values apply only in display and text styles.
const int kSpacing[8][8] = {
    // Ord Op Bin Rel Open Close Punct Inner
    {0, 1, -2, -3, 0, 0, 0, -1},    // Ord
    {1, 1, 0, -3, 0, 0, 0, -1},     // Op
    {-2, -2, 0, 0, -2, 0, 0, -2},   // Bin
    {-3, -3, 0, 0, -3, 0, 0, -3},   // Rel
    {0, 0, 0, 0, 0, 0, 0, 0},       // Open
    {0, 1, -2, -3, 0, 0, 0, -1},    // Close
    {-1, -1, 0, -1, -1, -1, -1, -1}, // Punct
    {-1, 1, -2, -3, -1, 0, -1, -1}, // Inner
};

const double kMu[4] = {0, 3.0 / 18, 4.0 / 18, 5.0 / 18};

bool isCjk(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF)
        || (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate();
}

// Text runs use the program's UI font; CJK runs its CJK face.
// Text in a formula is set like TeX sets it: upright, in the roman face of
// the math font's family; Chinese, Japanese and Korean in a CJK face.
QString textFamily(bool cjk)
{
    return cjk ? QStringLiteral("Noto Sans CJK SC") : QStringLiteral("Latin Modern Roman");
}

} // namespace

MathLayout::MathLayout(const MathFont &font, double textSize, double lineSpace)
    : m_font(font), m_size(textSize), m_lineSpace(lineSpace)
{
}

BoxPtr MathLayout::ruleBox(double width, double height, double depth)
{
    auto box = std::make_shared<Box>(Box::Kind::Rule);
    box->width = width;
    box->height = height;
    box->depth = depth;
    return box;
}

BoxPtr MathLayout::kernBox(double width)
{
    auto box = std::make_shared<Box>();
    box->width = width;
    return box;
}

BoxPtr MathLayout::glyphBox(quint32 glyph, double size)
{
    const GlyphMetrics m = m_font.metrics(glyph);
    const double scale = size / m_font.unitsPerEm();
    auto box = std::make_shared<Box>(Box::Kind::Glyph);
    box->glyph = glyph;
    box->font = m_font.fontAt(size);
    box->width = m.advance * scale;
    box->height = std::max(0.0, m.height * scale);
    box->depth = std::max(0.0, m.depth * scale);
    box->italic = m.italic * scale;
    box->topAccent = m.topAccent >= 0 ? m.topAccent * scale : -1;
    return box;
}

BoxPtr MathLayout::textBox(const QString &text, double size, bool bold, bool italic, const QString &familyHint)
{
    auto row = std::make_shared<Box>();
    int start = 0;
    while (start < text.size()) {
        const bool cjk = isCjk(text.at(start));
        int end = start + 1;
        while (end < text.size() && isCjk(text.at(end)) == cjk)
            ++end;
        QFont font(familyHint.isEmpty() ? textFamily(cjk) : familyHint);
        font.setPixelSize(std::max(1, int(std::lround(size))));
        font.setBold(bold);
        font.setItalic(italic);
        const QString run = text.mid(start, end - start);
        const QFontMetricsF metrics(font);
        const QRectF ink = metrics.tightBoundingRect(run);
        auto box = std::make_shared<Box>(Box::Kind::Text);
        box->text = run;
        box->textFont = std::make_shared<Font_qt>(font);
        box->width = metrics.horizontalAdvance(run);
        box->height = std::max(0.0, -ink.top());
        box->depth = std::max(0.0, ink.bottom());
        row->append(box);
        start = end;
    }
    return row;
}

BoxPtr MathLayout::symbolBox(char32_t codePoint, MathStyle style)
{
    const quint32 glyph = m_font.glyphFor(codePoint);
    if (glyph == 0) {
        QString text;
        text.append(QString::fromUcs4(&codePoint, 1));
        return textBox(text, sizeOf(style), false, false, QString());
    }
    return glyphBox(glyph, sizeOf(style));
}

BoxPtr MathLayout::functionBox(const QString &name, MathStyle style)
{
    auto row = std::make_shared<Box>();
    for (QChar c : name) {
        if (c == QLatin1Char(' '))
            row->appendSpace(em(kMu[1], style));
        else
            row->append(symbolBox(c.unicode(), style));
    }
    return row;
}

BoxPtr MathLayout::centerOnAxis(const BoxPtr &box, MathStyle style)
{
    const double shift = (box->height - box->depth) / 2 - constant(MathConstant::AxisHeight, style);
    auto wrapper = std::make_shared<Box>();
    wrapper->add(box, 0, shift);
    wrapper->width = box->width;
    wrapper->italic = box->italic;
    return wrapper;
}

BoxPtr MathLayout::stretchVertical(char32_t codePoint, double length, MathStyle style)
{
    return stretch(codePoint, length, style, true);
}

BoxPtr MathLayout::stretchHorizontal(char32_t codePoint, double length, MathStyle style)
{
    return stretch(codePoint, length, style, false);
}

// The first size variant at least `length` long, else an assembly of parts,
// else the largest variant.
BoxPtr MathLayout::stretch(char32_t codePoint, double length, MathStyle style, bool vertical)
{
    const quint32 base = m_font.glyphFor(codePoint);
    if (base == 0)
        return symbolBox(codePoint, style);
    const double scale = sizeOf(style) / m_font.unitsPerEm();
    BoxPtr best = glyphBox(base, sizeOf(style));
    if ((vertical ? best->height + best->depth : best->width) >= length)
        return best;
    for (const GlyphVariant &v : m_font.variants(base, vertical)) {
        best = glyphBox(v.glyph, sizeOf(style));
        if (v.advance * scale >= length)
            return best;
    }
    double total = 0;
    const QVector<PlacedPart> parts = m_font.assemble(base, vertical, length / scale, total);
    if (parts.isEmpty())
        return best;
    auto box = std::make_shared<Box>();
    for (const PlacedPart &part : parts) {
        BoxPtr piece = glyphBox(part.glyph, sizeOf(style));
        if (vertical) {
            // Parts go bottom to top; each one's ink bottom sits at its offset.
            const double baselineUp = (part.offset + m_font.metrics(part.glyph).depth) * scale;
            box->add(piece, 0, -baselineUp);
            box->width = std::max(box->width, piece->width);
        } else {
            box->add(piece, part.offset * scale, 0);
        }
    }
    if (vertical) {
        box->height = total * scale;
        box->depth = 0;
    } else {
        box->width = total * scale;
    }
    return box;
}

double MathLayout::inkDepth(const Box &box) const
{
    if (box.kind == Box::Kind::Glyph)
        return m_font.metrics(box.glyph).depth * box.font->rawFont().pixelSize() / m_font.unitsPerEm();
    if (box.children.empty())
        return box.depth;
    double lowest = -box.height;
    for (const Box::Child &child : box.children)
        lowest = std::max(lowest, inkDepth(*child.box) + child.y);
    return lowest;
}

BoxPtr MathLayout::fence(char32_t codePoint, double height, double depth, MathStyle style)
{
    if (codePoint == 0)
        return kernBox(em(0.12, style));
    const double axis = constant(MathConstant::AxisHeight, style);
    const double delta = std::max(height - axis, depth + axis);
    // At least the content's full height about the axis, so fences never fall short of it.
    const double length = delta * 2;
    return centerOnAxis(stretchVertical(codePoint, length, style), style);
}

BoxPtr MathLayout::layoutFormula(const AtomPtr &root)
{
    const MathStyle display{0, false};
    std::vector<AtomList> lines(1);
    std::vector<QString> tags(1);
    for (const AtomPtr &atom : root->list) {
        if (atom->kind == AtomKind::LineBreak) {
            lines.emplace_back();
            tags.emplace_back();
        } else if (atom->kind == AtomKind::Tag) {
            tags.back() = atom->text;
        } else {
            lines.back().push_back(atom);
        }
    }
    std::vector<BoxPtr> boxes;
    double width = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        BoxPtr line = layoutList(lines[i], display);
        if (!tags[i].isEmpty()) {
            line->appendSpace(em(1.0, display));
            line->append(textBox(tags[i], m_size, false, false, QString()));
        }
        width = std::max(width, line->width);
        boxes.push_back(line);
    }
    auto formula = std::make_shared<Box>();
    double y = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const BoxPtr &line = boxes[i];
        if (i == 0)
            y = 0;
        else
            y += boxes[i - 1]->depth + m_lineSpace + line->height;
        formula->add(line, (width - line->width) / 2, y);
    }
    formula->width = width;
    return formula;
}

BoxPtr MathLayout::layoutList(const AtomList &atoms, MathStyle style, bool leadingOrd)
{
    auto row = std::make_shared<Box>();
    // Binary operators become ordinary where TeX's rules say so.
    std::vector<AtomClass> classes;
    classes.reserve(atoms.size());
    int previous = -1;
    for (size_t i = 0; i < atoms.size(); ++i) {
        const Atom &atom = *atoms[i];
        if (atom.kind == AtomKind::Space || atom.kind == AtomKind::Style) {
            classes.push_back(AtomClass::Ord);
            continue;
        }
        AtomClass cls = atom.kind == AtomKind::Scripts && atom.first ? atom.first->cls : atom.cls;
        if (cls == AtomClass::Bin) {
            const bool leading = previous < 0 && !leadingOrd;
            const AtomClass before = previous < 0 ? AtomClass::Ord : classes[size_t(previous)];
            if (leading || before == AtomClass::Bin || before == AtomClass::Op || before == AtomClass::Rel
                || before == AtomClass::Open || before == AtomClass::Punct)
                cls = AtomClass::Ord;
        }
        if ((cls == AtomClass::Rel || cls == AtomClass::Close || cls == AtomClass::Punct) && previous >= 0
            && classes[size_t(previous)] == AtomClass::Bin)
            classes[size_t(previous)] = AtomClass::Ord;
        classes.push_back(cls);
        previous = int(i);
    }
    if (previous >= 0 && classes[size_t(previous)] == AtomClass::Bin)
        classes[size_t(previous)] = AtomClass::Ord;

    int last = leadingOrd ? -2 : -1;
    for (size_t i = 0; i < atoms.size(); ++i) {
        const AtomPtr &atom = atoms[i];
        if (atom->kind == AtomKind::Style) {
            style = MathStyle{atom->style, style.cramped};
            continue;
        }
        if (atom->kind == AtomKind::Space) {
            row->appendSpace(em(atom->value, style));
            continue;
        }
        const AtomClass cls = classes[i];
        if (last != -1) {
            const AtomClass before = last == -2 ? AtomClass::Ord : classes[size_t(last)];
            const int space = kSpacing[int(before)][int(cls)];
            if (space > 0 || (space < 0 && style.level <= 1))
                row->appendSpace(em(kMu[std::abs(space)], style));
        }
        BoxPtr box = layoutAtom(atom, style);
        row->append(box);
        if (atom->kind == AtomKind::Symbol && box->italic > 0) {
            row->appendSpace(box->italic);
            row->italic = box->italic;
        } else {
            row->italic = 0;
        }
        last = int(i);
    }
    return row;
}

BoxPtr MathLayout::layoutAtom(const AtomPtr &atom, MathStyle style)
{
    switch (atom->kind) {
    case AtomKind::Symbol:
        return symbolBox(atom->codePoint, style);
    case AtomKind::Text:
        return textBox(atom->text, sizeOf(style), atom->bold, atom->italic, atom->fontFamilyHint);
    case AtomKind::Function:
        return functionBox(atom->text, style);
    case AtomKind::List:
        return layoutList(atom->list, style);
    case AtomKind::Fraction:
        return layoutFraction(*atom, style);
    case AtomKind::Radical:
        return layoutRadical(*atom, style);
    case AtomKind::Scripts:
        return layoutScripts(*atom, style);
    case AtomKind::LargeOp:
        return layoutLargeOp(*atom, style);
    case AtomKind::Fenced:
        return layoutFenced(*atom, style);
    case AtomKind::BigDelim:
        return centerOnAxis(stretchVertical(atom->codePoint, em(atom->value, style), style), style);
    case AtomKind::Accent:
        return layoutAccent(*atom, style);
    case AtomKind::OverUnder:
        return layoutOverUnder(*atom, style);
    case AtomKind::Stack:
        return layoutStack(*atom, style);
    case AtomKind::Array:
        return layoutArray(*atom, style);
    case AtomKind::Space:
        return kernBox(em(atom->value, style));
    case AtomKind::Color: {
        BoxPtr box = layoutList(atom->list, style);
        box->color = atom->color;
        return box;
    }
    case AtomKind::Boxed:
        return layoutBoxed(*atom, style);
    case AtomKind::Phantom:
        return layoutPhantom(*atom, style);
    case AtomKind::Tag:
        return textBox(atom->text, sizeOf(style), false, false, QString());
    case AtomKind::Style:
    case AtomKind::LineBreak:
    case AtomKind::Middle:
        break;
    }
    return kernBox(0);
}

BoxPtr MathLayout::layoutFraction(const Atom &atom, MathStyle style)
{
    if (atom.style == 1)
        style = MathStyle{0, style.cramped};
    else if (atom.style >= 2)
        style = MathStyle{atom.style - 1, style.cramped};
    const BoxPtr num = layoutAtom(atom.first, style.numerator());
    const BoxPtr den = layoutAtom(atom.second, style.denominator());
    const bool display = style.display();
    const double axis = constant(MathConstant::AxisHeight, style);
    double up = 0;
    double down = 0;
    const double thickness = atom.rule ? constant(MathConstant::FractionRuleThickness, style) : 0;
    if (atom.rule) {
        up = constant(display ? MathConstant::FractionNumeratorDisplayStyleShiftUp : MathConstant::FractionNumeratorShiftUp, style);
        down = constant(display ? MathConstant::FractionDenominatorDisplayStyleShiftDown
                                : MathConstant::FractionDenominatorShiftDown, style);
        const double numGap = constant(display ? MathConstant::FractionNumDisplayStyleGapMin
                                               : MathConstant::FractionNumeratorGapMin, style);
        const double denGap = constant(display ? MathConstant::FractionDenomDisplayStyleGapMin
                                               : MathConstant::FractionDenominatorGapMin, style);
        up = std::max(up, axis + thickness / 2 + numGap + num->depth);
        down = std::max(down, den->height + denGap - (axis - thickness / 2));
    } else {
        up = constant(display ? MathConstant::StackTopDisplayStyleShiftUp : MathConstant::StackTopShiftUp, style);
        down = constant(display ? MathConstant::StackBottomDisplayStyleShiftDown : MathConstant::StackBottomShiftDown, style);
        const double gap = constant(display ? MathConstant::StackDisplayStyleGapMin : MathConstant::StackGapMin, style);
        const double actual = (up - num->depth) - (den->height - down);
        if (actual < gap) {
            up += (gap - actual) / 2;
            down += (gap - actual) / 2;
        }
    }
    const double pad = em(0.12, style);
    const double width = std::max(num->width, den->width) + 2 * pad;
    auto box = std::make_shared<Box>();
    // \cfrac[l] and \cfrac[r] set the numerator at one end.
    const double numX = atom.flags < 0 ? pad : atom.flags > 0 ? width - pad - num->width : (width - num->width) / 2;
    box->add(num, numX, -up);
    box->add(den, (width - den->width) / 2, down);
    if (atom.rule)
        box->add(ruleBox(width - 2 * pad, axis + thickness / 2, -(axis - thickness / 2)), pad, 0);
    box->width = width;
    if (atom.left == 0 && atom.right == 0)
        return box;
    auto fenced = std::make_shared<Box>();
    const MathStyle fenceStyle = style;
    fenced->append(fence(atom.left, box->height, box->depth, fenceStyle));
    fenced->append(box);
    fenced->append(fence(atom.right, box->height, box->depth, fenceStyle));
    return fenced;
}

BoxPtr MathLayout::layoutRadical(const Atom &atom, MathStyle style)
{
    const BoxPtr body = layoutAtom(atom.first, style.crampedStyle());
    const double thickness = constant(MathConstant::RadicalRuleThickness, style);
    double gap = constant(style.display() ? MathConstant::RadicalDisplayStyleVerticalGap
                                          : MathConstant::RadicalVerticalGap, style);
    const BoxPtr sign = stretchVertical(0x221A, body->height + body->depth + gap + thickness, style);
    const double signTotal = sign->height + sign->depth;
    const double needed = body->height + body->depth + gap + thickness;
    if (signTotal > needed)
        gap += (signTotal - needed) / 2;
    const double ruleTop = body->height + gap + thickness;
    auto box = std::make_shared<Box>();
    double x = 0;
    if (atom.second) {
        const BoxPtr degree = layoutAtom(atom.second, MathStyle{3, true});
        const double before = constant(MathConstant::RadicalKernBeforeDegree, style);
        const double after = constant(MathConstant::RadicalKernAfterDegree, style);
        const double raise = m_font.radicalDegreeBottomRaise() * signTotal;
        const double signBottom = ruleTop - signTotal;
        box->add(degree, before, -(signBottom + raise) - degree->depth);
        x = std::max(0.0, before + degree->width + after);
    }
    box->add(sign, x, sign->height - ruleTop);
    x += sign->width;
    box->add(ruleBox(body->width, ruleTop, -(ruleTop - thickness)), x, 0);
    box->add(body, x, 0);
    box->width = x + body->width;
    box->height = std::max(box->height, ruleTop + constant(MathConstant::RadicalExtraAscender, style));
    return box;
}

BoxPtr MathLayout::layoutLargeOp(const Atom &atom, MathStyle style)
{
    const quint32 base = m_font.glyphFor(atom.codePoint);
    if (base == 0)
        return symbolBox(atom.codePoint, style);
    BoxPtr glyph = glyphBox(base, sizeOf(style));
    if (style.display()) {
        const double target = units(m_font.displayOperatorMinHeight(), style);
        for (const GlyphVariant &v : m_font.variants(base, true)) {
            glyph = glyphBox(v.glyph, sizeOf(style));
            if (glyph->height + glyph->depth >= target)
                break;
        }
    }
    return centerOnAxis(glyph, style);
}

BoxPtr MathLayout::layoutLimits(const BoxPtr &nucleus, const AtomPtr &over, const AtomPtr &under, MathStyle style,
                                double italic)
{
    BoxPtr overBox = over ? layoutAtom(over, style.sup()) : nullptr;
    BoxPtr underBox = under ? layoutAtom(under, style.sub()) : nullptr;
    double width = nucleus->width;
    if (overBox)
        width = std::max(width, overBox->width);
    if (underBox)
        width = std::max(width, underBox->width);
    auto box = std::make_shared<Box>();
    box->add(nucleus, (width - nucleus->width) / 2, 0);
    if (overBox) {
        const double gap = std::max(constant(MathConstant::UpperLimitGapMin, style),
                                    constant(MathConstant::UpperLimitBaselineRiseMin, style) - overBox->depth);
        box->add(overBox, (width - overBox->width) / 2 + italic / 2, -(nucleus->height + gap + overBox->depth));
    }
    if (underBox) {
        const double gap = std::max(constant(MathConstant::LowerLimitGapMin, style),
                                    constant(MathConstant::LowerLimitBaselineDropMin, style) - underBox->height);
        box->add(underBox, (width - underBox->width) / 2 - italic / 2, nucleus->depth + gap + underBox->height);
    }
    box->width = width;
    return box;
}

BoxPtr MathLayout::layoutScripts(const Atom &atom, MathStyle style)
{
    const Atom &nucleusAtom = *atom.first;
    const bool limitsKind = nucleusAtom.kind == AtomKind::LargeOp || nucleusAtom.kind == AtomKind::Function
        || (nucleusAtom.kind == AtomKind::Text && nucleusAtom.cls == AtomClass::Op)
        || (nucleusAtom.kind == AtomKind::List && nucleusAtom.cls == AtomClass::Op)
        || takesScriptsAsLimits(nucleusAtom);
    const bool useLimits = limitsKind && !nucleusAtom.noLimits
        && (nucleusAtom.limitsForced || takesScriptsAsLimits(nucleusAtom)
            || (nucleusAtom.limits && style.display()));
    BoxPtr nucleus = layoutAtom(atom.first, style);
    double italic = 0;
    if (nucleusAtom.kind == AtomKind::Symbol || nucleusAtom.kind == AtomKind::LargeOp)
        italic = nucleus->italic;
    if (useLimits)
        return layoutLimits(nucleus, atom.second, atom.third, style, italic);

    const bool single = nucleusAtom.kind == AtomKind::Symbol;
    BoxPtr sup = atom.second ? layoutAtom(atom.second, style.sup()) : nullptr;
    BoxPtr sub = atom.third ? layoutAtom(atom.third, style.sub()) : nullptr;
    const MathStyle scriptStyle = style.sup();
    double up = 0;
    double down = 0;
    if (sup) {
        up = single ? 0 : nucleus->height - constant(MathConstant::SuperscriptBaselineDropMax, scriptStyle);
        up = std::max(up, constant(style.cramped ? MathConstant::SuperscriptShiftUpCramped
                                                 : MathConstant::SuperscriptShiftUp, style));
        up = std::max(up, sup->depth + constant(MathConstant::SuperscriptBottomMin, style));
    }
    if (sub) {
        down = single ? 0 : nucleus->depth + constant(MathConstant::SubscriptBaselineDropMin, scriptStyle);
        down = std::max(down, constant(MathConstant::SubscriptShiftDown, style));
        down = std::max(down, sub->height - constant(MathConstant::SubscriptTopMax, style));
    }
    if (sup && sub) {
        const double gap = (up - sup->depth) - (sub->height - down);
        const double minGap = constant(MathConstant::SubSuperscriptGapMin, style);
        if (gap < minGap) {
            down += minGap - gap;
            const double lift = constant(MathConstant::SuperscriptBottomMaxWithSubscript, style) - (up - sup->depth);
            if (lift > 0) {
                up += lift;
                down -= lift;
            }
        }
    }
    auto box = std::make_shared<Box>();
    box->append(nucleus);
    const double base = box->width;
    double scriptsWidth = 0;
    // A large operator's italic correction moves its subscript left rather
    // than its superscript right.
    const double supShift = nucleusAtom.kind == AtomKind::LargeOp ? 0 : italic;
    if (sup) {
        box->add(sup, base + supShift, -up);
        scriptsWidth = sup->width + supShift;
    }
    if (sub) {
        const double subShift = nucleusAtom.kind == AtomKind::LargeOp ? -italic : 0;
        box->add(sub, base + subShift, down);
        scriptsWidth = std::max(scriptsWidth, sub->width + subShift);
    }
    box->width = base + scriptsWidth + constant(MathConstant::SpaceAfterScript, style);
    return box;
}

BoxPtr MathLayout::layoutFenced(const Atom &atom, MathStyle style)
{
    // The pieces between \middle delimiters; every delimiter is as tall as
    // the tallest piece.
    std::vector<BoxPtr> pieces;
    std::vector<char32_t> middles;
    AtomList piece;
    for (const AtomPtr &item : atom.list) {
        if (item && item->kind == AtomKind::Middle) {
            pieces.push_back(layoutList(piece, style));
            middles.push_back(item->codePoint);
            piece.clear();
        } else {
            piece.push_back(item);
        }
    }
    pieces.push_back(layoutList(piece, style));
    double height = 0;
    double depth = 0;
    for (const BoxPtr &body : pieces) {
        height = std::max(height, body->height);
        depth = std::max(depth, body->depth);
    }
    auto box = std::make_shared<Box>();
    box->append(fence(atom.left, height, depth, style));
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            box->append(fence(middles[i - 1], height, depth, style));
        box->append(pieces[i]);
    }
    box->append(fence(atom.right, height, depth, style));
    return box;
}

BoxPtr MathLayout::layoutAccent(const Atom &atom, MathStyle style)
{
    const BoxPtr base = layoutAtom(atom.first, style.crampedStyle());
    BoxPtr accent;
    if (atom.wide)
        accent = stretchHorizontal(atom.codePoint, base->width, style);
    else
        accent = symbolBox(atom.codePoint, style);
    double accentAttach = accent->width / 2;
    if (accent->kind == Box::Kind::Glyph) {
        const GlyphMetrics m = m_font.metrics(accent->glyph);
        const double scale = sizeOf(style) / m_font.unitsPerEm();
        accentAttach = m.topAccent >= 0 ? m.topAccent * scale : (m.left + m.right) / 2 * scale;
    }
    double baseAttach = base->width / 2;
    const Atom &inner = atom.first->kind == AtomKind::List && atom.first->list.size() == 1 ? *atom.first->list.front()
                                                                                             : *atom.first;
    if (inner.kind == AtomKind::Symbol) {
        BoxPtr single = base->kind == Box::Kind::Glyph ? base
                                                       : (base->children.empty() ? nullptr : base->children.front().box);
        if (single && single->topAccent >= 0)
            baseAttach = single->topAccent;
    }
    const double accentBase = constant(MathConstant::AccentBaseHeight, style);
    const double lift = std::max(0.0, base->height - accentBase);
    auto box = std::make_shared<Box>();
    box->add(base, 0, 0);
    if (atom.wide && accent->kind != Box::Kind::Glyph) {
        box->add(accent, (base->width - accent->width) / 2, -(base->height + em(0.1, style) + accent->depth));
    } else if (atom.wide) {
        box->add(accent, (base->width - accent->width) / 2, -lift);
    } else {
        box->add(accent, baseAttach - accentAttach, -lift);
    }
    box->width = base->width;
    return box;
}

BoxPtr MathLayout::layoutOverUnder(const Atom &atom, MathStyle style)
{
    const BoxPtr base = layoutAtom(atom.first, atom.above ? style.crampedStyle() : style);
    auto box = std::make_shared<Box>();
    box->add(base, 0, 0);
    box->width = base->width;
    if (atom.overUnder == OverUnderKind::Line) {
        if (atom.above) {
            const double gap = constant(MathConstant::OverbarVerticalGap, style);
            const double t = constant(MathConstant::OverbarRuleThickness, style);
            const double top = base->height + gap + t;
            box->add(ruleBox(base->width, top, -(top - t)), 0, 0);
            box->height = std::max(box->height, top + constant(MathConstant::OverbarExtraAscender, style));
        } else {
            const double gap = constant(MathConstant::UnderbarVerticalGap, style);
            const double t = constant(MathConstant::UnderbarRuleThickness, style);
            const double bottom = base->depth + gap + t;
            box->add(ruleBox(base->width, -(bottom - t), bottom), 0, 0);
            box->depth = std::max(box->depth, bottom + constant(MathConstant::UnderbarExtraDescender, style));
        }
        return box;
    }
    const BoxPtr stretched = stretchHorizontal(atom.codePoint, base->width, style);
    const double x = (base->width - stretched->width) / 2;
    if (atom.above) {
        const double gap = constant(MathConstant::StretchStackGapBelowMin, style);
        box->add(stretched, x, -(base->height + gap + inkDepth(*stretched)));
    } else {
        const double gap = constant(MathConstant::StretchStackGapAboveMin, style);
        box->add(stretched, x, base->depth + gap + stretched->height);
    }
    if (stretched->width > box->width) {
        for (Box::Child &child : box->children)
            child.x -= x;
        box->width = stretched->width;
    }
    return box;
}

BoxPtr MathLayout::layoutStack(const Atom &atom, MathStyle style)
{
    if (atom.flags == 0 && atom.wide && atom.first->kind == AtomKind::Symbol) {
        // An extensible arrow reaches a little past its longer label.
        double labels = 0;
        if (atom.second)
            labels = layoutAtom(atom.second, style.sup())->width;
        if (atom.third)
            labels = std::max(labels, layoutAtom(atom.third, style.sub())->width);
        const BoxPtr arrow = stretchHorizontal(atom.first->codePoint, labels + em(0.8, style), style);
        return layoutLimits(arrow, atom.second, atom.third, style, 0);
    }
    const BoxPtr base = layoutAtom(atom.first, style);
    if (atom.flags == 0)
        return layoutLimits(base, atom.second, atom.third, style, 0);
    auto box = std::make_shared<Box>();
    box->add(base, 0, 0);
    box->width = base->width;
    auto line = std::make_shared<Box>(Box::Kind::Line);
    line->thickness = constant(MathConstant::FractionRuleThickness, style);
    if (atom.flags == 1) {
        // \not: a slash through the middle of the symbol.
        const double axis = constant(MathConstant::AxisHeight, style);
        const double half = em(0.35, style);
        const double cx = base->width / 2;
        line->line = QLineF(cx - half * 0.4, -axis + half, cx + half * 0.4, -axis - half);
    } else {
        line->line = QLineF(0, base->depth, base->width, -base->height);
    }
    box->add(line, 0, 0);
    return box;
}

BoxPtr MathLayout::layoutBoxed(const Atom &atom, MathStyle style)
{
    const BoxPtr body = layoutList(atom.list, style);
    const double pad = em(0.25, style);
    auto box = std::make_shared<Box>(atom.color.isValid() ? Box::Kind::List : Box::Kind::Frame);
    box->thickness = std::max(1.0, constant(MathConstant::FractionRuleThickness, style));
    if (atom.color.isValid())
        box->background = atom.color;
    box->add(body, pad, 0);
    box->width = body->width + 2 * pad;
    box->height = body->height + pad;
    box->depth = body->depth + pad;
    return box;
}

BoxPtr MathLayout::layoutPhantom(const Atom &atom, MathStyle style)
{
    const BoxPtr body = layoutList(atom.list, style);
    auto box = std::make_shared<Box>();
    box->add(body, 0, 0);
    box->width = body->width;
    if (atom.text != QLatin1String("smash"))
        body->hidden = true;
    if (atom.text == QLatin1String("vphantom"))
        box->width = 0;
    if (atom.text == QLatin1String("hphantom") || atom.text == QLatin1String("smash")) {
        box->height = 0;
        box->depth = 0;
    }
    return box;
}

} // namespace tex
