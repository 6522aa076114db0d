#include "latextree_p.h"

#include "latexcleanup_p.h"
#include "tex/texparser_p.h"
#include "tex/texsymbols_p.h"
#include "zorformulatext.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <new>

namespace {

bool isBlank(QChar c)
{
    const ushort u = c.unicode();
    if ((u >= 0x09 && u <= 0x0D) || u == ' ')
        return true;
    return u >= 0x80 && (u == 0x85 || u == 0xA0 || c.isSpace());
}

bool isLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0x80 && c.isLetter());
}

bool isDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 0x80 && c.category() == QChar::Number_DecimalDigit);
}

bool isAsciiLetterOrDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

QSet<QString> nameSet(const char *names)
{
    const QStringList list = QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
}

const QSet<QString> &functionNames()
{
    static const QSet<QString> names = nameSet("lim exp sin cos tan cot sec csc arcsin arccos arctan sinh cosh tanh "
                                               "log ln arg max min det gcd sup inf");
    return names;
}

const QSet<QString> &twoArgumentCommands()
{
    static const QSet<QString> names = nameSet("binom dbinom overset tbinom textcolor underset stackrel");
    return names;
}

const QSet<QString> &textCommandNames()
{
    static const QSet<QString> names = nameSet("text textrm textsf texttt textup textit textsl textsc textbf textmd "
                                               "textnormal mbox hbox intertext shortintertext makebox fbox");
    return names;
}

const QSet<QString> &oneArgumentCommands()
{
    static const QSet<QString> names = nameSet(
        "hskip kern mkern hspace* boxed phantom vphantom hphantom smash pod underrightarrow underleftarrow mathord "
        "mathopen mathclose mathpunct acute bar bold boldsymbol breve cancel check ddot dot displaystyle grave hat mathcal mathfrak mathit "
        "mathop mathrel mathbin mathscr mathsf mathtt mathbf overarc overbrace overline overparen overrightarrow "
        "overleftarrow pmb textstyle tilde not pmod hspace substack displaylines mathinner underarc underbrace "
        "underline underparen vec widehat widetilde");
    return names;
}

const QHash<QString, QString> &delimiterNames()
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("{"), QStringLiteral("{")},       {QStringLiteral("lbrace"), QStringLiteral("{")},
        {QStringLiteral("}"), QStringLiteral("}")},       {QStringLiteral("rbrace"), QStringLiteral("}")},
        {QStringLiteral("langle"), QStringLiteral("<")},  {QStringLiteral("rangle"), QStringLiteral(">")},
        {QStringLiteral("lvert"), QStringLiteral("|")},   {QStringLiteral("rvert"), QStringLiteral("|")},
        {QStringLiteral("vert"), QStringLiteral("|")},    {QStringLiteral("lVert"), QStringLiteral("||")},
        {QStringLiteral("rVert"), QStringLiteral("||")},  {QStringLiteral("Vert"), QStringLiteral("||")},
        {QStringLiteral("|"), QStringLiteral("||")},      {QStringLiteral("lfloor"), QStringLiteral("lfloor")},
        {QStringLiteral("rfloor"), QStringLiteral("rfloor")}, {QStringLiteral("lceil"), QStringLiteral("lceil")},
        {QStringLiteral("rceil"), QStringLiteral("rceil")},
    };
    return names;
}

// The recursive-descent reader over one cursor.
class Parser
{
public:
    explicit Parser(LatexCursor &cursor) : c(cursor) {}

    QVector<LatexNode> parseSequence(QChar terminator, bool hasTerminator)
    {
        QVector<LatexNode> nodes;
        while (!atEnd()) {
            const QChar ch = peek();
            if (hasTerminator && ch == terminator) {
                ++c.position;
                break;
            }
            if (isBlank(ch)) {
                ++c.position;
                if (!nodes.isEmpty() && nodes.last().kind == LatexNodeKind::Literal)
                    nodes.last().text += QLatin1Char(' ');
                else
                    nodes.append(LatexNode(LatexNodeKind::Literal, QStringLiteral(" ")));
                continue;
            }
            appendNode(nodes, parseScripts(scriptBaseOrAtom()));
        }
        return splitAtInfixFraction(applyFontSwitch(std::move(nodes)));
    }

