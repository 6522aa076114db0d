#include "latexcleanup_p.h"

#include "zorformulatext.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

#include <new>

namespace {

bool isLatexBlank(QChar c)
{
    const ushort u = c.unicode();
    if (u == ' ' || u == '\t' || u == 0x0B || u == 0x0C)
        return true;
    return u >= 0x80 && (u == 0x85 || u == 0xA0 || c.isSpace());
}

bool isLineBreakChar(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Strips `open`…`close` around `text` when both fit; false when they do not.
bool stripPair(const QString &text, const QString &open, const QString &close, int minLength, QString &inner)
{
    if (text.size() < minLength || !text.startsWith(open) || !text.endsWith(close))
        return false;
    inner = text.mid(open.size(), text.size() - open.size() - close.size()).trimmed();
    return true;
}

QHash<QString, LatexCommandSpec> buildCommandTable()
{
    QHash<QString, LatexCommandSpec> table;
    auto add = [&table](const char *names, QVector<int> arguments, QVector<int> optional, bool starred) {
        const QStringList list = QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &name : list)
            table.insert(name, LatexCommandSpec{arguments, optional, starred});
    };
    add("frac dfrac tfrac cfrac binom dbinom tbinom overset underset stackrel", {MathArgument, MathArgument}, {}, false);
    add("sqrt smash", {MathArgument}, {RawArgument}, false);
    add("overline underline widehat widetilde hat bar vec dot ddot dddot ddddot breve check acute grave tilde "
        "mathring mathrm mathbf mathit mathsf mathtt mathcal mathbb mathfrak mathscr boldsymbol pmb phantom "
        "vphantom hphantom substack",
        {MathArgument}, {}, false);
    add("left right", {RawArgument}, {}, false);
    add("text textrm textsf texttt textup textit textsl textsc textbf textmd textnormal mbox hbox intertext "
        "shortintertext",
        {TextArgument}, {}, false);
    add("operatorname", {TextArgument}, {}, true);
    add("textcolor colorbox href", {RawArgument, TextArgument}, {}, false);
    add("fcolorbox", {RawArgument, RawArgument, TextArgument}, {}, false);
    add("url", {VerbatimArgument}, {}, false);
    add("makebox", {TextArgument}, {RawArgument, RawArgument}, false);
    add("includegraphics", {RawArgument}, {RawArgument}, false);
    return table;
}

bool isTrivia(const LatexToken &token)
{
    return token.kind == LatexTokenKind::Whitespace || token.kind == LatexTokenKind::LineBreak
        || token.kind == LatexTokenKind::Comment;
}

bool isCharacter(const LatexToken &token, QChar c)
{
    return token.kind == LatexTokenKind::Character && token.text.size() == 1 && token.text.at(0) == c;
}

// One walk over a token list with a shared read index. Nesting beyond the
// limit stops the walk and marks it, so the caller can hand back its input.
class Walker
{
public:
    explicit Walker(QVector<LatexToken> tokens) : m_tokens(std::move(tokens)) {}

    QString run() { return writeSequence(MathArgument, false); }
    bool tooDeep() const { return m_tooDeep; }

private:
    class Nesting
    {
    public:
        explicit Nesting(Walker &w) : m_w(w)
        {
            if (++m_w.m_depth > kLatexMaxNesting) {
                m_w.m_tooDeep = true;
                m_w.m_index = m_w.m_tokens.size();
            }
        }
        ~Nesting() { --m_w.m_depth; }
        bool refused() const { return m_w.m_tooDeep; }

    private:
        Walker &m_w;
    };

    bool atEnd() const { return m_index >= m_tokens.size(); }
    const LatexToken &current() const { return m_tokens.at(m_index); }

    int peekNonTrivia() const
    {
        int i = m_index;
        while (i < m_tokens.size() && isTrivia(m_tokens.at(i)))
            ++i;
        return i;
    }
    bool tokenAtIs(int i, LatexTokenKind kind) const { return i < m_tokens.size() && m_tokens.at(i).kind == kind; }
    bool tokenAtIsChar(int i, QChar c) const { return i < m_tokens.size() && isCharacter(m_tokens.at(i), c); }

    QString writeSequence(int mode, bool stopAtClose)
    {
        QString out;
        while (!atEnd() && !(stopAtClose && current().kind == LatexTokenKind::GroupClose))
            out += writeToken(mode);
        return out;
    }

