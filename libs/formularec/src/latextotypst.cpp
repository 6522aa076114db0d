#include "latexconvertertables_p.h"
#include "latextree_p.h"
#include "zorformulatext.h"
#include "tex/texparser_p.h"
#include "tex/texsymbols_p.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const LatexNameTable &symbolTable()
{
    static const LatexNameTable table = [] {
        LatexNameTable t;
        addNamesAsThemselves(t, "alpha beta gamma delta zeta eta iota kappa lambda mu nu xi pi rho sigma tau upsilon "
                                "theta chi psi omega Gamma Delta Theta Lambda Xi Pi Sigma Phi Psi Omega emptyset");
        addNamesAsThemselves(t, "mod sum forall exists in times div approx equiv subset supset", " ");
        addNamesAsThemselves(t, "nabla partial");
        addPairs(t, {{"epsilon", "epsilon.alt"}, {"varepsilon", "epsilon"}, {"vartheta", "theta.alt"}, {"phi", "phi.alt"},
                     {"varphi", "phi"}});
        addPairs(t, {{"exponentialE", "e"}, {"imaginaryI", "i"}, {"imaginaryJ", "j"}, {"infty", "infinity"},
                     {"R", "RR"}, {"N", "NN"}, {"Z", "ZZ"}, {"Q", "QQ"}, {"C", "CC"}});
        addPairs(t, {{"vert", " | "}, {"Vert", " || "}, {"lvert", " | "}, {"rvert", " | "},
                     {"lVert", " bar.v.double "}, {"rVert", " bar.v.double "}, {"mid", " divides "}, {"lbrack", " bracket.l "},
                     {"rbrack", " bracket.r "}, {"lbrace", " brace.l "}, {"rbrace", " brace.r "},
                     {"lparen", " paren.l "}, {"rparen", " paren.r "}, {"langle", " angle.l "},
                     {"rangle", " angle.r "}, {"lceil", " ceil.l "}, {"rceil", " ceil.r "},
                     {"lfloor", " floor.l "}, {"rfloor", " floor.r "}});
        addPairs(t, {{"differentialD", " dif "}, {"diamond", " diamond.stroked.small "},
                     {"cdot", " dot.op "},
                     {"ast", " * "}, {"star", " star.op "}, {"ltimes", " times.l "}, {"rtimes", " times.r "},
                     {"sim", " tilde.op "}, {"pm", " plus.minus "}, {"mp", " minus.plus "}, {"colon", " : "},
                     {"setminus", " without "}, {"cup", " union "}, {"cap", " sect "}});
        addPairs(t, {{"subseteq", " subset.eq "}, {"supseteq", " supset.eq "}, {"subsetneq", " subset.neq "},
                     {"supsetneq", " supset.neq "}, {"nsubset", " subset.not "},
                     {"nsupset", " supset.not "}, {"nsubseteq", " subset.eq.not "},
                     {"nsupseteq", " supset.eq.not "}, {"notin", " in.not "}});
        addPairs(t, {{"prod", " product "}, {"bigcap", " inter.big "}, {"bigcup", " union.big "},
                     {"int", " integral "}, {"intop", " integral "}, {"iint", " integral.double "},
                     {"iiint", " integral.triple "}, {"oint", " integral.cont "}, {"oiint", " integral.surf "},
                     {"oiiint", " integral.vol "}});
        addPairs(t, {{"ge", ">="}, {"geq", ">="}, {"le", "<="}, {"leq", "<="}, {"ne", "!="}, {"neq", "!="}, {"lt", "<"},
                     {"gt", ">"}, {"gets", "<-"},
                     {"to", "->"}, {"mapsto", "|->"}, {"implies", "==>"}, {"iff", "<==>"}});
        addPairs(t, {{"leftarrow", " arrow.l "}, {"rightarrow", " arrow.r "}, {"longleftarrow", " arrow.l.long "},
                     {"longrightarrow", " arrow.r.long "}, {"uparrow", " arrow.t "}, {"downarrow", " arrow.b "},
                     {"longmapsto", " mapsto.long "}, {"longmapsfrom", " arrow.l.bar.long "}});
        addPairs(t, {{"land", " and "}, {"lor", " or "}, {"lnot", " not "}});
        addPairs(t, {{"ldots", " dots.h "}, {"cdots", " dots.c "}, {"ddots", " dots.down "}, {"vdots", " dots.v "}});
        addPairs(t, {{"quad", " space.quad "}, {"qquad", " space.quad space.quad "}, {"enskip", " space.en "},
                     {"enspace", " space.en "}, {" ", " space "}, {",", " thin "}, {":", " med "}, {">", " med "}, {";", " thick "},
                     {"!", " #h(-1em/6) "}});
        addPairs(t, {{"/", "\\/"}, {"linebreak", "\\"}});
        // Characters LaTeX escapes that are syntax in Typst math as well.
        addPairs(t, {{"&", "\\&"}, {"#", "\\#"}, {"$", "\\$"}, {"_", "\\_"}, {"%", "%"}});
        return t;
    }();
    return table;
}