    // Plain TeX's \rm and its kin set the rest of their group in their
    // alphabet, up to the next switch: read as \mathrm and its kin around
    // each such part.
    static QVector<LatexNode> applyFontSwitch(QVector<LatexNode> nodes)
    {
        static const QHash<QString, QString> switches = {
            {QStringLiteral("rm"), QStringLiteral("mathrm")}, {QStringLiteral("bf"), QStringLiteral("mathbf")},
            {QStringLiteral("it"), QStringLiteral("mathit")}, {QStringLiteral("sf"), QStringLiteral("mathsf")},
            {QStringLiteral("tt"), QStringLiteral("mathtt")}, {QStringLiteral("cal"), QStringLiteral("mathcal")},
        };
        const auto isSwitch = [](const LatexNode &node) {
            return node.kind == LatexNodeKind::Command && switches.contains(node.text);
        };
        if (std::none_of(nodes.cbegin(), nodes.cend(), isSwitch))
            return nodes;
        QVector<LatexNode> out;
        QString command;
        QVector<LatexNode> part;
        const auto closePart = [&] {
            if (command.isEmpty()) {
                out += part;
            } else {
                QString text;
                for (const LatexNode &node : qAsConst(part))
                    text += node.kind == LatexNodeKind::Literal ? node.text : QString();
                const bool letters = std::all_of(part.cbegin(), part.cend(), [](const LatexNode &node) {
                    return node.kind == LatexNodeKind::Literal;
                });
                if (command == QLatin1String("mathrm") && letters && text.trimmed().size() > 1) {
                    // Upright letters alone are one word, as \mathrm{sin} is read.
                    out.append(LatexNode(LatexNodeKind::Literal, text.trimmed()));
                } else {
                    LatexNode group(LatexNodeKind::Group);
                    group.children = part;
                    LatexNode switched(LatexNodeKind::CommandWithArgs, command);
                    switched.args.append(std::move(group));
                    out.append(std::move(switched));
                }
            }
            part.clear();
        };
        for (LatexNode &node : nodes) {
            if (isSwitch(node)) {
                closePart();
                command = switches.value(node.text);
            } else {
                part.append(std::move(node));
            }
        }
        closePart();
        return out;
    }

    // amsmath's \genfrac read as the commands it stands for: a fraction,
    // with no rule two rows (a binomial between parentheses), in its
    // delimiters and its style.
    LatexNode parseGeneralFraction()
    {
        const QString left = readBracedText().trimmed();
        const QString right = readBracedText().trimmed();
        const QString thickness = readBracedText().trimmed();
        const QString style = readBracedText().trimmed();
        LatexNode upper = parseArgument();
        LatexNode lower = parseArgument();
        static const QRegularExpression zero(QStringLiteral("^[-+]?0*\\.?0*\\s*([a-z]{2})?$"));
        const bool rule = thickness.isEmpty() || !zero.match(thickness).hasMatch();
        const bool binomial = !rule && left == QLatin1String("(") && right == QLatin1String(")");
        LatexNode fraction;
        if (rule) {
            fraction = LatexNode(LatexNodeKind::Fraction, QStringLiteral("frac"));
            fraction.args = {upper, lower};
        } else if (binomial) {
            fraction = LatexNode(LatexNodeKind::CommandWithArgs, QStringLiteral("binom"));
            fraction.args = {upper, lower};
        } else {
            fraction = LatexNode(LatexNodeKind::CommandWithArgs, QStringLiteral("substack"));
            LatexNode rows(LatexNodeKind::Group);
            rows.children = {upper, LatexNode(LatexNodeKind::Command, QStringLiteral("linebreak")), lower};
            fraction.args = {rows};
        }
        if (!binomial && !(left.isEmpty() && right.isEmpty())) {
            const auto delimiter = [](const QString &text) {
                if (text.isEmpty())
                    return QStringLiteral(".");
                const QString name = text.startsWith(QLatin1Char('\\')) ? text.mid(1) : text;
                return delimiterNames().value(name, text);
            };
            LatexNode fenced(LatexNodeKind::LeftRight, delimiter(left) + kLatexDelimiterSeparator + delimiter(right));
            fenced.children = {fraction};
            fraction = fenced;
        }
        static const QStringList styles = {QStringLiteral("displaystyle"), QStringLiteral("textstyle"),
                                           QStringLiteral("scriptstyle"), QStringLiteral("scriptscriptstyle")};
        const int level = style.isEmpty() ? -1 : style.toInt();
        if (level < 0 || level >= styles.size())
            return fraction;
        LatexNode styled(LatexNodeKind::CommandWithArgs, styles.at(level));
        styled.args = {fraction};
        return styled;
    }