    QString writeToken(int mode)
    {
        const LatexToken &token = current();
        switch (token.kind) {
        case LatexTokenKind::GroupOpen:
            return writeBraceGroup(mode);
        case LatexTokenKind::Whitespace:
            return writeWhitespace(mode);
        case LatexTokenKind::ControlWord:
            return writeCommand(mode);
        default:
            ++m_index;
            return token.text;
        }
    }

    QString writeWhitespace(int mode)
    {
        const int i = m_index++;
        if (mode != MathArgument)
            return m_tokens.at(i).text;
        const bool afterWord = i > 0 && m_tokens.at(i - 1).kind == LatexTokenKind::ControlWord;
        const bool beforeLetter = i + 1 < m_tokens.size() && m_tokens.at(i + 1).kind == LatexTokenKind::Character
            && m_tokens.at(i + 1).text.size() == 1 && LatexLexer::isControlWordLetter(m_tokens.at(i + 1).text.at(0));
        return afterWord && beforeLetter ? QStringLiteral(" ") : QString();
    }

    QString writeBraceGroup(int mode)
    {
        const Nesting nesting(*this);
        if (nesting.refused())
            return {};
        ++m_index;
        QString out = QStringLiteral("{") + writeSequence(mode, true);
        if (!atEnd() && current().kind == LatexTokenKind::GroupClose) {
            out += current().text;
            ++m_index;
        }
        return out;
    }

    QString writeBracketGroup(int mode)
    {
        const Nesting nesting(*this);
        if (nesting.refused())
            return {};
        QString out = current().text;
        ++m_index;
        int depth = 1;
        while (!atEnd() && depth > 0) {
            if (current().kind == LatexTokenKind::GroupOpen) {
                out += writeBraceGroup(mode);
                continue;
            }
            if (isCharacter(current(), QLatin1Char('[')))
                ++depth;
            else if (isCharacter(current(), QLatin1Char(']')))
                --depth;
            out += writeToken(mode);
        }
        return out;
    }

    QString writeTrivia(int mode)
    {
        QString out;
        while (!atEnd() && isTrivia(current()))
            out += writeToken(mode);
        return out;
    }

    QString writeCommand(int mode)
    {
        const Nesting nesting(*this);
        if (nesting.refused())
            return {};
        QString out = current().text;
        const QString name = out.mid(1);
        ++m_index;
        if (mode == RawArgument || mode == VerbatimArgument)
            return out;
        LatexCommandSpec spec;
        if (!LatexCommandMetadata::find(name, spec)) {
            for (;;) {
                const int next = peekNonTrivia();
                if (tokenAtIs(next, LatexTokenKind::GroupOpen)) {
                    out += writeTrivia(mode);
                    out += writeBraceGroup(RawArgument);
                } else if (tokenAtIsChar(next, QLatin1Char('['))) {
                    out += writeTrivia(mode);
                    out += writeBracketGroup(RawArgument);
                } else {
                    return out;
                }
            }
        }
        if (spec.starred && tokenAtIsChar(peekNonTrivia(), QLatin1Char('*'))) {
            out += writeTrivia(mode);
            out += current().text;
            ++m_index;
        }
        for (int optionalMode : qAsConst(spec.optionalArguments)) {
            if (!tokenAtIsChar(peekNonTrivia(), QLatin1Char('[')))
                break;
            out += writeTrivia(mode);
            out += writeBracketGroup(optionalMode);
        }
        for (int argumentMode : qAsConst(spec.arguments)) {
            out += writeTrivia(mode);
            if (atEnd() || current().kind == LatexTokenKind::GroupClose)
                break;
            out += current().kind == LatexTokenKind::GroupOpen ? writeBraceGroup(argumentMode) : writeToken(argumentMode);
        }
        return out;
    }

    QVector<LatexToken> m_tokens;
    int m_index = 0;
    int m_depth = 0;
    bool m_tooDeep = false;
};

} // namespace

QString FormulaLengthError(const QString &latex)
{
    if (latex.size() <= kFormulaMaxLength)
        return QString();
    return QCoreApplication::translate("ZorFormulaText",
                                       "The formula is %1 characters long; formulas of up to %2 characters are read.")
        .arg(QLocale().toString(latex.size()), QLocale().toString(kFormulaMaxLength));
}

