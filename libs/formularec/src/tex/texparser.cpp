#include "texparser_p.h"

#include "../latexcleanup_p.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace tex {

namespace {

struct ParseError
{
};

// The widest space or kern, in em, either way: wider ones are no layout a
// page or a screen shows, and a billion points would lay a formula out
// billions of pixels wide.
constexpr double kMaxSpaceEm = 100;

AtomPtr makeAtom(AtomKind kind)
{
    return std::make_shared<Atom>(kind);
}

AtomPtr makeSymbol(char32_t codePoint, AtomClass cls)
{
    AtomPtr atom = makeAtom(AtomKind::Symbol);
    atom->codePoint = codePoint;
    atom->cls = cls;
    return atom;
}

AtomPtr makeList(AtomList list)
{
    AtomPtr atom = makeAtom(AtomKind::List);
    atom->list = std::move(list);
    return atom;
}

AtomPtr makeSpace(double em)
{
    AtomPtr atom = makeAtom(AtomKind::Space);
    atom->value = em;
    return atom;
}

AtomPtr makeText(const QString &text)
{
    AtomPtr atom = makeAtom(AtomKind::Text);
    atom->text = text;
    return atom;
}

bool isCommandLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Where a list stops: the end of the text, a closing brace, an array cell or
// row end, or \right / \end.
enum Stop { StopAtEnd = 0, StopAtBrace = 1, StopAtCell = 2, StopAtRight = 4 };

class MathParser
{
public:
    explicit MathParser(const QString &text) : m_text(text) {}

    AtomPtr parseAll()
    {
        AtomList list = parseList(StopAtEnd);
        if (!atEnd())
            throw ParseError();
        return makeList(std::move(list));
    }

private:
    class Nesting
    {
    public:
        explicit Nesting(MathParser &p) : m_p(p)
        {
            if (++m_p.m_depth > kLatexMaxNesting)
                throw ParseError();
        }
        ~Nesting() { --m_p.m_depth; }

    private:
        MathParser &m_p;
    };

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(int ahead = 0) const
    {
        return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead) : QChar();
    }
    void skipSpaces()
    {
        while (!atEnd() && peek().isSpace())
            ++m_pos;
    }
    bool lookingAt(const QString &command) const
    {
        if (!m_text.midRef(m_pos).startsWith(command))
            return false;
        const int after = m_pos + command.size();
        return after >= m_text.size() || !isCommandLetter(m_text.at(after));
    }

    char32_t readCodePoint()
    {
        const QChar c = m_text.at(m_pos++);
        if (c.isHighSurrogate() && !atEnd() && peek().isLowSurrogate())
            return QChar::surrogateToUcs4(c, m_text.at(m_pos++));
        return c.unicode();
    }