const LatexNameTable &delimiterTable()
{
    static const LatexNameTable table = [] {
        LatexNameTable t;
        addNamesAsThemselves(t, "( ) [ ] { }");
        addPairs(t, {{"<", " angle.l "}, {">", " angle.r "}, {"|", " | "}, {"||", " || "}, {"lfloor", " floor.l "},
                     {"rfloor", " floor.r "}, {"lceil", " ceil.l "}, {"rceil", " ceil.r "}, {".", ""}});
        return t;
    }();
    return table;
}

const LatexNameTable &matrixDelimiterTable()
{
    static const LatexNameTable table = [] {
        LatexNameTable t;
        addPairs(t, {{"matrix", "#none"}, {"array", "#none"}, {"smallmatrix", "#none"}, {"pmatrix", "\"(\""},
                     {"pmatrix*", "\"(\""}, {"bmatrix", "\"[\""}, {"bmatrix*", "\"[\""}, {"Bmatrix", "\"{\""},
                     {"Bmatrix*", "\"{\""}, {"vmatrix", "\"|\""}, {"vmatrix*", "\"|\""}, {"Vmatrix", "\"‖\""},
                     {"Vmatrix*", "\"‖\""}});
        return t;
    }();
    return table;
}

const LatexNameTable &accentTable()
{
    static const LatexNameTable table = [] {
        LatexNameTable t;
        addPairs(t, {{"vec", "arrow"}, {"dot", "dot"}, {"ddot", "dot.double"}, {"bar", "macron"}, {"hat", "hat"},
                     {"acute", "acute"}, {"grave", "grave"}, {"tilde", "tilde"}, {"breve", "breve"},
                     {"check", "caron"}});
        return t;
    }();
    return table;
}

const LatexNameTable &decorationTable()
{
    static const LatexNameTable table = [] {
        LatexNameTable t;
        addPairs(t, {{"underarc", "underparen"}, {"underparen", "underparen"}, {"underbrace", "underbrace"},
                     {"underline", "underline"}, {"overarc", "overparen"}, {"overparen", "overparen"},
                     {"overbrace", "overbrace"}, {"overline", "overline"}, {"cancel", "cancel"},
                     {"displaystyle", "display"}, {"textstyle", "inline"}, {"scriptstyle", "script"},
                     {"scriptscriptstyle", "sscript"}});
        return t;
    }();
    return table;
}

const LatexNameTable &fontTable()
{
    static const LatexNameTable table = [] {
        LatexNameTable t;
        addPairs(t, {{"mathbf", "bold"}, {"bold", "bold"}, {"boldsymbol", "bold"}, {"pmb", "bold"}, {"mathbb", "bb"},
                     {"mathcal", "cal"}, {"mathscr", "cal"}, {"mathfrak", "frak"}, {"mathsf", "sans"},
                     {"mathtt", "mono"}});
        return t;
    }();
    return table;
}

QString typstFromNode(const LatexNode &node);
QString typstString(const QString &text);

