#include "latexconvertertables_p.h"
#include "latextree_p.h"
#include "zorformulatext.h"
#include "tex/texparser_p.h"
#include "tex/texsymbols_p.h"

#include <QHash>
#include <QPair>

#include <algorithm>

namespace {

const LatexNameTable &letterTable()
{
    static const LatexNameTable table = [] {
        LatexNameTable t;
        addNamesAsThemselves(t, "alpha beta gamma delta epsilon varepsilon zeta eta theta vartheta iota kappa lambda mu "
                                "nu xi pi rho sigma tau upsilon phi varphi chi psi omega Gamma Delta Theta Lambda Xi "
                                "Pi Sigma Phi Psi Omega");
        addPairs(t, {{"exponentialE", "e"}, {"imaginaryI", "i"},
                     {"imaginaryJ", "j"}, {"infty", "oo"}, {"emptyset", "O/"}, {"varnothing", "O/"}});
        addPairs(t, {{"R", "RR"}, {"N", "NN"}, {"Z", "ZZ"}, {"Q", "QQ"}, {"C", "CC"}});
        addPairs(t, {{"linebreak", "\n"}, {"quad", " quad "}, {"qquad", " qquad "}, {" ", " \\  "}, {",", " "}, {";", " "}, {":", " "},
                     {"!", " "}});
        return t;
    }();
    return table;
}

const LatexNameTable &operatorTable()
{
    static const LatexNameTable table = [] {
        LatexNameTable t;
        // The function names asciimath2tex knows; the others are written as quoted words.
        addNamesAsThemselves(t, "lim exp sin cos tan cot sec csc arcsin arccos arctan sinh cosh tanh coth log ln max "
                                "min det dim gcd");
        // \bmod and \mod as AsciiMath's own "mod", \mod after its quad.
        addPairs(t, {{"bmod", " mod "}, {"mod", " quad mod "}});
        addPairs(t, {{"pm", "+-"}, {"colon", " : "}, {"cdot", " * "},
                     {"times", " xx "}, {"ast", " ** "}, {"star", " *** "}, {"div", " -: "}, {"ltimes", " |>< "},
                     {"rtimes", " ><| "}, {"bowtie", " |><| "}, {"circ", "@"}, {"backslash", " \\\\ "}});
        addPairs(t, {{"sum", " sum "}, {"prod", " prod "}, {"bigcap", " nnn "}, {"bigcup", " uuu "},
                     {"int", " int "}, {"oint", " oint "},
                     {"iint", " ∬ "}, {"iiint", " ∭ "}, {"oiint", " ∯ "}});
        addPairs(t, {{"ge", ">="}, {"geq", ">="}, {"le", "<="}, {"leq", "<="}, {"ne", "!="}, {"neq", "!="}, {"lt", "<"},
                     {"gt", ">"}, {"approx", "~~"}, {"equiv", "-="}, {"subset", "sub"}, {"subseteq", "sube"},
                     {"in", " in "}, {"notin", " !in "}, {"parallel", "||"}, {"lVert", "||"}, {"rVert", "||"},
                     {"Vert", "||"}, {"|", "||"}, {"lvert", "|"},
                     {"rvert", "|"}, {"vert", "|"}});
        addPairs(t, {{"gets", "larr"}, {"leftarrow", "larr"}, {"to", "->"}, {"rightarrow", "->"}, {"Rightarrow", "rArr"},
                     {"Leftarrow", "lArr"}, {"Leftrightarrow", "hArr"}, {"leftrightarrow", "harr"},
                     {"mapsto", "|->"}, {"lnot", " not "}, {"forall", " AA "}, {"exists", " EE "}});
        addPairs(t, {{"cup", "uu"}, {"cap", "nn"}, {"angle", " angle "}, {"therefore", ":."}, {"because", ":'"},
                     {"ldots", "..."}, {"cdots", " cdots "}, {"dots", "..."}, {"nabla", "nabla"}, {"partial", "del"}});
        return t;
    }();
    return table;
}

const LatexNameTable &delimiterTable()
{
    static const LatexNameTable table = [] {
        LatexNameTable t;
        addPairs(t, {{"\\vert", "|"}, {"\\Vert", "||"}, {"\\mid", "|"}, {"|", "|"}, {"||", "||"}, {"\\lbrack", "["},
                     {"\\rbrack", "]"}, {"\\lbrace", "{"}, {"\\rbrace", "}"}, {"\\lparen", "("}, {"\\rparen", ")"},
                     {"\\langle", "(:"}, {"\\rangle", ":)"}, {"[", "["}, {"]", "]"}, {"{", "{"}, {"}", "}"},
                     {"(", "("}, {")", ")"}, {"<", "(:"}, {">", ":)"}});
        return t;
    }();
    return table;
}

const LatexNameTable &accentTable()
{
    static const LatexNameTable table = [] {
        LatexNameTable t;
        addNamesAsThemselves(t, "vec dot ddot bar hat tilde");
        addPairs(t, {{"widehat", "hat"}, {"widetilde", "tilde"}, {"overrightarrow", "vec"}});
        return t;
    }();
    return table;
}

const LatexNameTable &fontTable()
{
    static const LatexNameTable table = [] {
        LatexNameTable t;
        addPairs(t, {{"mathbf", "bb"}, {"bold", "bb"}, {"boldsymbol", "bb"}, {"pmb", "bb"}, {"mathbb", "bbb"},
                     {"mathcal", "cc"}, {"mathscr", "cc"}, {"mathfrak", "fr"}, {"mathsf", "sf"}, {"mathtt", "tt"}});
        return t;
    }();
    return table;
}

QString asciiFromNode(const LatexNode &node);

// How many matrix cells the writer is inside: there a comma would split the
// cell, so literal ones are quoted.
thread_local int t_cellDepth = 0;

QString asciiCell(const LatexNode &cell)
{
    struct InsideCell
    {
        InsideCell() { ++t_cellDepth; }
        ~InsideCell() { --t_cellDepth; }
    } inside;
    return asciiFromNode(cell).trimmed();
}

QString asciiSymbol(QString name)
{
    if (name.startsWith(QLatin1Char('\\')))
        name.remove(0, 1);
    const auto letter = letterTable().constFind(name);
    if (letter != letterTable().constEnd())
        return letter.value();
    // Characters that are AsciiMath syntax are quoted.
    if (name == QLatin1String("_"))
        return QStringLiteral("\"_\"");
    const auto op = operatorTable().constFind(name);
    if (op != operatorTable().constEnd())
        return op.value();
    // Else the character the typesetter draws, which asciimath2tex keeps.
    QString character = typesetterSymbol(name);
    // asciimath2tex splits a character beyond the first plane in two; a
    // mathematical letter there is written as its plain letter.
    if (character.size() > 1)
        character = character.normalized(QString::NormalizationForm_KC);
    if (!character.isEmpty())
        return name.size() == 1 ? character : QLatin1Char(' ') + character + QLatin1Char(' ');
    QString text;
    bool limits = false;
    if (tex::findFunctionName(name, text, limits))
        return QStringLiteral(" \"") + text + QStringLiteral("\" ");
    return tex::isKnownCommand(name) ? QString() : QStringLiteral(" \"\\") + name + QStringLiteral("\" ");
}

bool isLineBreak(const LatexNode &node)
{
    return node.kind == LatexNodeKind::Command && (node.text == QLatin1String("linebreak") || node.text == QLatin1String("newline"));
}

QString asciiJoinLine(const QVector<LatexNode> &children);

// Lines broken by \\ are the rows of one column, so a formula stays one
// line of text ("copy all" writes one formula per line).
QString asciiJoinChildren(const QVector<LatexNode> &children)
{
    if (std::none_of(children.begin(), children.end(), isLineBreak))
        return asciiJoinLine(children);
    QStringList rows;
    QVector<LatexNode> line;
    for (const LatexNode &child : children) {
        if (isLineBreak(child)) {
            rows << QLatin1Char('(') + asciiJoinLine(line).trimmed() + QLatin1Char(')');
            line.clear();
        } else {
            line.append(child);
        }
    }
    rows << QLatin1Char('(') + asciiJoinLine(line).trimmed() + QLatin1Char(')');
    return QStringLiteral("{:") + rows.join(QLatin1Char(',')) + QStringLiteral(":}");
}

bool isBar(const LatexNode &node)
{
    return node.kind == LatexNodeKind::Literal && node.text.trimmed() == QLatin1String("|");
}

bool isClosingBar(const LatexNode &node)
{
    return isBar(node) || (node.kind == LatexNodeKind::Scripts && !node.children.isEmpty() && isBar(node.children.first()));
}

// A script operand that is one bracket holding a comma ("[a,b]") is read
// as a matrix of one row inside the operand's parentheses; an empty text
// before it keeps it an interval.
QString asciiScriptOperand(const QString &written)
{
    const QString trimmed = written.trimmed();
    const bool bracketed = trimmed.size() > 2
        && ((trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
            || (trimmed.startsWith(QLatin1Char('(')) && trimmed.endsWith(QLatin1Char(')'))))
        && trimmed.contains(QLatin1Char(','));
    return bracketed ? QStringLiteral("(\"\"") + trimmed + QLatin1Char(')') : scriptOperand(written);
}

// Scripts as writeScripts writes them, with `base` written in front.
QString asciiScripts(const LatexNode &node, const QString &base)
{
    QString out = base;
    if (node.hasSub && node.sub)
        out += QLatin1Char('_') + asciiScriptOperand(asciiFromNode(*node.sub));
    if (node.hasSup && node.sup)
        out += QLatin1Char('^') + asciiScriptOperand(asciiFromNode(*node.sup));
    return out;
}

bool isPrime(const LatexNode &node)
{
    return node.kind == LatexNodeKind::Literal && node.text == QLatin1String("'");
}

QString asciiJoinLine(const QVector<LatexNode> &children)
{
    QStringList pieces;
    for (int i = 0; i < children.size(); ++i) {
        const LatexNode &child = children.at(i);
        if (isBar(child)) {
            // Plain bars around a term pair in order, as a reader of the
            // LaTeX pairs them; AsciiMath pairs bars by guessing.
            int close = i + 1;
            while (close < children.size() && !isClosingBar(children.at(close)))
                ++close;
            if (close < children.size() && close > i + 1) {
                const QString absolute = QStringLiteral("abs(")
                    + asciiJoinChildren(children.mid(i + 1, close - i - 1)).trimmed() + QLatin1Char(')');
                const LatexNode &closing = children.at(close);
                pieces.append(closing.kind == LatexNodeKind::Scripts ? asciiScripts(closing, absolute) : absolute);
                i = close;
                continue;
            }
        }
        if (isPrime(child)) {
            // Primes are a superscript of prime signs: AsciiMath reads "'"
            // as a quote of its own. Primes on nothing stand on an empty text.
            QString primes;
            for (; i < children.size() && isPrime(children.at(i)); ++i)
                primes += QChar(0x2032);
            --i;
            const QString script = QStringLiteral("^(") + primes + QLatin1Char(')');
            const bool onSomething = !pieces.isEmpty() && !pieces.last().isEmpty() && !pieces.last().endsWith(QLatin1Char(' '));
            if (onSomething)
                pieces.last() += script;
            else
                pieces.append(QStringLiteral("\"\"") + script);
            continue;
        }
        QString name = child.text;
        if (name.startsWith(QLatin1Char('\\')))
            name.remove(0, 1);
        const bool expCall = child.kind == LatexNodeKind::Command && name == QLatin1String("exp") && i + 1 < children.size()
            && (children.at(i + 1).kind == LatexNodeKind::Group || children.at(i + 1).kind == LatexNodeKind::LeftRight);
        if (expCall) {
            pieces.append(QStringLiteral("e^(") + asciiJoinChildren(children.at(i + 1).children) + QLatin1Char(')'));
            ++i;
            continue;
        }
        pieces.append(asciiFromNode(child));
        // An operator name AsciiMath does not know is a quoted word, which a
        // reader sets against the letter after it ("forx"); LaTeX sets a
        // thin space there.
        const QString written = pieces.last().trimmed();
        const bool quotedName = written.size() > 2 && written.startsWith(QLatin1Char('"')) && written.endsWith(QLatin1Char('"'))
            && (child.kind == LatexNodeKind::Command
                || (child.kind == LatexNodeKind::CommandWithArgs && child.text.startsWith(QLatin1String("operatorname"))));
        if (quotedName && i + 1 < children.size()) {
            const QString next = asciiFromNode(children.at(i + 1)).trimmed();
            if (!next.isEmpty() && (next.at(0).isLetterOrNumber() || next.startsWith(QLatin1Char('"'))))
                pieces.last() = written + QStringLiteral("\\ ");
        }
    }
    return joinPieces(pieces);
}

QString asciiDelimiter(const QString &delimiter, bool isLeft)
{
    if (delimiter.isEmpty() || delimiter == QLatin1String("."))
        return isLeft ? QStringLiteral("{:") : QStringLiteral(":}");
    if (delimiter == QLatin1String("\\|") || delimiter == QLatin1String("||"))
        return QStringLiteral("||");
    const auto it = delimiterTable().constFind(delimiter);
    if (it != delimiterTable().constEnd())
        return it.value();
    char32_t codePoint = 0;
    if (delimiter.startsWith(QLatin1Char('\\')) && tex::findDelimiter(delimiter, codePoint) && codePoint != 0
        && typesetterSymbol(delimiter.mid(1)).isEmpty())
        return QString::fromUcs4(&codePoint, 1);
    return delimiter.startsWith(QLatin1Char('\\')) ? asciiSymbol(delimiter) : delimiter;
}

QString asciiArgument(const LatexNode &node, int i)
{
    return i < node.args.size() ? asciiFromNode(node.args.at(i)) : QString();
}

// An empty cell is an empty text: a reader takes a matrix only with every
// cell there, and no cell may slide into another's column.
QString asciiCellOrEmpty(const LatexNode &cell)
{
    const QString text = asciiCell(cell);
    return text.isEmpty() ? QStringLiteral("\"\"") : text;
}

QString asciiRow(const QVector<LatexNode> &cells, const QString &separator)
{
    QStringList written;
    for (const LatexNode &cell : cells)
        written.append(asciiCellOrEmpty(cell));
    return written.join(separator);
}

QString matrixRows(const LatexNode &node, const QString &open, const QString &close)
{
    QStringList rows;
    for (const auto &row : node.rows)
        rows.append(open + asciiRow(row, QStringLiteral(",")) + close);
    return rows.join(QLatin1Char(','));
}

// The matrix environment without brackets of its own that is all of
// `children` but blanks, if there is one.
const LatexNode *loneBareMatrix(const QVector<LatexNode> &children)
{
    static const QStringList bare = {QStringLiteral("matrix"), QStringLiteral("array"), QStringLiteral("smallmatrix")};
    const LatexNode *found = nullptr;
    for (const LatexNode &child : children) {
        if (child.kind == LatexNodeKind::Literal && child.text.trimmed().isEmpty())
            continue;
        if (found || child.kind != LatexNodeKind::Environment || !bare.contains(child.text))
            return nullptr;
        found = &child;
    }
    return found;
}

QString asciiEnvironment(const LatexNode &node)
{
    const QString &name = node.text;
    QStringList rows;
    if (isAlignLikeEnvironment(name)) {
        // An unbracketed matrix keeps the lines and their alignment within
        // one formula, as "copy all" writes one formula per line.
        for (const auto &row : node.rows) {
            rows.append(QLatin1Char('(') + asciiRow(row, QStringLiteral(",")) + QLatin1Char(')'));
        }
        return QStringLiteral("{:") + rows.join(QLatin1Char(',')) + QStringLiteral(":}");
    }
    const bool square = name == QLatin1String("bmatrix") || name == QLatin1String("bmatrix*");
    const QString open = square ? QStringLiteral("[") : QStringLiteral("(");
    const QString close = square ? QStringLiteral("]") : QStringLiteral(")");
    const QString body = matrixRows(node, open, close);
    if (name == QLatin1String("cases") || name == QLatin1String("dcases"))
        return QLatin1Char('{') + body + QStringLiteral(":}");
    if (name == QLatin1String("rcases"))
        return QStringLiteral("{:") + body + QLatin1Char('}');
    // A matrix without brackets of its own keeps none.
    if (!name.startsWith(QLatin1Char('p')) && !square && !name.startsWith(QLatin1Char('v'))
        && !name.startsWith(QLatin1Char('V')) && !name.startsWith(QLatin1Char('B')))
        return QStringLiteral("{:") + body + QStringLiteral(":}");
    // Determinant and norm bars and braces enclose the rows themselves.
    static const QHash<QString, QPair<QString, QString>> fences = {
        {QStringLiteral("vmatrix"), {QStringLiteral("|"), QStringLiteral("|")}},
        {QStringLiteral("vmatrix*"), {QStringLiteral("|"), QStringLiteral("|")}},
        {QStringLiteral("Vmatrix"), {QStringLiteral("||"), QStringLiteral("||")}},
        {QStringLiteral("Vmatrix*"), {QStringLiteral("||"), QStringLiteral("||")}},
        {QStringLiteral("Bmatrix"), {QStringLiteral("{"), QStringLiteral("}")}},
        {QStringLiteral("Bmatrix*"), {QStringLiteral("{"), QStringLiteral("}")}},
    };
    const auto fence = fences.constFind(name);
    // Bars inside a matrix's cell are paired with the outer matrix's by a
    // reader; AsciiMath's own functions for them pair with their bracket.
    const bool bars = fence != fences.constEnd() && fence->first.startsWith(QLatin1Char('|'));
    if (bars && t_cellDepth > 0)
        return (fence->first == QLatin1String("|") ? QStringLiteral("abs({:") : QStringLiteral("norm({:")) + body
            + QStringLiteral(":})");
    if (fence != fences.constEnd())
        return fence->first + body + fence->second;
    return open + body + close;
}

QString asciiCommandWithArgs(const LatexNode &node)
{
    const QString &name = node.text;
    const QString a0 = asciiArgument(node, 0);
    if (name == QLatin1String("binom") || name == QLatin1String("dbinom") || name == QLatin1String("tbinom"))
        return QStringLiteral("((") + a0 + QStringLiteral("),(") + asciiArgument(node, 1) + QStringLiteral("))");
    // A mark over or under its base, not a script beside it.
    if (name == QLatin1String("overset") || name == QLatin1String("underset"))
        return name + QLatin1Char('(') + a0 + QStringLiteral(")(") + asciiArgument(node, 1) + QLatin1Char(')');
    static const QStringList passThrough = {QStringLiteral("substack"), QStringLiteral("displaylines"),
                                            QStringLiteral("mathinner"), QStringLiteral("mathrel"),
                                            QStringLiteral("mathbin"), QStringLiteral("mathop"),
                                            QStringLiteral("mathord"), QStringLiteral("mathopen"),
                                            QStringLiteral("mathclose"), QStringLiteral("mathpunct"),
                                            QStringLiteral("limits"), QStringLiteral("nolimits"),
                                            QStringLiteral("smash"), QStringLiteral("boxed")};
    if (passThrough.contains(name))
        return a0;
    // AsciiMath has no size: the delimiter alone.
    if (bigDelimiterSize(name) > 0)
        return node.args.isEmpty() ? QString() : asciiDelimiter(node.args.first().text, true);
    if (name == QLatin1String("stackrel"))
        return QStringLiteral("overset(") + a0 + QStringLiteral(")(") + asciiArgument(node, 1) + QLatin1Char(')');
    if (isExtensibleArrow(name)) {
        const QString below = asciiArgument(node, 0);
        const QString above = QStringLiteral("overset(") + asciiArgument(node, 1) + QStringLiteral(")(")
            + typesetterSymbol(name.mid(1)) + QLatin1Char(')');
        return below.isEmpty() ? above : QStringLiteral("underset(") + below + QStringLiteral(")(") + above + QLatin1Char(')');
    }
    if (name == QLatin1String("underrightarrow") || name == QLatin1String("underleftarrow"))
        return QStringLiteral("underset(") + (name == QLatin1String("underrightarrow") ? QStringLiteral("->") : QStringLiteral("larr"))
            + QStringLiteral(")(") + a0 + QLatin1Char(')');
    if (name == QLatin1String("colorbox"))
        return asciiArgument(node, 1);
    // Arcs AsciiMath has no name for: the arc set over or under.
    if (name == QLatin1String("overparen") || name == QLatin1String("overarc"))
        return QStringLiteral("overset(⏜)(") + a0 + QLatin1Char(')');
    if (name == QLatin1String("underparen") || name == QLatin1String("underarc"))
        return QStringLiteral("underset(⏝)(") + a0 + QLatin1Char(')');
    if (name == QLatin1String("phantom") || name == QLatin1String("vphantom") || name == QLatin1String("hphantom")
        || name == QLatin1String("color"))
        return QStringLiteral(" ");
    if (name == QLatin1String("tag") || name == QLatin1String("tag*")) {
        const QString label = node.args.isEmpty() ? QString() : node.args.first().text;
        return QStringLiteral(" quad \"") + (name == QLatin1String("tag") ? QLatin1Char('(') + label + QLatin1Char(')') : label)
            + QLatin1Char('"');
    }
    if (name == QLatin1String("textcolor"))
        return asciiArgument(node, 1);
    if (name == QLatin1String("not")) {
        // The negated character (≠ for \not=); asciimath2tex keeps it.
        const QString symbol = typesetterSymbolOf(node.args.value(0));
        const QString negated = negatedSymbol(symbol);
        return negated.isEmpty() ? QStringLiteral("cancel(") + a0 + QLatin1Char(')') : QLatin1Char(' ') + negated + QLatin1Char(' ');
    }
    if (name == QLatin1String("pmod"))
        return QStringLiteral("(mod ") + a0 + QLatin1Char(')');
    if (name == QLatin1String("pod"))
        return QStringLiteral("(") + a0 + QLatin1Char(')');
    if (name == QLatin1String("hspace") || name == QLatin1String("hspace*") || name == QLatin1String("hskip")
        || name == QLatin1String("kern") || name == QLatin1String("mkern"))
        return QStringLiteral(" ");
    if (name == QLatin1String("middle"))
        return node.args.isEmpty() ? QString() : asciiDelimiter(node.args.first().text, true);
    const auto accent = accentTable().constFind(name);
    if (accent != accentTable().constEnd())
        return accent.value() + QLatin1Char(' ') + scriptOperand(a0) + QLatin1Char(' ');
    char32_t mark = 0;
    bool wide = false;
    if (tex::findAccent(name, mark, wide)) {
        // Accents AsciiMath has no name for: the mark set over the base.
        static const QHash<char32_t, char32_t> spacing = {{0x301, 0xB4}, {0x300, '`'}, {0x306, 0x2D8}, {0x30C, 0x2C7},
                                                   {0x30A, 0x2DA}, {0x302, '^'}, {0x303, '~'}, {0x20DB, 0x20DB}};
        mark = spacing.value(mark, mark);
        return QStringLiteral("overset(") + QString::fromUcs4(&mark, 1) + QStringLiteral(")(") + a0 + QLatin1Char(')');
    }
    const auto font = fontTable().constFind(name);
    if (font != fontTable().constEnd())
        return font.value() + QLatin1Char('(') + a0 + QLatin1Char(')');
    if (name == QLatin1String("operatorname") || name == QLatin1String("operatorname*"))
        return QLatin1Char('"') + (node.args.isEmpty() ? QString() : node.args.first().text) + QLatin1Char('"');
    // Decorations AsciiMath has, each around its own bracketed operand so a
    // script after it applies to the whole (`overline(a+b)^n`).
    static const LatexNameTable decorations = [] {
        LatexNameTable t;
        addPairs(t, {{"overline", "overline"}, {"underline", "ul"}, {"overbrace", "overbrace"},
                     {"underbrace", "underbrace"}, {"overrightarrow", "vec"}, {"cancel", "cancel"}});
        return t;
    }();
    const auto decoration = decorations.constFind(name);
    if (decoration != decorations.constEnd())
        return decoration.value() + QLatin1Char('(') + a0 + QLatin1Char(')');
    return a0;
}

QString asciiFromNode(const LatexNode &node)
{
    switch (node.kind) {
    case LatexNodeKind::Sequence:
    case LatexNodeKind::Group:
        return asciiJoinChildren(node.children);
    case LatexNodeKind::Literal:
        if (t_cellDepth > 0 && node.text.contains(QLatin1Char(',')))
            return QString(node.text).replace(QLatin1Char(','), QStringLiteral("\",\""));
        // A star is the asterisk operator; AsciiMath's "*" is a centred dot,
        // and its "/" a fraction of what stands either side: "//" is the slash.
        if (node.text == QLatin1String("*"))
            return QStringLiteral("**");
        if (node.text == QLatin1String("/"))
            return QStringLiteral("//");
        // "@" is AsciiMath's name for the ring operator.
        if (node.text.contains(QLatin1Char('@')))
            return QString(node.text).replace(QLatin1Char('@'), QStringLiteral("\"@\""));
        return node.text;
    case LatexNodeKind::Text:
        return QLatin1Char('"') + node.text + QLatin1Char('"');
    case LatexNodeKind::Command:
        return asciiSymbol(node.text);
    case LatexNodeKind::Fraction:
        return QLatin1Char('(') + asciiArgument(node, 0) + QStringLiteral(")/(") + asciiArgument(node, 1) + QLatin1Char(')');
    case LatexNodeKind::Sqrt:
        if (node.args.size() >= 2)
            return QStringLiteral("root(") + asciiArgument(node, 0) + QStringLiteral(")(") + asciiArgument(node, 1)
                + QLatin1Char(')');
        return QStringLiteral("sqrt(") + asciiArgument(node, 0) + QLatin1Char(')');
    case LatexNodeKind::Scripts: {
        // Scripts on nothing (`{}_2F_3`) stand on an empty text; a bare "_"
        // would be read as an underscore.
        const QString base = node.children.isEmpty() ? QString() : asciiFromNode(node.children.first());
        if (base.trimmed().isEmpty())
            return asciiScripts(node, QStringLiteral("\"\""));
        // A base of several parts (`{xyz}^k`, `\frac{1}{2}_0`) is grouped
        // invisibly; a reader would script its last part alone.
        return asciiScripts(node, isCompoundScriptBase(node.children.first()) ? QStringLiteral("{:") + base.trimmed() + QStringLiteral(":}")
                                                                    : base);
    }
    case LatexNodeKind::LeftRight: {
        QString left;
        QString right;
        splitLeftRightDelimiters(node.text, left, right);
        // A bare matrix between \left and \right takes those as its own
        // brackets; its rows alone go between them.
        const LatexNode *matrix = loneBareMatrix(node.children);
        const QString body = matrix ? matrixRows(*matrix, QStringLiteral("("), QStringLiteral(")"))
                                    : asciiJoinChildren(node.children);
        QString open = asciiDelimiter(left, true);
        QString close = asciiDelimiter(right, false);
        // Bars pair by position, so "|a|+|b|" reads as bars around "a|+|b";
        // AsciiMath's own functions for them pair with their bracket.
        static const QHash<QPair<QString, QString>, QString> functions = {
            {{QStringLiteral("|"), QStringLiteral("|")}, QStringLiteral("abs")},
            {{QStringLiteral("||"), QStringLiteral("||")}, QStringLiteral("norm")},
            {{QStringLiteral("lceil"), QStringLiteral("rceil")}, QStringLiteral("ceil")},
            {{QStringLiteral("lfloor"), QStringLiteral("rfloor")}, QStringLiteral("floor")},
        };
        const auto function = functions.constFind({open.trimmed(), close.trimmed()});
        if (function != functions.constEnd() && !matrix)
            return function.value() + QLatin1Char('(') + body + QLatin1Char(')');
        // An invisible side is written only against a bracket AsciiMath pairs
        // with it; beside a plain symbol (")", "/", an arrow) it would stay as text.
        static const QStringList opening = {QStringLiteral("("), QStringLiteral("["), QStringLiteral("{"),
                                            QStringLiteral("(:"), QStringLiteral("|"), QStringLiteral("||")};
        static const QStringList closing = {QStringLiteral(")"), QStringLiteral("]"), QStringLiteral("}"),
                                            QStringLiteral(":)"), QStringLiteral("|"), QStringLiteral("||")};
        const bool bothInvisible = open == QLatin1String("{:") && close == QLatin1String(":}");
        if (!bothInvisible && open == QLatin1String("{:") && !closing.contains(close))
            open.clear();
        if (!bothInvisible && close == QLatin1String(":}") && !opening.contains(open))
            close.clear();
        return open + body + close;
    }
    case LatexNodeKind::Environment:
        return asciiEnvironment(node);
    case LatexNodeKind::CommandWithArgs:
        return asciiCommandWithArgs(node);
    }
    return {};
}

} // namespace

QString FormulaLatexToAsciiMath(const QString &latex)
{
    return convertLatexWith(latex, &asciiFromNode);
}