QString FormulaStripLatexDelimiters(QString latex)
{
    latex = latex.trimmed();
    QString inner;
    if (stripPair(latex, QStringLiteral("$$"), QStringLiteral("$$"), 4, inner)
        || stripPair(latex, QStringLiteral("\\["), QStringLiteral("\\]"), 4, inner)
        || stripPair(latex, QStringLiteral("\\("), QStringLiteral("\\)"), 4, inner)
        || stripPair(latex, QStringLiteral("$"), QStringLiteral("$"), 2, inner)
        || stripPair(latex, QStringLiteral("\\begin{equation}"), QStringLiteral("\\end{equation}"), 0, inner)
        || stripPair(latex, QStringLiteral("\\begin{equation*}"), QStringLiteral("\\end{equation*}"), 0, inner))
        return inner;
    return latex;
}

QString FormulaRemoveRedundantLatexSpaces(const QString &latex)
{
    if (latex.size() > kFormulaMaxLength)
        return latex;
    try {
        return LatexWhitespaceNormalizer::normalize(latex);
    } catch (const std::bad_alloc &) {
        return latex;
    }
}

bool LatexLexer::isControlWordLetter(QChar c)
{
    const ushort u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    return u >= 0x80 && c.isLetter();
}

QVector<LatexToken> LatexLexer::tokenize(const QString &latex)
{
    QVector<LatexToken> tokens;
    tokens.reserve(latex.size());
    const int n = latex.size();
    auto push = [&](LatexTokenKind kind, int from, int to) { tokens.append(LatexToken{kind, latex.mid(from, to - from)}); };
    int i = 0;
    while (i < n) {
        const QChar c = latex.at(i);
        int j = i + 1;
        if (c == QLatin1Char('\n')) {
            push(LatexTokenKind::LineBreak, i, j);
        } else if (c == QLatin1Char('\r')) {
            if (j < n && latex.at(j) == QLatin1Char('\n'))
                ++j;
            push(LatexTokenKind::LineBreak, i, j);
        } else if (c == QLatin1Char('%')) {
            while (j < n && !isLineBreakChar(latex.at(j)))
                ++j;
            push(LatexTokenKind::Comment, i, j);
        } else if (c == QLatin1Char('\\')) {
            if (j >= n) {
                push(LatexTokenKind::ControlSymbol, i, j);
            } else if (isControlWordLetter(latex.at(j))) {
                while (j < n && isControlWordLetter(latex.at(j)))
                    ++j;
                push(LatexTokenKind::ControlWord, i, j);
                if (tokens.last().text == QLatin1String("\\verb")) {
                    if (j < n && latex.at(j) == QLatin1Char('*')) {
                        push(LatexTokenKind::Character, j, j + 1);
                        ++j;
                    }
                    if (j < n && !isLineBreakChar(latex.at(j))) {
                        const QChar delimiter = latex.at(j);
                        int k = j + 1;
                        while (k < n && latex.at(k) != delimiter && !isLineBreakChar(latex.at(k)))
                            ++k;
                        if (k < n && latex.at(k) == delimiter)
                            ++k;
                        push(LatexTokenKind::VerbatimText, j, k);
                        j = k;
                    }
                }
            } else {
                ++j;
                push(LatexTokenKind::ControlSymbol, i, j);
            }
        } else if (isLatexBlank(c)) {
            while (j < n && isLatexBlank(latex.at(j)))
                ++j;
            push(LatexTokenKind::Whitespace, i, j);
        } else if (c == QLatin1Char('{')) {
            push(LatexTokenKind::GroupOpen, i, j);
        } else if (c == QLatin1Char('}')) {
            push(LatexTokenKind::GroupClose, i, j);
        } else {
            push(LatexTokenKind::Character, i, j);
        }
        i = j;
    }
    return tokens;
}

bool LatexCommandMetadata::find(const QString &name, LatexCommandSpec &spec)
{
    static const QHash<QString, LatexCommandSpec> table = buildCommandTable();
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return false;
    spec = it.value();
    return true;
}

QString LatexWhitespaceNormalizer::normalize(const QString &latex)
{
    Walker walker(LatexLexer::tokenize(latex));
    const QString out = walker.run();
    return walker.tooDeep() ? latex : out;
}

QStringList splitTextAndMath(const QString &text)
{
    QStringList pieces;
    int from = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\')) {
            ++i;
        } else if (text.at(i) == QLatin1Char('$')) {
            pieces << text.mid(from, i - from);
            from = i + 1;
        }
    }
    if (!pieces.isEmpty())
        pieces << text.mid(from);
    return pieces;
}