// Typst reads a name running into digits as one name ("quad5") and a
// script followed by a parenthesis as a call ("f_X(x)" scripts "X(x)"), so
// both get a blank between them.
QString typstJoinChildren(const QVector<LatexNode> &children)
{
    QStringList pieces;
    for (int i = 0; i < children.size(); ++i) {
        QString piece = typstFromNode(children.at(i));
        if (i > 0 && !piece.isEmpty() && !pieces.isEmpty() && !pieces.last().isEmpty()) {
            const QChar last = pieces.last().at(pieces.last().size() - 1);
            const QChar first = piece.at(0);
            const bool nameThenDigit = last.isLetter() && first.isDigit();
            const bool scriptThenParen = children.at(i - 1).kind == LatexNodeKind::Scripts && first == QLatin1Char('(');
            if (nameThenDigit || scriptThenParen)
                piece.prepend(QLatin1Char(' '));
        }
        pieces.append(piece);
    }
    return joinPieces(pieces);
}

// A character Typst reads as syntax is escaped.
QString typstCharacter(const QString &character)
{
    static const QString syntax = QStringLiteral("()[]{}&#$\"\\/_^,;'");
    return character.size() == 1 && syntax.contains(character) ? QLatin1Char('\\') + character : character;
}

// A name of Typst's own, else the character the typesetter draws for it;
// a function name is an upright operator.
QString typstSymbol(const QString &name)
{
    const auto it = symbolTable().constFind(name);
    if (it != symbolTable().constEnd())
        return it.value();
    const QString character = typesetterSymbol(name);
    if (!character.isEmpty())
        return QLatin1Char(' ') + typstCharacter(character) + QLatin1Char(' ');
    // Operator names Typst has built in.
    static const QStringList typstOperators = QString::fromLatin1(
        "arccos arcsin arctan arg cos cosh cot coth csc deg det dim exp gcd hom inf ker lg lim liminf limsup ln log "
        "max min mod Pr sec sin sinh sup tan tanh").split(QLatin1Char(' '));
    if (typstOperators.contains(name))
        return name;
    QString text;
    bool limits = false;
    if (tex::findFunctionName(name, text, limits))
        return QStringLiteral("op(") + typstString(text) + (limits ? QStringLiteral(", limits: #true)") : QStringLiteral(")"));
    // A command the typesetter does not know either stays visible as its LaTeX;
    // the others left are spaces and switches that draw nothing here.
    return tex::isKnownCommand(name) ? QString() : QLatin1Char(' ') + typstString(QLatin1Char('\\') + name) + QLatin1Char(' ');
}

QString typstDelimiter(const QString &text)
{
    const auto it = delimiterTable().constFind(text);
    if (it != delimiterTable().constEnd())
        return it.value();
    char32_t codePoint = 0;
    if (text.startsWith(QLatin1Char('\\')) && typesetterSymbol(text.mid(1)).isEmpty() && tex::findDelimiter(text, codePoint)
        && codePoint != 0)
        return QString::fromUcs4(&codePoint, 1);
    if (text.startsWith(QLatin1Char('\\')))
        return typstSymbol(text.mid(1));
    return typstCharacter(text);
}

// A bracket without its partner is escaped: Typst would otherwise look
// for the closing one ("unclosed delimiter").
void typstPairDelimiters(const QString &left, const QString &right, QString &open, QString &close)
{
    open = typstDelimiter(left);
    close = typstDelimiter(right);
    static const QStringList pairs = {QStringLiteral("()"), QStringLiteral("[]"), QStringLiteral("{}"),
                                      QStringLiteral("⟮⟯"), QStringLiteral("⟨⟩"), QStringLiteral("⌈⌉"),
                                      QStringLiteral("⌊⌋")};
    if (pairs.contains(open.trimmed() + close.trimmed()))
        return;
    const auto escapeBracket = [](QString &delimiter) {
        const QString text = delimiter.trimmed();
        const bool bracket = text.size() == 1
            && (text.at(0).category() == QChar::Punctuation_Open || text.at(0).category() == QChar::Punctuation_Close);
        if (bracket)
            delimiter.replace(text, QLatin1Char('\\') + text);
    };
    escapeBracket(open);
    escapeBracket(close);
}