    // Plain TeX's \over, \choose and \atop take what stands before them in
    // their group as the upper part and the rest of the group as the lower.
    static QVector<LatexNode> splitAtInfixFraction(QVector<LatexNode> nodes)
    {
        static const QStringList infix = {QStringLiteral("over"), QStringLiteral("choose"), QStringLiteral("atop")};
        const auto at = std::find_if(nodes.begin(), nodes.end(), [](const LatexNode &node) {
            return node.kind == LatexNodeKind::Command && infix.contains(node.text);
        });
        if (at == nodes.end())
            return nodes;
        LatexNode upper(LatexNodeKind::Group);
        LatexNode lower(LatexNodeKind::Group);
        upper.children = QVector<LatexNode>(nodes.begin(), at);
        lower.children = QVector<LatexNode>(at + 1, nodes.end());
        const QString name = at->text;
        LatexNode fraction;
        if (name == QLatin1String("over")) {
            fraction = LatexNode(LatexNodeKind::Fraction, QStringLiteral("frac"));
            fraction.args = {upper, lower};
        } else if (name == QLatin1String("choose")) {
            fraction = LatexNode(LatexNodeKind::CommandWithArgs, QStringLiteral("binom"));
            fraction.args = {upper, lower};
        } else {
            // Two rows with no rule between them.
            fraction = LatexNode(LatexNodeKind::CommandWithArgs, QStringLiteral("substack"));
            LatexNode rows(LatexNodeKind::Group);
            rows.children = {upper, LatexNode(LatexNodeKind::Command, QStringLiteral("linebreak")), lower};
            fraction.args = {rows};
        }
        return {fraction};
    }

    // Digits in a row are one number ("50", "3.14"), as a reader of the
    // formula sees them; a script still takes only the digit it follows.
    static void appendNode(QVector<LatexNode> &nodes, LatexNode node)
    {
        const auto endsNumber = [](const QString &text) {
            return !text.isEmpty() && isDigit(text.at(text.size() - 1));
        };
        const bool digit = node.kind == LatexNodeKind::Literal && node.text.size() == 1 && isDigit(node.text.at(0));
        const bool point = node.kind == LatexNodeKind::Literal && node.text == QLatin1String(".");
        if ((digit || point) && !nodes.isEmpty() && nodes.last().kind == LatexNodeKind::Literal) {
            QString &previous = nodes.last().text;
            const bool afterPoint = previous.size() >= 2 && previous.endsWith(QLatin1Char('.'))
                && isDigit(previous.at(previous.size() - 2));
            if (endsNumber(previous) || (digit && afterPoint)) {
                previous += node.text;
                return;
            }
        }
        nodes.append(std::move(node));
    }

private:
    // Counts one level of nesting; past the limit the cursor jumps to the end
    // so every loop above unwinds at once.
    class Nesting
    {
    public:
        explicit Nesting(Parser &p) : m_c(p.c)
        {
            if (++m_c.depth > kLatexMaxNesting) {
                m_c.tooDeep = true;
                m_c.position = m_c.text.size();
            }
        }
        ~Nesting() { --m_c.depth; }

    private:
        LatexCursor &m_c;
    };

    bool atEnd() const { return c.position >= c.text.size(); }
    QChar peek() const { return c.text.at(c.position); }

    void skipSpaces()
    {
        while (!atEnd() && isBlank(peek()))
            ++c.position;
    }

    QString readCommandName()
    {
        if (atEnd())
            return {};
        const int start = c.position;
        if (isLetter(peek()) || peek() == QLatin1Char('*')) {
            while (!atEnd() && (isLetter(peek()) || peek() == QLatin1Char('*')))
                ++c.position;
        } else {
            ++c.position;
        }
        return c.text.mid(start, c.position - start);
    }

    QString readBracedText()
    {
        skipSpaces();
        if (atEnd() || peek() != QLatin1Char('{'))
            return {};
        ++c.position;
        QString out;
        int depth = 1;
        while (!atEnd()) {
            const QChar ch = c.text.at(c.position++);
            if (ch == QLatin1Char('{')) {
                ++depth;
            } else if (ch == QLatin1Char('}')) {
                if (depth == 1)
                    break;
                --depth;
            }
            out += ch;
        }
        return out;
    }

    QString readDelimiter()
    {
        skipSpaces();
        if (atEnd())
            return {};
        const QChar ch = c.text.at(c.position++);
        if (ch != QLatin1Char('\\'))
            return QString(ch);
        const QString name = readCommandName();
        const auto it = delimiterNames().constFind(name);
        return it != delimiterNames().constEnd() ? it.value() : QLatin1Char('\\') + name;
    }