    QString readCommandName()
    {
        if (atEnd())
            throw ParseError();
        const int start = m_pos;
        if (isCommandLetter(peek())) {
            while (!atEnd() && isCommandLetter(peek()))
                ++m_pos;
            if (!atEnd() && peek() == QLatin1Char('*') && starredNames().contains(m_text.mid(start, m_pos - start)))
                ++m_pos;
        } else {
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }

    static const QSet<QString> &starredNames()
    {
        static const QSet<QString> names = {QStringLiteral("operatorname"), QStringLiteral("hspace"),
                                            QStringLiteral("tag")};
        return names;
    }

    // The raw text of a braced argument, braces balanced; a single token without braces.
    QString readRawArgument()
    {
        skipSpaces();
        if (atEnd())
            throw ParseError();
        if (peek() != QLatin1Char('{')) {
            if (peek() == QLatin1Char('\\')) {
                ++m_pos;
                return QLatin1Char('\\') + readCommandName();
            }
            return QString(m_text.at(m_pos++));
        }
        ++m_pos;
        int depth = 1;
        const int start = m_pos;
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('\\')) {
                ++m_pos;
            } else if (c == QLatin1Char('{')) {
                ++depth;
            } else if (c == QLatin1Char('}') && --depth == 0) {
                return m_text.mid(start, m_pos - start - 1);
            }
        }
        throw ParseError();
    }

    QString readOptionalRaw()
    {
        skipSpaces();
        if (peek() != QLatin1Char('['))
            return QString();
        ++m_pos;
        const int start = m_pos;
        int depth = 0;
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char('}'))
                --depth;
            else if (c == QLatin1Char(']') && depth == 0)
                return m_text.mid(start, m_pos - start - 1);
        }
        throw ParseError();
    }

    // One argument: a braced group or a single token.
    AtomPtr parseArgument()
    {
        const Nesting nesting(*this);
        skipSpaces();
        if (atEnd())
            throw ParseError();
        if (peek() == QLatin1Char('{')) {
            ++m_pos;
            AtomList list = parseList(StopAtBrace);
            return makeList(std::move(list));
        }
        if (peek() == QLatin1Char('}') || peek() == QLatin1Char('&') || peek() == QLatin1Char('^')
            || peek() == QLatin1Char('_'))
            throw ParseError();
        AtomList single;
        parseToken(single);
        if (single.size() != 1)
            return makeList(std::move(single));
        return single.front();
    }

    AtomPtr parseOptionalMath()
    {
        skipSpaces();
        if (peek() != QLatin1Char('['))
            return nullptr;
        ++m_pos;
        AtomList list;
        while (!atEnd() && peek() != QLatin1Char(']'))
            parseToken(list);
        if (atEnd())
            throw ParseError();
        ++m_pos;
        return makeList(std::move(list));
    }

    // Restores the alphabet a font switch inside a group changed when the group ends.
    class AlphabetScope
    {
    public:
        explicit AlphabetScope(MathParser &p) : m_p(p), m_set(p.m_alphabetSet), m_alphabet(p.m_alphabet) {}
        ~AlphabetScope()
        {
            m_p.m_alphabetSet = m_set;
            m_p.m_alphabet = m_alphabet;
        }

    private:
        MathParser &m_p;
        bool m_set;
        MathAlphabet m_alphabet;
    };

    AtomList parseList(int stops)
    {
        const Nesting nesting(*this);
        const AlphabetScope alphabet(*this);
        AtomList list;
        for (;;) {
            skipSpaces();
            if (atEnd()) {
                if (stops & StopAtBrace)
                    throw ParseError();
                return list;
            }
            const QChar c = peek();
            if (c == QLatin1Char('}')) {
                if (!(stops & StopAtBrace))
                    throw ParseError();
                ++m_pos;
                return list;
            }
            if (c == QLatin1Char('&')) {
                if (stops & StopAtCell)
                    return list;
                // An alignment tab with nothing to align against takes no room.
                ++m_pos;
                continue;
            }
            if (c == QLatin1Char('\\')
                && ((peek(1) == QLatin1Char('\\') && (stops & StopAtCell)) || lookingAt(QStringLiteral("\\end"))
                    || lookingAt(QStringLiteral("\\hline")))) {
                if (!(stops & StopAtCell))
                    throw ParseError();
                return list;
            }
            if (c == QLatin1Char('\\') && (lookingAt(QStringLiteral("\\right")) || lookingAt(QStringLiteral("\\middle")))) {
                if (!(stops & StopAtRight))
                    throw ParseError();
                return list;
            }
            if (c == QLatin1Char('\\')) {
                const QString infix = infixFraction();
                if (!infix.isEmpty()) {
                    // Plain TeX's \over and its kin: what came before in the
                    // group is the numerator, the rest of it the denominator.
                    m_pos += infix.size() + 1;
                    AtomPtr atom = makeAtom(AtomKind::Fraction);
                    atom->first = makeList(std::move(list));
                    atom->second = makeList(parseList(stops));
                    if (infix != QLatin1String("over"))
                        atom->rule = false;
                    if (infix == QLatin1String("choose")) {
                        atom->left = '(';
                        atom->right = ')';
                    }
                    return {atom};
                }
            }
            MathAlphabet switched = MathAlphabet::Italic;
            const int switchLength = fontSwitchAt(switched);
            if (switchLength > 0) {
                // Plain TeX's \rm and its kin set the rest of the group in
                // their alphabet, as \mathrm does its argument; the group's
                // scope puts the alphabet before it back.
                m_pos += switchLength;
                m_alphabetSet = true;
                m_alphabet = switched;
                continue;
            }
            if (lookingAt(QStringLiteral("\\color"))) {
                m_pos += 6;
                AtomPtr color = makeAtom(AtomKind::Color);
                color->color = readColor();
                color->list = parseList(stops);
                list.push_back(color);
                return list;
            }
            parseToken(list);
        }
    }

    // The length of the old font switch (\rm, \bf, \it, \sf, \tt, \cal) at
    // the position, with its alphabet; 0 for anything else.
    int fontSwitchAt(MathAlphabet &alphabet) const
    {
        for (const char *name : {"rm", "bf", "it", "sf", "tt", "cal"}) {
            if (lookingAt(QLatin1Char('\\') + QLatin1String(name)))
                return findAlphabet(QStringLiteral("math") + QLatin1String(name), alphabet) ? int(qstrlen(name)) + 1 : 0;
        }
        return 0;
    }

    // The name of the infix fraction command at the position, or nothing.
    QString infixFraction() const
    {
        for (const char *name : {"over", "choose", "atop"}) {
            if (lookingAt(QLatin1Char('\\') + QLatin1String(name)))
                return QLatin1String(name);
        }
        return QString();
    }

    QColor readColor()
    {
        const QString name = readRawArgument().trimmed();
        QColor color(name);
        if (!color.isValid() && !name.startsWith(QLatin1Char('#')))
            color = QColor(QLatin1Char('#') + name);
        if (!color.isValid())
            throw ParseError();
        return color;
    }

    // Reads one item and appends it (or attaches scripts to the last one).
    void parseToken(AtomList &list)
    {
        const Nesting nesting(*this);
        skipSpaces();
        if (atEnd())
            throw ParseError();
        const QChar c = peek();
        if (c == QLatin1Char('^') || c == QLatin1Char('_') || c == QLatin1Char('\'')) {
            attachScript(list);
            return;
        }
        if (c == QLatin1Char('{')) {
            ++m_pos;
            list.push_back(makeList(parseList(StopAtBrace)));
            return;
        }
        if (c == QLatin1Char('}') || c == QLatin1Char('&'))
            throw ParseError();
        if (c == QLatin1Char('\\')) {
            ++m_pos;
            parseCommand(readCommandName(), list);
            return;
        }
        list.push_back(charAtom(readCodePoint()));
    }

    AtomPtr charAtom(char32_t c)
    {
        if (c == '~')
            return makeSpace(0.333);
        if (c == '-')
            return makeSymbol(0x2212, AtomClass::Bin);
        if (c == '*')
            return makeSymbol(0x2217, AtomClass::Bin);
        if (c == '$' || c == '#' || c == '%')
            throw ParseError();
        const char32_t mapped = m_alphabetSet ? mapToAlphabet(c, m_alphabet) : mapToAlphabet(c, MathAlphabet::Italic);
        return makeSymbol(mapped, classOfChar(c));
    }

    void attachScript(AtomList &list)
    {
        AtomPtr scripts;
        if (!list.empty() && list.back()->kind == AtomKind::Scripts) {
            scripts = list.back();
        } else {
            scripts = makeAtom(AtomKind::Scripts);
            scripts->first = list.empty() ? makeList({}) : list.back();
            if (!list.empty())
                list.pop_back();
            list.push_back(scripts);
        }
        while (!atEnd() && peek() == QLatin1Char('\'')) {
            ++m_pos;
            if (scripts->second && !scripts->second->list.empty() && scripts->flags == 1) {
                scripts->second->list.push_back(makeSymbol(0x2032, AtomClass::Ord));
            } else if (!scripts->second) {
                scripts->second = makeList({makeSymbol(0x2032, AtomClass::Ord)});
                scripts->flags = 1;
            } else {
                throw ParseError();
            }
            skipSpaces();
        }
        if (atEnd() || (peek() != QLatin1Char('^') && peek() != QLatin1Char('_')))
            return;
        const bool sup = m_text.at(m_pos++) == QLatin1Char('^');
        AtomPtr argument = parseArgument();
        if (sup) {
            if (scripts->second && scripts->flags != 1)
                throw ParseError();
            if (scripts->second)
                scripts->second->list.push_back(argument);
            else
                scripts->second = argument;
            scripts->flags = 0;
        } else {
            if (scripts->third)
                throw ParseError();
            scripts->third = argument;
        }
    }

    char32_t readDelimiter()
    {
        skipSpaces();
        if (atEnd())
            throw ParseError();
        QString name;
        if (peek() == QLatin1Char('\\')) {
            ++m_pos;
            name = QLatin1Char('\\') + readCommandName();
        } else {
            name = QString(m_text.at(m_pos++));
        }
        char32_t cp = 0;
        if (!findDelimiter(name, cp))
            throw ParseError();
        return cp;
    }

    AtomPtr withAlphabet(MathAlphabet alphabet)
    {
        const bool savedSet = m_alphabetSet;
        const MathAlphabet saved = m_alphabet;
        m_alphabetSet = true;
        m_alphabet = alphabet;
        AtomPtr argument = parseArgument();
        m_alphabetSet = savedSet;
        m_alphabet = saved;
        return argument;
    }

    double readLength()
    {
        QString spec = readRawArgument().trimmed();
        static const QHash<QString, double> units = {
            {QStringLiteral("em"), 1.0},        {QStringLiteral("ex"), 0.43},    {QStringLiteral("pt"), 0.1},
            {QStringLiteral("px"), 0.05},       {QStringLiteral("mm"), 0.2845},  {QStringLiteral("cm"), 2.845},
            {QStringLiteral("in"), 7.227},      {QStringLiteral("mu"), 1.0 / 18}, {QStringLiteral("bp"), 0.1004},
        };
        for (auto it = units.cbegin(); it != units.cend(); ++it) {
            if (spec.endsWith(it.key())) {
                bool ok = false;
                const double number = spec.left(spec.size() - it.key().size()).trimmed().toDouble(&ok);
                if (ok)
                    return std::clamp(number * it.value(), -kMaxSpaceEm, kMaxSpaceEm);
            }
        }
        throw ParseError();
    }

    void parseCommand(const QString &name, AtomList &list);
    void parseEnvironment(AtomList &list);
    AtomPtr fraction(const QString &name);
    AtomPtr generalFraction();
    AtomPtr textCommand(const QString &name);
    AtomPtr textWithMath(const QString &name);
    AtomPtr textAtom(const QString &name, const QString &raw);

    QString m_text;
    int m_pos = 0;
    int m_depth = 0;
    bool m_alphabetSet = false;
    MathAlphabet m_alphabet = MathAlphabet::Italic;
};