// How many function-call arguments the writer is inside: there a comma or
// semicolon would end the argument, so literal ones are escaped.
thread_local int t_callDepth = 0;

class InsideCall
{
public:
    InsideCall() { ++t_callDepth; }
    ~InsideCall() { --t_callDepth; }
    InsideCall(const InsideCall &) = delete;
    InsideCall &operator=(const InsideCall &) = delete;
};

QString typstCallArgument(const LatexNode &node)
{
    const InsideCall inside;
    return typstFromNode(node);
}

QString typstArgument(const LatexNode &node, int i)
{
    return i < node.args.size() ? typstCallArgument(node.args.at(i)) : QString();
}

QString typstRow(const QVector<LatexNode> &row, const QString &separator)
{
    QStringList cells;
    for (const LatexNode &cell : row)
        cells.append(typstCallArgument(cell));
    return cells.join(separator);
}

// A string literal: quotes and backslashes are escaped.
QString typstString(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Literal math material. A run of letters (from \mathrm) is one upright
// word, since Typst reads it as a variable name; characters that are Typst
// syntax are escaped.
QString typstLiteral(const QString &text)
{
    const bool word = text.size() > 1
        && std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.isLetter(); });
    if (word)
        return QStringLiteral("upright(") + typstString(text) + QLatin1Char(')');
    QString out;
    for (const QChar ch : text) {
        const bool syntax = QStringLiteral("&#$\"\\/_^").contains(ch)
            || (t_callDepth > 0 && (ch == QLatin1Char(',') || ch == QLatin1Char(';')));
        if (syntax)
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

QString typstEnvironment(const LatexNode &node)
{
    const QString &name = node.text;
    QStringList rows;
    // Lines of an alignment are Typst's own line breaks, so the formula
    // stays one line of text ("copy all" writes one formula per line).
    if (isAlignLikeEnvironment(name)) {
        // Columns pair up, right- then left-aligned, as in Typst; LaTeX puts
        // a gap between pairs that Typst does not, so it is written (but
        // alignedat asks for none).
        const bool gapBetweenPairs = !name.startsWith(QLatin1String("alignedat"));
        for (const auto &row : node.rows) {
            QString line;
            for (int i = 0; i < row.size(); ++i) {
                if (i > 0)
                    line += gapBetweenPairs && i % 2 == 0 ? QStringLiteral(" & quad ") : QStringLiteral(" & ");
                line += typstCallArgument(row.at(i));
            }
            rows.append(line);
        }
        return rows.join(QStringLiteral(" \\ "));
    }
    if (name == QLatin1String("cases") || name == QLatin1String("dcases") || name == QLatin1String("rcases")) {
        // One branch per row; the cells of a row are aligned within it.
        // LaTeX sets a quad between a branch's value and its condition.
        for (const auto &row : node.rows)
            rows.append(typstRow(row, QStringLiteral(" & quad ")));
        const QString reverse = name == QLatin1String("rcases") ? QStringLiteral("true") : QStringLiteral("false");
        return QStringLiteral("cases(reverse: #") + reverse + QStringLiteral(", ") + rows.join(QStringLiteral(", "))
            + QLatin1Char(')');
    }
    for (const auto &row : node.rows)
        rows.append(typstRow(row, QStringLiteral(", ")));
    const auto delimiter = matrixDelimiterTable().constFind(name);
    if (delimiter != matrixDelimiterTable().constEnd())
        return QStringLiteral("mat(delim: ") + delimiter.value() + QStringLiteral(", ") + rows.join(QStringLiteral(" ; "))
            + QLatin1Char(')');
    return rows.join(QLatin1Char(' '));
}

// A space of a LaTeX length in Typst's units; mu are eighteenths of an em.
QString typstSpace(const QString &length)
{
    static const QRegularExpression pattern(QStringLiteral("^(-?[0-9.]+)\\s*(em|ex|pt|px|mm|cm|in|mu|bp)$"));
    const QRegularExpressionMatch m = pattern.match(length);
    if (!m.hasMatch())
        return QStringLiteral("space.quad");
    const double number = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (unit == QLatin1String("mu"))
        return QStringLiteral("#h(") + QString::number(number / 18, 'g', 4) + QStringLiteral("em)");
    if (unit == QLatin1String("ex"))
        return QStringLiteral("#h(") + QString::number(number * 0.43, 'g', 4) + QStringLiteral("em)");
    if (unit == QLatin1String("px") || unit == QLatin1String("bp"))
        return QStringLiteral("#h(") + QString::number(number, 'g', 4) + QStringLiteral("pt)");
    return QStringLiteral("#h(") + m.captured(1) + unit + QLatin1Char(')');
}

QString typstCommandWithArgs(const LatexNode &node)
{
    const QString &name = node.text;
    const QString a0 = typstArgument(node, 0);
    if (name == QLatin1String("binom") || name == QLatin1String("dbinom") || name == QLatin1String("tbinom"))
        return QStringLiteral("binom(") + a0 + QStringLiteral(", ") + typstArgument(node, 1) + QLatin1Char(')');
    // Marks above or below stand there in every style, as limits do.
    if (name == QLatin1String("overset") || name == QLatin1String("stackrel"))
        return QStringLiteral("limits(") + typstArgument(node, 1) + QStringLiteral(")^(") + a0 + QLatin1Char(')');
    if (name == QLatin1String("underset"))
        return QStringLiteral("limits(") + typstArgument(node, 1) + QStringLiteral(")_(") + a0 + QLatin1Char(')');
    if (name == QLatin1String("limits"))
        return QStringLiteral("limits(") + a0 + QLatin1Char(')');
    if (name == QLatin1String("nolimits"))
        return QStringLiteral("scripts(") + a0 + QLatin1Char(')');
    if (bigDelimiterSize(name) > 0) {
        const QString delimiter = node.args.isEmpty() ? QString() : node.args.first().text;
        return QStringLiteral("lr(") + typstCharacter(typstDelimiter(delimiter)) + QStringLiteral(", size: #")
            + QString::number(bigDelimiterSize(name)) + QStringLiteral("%)");
    }
    if (isExtensibleArrow(name)) {
        // The arrow stretches to the wider of its labels, above and below.
        const QString below = typstArgument(node, 0);
        return QStringLiteral("stretch(") + typesetterSymbol(name.mid(1)) + QStringLiteral(")^(") + typstArgument(node, 1)
            + QLatin1Char(')') + (below.isEmpty() ? QString() : QStringLiteral("_(") + below + QLatin1Char(')'));
    }
    if (name == QLatin1String("underrightarrow") || name == QLatin1String("underleftarrow"))
        return QStringLiteral("limits(") + a0 + QStringLiteral(")_(")
            + (name == QLatin1String("underrightarrow") ? QStringLiteral("→") : QStringLiteral("←")) + QLatin1Char(')');
    if (name == QLatin1String("boxed") || name == QLatin1String("colorbox"))
        return QStringLiteral("#box(stroke: 0.5pt, inset: 0.25em, $")
            + (name == QLatin1String("boxed") ? a0 : typstArgument(node, 1)) + QStringLiteral("$)");
    if (name == QLatin1String("phantom") || name == QLatin1String("vphantom") || name == QLatin1String("hphantom"))
        return QStringLiteral("#hide($") + a0 + QStringLiteral("$)");
    if (name == QLatin1String("tag") || name == QLatin1String("tag*")) {
        const QString label = node.args.isEmpty() ? QString() : node.args.first().text;
        return QStringLiteral(" quad ")
            + typstString(name == QLatin1String("tag") ? QLatin1Char('(') + label + QLatin1Char(')') : label);
    }
    if (name == QLatin1String("color"))
        return QString();
    if (name == QLatin1String("mathopen") || name == QLatin1String("mathclose"))
        return typstCharacter(nodePlainText(node.args.value(0)));
    static const QStringList passThrough = {QStringLiteral("smash"), QStringLiteral("mathord"), QStringLiteral("mathpunct"),
                                            QStringLiteral("mathinner"), QStringLiteral("displaylines")};
    if (passThrough.contains(name))
        return a0;
    if (name == QLatin1String("substack")) {
        QStringList rows;
        QString row;
        for (const LatexNode &child : node.args.value(0).children) {
            if (child.kind == LatexNodeKind::Command && child.text == QLatin1String("linebreak")) {
                rows << row;
                row.clear();
            } else {
                row += typstCallArgument(child);
            }
        }
        rows << row;
        return QStringLiteral("mat(delim: #none, ") + rows.join(QStringLiteral(" ; ")) + QLatin1Char(')');
    }
    if (name == QLatin1String("textcolor"))
        return typstArgument(node, 1);
    if (name == QLatin1String("not")) {
        // The relation struck through: its own negated character, else a stroke across it.
        const QString negated = negatedSymbol(typesetterSymbolOf(node.args.value(0)));
        return negated.isEmpty() ? QStringLiteral("cancel(") + a0 + QLatin1Char(')') : QLatin1Char(' ') + negated + QLatin1Char(' ');
    }
    if (name == QLatin1String("pmod"))
        return QStringLiteral("(mod ") + a0 + QLatin1Char(')');
    if (name == QLatin1String("pod"))
        return QStringLiteral("(") + a0 + QLatin1Char(')');
    if (name == QLatin1String("hspace") || name == QLatin1String("hspace*") || name == QLatin1String("hskip")
        || name == QLatin1String("kern") || name == QLatin1String("mkern"))
        return typstSpace(nodePlainText(node.args.value(0)).trimmed());
    if (name == QLatin1String("operatorname") || name == QLatin1String("operatorname*")) {
        const QString text = node.args.isEmpty() ? QString() : node.args.first().text;
        return QStringLiteral("op(") + typstString(text)
            + (name.endsWith(QLatin1Char('*')) ? QStringLiteral(", limits: #true)") : QStringLiteral(")"));
    }
    if (name == QLatin1String("overrightarrow"))
        return QStringLiteral("arrow(") + a0 + QLatin1Char(')');
    if (name == QLatin1String("overleftarrow"))
        return QStringLiteral("accent(") + a0 + QStringLiteral(", arrow.l)");
    if (name == QLatin1String("middle"))
        return QStringLiteral("mid(") + typstDelimiter(node.args.isEmpty() ? QString() : node.args.first().text)
            + QLatin1Char(')');
    // Bold in LaTeX math is upright; Typst's bold keeps letters italic.
    if (name == QLatin1String("mathbf") || name == QLatin1String("bold"))
        return QStringLiteral("upright(bold(") + a0 + QStringLiteral("))");
    for (const LatexNameTable *table : {&accentTable(), &decorationTable(), &fontTable()}) {
        const auto it = table->constFind(name);
        if (it != table->constEnd())
            return it.value() + QLatin1Char('(') + a0 + (table == &accentTable() ? QStringLiteral(") ") : QStringLiteral(")"));
    }
    char32_t mark = 0;
    bool wide = false;
    if (tex::findAccent(name, mark, wide)) {
        // Typst's accents are combining marks; arrows have their own.
        static const QHash<char32_t, char32_t> combining = {{0x2192, 0x20D7}, {0x2190, 0x20D6}, {0x2194, 0x20E1}};
        mark = combining.value(mark, mark);
        return QStringLiteral("accent(") + a0 + QStringLiteral(", \"\\u{") + QString::number(uint(mark), 16)
            + QStringLiteral("}\") ");
    }
    tex::MathAlphabet alphabet = tex::MathAlphabet::Italic;
    if (tex::findAlphabet(name, alphabet))
        return alphabet == tex::MathAlphabet::Upright ? QStringLiteral("upright(") + a0 + QLatin1Char(')') : a0;
    return a0;
}

// A brace's label (`\overbrace{a}^{n}`) is the brace's own annotation in
// Typst; as a script it would stand beside the brace.
QString typstScripts(const LatexNode &node)
{
    const LatexNode *base = node.children.isEmpty() ? nullptr : &node.children.first();
    const bool over = base && base->kind == LatexNodeKind::CommandWithArgs && base->text.startsWith(QLatin1String("over"))
        && node.hasSup && node.sup;
    const bool under = base && base->kind == LatexNodeKind::CommandWithArgs
        && base->text.startsWith(QLatin1String("under")) && node.hasSub && node.sub;
    const QString decoration = base ? lookUpOr(decorationTable(), base->text, QString()) : QString();
    const bool annotated = (over || under) && !decoration.isEmpty() && !decoration.endsWith(QLatin1String("line"));
    if (!annotated) {
        // Scripts on nothing (`{}_2F_3`) stand on an empty text: Typst has
        // no script without a base.
        if (!base || typstFromNode(*base).trimmed().isEmpty()) {
            LatexNode scripts = node;
            scripts.children.clear();
            return QStringLiteral("\"\"") + writeScripts(scripts, &typstFromNode);
        }
        // Scripts on a base of several parts attach to all of it.
        if (isCompoundScriptBase(*base)) {
            QString out = QStringLiteral("attach(") + typstCallArgument(*base);
            if (node.hasSub && node.sub)
                out += QStringLiteral(", b: ") + typstCallArgument(*node.sub);
            if (node.hasSup && node.sup)
                out += QStringLiteral(", t: ") + typstCallArgument(*node.sup);
            return out + QLatin1Char(')');
        }
        return writeScripts(node, &typstFromNode);
    }
    const LatexNode &label = over ? *node.sup : *node.sub;
    QString out = decoration + QLatin1Char('(') + typstArgument(*base, 0) + QStringLiteral(", ")
        + typstCallArgument(label) + QLatin1Char(')');
    const QSharedPointer<LatexNode> &other = over ? node.sub : node.sup;
    if ((over ? node.hasSub : node.hasSup) && other)
        out += (over ? QLatin1Char('_') : QLatin1Char('^')) + scriptOperand(typstFromNode(*other));
    return out;
}

QString typstFromNode(const LatexNode &node)
{
    switch (node.kind) {
    case LatexNodeKind::Sequence:
    case LatexNodeKind::Group:
        return typstJoinChildren(node.children);
    case LatexNodeKind::Literal:
        return typstLiteral(node.text);
    case LatexNodeKind::Text:
        return QLatin1Char(' ') + typstString(node.text) + QLatin1Char(' ');
    case LatexNodeKind::Command:
        return typstSymbol(node.text);
    case LatexNodeKind::Fraction:
        return QLatin1Char('(') + typstArgument(node, 0) + QStringLiteral(")/(") + typstArgument(node, 1) + QLatin1Char(')');
    case LatexNodeKind::Sqrt:
        if (node.args.size() >= 2)
            return QStringLiteral("root(") + typstArgument(node, 0) + QStringLiteral(", ") + typstArgument(node, 1)
                + QLatin1Char(')');
        return QStringLiteral("sqrt(") + typstArgument(node, 0) + QLatin1Char(')');
    case LatexNodeKind::Scripts:
        return typstScripts(node);
    case LatexNodeKind::LeftRight: {
        QString left;
        QString right;
        splitLeftRightDelimiters(node.text, left, right);
        QString open;
        QString close;
        typstPairDelimiters(left, right, open, close);
        return QStringLiteral("lr(") + open + typstJoinChildren(node.children) + close + QLatin1Char(')');
    }
    case LatexNodeKind::Environment:
        return typstEnvironment(node);
    case LatexNodeKind::CommandWithArgs:
        return typstCommandWithArgs(node);
    }
    return {};
}

} // namespace

QString FormulaLatexToTypst(const QString &latex)
{
    return convertLatexWith(latex, &typstFromNode);
}