    LatexNode parseGroupUntil(QChar closing)
    {
        LatexNode group(LatexNodeKind::Group);
        group.children = parseSequence(closing, true);
        return group;
    }

    LatexNode parseArgument()
    {
        const Nesting nesting(*this);
        skipSpaces();
        if (atEnd())
            return LatexNode(LatexNodeKind::Literal);
        if (peek() == QLatin1Char('{')) {
            ++c.position;
            return parseGroupUntil(QLatin1Char('}'));
        }
        // A bare argument is one token, as in TeX: the scripts after it
        // belong to whatever the argument is part of (`\int_0^\infty`).
        return parseAtom();
    }

    LatexNode parseScripts(LatexNode node)
    {
        skipSpaces();
        for (const QString &placement : {QStringLiteral("\\limits"), QStringLiteral("\\nolimits")}) {
            const int after = c.position + placement.size();
            if (c.text.midRef(c.position).startsWith(placement) && (after >= c.text.size() || !isLetter(c.text.at(after)))) {
                c.position = after;
                LatexNode placed(LatexNodeKind::CommandWithArgs, placement.mid(1));
                placed.args.append(std::move(node));
                node = std::move(placed);
                break;
            }
        }
        LatexNode scripts(LatexNodeKind::Scripts);
        int stacked = 0;
        for (;;) {
            skipSpaces();
            if (atEnd() || (peek() != QLatin1Char('^') && peek() != QLatin1Char('_')))
                break;
            const bool isSub = c.text.at(c.position++) == QLatin1Char('_');
            auto operand = QSharedPointer<LatexNode>::create(parseArgument());
            // A second script of the same kind (`x^a^b`) scripts what is
            // already there rather than replacing it.
            if ((isSub && scripts.hasSub) || (!isSub && scripts.hasSup)) {
                if (c.depth + ++stacked > kLatexMaxNesting) {
                    c.tooDeep = true;
                    c.position = c.text.size();
                    break;
                }
                scripts.children.append(std::move(node));
                node = std::move(scripts);
                scripts = LatexNode(LatexNodeKind::Scripts);
            }
            if (isSub) {
                scripts.hasSub = true;
                scripts.sub = operand;
            } else {
                scripts.hasSup = true;
                scripts.sup = operand;
            }
        }
        if (!scripts.hasSub && !scripts.hasSup)
            return node;
        scripts.children.append(std::move(node));
        return scripts;
    }

    bool atRightCommand() const
    {
        if (!c.text.midRef(c.position, 6).startsWith(QLatin1String("\\right")))
            return false;
        const int after = c.position + 6;
        return after >= c.text.size() || !(isLetter(c.text.at(after)) || c.text.at(after) == QLatin1Char('*'));
    }

    LatexNode parseLeftRight()
    {
        LatexNode node(LatexNodeKind::LeftRight, readDelimiter());
        while (!atEnd()) {
            if (atRightCommand()) {
                c.position += 6;
                node.text += kLatexDelimiterSeparator + readDelimiter();
                break;
            }
            appendNode(node.children, parseScripts(scriptBaseOrAtom()));
        }
        node.children = splitAtInfixFraction(applyFontSwitch(std::move(node.children)));
        return node;
    }

    // A command that stands for a longer formula, read as that formula.
    bool parseShorthand(const QString &name, LatexNode &node)
    {
        const QString expansion = tex::shorthandExpansion(name);
        if (expansion.isEmpty())
            return false;
        LatexNode expanded = parseCell(expansion);
        if (expanded.children.size() == 1) {
            node = expanded.children.first();
        } else {
            node = LatexNode(LatexNodeKind::Group);
            node.children = expanded.children;
        }
        return true;
    }

    LatexNode parseCell(const QString &cellText)
    {
        LatexCursor cell = FormulaPrepareLatex(cellText);
        cell.depth = c.depth;
        Parser inner(cell);
        LatexNode node(LatexNodeKind::Sequence);
        node.children = inner.parseSequence(QChar(), false);
        if (cell.tooDeep) {
            c.tooDeep = true;
            c.position = c.text.size();
        }
        return node;
    }