// Every command the reader takes besides the symbol, operator, function,
// accent, delimiter and alphabet tables, each with a small formula using it.
// A name missing here is refused, so this table and those are all it reads.
const QHash<QString, QString> &structuralCommands()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        const char *const samples[][2] = {
            {"\\", "a\\\\b"}, {"linebreak", "a\\linebreak b"}, {"newline", "a\\newline b"},
            {",", "a\\,b"}, {"thinspace", "a\\thinspace b"}, {":", "a\\:b"}, {">", "a\\>b"},
            {"medspace", "a\\medspace b"}, {";", "a\\;b"}, {"thickspace", "a\\thickspace b"}, {"!", "a\\!b"},
            {"negthinspace", "a\\negthinspace b"}, {" ", "a\\ b"}, {"quad", "a\\quad b"}, {"qquad", "a\\qquad b"},
            {"enspace", "a\\enspace b"}, {"enskip", "a\\enskip b"}, {"/", "a\\/b"},
            {"hspace", "a\\hspace{1em}b"}, {"hspace*", "a\\hspace*{1em}b"}, {"hskip", "a\\hskip{1em}b"},
            {"kern", "a\\kern{1em}b"}, {"mkern", "a\\mkern{18mu}b"},
            {"frac", "\\frac{a}{b}"}, {"dfrac", "\\dfrac{a}{b}"}, {"tfrac", "\\tfrac{a}{b}"},
            {"cfrac", "\\cfrac[l]{1}{1+\\cfrac{1}{x}}"}, {"binom", "\\binom{n}{k}"}, {"dbinom", "\\dbinom{n}{k}"},
            {"tbinom", "\\tbinom{n}{k}"}, {"sqrt", "\\sqrt[3]{x}+\\sqrt{y}"},
            {"left", "\\left(x\\middle|y\\right)"}, {"right", "\\left[x\\right]"}, {"middle", "\\left(x\\middle|y\\right)"},
            {"begin", "\\begin{matrix}a&b\\\\c&d\\end{matrix}"}, {"end", "\\begin{matrix}a&b\\\\c&d\\end{matrix}"},
            {"text", "x\\text{ if $i$ odd}"}, {"textrm", "\\textrm{ab}"}, {"textsf", "\\textsf{ab}"},
            {"texttt", "\\texttt{ab}"}, {"textup", "\\textup{ab}"}, {"textit", "\\textit{ab}"},
            {"textsl", "\\textsl{ab}"}, {"textsc", "\\textsc{ab}"}, {"textbf", "\\textbf{ab}"},
            {"textmd", "\\textmd{ab}"}, {"textnormal", "\\textnormal{ab}"}, {"mbox", "\\mbox{ab}"},
            {"hbox", "\\hbox{ab}"}, {"intertext", "\\intertext{ab}"}, {"shortintertext", "\\shortintertext{ab}"},
            {"makebox", "\\makebox[2em][c]{ab}"}, {"fbox", "\\fbox{ab}"},
            {"operatorname", "\\operatorname{rank}A"}, {"operatorname*", "\\operatorname*{arg\\,min}_x f"},
            {"textcolor", "\\textcolor{red}{x}+y"}, {"color", "a+\\color{red}b"}, {"colorbox", "\\colorbox{yellow}{ab}"},
            {"boxed", "\\boxed{a=b}"}, {"tag", "a=b\\tag{1}"}, {"tag*", "a=b\\tag*{A}"},
            {"phantom", "a\\phantom{b}c"}, {"vphantom", "a\\vphantom{b}c"}, {"hphantom", "a\\hphantom{b}c"},
            {"smash", "a\\smash{b}c"}, {"displaystyle", "\\displaystyle\\sum_i x"}, {"textstyle", "\\textstyle\\sum_i x"},
            {"scriptstyle", "\\scriptstyle x"}, {"scriptscriptstyle", "\\scriptscriptstyle x"},
            {"overline", "\\overline{a+b}"}, {"underline", "\\underline{a+b}"}, {"overbrace", "\\overbrace{a+b}^{n}"},
            {"underbrace", "\\underbrace{a+b}_{n}"}, {"overparen", "\\overparen{ab}"}, {"overarc", "\\overarc{ab}"},
            {"underparen", "\\underparen{ab}"}, {"underarc", "\\underarc{ab}"},
            {"underrightarrow", "\\underrightarrow{AB}"}, {"underleftarrow", "\\underleftarrow{AB}"},
            {"overset", "\\overset{*}{X}"}, {"underset", "\\underset{*}{X}"}, {"stackrel", "a\\stackrel{def}{=}b"},
            {"xleftarrow", "A\\xleftarrow[g]{f}B"}, {"xrightarrow", "A\\xrightarrow[g]{f}B"},
            {"xLeftarrow", "A\\xLeftarrow{f}B"}, {"xRightarrow", "A\\xRightarrow{f}B"},
            {"xleftrightarrow", "A\\xleftrightarrow{f}B"}, {"xLeftrightarrow", "A\\xLeftrightarrow{f}B"},
            {"xmapsto", "A\\xmapsto{f}B"}, {"xhookrightarrow", "A\\xhookrightarrow{f}B"},
            {"xhookleftarrow", "A\\xhookleftarrow{f}B"},
            {"not", "a\\not=b"}, {"cancel", "\\cancel{x}"}, {"pmod", "a\\pmod{n}"}, {"pod", "a\\pod{n}"},
            {"over", "{a \\over b}"}, {"choose", "{n \\choose k}"}, {"atop", "{a \\atop b}"},
            {"varliminf", "\\varliminf_{n\\to\\infty} x_n"}, {"varlimsup", "\\varlimsup_{n\\to\\infty} x_n"},
            {"varinjlim", "\\varinjlim_{i} A_i"}, {"varprojlim", "\\varprojlim_{i} A_i"},
            {"injlim", "\\injlim_{i} A_i"}, {"projlim", "\\projlim_{i} A_i"}, {"mathstrut", "\\sqrt{\\mathstrut a}"},
            {"mathop", "\\mathop{T}_x"}, {"mathrel", "a\\mathrel{R}b"}, {"mathbin", "a\\mathbin{B}b"},
            {"mathinner", "\\mathinner{x}"}, {"mathord", "\\mathord{+}"}, {"mathopen", "\\mathopen{(}x"},
            {"mathclose", "x\\mathclose{)}"}, {"mathpunct", "a\\mathpunct{;}b"},
            {"substack", "\\sum_{\\substack{i<n\\\\j<m}}x"}, {"displaylines", "\\displaylines{a\\\\b}"},
            {"limits", "\\iint\\limits_A f"}, {"nolimits", "\\sum\\nolimits_i x"},
            {"rm", "{\\rm sin}(x)"}, {"bf", "x{\\bf v}"}, {"it", "{\\it dx}"}, {"sf", "{\\sf A}+b"},
            {"tt", "{\\tt x}"}, {"cal", "{\\cal X}"},
            {"genfrac", "\\genfrac{(}{)}{0pt}{0}{n}{k}+\\genfrac{}{}{}{1}{a}{b}"},
            {"hfill", "\\begin{array}{cc}\\hfill a\\hfill & b\\hfill\\\\c & \\hfill d\\end{array}"},
        };
        for (const auto &sample : samples)
            m.insert(QString::fromLatin1(sample[0]), QString::fromLatin1(sample[1]));
        const std::pair<const char *, double> sizes[] = {{"big", 1.2}, {"Big", 1.8}, {"bigg", 2.4}, {"Bigg", 3.0}};
        for (const auto &size : sizes) {
            const QString base = QString::fromLatin1(size.first);
            m.insert(base, QLatin1Char('\\') + base + QStringLiteral("|x"));
            m.insert(base + QLatin1Char('l'), QLatin1Char('\\') + base + QStringLiteral("l(x\\") + base + QStringLiteral("r)"));
            m.insert(base + QLatin1Char('r'), QLatin1Char('\\') + base + QStringLiteral("l[x\\") + base + QStringLiteral("r]"));
            m.insert(base + QLatin1Char('m'), QStringLiteral("a\\") + base + QStringLiteral("m|b"));
        }
        return m;
    }();
    return map;
}

