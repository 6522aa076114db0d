#pragma once

#include "texsymbols_p.h"

#include <QColor>
#include <QString>

#include <memory>
#include <vector>

namespace tex {

struct Atom;
using AtomPtr = std::shared_ptr<Atom>;
using AtomList = std::vector<AtomPtr>;

enum class AtomKind {
    Symbol,     // one code point of the math font
    Text,       // a run in the UI font (\text, \mbox, \operatorname)
    Function,   // an upright operator name such as sin or lim
    List,       // a group
    Fraction,   // first over second; `left`/`right` delimit \binom; `flags` -1/1 set the numerator left/right
    Radical,    // first under the root sign, second the index
    Scripts,    // first the nucleus, second the superscript, third the subscript
    LargeOp,    // a big operator symbol
    Fenced,     // \left … \right around `list`
    BigDelim,   // \big … \Bigg: `codePoint` at `value` times the normal size
    Accent,     // `codePoint` over `first`; `wide` stretches it
    OverUnder,  // a rule, brace or arrow over (`above`) or under `first`
    Stack,      // \overset / \underset / \stackrel: `first` base, `second` above, `third` below;
                // `wide` for an extensible arrow (\xrightarrow) that stretches under its labels
    Array,      // environments: `rows` of cells
    Space,      // `value` em of space (negative allowed)
    Style,      // switches the style for the rest of the list
    Color,      // `list` in `color`
    Boxed,      // `list` in a frame
    Phantom,    // `list` laid out, not drawn; `flags` keeps width and/or height
    Tag,        // `list` set at the right end of the line
    LineBreak,  // \\ outside environments
    Middle,     // \middle `codePoint` inside a Fenced list, as tall as the fence
};

enum class OverUnderKind { Line, Brace, Arrow, Paren };

struct Atom
{
    explicit Atom(AtomKind k) : kind(k) {}

    AtomKind kind;
    AtomClass cls = AtomClass::Ord;
    char32_t codePoint = 0;
    QString text;
    QString fontFamilyHint;
    bool bold = false;
    bool italic = false;
    AtomList list;
    AtomPtr first;
    AtomPtr second;
    AtomPtr third;
    char32_t left = 0;
    char32_t right = 0;
    double value = 0;
    int flags = 0;
    bool wide = false;
    bool above = true;
    bool limits = false;
    bool limitsForced = false;
    bool noLimits = false;
    bool rule = true;
    OverUnderKind overUnder = OverUnderKind::Line;
    QColor color;
    // Arrays: cells by row, column alignments ('l', 'c', 'r'), vertical rules
    // before columns, horizontal rules before rows, and the column gap in em.
    std::vector<std::vector<AtomPtr>> rows;
    QString columns;
    std::vector<int> hlines;
    double columnGap = 1.0;
    int style = 0;
};

// Braces, parens and arrows over or under a formula carry their scripts
// above and below it like limits; a bar (\overline) is an ordinary base.
inline bool takesScriptsAsLimits(const Atom &atom)
{
    return atom.kind == AtomKind::OverUnder && atom.overUnder != OverUnderKind::Line;
}

} // namespace tex