    LatexNode parseEnvironment()
    {
        LatexNode node(LatexNodeKind::Environment, readBracedText());
        // The column layout of an array is no content of it.
        static const QStringList withLayout = {QStringLiteral("array"), QStringLiteral("subarray"),
                                               QStringLiteral("alignedat"), QStringLiteral("alignedat*")};
        if (withLayout.contains(node.text)) {
            skipSpaces();
            if (!atEnd() && peek() == QLatin1Char('{'))
                readBracedText();
        }
        const QString marker = QStringLiteral("\\end{") + node.text + QLatin1Char('}');
        const int end = matchingEnd(node.text, c.position);
        const QString body = end < 0 ? c.text.mid(c.position) : c.text.mid(c.position, end - c.position);
        c.position = end < 0 ? c.text.size() : end + marker.size();

        QVector<QString> row;
        QString cell;
        int braces = 0;
        int brackets = 0;
        // Environments nested in a cell keep their own rows and cells.
        int environments = 0;
        for (int i = 0; i < body.size(); ++i) {
            const QChar ch = body.at(i);
            const bool outside = braces == 0 && brackets == 0 && environments == 0;
            if (ch == QLatin1Char('\\') && i + 1 < body.size()) {
                const QChar next = body.at(i + 1);
                if (outside && next == QLatin1Char('\\')) {
                    row.append(cell);
                    node.rows.append(parseRow(row));
                    row.clear();
                    cell.clear();
                    ++i;
                    continue;
                }
                // An escaped character (\&, \{) is no tab and no group.
                if (body.midRef(i).startsWith(QLatin1String("\\begin{")))
                    ++environments;
                else if (body.midRef(i).startsWith(QLatin1String("\\end{")) && environments > 0)
                    --environments;
                cell += ch;
                cell += next;
                ++i;
                continue;
            }
            if (outside && ch == QLatin1Char('&')) {
                row.append(cell);
                cell.clear();
                continue;
            }
            cell += ch;
            if (ch == QLatin1Char('{'))
                ++braces;
            else if (ch == QLatin1Char('}') && braces > 0)
                --braces;
            else if (ch == QLatin1Char('['))
                ++brackets;
            else if (ch == QLatin1Char(']') && brackets > 0)
                --brackets;
        }
        // A \\ before \end starts no row of its own, as in LaTeX.
        const bool trailingBreak = !node.rows.isEmpty() && row.isEmpty() && cell.trimmed().isEmpty();
        if (!trailingBreak) {
            row.append(cell);
            node.rows.append(parseRow(row));
        }
        return node;
    }

    // Where the \end of the environment `name` whose body starts at `from`
    // is, past the ones of the same name nested in it (an array in an
    // array's cell); -1 without one.
    int matchingEnd(const QString &name, int from) const
    {
        const QString begin = QStringLiteral("\\begin{") + name + QLatin1Char('}');
        const QString end = QStringLiteral("\\end{") + name + QLatin1Char('}');
        int depth = 0;
        for (int at = from;;) {
            const int nextEnd = c.text.indexOf(end, at);
            if (nextEnd < 0)
                return -1;
            const int nextBegin = c.text.indexOf(begin, at);
            if (nextBegin >= 0 && nextBegin < nextEnd) {
                ++depth;
                at = nextBegin + begin.size();
                continue;
            }
            if (depth == 0)
                return nextEnd;
            --depth;
            at = nextEnd + end.size();
        }
    }

    QVector<LatexNode> parseRow(const QVector<QString> &cells)
    {
        QVector<LatexNode> row;
        for (const QString &cell : cells)
            row.append(parseCell(cell));
        return row;
    }