// Arrows that stretch under and over their labels (\xrightarrow[below]{above}).
const QHash<QString, char32_t> &extensibleArrows()
{
    static const QHash<QString, char32_t> map = {
        {QStringLiteral("xleftarrow"), 0x2190},      {QStringLiteral("xrightarrow"), 0x2192},
        {QStringLiteral("xLeftarrow"), 0x21D0},      {QStringLiteral("xRightarrow"), 0x21D2},
        {QStringLiteral("xleftrightarrow"), 0x2194}, {QStringLiteral("xLeftrightarrow"), 0x21D4},
        {QStringLiteral("xmapsto"), 0x21A6},         {QStringLiteral("xhookrightarrow"), 0x21AA},
        {QStringLiteral("xhookleftarrow"), 0x21A9},
    };
    return map;
}

} // namespace

QString shorthandExpansion(const QString &name)
{
    static const QHash<QString, QString> shorthands = {
        {QStringLiteral("varliminf"), QStringLiteral("\\mathop{\\underline{\\operatorname{lim}}}")},
        {QStringLiteral("varlimsup"), QStringLiteral("\\mathop{\\overline{\\operatorname{lim}}}")},
        {QStringLiteral("varinjlim"), QStringLiteral("\\mathop{\\underrightarrow{\\operatorname{lim}}}")},
        {QStringLiteral("varprojlim"), QStringLiteral("\\mathop{\\underleftarrow{\\operatorname{lim}}}")},
        {QStringLiteral("injlim"), QStringLiteral("\\operatorname*{inj\\,lim}")},
        {QStringLiteral("projlim"), QStringLiteral("\\operatorname*{proj\\,lim}")},
        {QStringLiteral("mathstrut"), QStringLiteral("\\vphantom{(}")},
    };
    return shorthands.value(name);
}

bool isKnownCommand(const QString &name)
{
    SymbolInfo symbol;
    char32_t codePoint = 0;
    bool flag = false;
    QString text;
    MathAlphabet alphabet = MathAlphabet::Italic;
    return structuralCommands().contains(name) || findSymbol(name, symbol) || findLargeOperator(name, codePoint, flag)
        || findFunctionName(name, text, flag) || findAccent(name, codePoint, flag) || findAlphabet(name, alphabet)
        || !shorthandExpansion(name).isEmpty();
}