    LatexNode parseCommand()
    {
        const QString name = readCommandName();
        if (name == QLatin1String("\\"))
            return LatexNode(LatexNodeKind::Command, QStringLiteral("linebreak"));
        if (name == QLatin1String("left"))
            return parseLeftRight();
        if (name == QLatin1String("middle")) {
            LatexNode node(LatexNodeKind::CommandWithArgs, name);
            node.args.append(LatexNode(LatexNodeKind::Literal, readDelimiter()));
            return node;
        }
        if (name == QLatin1String("begin"))
            return parseEnvironment();
        LatexNode shorthand;
        if (parseShorthand(name, shorthand))
            return shorthand;
        if (name == QLatin1String("genfrac"))
            return parseGeneralFraction();
        if (name == QLatin1String("frac") || name == QLatin1String("dfrac") || name == QLatin1String("tfrac"))
            return withArguments(LatexNode(LatexNodeKind::Fraction, name), 2);
        if (name == QLatin1String("sqrt")) {
            LatexNode node(LatexNodeKind::Sqrt, name);
            skipSpaces();
            if (!atEnd() && peek() == QLatin1Char('[')) {
                ++c.position;
                node.args.append(parseGroupUntil(QLatin1Char(']')));
            }
            node.args.append(parseArgument());
            return node;
        }
        if (textCommandNames().contains(name)) {
            if (name == QLatin1String("makebox")) {
                readOptional();
                readOptional();
            }
            return textWithMath(readBracedText());
        }
        if (name == QLatin1String("cfrac")) {
            readOptional();
            return withArguments(LatexNode(LatexNodeKind::Fraction, name), 2);
        }
        if (bigDelimiterSize(name) > 0) {
            LatexNode node(LatexNodeKind::CommandWithArgs, name);
            node.args.append(LatexNode(LatexNodeKind::Literal, readDelimiter()));
            return node;
        }
        if (isExtensibleArrow(name)) {
            // The label below, then the label above.
            LatexNode node(LatexNodeKind::CommandWithArgs, name);
            skipSpaces();
            if (!atEnd() && peek() == QLatin1Char('[')) {
                ++c.position;
                node.args.append(parseGroupUntil(QLatin1Char(']')));
            } else {
                node.args.append(LatexNode(LatexNodeKind::Group));
            }
            node.args.append(parseArgument());
            return node;
        }
        if (name == QLatin1String("colorbox")) {
            LatexNode node(LatexNodeKind::CommandWithArgs, name);
            node.args.append(LatexNode(LatexNodeKind::Literal, readBracedText()));
            node.args.append(textWithMath(readBracedText()));
            return node;
        }
        if (name == QLatin1String("tag") || name == QLatin1String("tag*")) {
            LatexNode node(LatexNodeKind::CommandWithArgs, name);
            node.args.append(LatexNode(LatexNodeKind::Text, readBracedText()));
            return node;
        }
        if (name == QLatin1String("color")) {
            LatexNode node(LatexNodeKind::CommandWithArgs, name);
            node.args.append(LatexNode(LatexNodeKind::Literal, readBracedText()));
            return node;
        }
        if (name == QLatin1String("smash"))
            readOptional();
        if (name == QLatin1String("operatorname") || name == QLatin1String("operatorname*")) {
            // An operator name is a word of its own, not a product of letters.
            LatexNode node(LatexNodeKind::CommandWithArgs, name);
            QString text = readBracedText();
            // "arg\,min": spaces of the name, and no function commands the reader added.
            text.replace(QRegularExpression(QStringLiteral("\\\\[,:;>]")), QStringLiteral(" "));
            text.remove(QStringLiteral("\\!"));
            text.remove(QRegularExpression(QStringLiteral("\\\\(?=[A-Za-z])")));
            node.args.append(LatexNode(LatexNodeKind::Text, text));
            return node;
        }
        if (name == QLatin1String("mathrm"))
            return LatexNode(LatexNodeKind::Literal, readBracedText());
        if (name == QLatin1String("mathbb")) {
            LatexNode operand = parseArgument();
            const QString plain = nodePlainText(operand);
            if (plain.size() == 1 && QStringLiteral("RNZQC").contains(plain))
                return LatexNode(LatexNodeKind::Command, plain);
            LatexNode node(LatexNodeKind::CommandWithArgs, name);
            node.args.append(std::move(operand));
            return node;
        }
        if (name == QLatin1String("displaystyle") || name == QLatin1String("textstyle")
            || name == QLatin1String("scriptstyle") || name == QLatin1String("scriptscriptstyle")) {
            // A style switch: a bare operand keeps its scripts inside.
            LatexNode node(LatexNodeKind::CommandWithArgs, name);
            skipSpaces();
            node.args.append(!atEnd() && peek() == QLatin1Char('{') ? parseArgument() : parseScripts(parseArgument()));
            return node;
        }
        if (twoArgumentCommands().contains(name))
            return withArguments(LatexNode(LatexNodeKind::CommandWithArgs, name), 2);
        char32_t codePoint = 0;
        bool wide = false;
        tex::MathAlphabet alphabet = tex::MathAlphabet::Italic;
        if (oneArgumentCommands().contains(name) || tex::findAccent(name, codePoint, wide) || tex::findAlphabet(name, alphabet))
            return withArguments(LatexNode(LatexNodeKind::CommandWithArgs, name), 1);
        return LatexNode(LatexNodeKind::Command, name);
    }

    void readOptional()
    {
        skipSpaces();
        if (!atEnd() && peek() == QLatin1Char('[')) {
            ++c.position;
            parseGroupUntil(QLatin1Char(']'));
        }
    }

    // Text in which "$...$" is math again (`\text{$i$ odd}`).
    LatexNode textWithMath(const QString &raw)
    {
        const QStringList pieces = splitTextAndMath(raw);
        if (pieces.isEmpty())
            return LatexNode(LatexNodeKind::Text, raw);
        LatexNode group(LatexNodeKind::Group);
        for (int i = 0; i < pieces.size(); ++i) {
            if (i % 2 == 1)
                group.children.append(parseCell(pieces.at(i)));
            else if (!pieces.at(i).isEmpty())
                group.children.append(LatexNode(LatexNodeKind::Text, pieces.at(i)));
        }
        return group;
    }

    LatexNode withArguments(LatexNode node, int count)
    {
        for (int i = 0; i < count; ++i)
            node.args.append(parseArgument());
        return node;
    }

    // A script with nothing before it (`^{123}` at the start of a group)
    // stands on an empty group, as `{}^{123}` does.
    LatexNode scriptBaseOrAtom()
    {
        if (!atEnd() && (peek() == QLatin1Char('^') || peek() == QLatin1Char('_')))
            return LatexNode(LatexNodeKind::Group);
        return parseAtom();
    }

    LatexNode parseAtom()
    {
        const Nesting nesting(*this);
        if (atEnd())
            return LatexNode(LatexNodeKind::Literal);
        const QChar ch = c.text.at(c.position++);
        if (ch == QLatin1Char('\\'))
            return parseCommand();
        if (ch == QLatin1Char('{'))
            return parseGroupUntil(QLatin1Char('}'));
        return LatexNode(LatexNodeKind::Literal, QString(ch));
    }

    LatexCursor &c;
};

} // namespace

LatexCursor FormulaPrepareLatex(QString latex)
{
    const QString text = FormulaStripLatexDelimiters(std::move(latex));
    QString out;
    out.reserve(text.size() + 8);
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\\')) {
            out += ch;
            ++i;
            if (i < n && (isLetter(text.at(i)) || text.at(i) == QLatin1Char('*'))) {
                while (i < n && (isLetter(text.at(i)) || text.at(i) == QLatin1Char('*')))
                    out += text.at(i++);
            } else if (i < n) {
                out += text.at(i++);
            }
            continue;
        }
        if (!isLetter(ch)) {
            out += ch;
            ++i;
            continue;
        }
        int end = i;
        while (end < n && isLetter(text.at(end)))
            ++end;
        const QString word = text.mid(i, end - i);
        const bool freeStart = i == 0
            || !(isAsciiLetterOrDigit(text.at(i - 1)) || (text.at(i - 1).unicode() >= 0x80 && text.at(i - 1).isLetterOrNumber()));
        if (freeStart && functionNames().contains(word)) {
            int k = end;
            while (k < n && isBlank(text.at(k)))
                ++k;
            if (k < n) {
                const QChar next = text.at(k);
                const bool callLike = word == QLatin1String("lim")
                    ? (next == QLatin1Char('^') || next == QLatin1Char('_'))
                    : (next == QLatin1Char('(') || next == QLatin1Char('\\') || next == QLatin1Char('{') || isLetter(next));
                if (callLike)
                    out += QLatin1Char('\\');
            }
        }
        out += word;
        i = end;
    }
    LatexCursor cursor;
    cursor.text = out;
    return cursor;
}

LatexNode parseLatexTree(LatexCursor &cursor)
{
    cursor.position = 0;
    LatexNode root(LatexNodeKind::Sequence);
    root.children = Parser(cursor).parseSequence(QChar(), false);
    return root;
}