namespace {

const QHash<QString, std::pair<char32_t, char32_t>> &environmentFences()
{
    static const QHash<QString, std::pair<char32_t, char32_t>> fences = {
        {QStringLiteral("matrix"), {0, 0}},          {QStringLiteral("smallmatrix"), {0, 0}},
        {QStringLiteral("array"), {0, 0}},           {QStringLiteral("subarray"), {0, 0}},
        {QStringLiteral("pmatrix"), {'(', ')'}},     {QStringLiteral("bmatrix"), {'[', ']'}},
        {QStringLiteral("Bmatrix"), {'{', '}'}},     {QStringLiteral("vmatrix"), {'|', '|'}},
        {QStringLiteral("Vmatrix"), {0x2016, 0x2016}}, {QStringLiteral("cases"), {'{', 0}},
        {QStringLiteral("dcases"), {'{', 0}},        {QStringLiteral("rcases"), {0, '}'}},
        {QStringLiteral("aligned"), {0, 0}},         {QStringLiteral("align"), {0, 0}},
        {QStringLiteral("align*"), {0, 0}},          {QStringLiteral("alignedat"), {0, 0}},
        {QStringLiteral("alignedat*"), {0, 0}},      {QStringLiteral("gathered"), {0, 0}},
        {QStringLiteral("gather"), {0, 0}},          {QStringLiteral("gather*"), {0, 0}},
        {QStringLiteral("split"), {0, 0}},           {QStringLiteral("multline"), {0, 0}},
        {QStringLiteral("multline*"), {0, 0}},       {QStringLiteral("equation"), {0, 0}},
        {QStringLiteral("equation*"), {0, 0}},       {QStringLiteral("eqnarray"), {0, 0}},
        {QStringLiteral("eqnarray*"), {0, 0}},
    };
    return fences;
}

const QHash<QString, double> &spaceCommands()
{
    static const QHash<QString, double> map = {
        {QStringLiteral(","), 3.0 / 18},        {QStringLiteral("thinspace"), 3.0 / 18},
        {QStringLiteral(":"), 4.0 / 18},        {QStringLiteral(">"), 4.0 / 18},
        {QStringLiteral("medspace"), 4.0 / 18}, {QStringLiteral(";"), 5.0 / 18},
        {QStringLiteral("thickspace"), 5.0 / 18}, {QStringLiteral("!"), -3.0 / 18},
        {QStringLiteral("negthinspace"), -3.0 / 18}, {QStringLiteral(" "), 0.333},
        {QStringLiteral("quad"), 1.0},          {QStringLiteral("qquad"), 2.0},
        {QStringLiteral("enspace"), 0.5},       {QStringLiteral("enskip"), 0.5},
        {QStringLiteral("/"), 0.0},
    };
    return map;
}

AtomPtr MathParser::fraction(const QString &name)
{
    AtomPtr atom = makeAtom(AtomKind::Fraction);
    if (name == QLatin1String("cfrac")) {
        const QString alignment = readOptionalRaw().trimmed();
        atom->flags = alignment == QLatin1String("l") ? -1 : alignment == QLatin1String("r") ? 1 : 0;
    }
    atom->first = parseArgument();
    atom->second = parseArgument();
    if (name.endsWith(QLatin1String("binom"))) {
        atom->rule = false;
        atom->left = '(';
        atom->right = ')';
    }
    if (name.startsWith(QLatin1Char('d')) || name == QLatin1String("cfrac"))
        atom->style = 1;
    else if (name.startsWith(QLatin1Char('t')))
        atom->style = 2;
    return atom;
}

// amsmath's \genfrac{left}{right}{rule thickness}{style}{numerator}{denominator}:
// an empty delimiter is none, an empty thickness the normal rule, an empty
// style the surrounding one (0 display, 1 text, 2 script, 3 scriptscript).
AtomPtr MathParser::generalFraction()
{
    AtomPtr atom = makeAtom(AtomKind::Fraction);
    for (char32_t *side : {&atom->left, &atom->right}) {
        const QString delimiter = readRawArgument().trimmed();
        if (!delimiter.isEmpty() && delimiter != QLatin1String(".") && !findDelimiter(delimiter, *side))
            throw ParseError();
    }
    const QString thickness = readRawArgument().trimmed();
    if (!thickness.isEmpty()) {
        // A bare number is points, as TeX reads it after its complaint.
        bool bare = false;
        const double number = thickness.toDouble(&bare);
        MathParser length(QLatin1Char('{') + thickness + QLatin1Char('}'));
        atom->rule = (bare ? number : length.readLength()) != 0;
    }
    const QString style = readRawArgument().trimmed();
    if (!style.isEmpty()) {
        static const QStringList styles = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        if (!styles.contains(style))
            throw ParseError();
        atom->style = style.toInt() + 1;
    }
    atom->first = parseArgument();
    atom->second = parseArgument();
    return atom;
}

AtomPtr MathParser::textCommand(const QString &name)
{
    return textAtom(name, readRawArgument());
}

// Text in which "$...$" is math again, as LaTeX sets `\text{$i$ odd}`.
AtomPtr MathParser::textWithMath(const QString &name)
{
    const QString raw = readRawArgument();
    const QStringList pieces = splitTextAndMath(raw);
    if (pieces.isEmpty())
        return textAtom(name, raw);
    if (pieces.size() % 2 == 0)
        throw ParseError();
    AtomList items;
    for (int i = 0; i < pieces.size(); ++i) {
        if (i % 2 == 0) {
            if (!pieces.at(i).isEmpty())
                items.push_back(textAtom(name, pieces.at(i)));
            continue;
        }
        MathParser inner(pieces.at(i));
        inner.m_depth = m_depth;
        items.push_back(inner.parseAll());
    }
    return makeList(std::move(items));
}

AtomPtr MathParser::textAtom(const QString &name, const QString &raw)
{
    AtomPtr atom = makeText(raw);
    atom->text.replace(QStringLiteral("\\ "), QStringLiteral(" "));
    atom->text.replace(QStringLiteral("\\{"), QStringLiteral("{"));
    atom->text.replace(QStringLiteral("\\}"), QStringLiteral("}"));
    atom->text.replace(QStringLiteral("\\%"), QStringLiteral("%"));
    atom->text.replace(QStringLiteral("\\&"), QStringLiteral("&"));
    atom->text.replace(QStringLiteral("\\_"), QStringLiteral("_"));
    atom->text.replace(QStringLiteral("\\$"), QStringLiteral("$"));
    atom->text.replace(QLatin1Char('~'), QLatin1Char(' '));
    if (name.startsWith(QLatin1String("operatorname"))) {
        // An operator name is spaced as in "arg\,min".
        for (const char *space : {"\\,", "\\:", "\\;", "\\>"})
            atom->text.replace(QLatin1String(space), QString(QChar(0x2009)));
        atom->text.remove(QStringLiteral("\\!"));
    }
    if (atom->text.contains(QLatin1Char('\\')) || atom->text.contains(QLatin1Char('{')))
        throw ParseError();
    atom->bold = name == QLatin1String("textbf");
    atom->italic = name == QLatin1String("textit") || name == QLatin1String("textsl");
    if (name == QLatin1String("texttt"))
        atom->fontFamilyHint = QStringLiteral("monospace");
    return atom;
}

void MathParser::parseCommand(const QString &name, AtomList &list)
{
    static const QSet<QString> textCommands = {
        QStringLiteral("text"),     QStringLiteral("textrm"),     QStringLiteral("textsf"),
        QStringLiteral("texttt"),   QStringLiteral("textup"),     QStringLiteral("textit"),
        QStringLiteral("textsl"),   QStringLiteral("textsc"),     QStringLiteral("textbf"),
        QStringLiteral("textmd"),   QStringLiteral("textnormal"), QStringLiteral("mbox"),
        QStringLiteral("hbox"),     QStringLiteral("intertext"),  QStringLiteral("shortintertext"),
        QStringLiteral("makebox"), QStringLiteral("fbox")};
    SymbolInfo symbol;
    char32_t codePoint = 0;
    bool flag = false;
    QString text;
    MathAlphabet alphabet = MathAlphabet::Italic;

    if (!isKnownCommand(name))
        throw ParseError();
    if (name == QLatin1String("\\") || name == QLatin1String("linebreak") || name == QLatin1String("newline")) {
        list.push_back(makeAtom(AtomKind::LineBreak));
        return;
    }
    if (spaceCommands().contains(name)) {
        list.push_back(makeSpace(spaceCommands().value(name)));
        return;
    }
    if (name == QLatin1String("hspace") || name == QLatin1String("hspace*") || name == QLatin1String("hskip")
        || name == QLatin1String("kern") || name == QLatin1String("mkern")) {
        list.push_back(makeSpace(readLength()));
        return;
    }
    if (name == QLatin1String("frac") || name == QLatin1String("dfrac") || name == QLatin1String("tfrac")
        || name == QLatin1String("cfrac") || name == QLatin1String("binom") || name == QLatin1String("dbinom")
        || name == QLatin1String("tbinom")) {
        list.push_back(fraction(name));
        return;
    }
    if (name == QLatin1String("genfrac")) {
        list.push_back(generalFraction());
        return;
    }
    if (name == QLatin1String("hfill")) {
        // Fills the line: an array cell's alignment (see layoutArray), and
        // nothing in a formula of its natural width.
        AtomPtr fill = makeSpace(0);
        fill->text = name;
        list.push_back(fill);
        return;
    }
    if (name == QLatin1String("sqrt")) {
        AtomPtr atom = makeAtom(AtomKind::Radical);
        atom->second = parseOptionalMath();
        atom->first = parseArgument();
        list.push_back(atom);
        return;
    }
    if (name == QLatin1String("left")) {
        AtomPtr atom = makeAtom(AtomKind::Fenced);
        atom->left = readDelimiter();
        atom->cls = AtomClass::Inner;
        atom->list = parseList(StopAtRight);
        while (lookingAt(QStringLiteral("\\middle"))) {
            m_pos += 7;
            AtomPtr middle = makeAtom(AtomKind::Middle);
            middle->codePoint = readDelimiter();
            atom->list.push_back(middle);
            const AtomList rest = parseList(StopAtRight);
            atom->list.insert(atom->list.end(), rest.begin(), rest.end());
        }
        if (!lookingAt(QStringLiteral("\\right")))
            throw ParseError();
        m_pos += 6;
        atom->right = readDelimiter();
        list.push_back(atom);
        return;
    }
    if (name == QLatin1String("begin")) {
        parseEnvironment(list);
        return;
    }
    if (textCommands.contains(name)) {
        if (name == QLatin1String("makebox")) {
            readOptionalRaw();
            readOptionalRaw();
        }
        list.push_back(textWithMath(name));
        return;
    }
    if (name == QLatin1String("operatorname") || name == QLatin1String("operatorname*")) {
        AtomPtr atom = textCommand(name);
        atom->cls = AtomClass::Op;
        atom->limits = name.endsWith(QLatin1Char('*'));
        list.push_back(atom);
        return;
    }
    if (findAlphabet(name, alphabet)) {
        list.push_back(withAlphabet(alphabet));
        return;
    }
    if (name == QLatin1String("textcolor")) {
        AtomPtr atom = makeAtom(AtomKind::Color);
        atom->color = readColor();
        atom->list = {parseArgument()};
        list.push_back(atom);
        return;
    }
    if (name == QLatin1String("colorbox")) {
        AtomPtr atom = makeAtom(AtomKind::Boxed);
        atom->color = readColor();
        atom->list = {textCommand(name)};
        list.push_back(atom);
        return;
    }
    if (name == QLatin1String("boxed")) {
        AtomPtr atom = makeAtom(AtomKind::Boxed);
        atom->list = {parseArgument()};
        list.push_back(atom);
        return;
    }
    if (name == QLatin1String("tag") || name == QLatin1String("tag*")) {
        AtomPtr atom = makeAtom(AtomKind::Tag);
        const QString label = readRawArgument();
        atom->text = name == QLatin1String("tag") ? QLatin1Char('(') + label + QLatin1Char(')') : label;
        list.push_back(atom);
        return;
    }
    if (name == QLatin1String("phantom") || name == QLatin1String("vphantom") || name == QLatin1String("hphantom")
        || name == QLatin1String("smash")) {
        AtomPtr atom = makeAtom(AtomKind::Phantom);
        atom->text = name;
        if (name == QLatin1String("smash"))
            readOptionalRaw();
        atom->list = {parseArgument()};
        list.push_back(atom);
        return;
    }
    if (name == QLatin1String("displaystyle") || name == QLatin1String("textstyle")
        || name == QLatin1String("scriptstyle") || name == QLatin1String("scriptscriptstyle")) {
        AtomPtr atom = makeAtom(AtomKind::Style);
        atom->style = name == QLatin1String("displaystyle") ? 0 : name == QLatin1String("textstyle") ? 1
            : name == QLatin1String("scriptstyle")                                                   ? 2
                                                                                                      : 3;
        list.push_back(atom);
        return;
    }
    if (findAccent(name, codePoint, flag)) {
        AtomPtr atom = makeAtom(AtomKind::Accent);
        atom->codePoint = codePoint;
        atom->wide = flag;
        atom->first = parseArgument();
        list.push_back(atom);
        return;
    }
    struct Decoration
    {
        OverUnderKind kind;
        bool above;
        char32_t codePoint;
    };
    // Decorations that take scripts above and below like limits.
    static const QHash<QString, Decoration> overUnder = {
        {QStringLiteral("overline"), {OverUnderKind::Line, true, 0}},
        {QStringLiteral("underline"), {OverUnderKind::Line, false, 0}},
        {QStringLiteral("overbrace"), {OverUnderKind::Brace, true, 0x23DE}},
        {QStringLiteral("underbrace"), {OverUnderKind::Brace, false, 0x23DF}},
        {QStringLiteral("overparen"), {OverUnderKind::Paren, true, 0x23DC}},
        {QStringLiteral("overarc"), {OverUnderKind::Paren, true, 0x23DC}},
        {QStringLiteral("underparen"), {OverUnderKind::Paren, false, 0x23DD}},
        {QStringLiteral("underarc"), {OverUnderKind::Paren, false, 0x23DD}},
        {QStringLiteral("underrightarrow"), {OverUnderKind::Arrow, false, 0x2192}},
        {QStringLiteral("underleftarrow"), {OverUnderKind::Arrow, false, 0x2190}},
    };
    if (overUnder.contains(name)) {
        const Decoration decoration = overUnder.value(name);
        AtomPtr atom = makeAtom(AtomKind::OverUnder);
        atom->overUnder = decoration.kind;
        atom->above = decoration.above;
        atom->codePoint = decoration.codePoint;
        atom->first = parseArgument();
        list.push_back(atom);
        return;
    }
    if (name == QLatin1String("overset") || name == QLatin1String("underset") || name == QLatin1String("stackrel")) {
        AtomPtr atom = makeAtom(AtomKind::Stack);
        AtomPtr script = parseArgument();
        atom->first = parseArgument();
        (name == QLatin1String("underset") ? atom->third : atom->second) = script;
        // The stack spaces like its base: an operator stays an operator, a relation a relation.
        atom->cls = name == QLatin1String("stackrel") ? AtomClass::Rel : atom->first->cls;
        atom->limits = true;
        list.push_back(atom);
        return;
    }
    if (extensibleArrows().contains(name)) {
        AtomPtr atom = makeAtom(AtomKind::Stack);
        atom->third = parseOptionalMath();
        atom->second = parseArgument();
        atom->first = makeSymbol(extensibleArrows().value(name), AtomClass::Rel);
        atom->cls = AtomClass::Rel;
        atom->limits = true;
        atom->wide = true;
        list.push_back(atom);
        return;
    }
    if (name == QLatin1String("not") || name == QLatin1String("cancel")) {
        AtomPtr atom = makeAtom(AtomKind::Stack);
        atom->flags = name == QLatin1String("not") ? 1 : 2;
        atom->first = parseArgument();
        if (atom->first->kind == AtomKind::Symbol)
            atom->cls = atom->first->cls;
        list.push_back(atom);
        return;
    }
    if (name == QLatin1String("mod")) {
        // amsmath's \mod: a quad before the word, two thin spaces after it.
        AtomPtr mod = makeAtom(AtomKind::Function);
        mod->text = QStringLiteral("mod");
        mod->cls = AtomClass::Ord;
        list.push_back(makeList({makeSpace(1.0), mod, makeSpace(1.0 / 3)}));
        return;
    }
    if (name == QLatin1String("pmod") || name == QLatin1String("pod")) {
        AtomPtr body = parseArgument();
        AtomPtr mod = makeAtom(AtomKind::Function);
        mod->text = QStringLiteral("mod");
        AtomList items = {makeSpace(1.0), makeSymbol('(', AtomClass::Open)};
        if (name == QLatin1String("pmod"))
            items.insert(items.end(), {mod, makeSpace(1.0 / 3)});
        items.insert(items.end(), {body, makeSymbol(')', AtomClass::Close)});
        list.push_back(makeList(std::move(items)));
        return;
    }
    static const QHash<QString, AtomClass> classCommands = {
        {QStringLiteral("mathop"), AtomClass::Op},        {QStringLiteral("mathrel"), AtomClass::Rel},
        {QStringLiteral("mathbin"), AtomClass::Bin},      {QStringLiteral("mathinner"), AtomClass::Inner},
        {QStringLiteral("mathord"), AtomClass::Ord},      {QStringLiteral("mathopen"), AtomClass::Open},
        {QStringLiteral("mathclose"), AtomClass::Close},  {QStringLiteral("mathpunct"), AtomClass::Punct},
    };
    if (classCommands.contains(name)) {
        AtomPtr atom = makeList({parseArgument()});
        atom->cls = classCommands.value(name);
        atom->limits = atom->cls == AtomClass::Op;
        list.push_back(atom);
        return;
    }
    const QString shorthand = shorthandExpansion(name);
    if (!shorthand.isEmpty()) {
        MathParser inner(shorthand);
        inner.m_depth = m_depth;
        AtomPtr parsed = inner.parseAll();
        list.insert(list.end(), parsed->list.begin(), parsed->list.end());
        return;
    }
    if (name == QLatin1String("substack") || name == QLatin1String("displaylines")) {
        const QString body = readRawArgument();
        const QString environment = name == QLatin1String("substack") ? QStringLiteral("subarray}{c")
                                                                      : QStringLiteral("gathered");
        const int envEnd = environment.indexOf(QLatin1Char('}'));
        const QString envName = envEnd < 0 ? environment : environment.left(envEnd);
        MathParser inner(QStringLiteral("\\begin{") + environment + QStringLiteral("}") + body + QStringLiteral("\\end{")
                         + envName + QLatin1Char('}'));
        inner.m_depth = m_depth;
        AtomPtr parsed = inner.parseAll();
        list.push_back(parsed);
        return;
    }
    static const QHash<QString, std::pair<double, AtomClass>> bigSizes = [] {
        QHash<QString, std::pair<double, AtomClass>> map;
        const std::pair<const char *, double> sizes[] = {{"big", 1.2}, {"Big", 1.8}, {"bigg", 2.4}, {"Bigg", 3.0}};
        for (const auto &size : sizes) {
            const QString base = QString::fromLatin1(size.first);
            map.insert(base, {size.second, AtomClass::Ord});
            map.insert(base + QLatin1Char('l'), {size.second, AtomClass::Open});
            map.insert(base + QLatin1Char('r'), {size.second, AtomClass::Close});
            map.insert(base + QLatin1Char('m'), {size.second, AtomClass::Rel});
        }
        return map;
    }();
    if (bigSizes.contains(name)) {
        AtomPtr atom = makeAtom(AtomKind::BigDelim);
        atom->value = bigSizes.value(name).first;
        atom->cls = bigSizes.value(name).second;
        atom->codePoint = readDelimiter();
        list.push_back(atom);
        return;
    }
    if (name == QLatin1String("limits") || name == QLatin1String("nolimits")) {
        if (list.empty())
            throw ParseError();
        AtomPtr target = list.back();
        target->limitsForced = name == QLatin1String("limits");
        target->noLimits = !target->limitsForced;
        return;
    }
    if (findLargeOperator(name, codePoint, flag)) {
        AtomPtr atom = makeSymbol(codePoint, AtomClass::Op);
        atom->kind = AtomKind::LargeOp;
        atom->limits = flag;
        list.push_back(atom);
        return;
    }
    if (findFunctionName(name, text, flag)) {
        AtomPtr atom = makeAtom(AtomKind::Function);
        atom->text = text;
        atom->cls = name == QLatin1String("bmod") ? AtomClass::Bin : AtomClass::Op;
        atom->limits = flag;
        list.push_back(atom);
        return;
    }
    if (findSymbol(name, symbol)) {
        char32_t cp = symbol.codePoint;
        if ((cp >= 0x3B1 && cp <= 0x3C9) || cp == 0x3F5 || cp == 0x3D1 || cp == 0x3F0 || cp == 0x3D5 || cp == 0x3F1
            || cp == 0x3D6)
            cp = mapToAlphabet(cp, m_alphabetSet ? m_alphabet : MathAlphabet::Italic);
        else if (m_alphabetSet && cp >= 0x391 && cp <= 0x3A9)
            cp = mapToAlphabet(cp, m_alphabet);
        list.push_back(makeSymbol(cp, symbol.cls));
        return;
    }
    throw ParseError();
}

void MathParser::parseEnvironment(AtomList &list)
{
    const QString name = readRawArgument().trimmed();
    QString base = name;
    if (base.endsWith(QLatin1Char('*')) && base.contains(QLatin1String("matrix")))
        base.chop(1);
    const auto &fences = environmentFences();
    if (!fences.contains(base))
        throw ParseError();
    AtomPtr array = makeAtom(AtomKind::Array);
    array->text = base;
    array->left = fences.value(base).first;
    array->right = fences.value(base).second;
    if (base == QLatin1String("array") || base == QLatin1String("subarray")) {
        array->columns = readRawArgument().remove(QLatin1Char(' '));
    } else if (base.startsWith(QLatin1String("alignedat"))) {
        readRawArgument();
    } else if (base.endsWith(QLatin1String("matrix")) && name.endsWith(QLatin1Char('*'))) {
        array->columns = readOptionalRaw();
    }
    const QString endMarker = QStringLiteral("\\end");
    std::vector<AtomPtr> row;
    for (;;) {
        skipSpaces();
        while (lookingAt(QStringLiteral("\\hline"))) {
            m_pos += 6;
            array->hlines.push_back(int(array->rows.size()));
            skipSpaces();
        }
        if (lookingAt(endMarker))
            break;
        AtomPtr cell = makeList(parseList(StopAtCell));
        row.push_back(cell);
        if (atEnd())
            throw ParseError();
        if (peek() == QLatin1Char('&')) {
            ++m_pos;
            continue;
        }
        if (peek() == QLatin1Char('\\') && peek(1) == QLatin1Char('\\')) {
            m_pos += 2;
            readOptionalRaw();
            array->rows.push_back(std::move(row));
            row.clear();
            continue;
        }
        if (lookingAt(QStringLiteral("\\hline")))
            continue;
        if (!lookingAt(endMarker))
            throw ParseError();
    }
    if (!row.empty())
        array->rows.push_back(std::move(row));
    m_pos += endMarker.size();
    if (readRawArgument().trimmed() != name)
        throw ParseError();
    list.push_back(array);
}

} // namespace