QString FormulaTidyLines(QString text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        QString tidy;
        tidy.reserve(line.size());
        bool inBlank = false;
        for (QChar ch : qAsConst(line)) {
            if (isBlank(ch)) {
                if (!inBlank)
                    tidy += QLatin1Char(' ');
                inBlank = true;
            } else {
                tidy += ch;
                inBlank = false;
            }
        }
        line = tidy.trimmed();
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

QString joinPieces(const QStringList &pieces)
{
    QString out;
    for (const QString &piece : pieces) {
        if (piece.isEmpty())
            continue;
        if (!out.isEmpty()) {
            const QChar last = out.at(out.size() - 1);
            const QChar first = piece.at(0);
            if ((isDigit(last) && isDigit(first)) || (isLetter(last) && isLetter(first)))
                out += QLatin1Char(' ');
        }
        out += piece;
    }
    return out;
}

QString scriptOperand(const QString &written)
{
    // A lone sign is bracketed too: "u^-(x)" would read as u^{-(x)}.
    const bool single = written.size() == 1 && written.at(0).isLetterOrNumber();
    return single ? written : QLatin1Char('(') + written + QLatin1Char(')');
}

QString typesetterSymbolOf(const LatexNode &node)
{
    const LatexNode *one = &node;
    while (one->kind == LatexNodeKind::Group && one->children.size() == 1)
        one = &one->children.first();
    if (one->kind == LatexNodeKind::Command)
        return typesetterSymbol(one->text);
    return one->kind == LatexNodeKind::Literal ? one->text.trimmed() : QString();
}

bool isExtensibleArrow(const QString &name)
{
    return name.startsWith(QLatin1Char('x')) && tex::isKnownCommand(name) && !typesetterSymbol(name.mid(1)).isEmpty();
}

int bigDelimiterSize(const QString &name)
{
    static const QHash<QString, int> sizes = [] {
        QHash<QString, int> map;
        const std::pair<const char *, int> bases[] = {{"big", 120}, {"Big", 180}, {"bigg", 240}, {"Bigg", 300}};
        for (const auto &base : bases) {
            for (const char *suffix : {"", "l", "r", "m"})
                map.insert(QString::fromLatin1(base.first) + QLatin1String(suffix), base.second);
        }
        return map;
    }();
    return sizes.value(name);
}

QString negatedSymbol(const QString &symbol)
{
    const QString composed = (symbol + QChar(0x338)).normalized(QString::NormalizationForm_C);
    return composed.size() == 1 ? composed : QString();
}

QString typesetterSymbol(const QString &name)
{
    tex::SymbolInfo symbol;
    char32_t codePoint = 0;
    bool limits = false;
    if (tex::findSymbol(name, symbol))
        codePoint = symbol.codePoint;
    else if (!tex::findLargeOperator(name, codePoint, limits))
        return QString();
    return QString::fromUcs4(&codePoint, 1);
}

bool isAlignLikeEnvironment(const QString &name)
{
    static const QSet<QString> names = nameSet("aligned align align* alignedat alignedat* gathered gather gather* "
                                               "split subarray multline multline*");
    return names.contains(name);
}

QString nodePlainText(const LatexNode &node)
{
    if (node.kind == LatexNodeKind::Literal || node.kind == LatexNodeKind::Text || node.kind == LatexNodeKind::Command)
        return node.text;
    QString out;
    for (const LatexNode &child : node.children)
        out += nodePlainText(child);
    return out;
}

QString convertLatexWith(const QString &latex, QString (*writer)(const LatexNode &))
{
    if (latex.size() > kFormulaMaxLength)
        return {};
    try {
        LatexCursor cursor = FormulaPrepareLatex(latex);
        const LatexNode root = parseLatexTree(cursor);
        if (cursor.tooDeep)
            return {};
        return FormulaTidyLines(writer(root));
    } catch (const std::bad_alloc &) {
        return {};
    }
}

void splitLeftRightDelimiters(const QString &text, QString &left, QString &right)
{
    const int separator = text.indexOf(kLatexDelimiterSeparator);
    if (separator < 0) {
        left.clear();
        right.clear();
        return;
    }
    left = text.left(separator);
    right = text.mid(separator + 1);
}

bool isCompoundScriptBase(const LatexNode &node)
{
    if (node.kind == LatexNodeKind::Fraction)
        return true;
    if (node.kind != LatexNodeKind::Group)
        return false;
    const auto isPart = [](const LatexNode &child) {
        return !(child.kind == LatexNodeKind::Literal && child.text.trimmed().isEmpty());
    };
    const int parts = int(std::count_if(node.children.cbegin(), node.children.cend(), isPart));
    if (parts != 1)
        return parts > 1;
    return isCompoundScriptBase(*std::find_if(node.children.cbegin(), node.children.cend(), isPart));
}

QString writeScripts(const LatexNode &node, QString (*writer)(const LatexNode &))
{
    QString out = node.children.isEmpty() ? QString() : writer(node.children.first());
    if (node.hasSub && node.sub)
        out += QLatin1Char('_') + scriptOperand(writer(*node.sub));
    if (node.hasSup && node.sup)
        out += QLatin1Char('^') + scriptOperand(writer(*node.sup));
    return out;
}