std::vector<CommandSample> commandSamples()
{
    std::vector<CommandSample> samples;
    const auto add = [&samples](const QString &name, const QString &formula) { samples.push_back({name, formula}); };
    for (auto it = structuralCommands().cbegin(); it != structuralCommands().cend(); ++it)
        add(QLatin1Char('\\') + it.key(), it.value());
    for (const QString &name : symbolNames())
        add(QLatin1Char('\\') + name, QStringLiteral("a\\") + name + QStringLiteral(" b"));
    for (const QString &name : largeOperatorNames())
        add(QLatin1Char('\\') + name, QLatin1Char('\\') + name + QStringLiteral("_{i=1}^{n} x_i"));
    for (const QString &name : functionNames())
        add(QLatin1Char('\\') + name, QLatin1Char('\\') + name + QStringLiteral("_{n} x"));
    for (const QString &name : accentNames())
        add(QLatin1Char('\\') + name, QLatin1Char('\\') + name + QStringLiteral("{x}"));
    for (const QString &name : alphabetNames())
        add(QLatin1Char('\\') + name, QLatin1Char('\\') + name + QStringLiteral("{A}"));
    for (const QString &name : delimiterNames()) {
        if (name != QLatin1String("."))
            add(QStringLiteral("\\left") + name, QStringLiteral("\\left") + name + QStringLiteral(" x\\right."));
    }
    for (auto it = environmentFences().cbegin(); it != environmentFences().cend(); ++it) {
        const QString &env = it.key();
        QString argument;
        if (env == QLatin1String("array") || env == QLatin1String("subarray"))
            argument = QStringLiteral("{cc}");
        else if (env.startsWith(QLatin1String("alignedat")))
            argument = QStringLiteral("{1}");
        add(QStringLiteral("\\begin{") + env + QLatin1Char('}'), QStringLiteral("\\begin{") + env + QLatin1Char('}') + argument
                + QStringLiteral("a&b\\\\c&d\\end{") + env + QLatin1Char('}'));
    }
    std::sort(samples.begin(), samples.end(),
              [](const CommandSample &a, const CommandSample &b) { return a.command < b.command; });
    return samples;
}

AtomPtr parseMath(const QString &latex)
{
    try {
        return MathParser(latex).parseAll();
    } catch (const ParseError &) {
        return nullptr;
    }
}

} // namespace tex
