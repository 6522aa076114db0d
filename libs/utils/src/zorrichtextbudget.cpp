#include "zorrichtextbudget.h"

#include "zoroutsideresources.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVector>

#include <algorithm>
#include <memory>

namespace ZorRichTextBudget {

namespace {

// Names are told apart by their first characters; longer ones name no
// element the reader knows.
constexpr int kNameLength = 32;

struct Markup
{
    enum Kind { Text, Open, Close, Other };
    Kind kind = Text;
    QString name; // lower case, at most kNameLength characters
    int end = 0;  // the index after it
};

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QLatin1Char('\f');
}

int skipSpace(const QString &html, int at)
{
    while (at < html.size() && isSpace(html.at(at)))
        ++at;
    return at;
}

// The markup that starts with the '<' at `at`, read as Qt's HTML reader
// reads it: any '<' but a comment, a declaration or an end tag opens an
// element, spaces before its name allowed; a quote matters only where an
// attribute's value begins.
Markup readMarkup(const QString &html, int at)
{
    const int n = html.size();
    Markup markup;
    markup.end = n;
    int i = at + 1;
    if (html.midRef(i, 3) == QLatin1String("!--")) {
        const int close = html.indexOf(QLatin1String("-->"), i + 3);
        markup.kind = Markup::Other;
        markup.end = close < 0 ? n : close + 3;
        return markup;
    }
    if (i < n && (html.at(i) == QLatin1Char('!') || html.at(i) == QLatin1Char('?'))) {
        const int close = html.indexOf(QLatin1Char('>'), i);
        markup.kind = Markup::Other;
        markup.end = close < 0 ? n : close + 1;
        return markup;
    }
    i = skipSpace(html, i);
    markup.kind = Markup::Open;
    if (i < n && html.at(i) == QLatin1Char('/')) {
        markup.kind = Markup::Close;
        i = skipSpace(html, i + 1);
    }
    const int nameStart = i;
    while (i < n && !isSpace(html.at(i)) && html.at(i) != QLatin1Char('>') && html.at(i) != QLatin1Char('/')
           && html.at(i) != QLatin1Char('='))
        ++i;
    markup.name = html.mid(nameStart, std::min(i - nameStart, kNameLength)).toLower();
    while (i < n && html.at(i) != QLatin1Char('>')) {
        if (html.at(i) != QLatin1Char('=')) {
            ++i;
            continue;
        }
        i = skipSpace(html, i + 1);
        if (i < n && (html.at(i) == QLatin1Char('"') || html.at(i) == QLatin1Char('\''))) {
            const int close = html.indexOf(html.at(i), i + 1);
            i = close < 0 ? n : close + 1;
        }
    }
    markup.end = std::min(n, i + 1);
    return markup;
}

bool isChildless(const QString &name)
{
    return name == QLatin1String("br") || name == QLatin1String("img") || name == QLatin1String("hr")
        || name == QLatin1String("meta");
}

// Whether Qt's reader lets `name` be a child of `parent` (a table row only
// in a table or its parts, a cell only in a row, a table part or caption
// only in a table, a definition only in a definition list).
bool allowedIn(const QString &name, const QString &parent)
{
    static const QHash<QString, QStringList> parentsOf{
        {QStringLiteral("tr"), {QStringLiteral("table"), QStringLiteral("thead"), QStringLiteral("tbody"),
                                QStringLiteral("tfoot")}},
        {QStringLiteral("td"), {QStringLiteral("tr")}},
        {QStringLiteral("th"), {QStringLiteral("tr")}},
        {QStringLiteral("thead"), {QStringLiteral("table")}},
        {QStringLiteral("tbody"), {QStringLiteral("table")}},
        {QStringLiteral("tfoot"), {QStringLiteral("table")}},
        {QStringLiteral("caption"), {QStringLiteral("table")}},
        {QStringLiteral("dd"), {QStringLiteral("dl")}},
        {QStringLiteral("dt"), {QStringLiteral("dl")}}};
    const auto parents = parentsOf.constFind(name);
    if (parents != parentsOf.constEnd())
        return parents->contains(parent);
    return name != QLatin1String("body") || parent != QLatin1String("head");
}

// The elements Qt's reader lays out as blocks of their own (its table, not
// the W3C's): a paragraph closes the inline elements up to the nearest one.
bool isReaderBlock(const QString &name)
{
    static const QStringList blocks{
        QStringLiteral("blockquote"), QStringLiteral("body"), QStringLiteral("caption"), QStringLiteral("center"),
        QStringLiteral("dd"), QStringLiteral("div"), QStringLiteral("dl"), QStringLiteral("dt"),
        QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("h5"),
        QStringLiteral("h6"), QStringLiteral("hr"), QStringLiteral("li"), QStringLiteral("ol"), QStringLiteral("p"),
        QStringLiteral("pre"), QStringLiteral("qt"), QStringLiteral("td"), QStringLiteral("th"), QStringLiteral("ul")};
    return blocks.contains(name);
}

// The elements open at the reader's insertion point, outermost first, as
// Qt's HTML reader builds its tree: the tables and rows it makes up for a
// cell or a row outside one, the parents it skips for an element they may
// not hold, the paragraph or list item a new one closes, the element a
// closing tag ends with everything inside it.
class ReaderTree
{
public:
    void open(const QString &name, bool closedAtOnce)
    {
        int parent = int(m_open.size()); // the index after the parent
        if (name == QLatin1String("td") && !hasOpen(QStringLiteral("tr"))) {
            push(parent, QStringLiteral("table"), true);
            push(int(m_open.size()), QStringLiteral("tr"), true);
            parent = int(m_open.size());
        } else if (name == QLatin1String("tr") && !hasOpen(QStringLiteral("table"))) {
            push(parent, QStringLiteral("table"), true);
            parent = int(m_open.size());
        }
        if (name == QLatin1String("p")) {
            int block = parent;
            while (block > 0 && !isReaderBlock(m_open.at(block - 1)))
                --block;
            if (block > 0 && m_open.at(block - 1) == QLatin1String("p"))
                parent = block;
        }
        if (parent > 0 && m_open.at(parent - 1) == name
            && (name == QLatin1String("p") || name == QLatin1String("li")))
            --parent;
        while (parent > 0 && (!allowedIn(name, m_open.at(parent - 1)) || isChildless(m_open.at(parent - 1))))
            --parent;
        // A void element or one that closes itself holds nothing: it does
        // not count, but where it goes still closes what it skips.
        const bool holds = !closedAtOnce && !isChildless(name);
        push(parent, name, holds);
        if (!holds)
            pop(int(m_open.size()) - 1);
    }

    void close(const QString &name)
    {
        for (int i = int(m_open.size()) - 1; i >= 0; --i) {
            if (m_open.at(i) == name) {
                pop(i);
                return;
            }
        }
    }

    int deepest() const { return m_deepest; }
    int deepestTables() const { return m_deepestTables; }

private:
    bool hasOpen(const QString &name) const { return m_count.value(name) > 0; }

    void push(int parent, const QString &name, bool counts)
    {
        pop(parent);
        m_open.append(name);
        ++m_count[name];
        if (!counts)
            return;
        m_deepest = std::max(m_deepest, int(m_open.size()));
        m_deepestTables = std::max(m_deepestTables, m_count.value(QStringLiteral("table")));
    }

    // Leaves the first `size` elements open.
    void pop(int size)
    {
        while (m_open.size() > size) {
            --m_count[m_open.last()];
            m_open.removeLast();
        }
    }

    QVector<QString> m_open;
    QHash<QString, int> m_count;
    int m_deepest = 0;
    int m_deepestTables = 0;
};

// Whether the tag that ends at `end` (after its '>') closes itself ("<div/>").
bool closesItself(const QString &html, int end)
{
    int i = end - 2;
    while (i >= 0 && isSpace(html.at(i)))
        --i;
    return i >= 0 && html.at(i) == QLatin1Char('/') && end <= html.size() && html.at(end - 1) == QLatin1Char('>');
}

bool isBlock(const QString &name)
{
    static const QStringList blocks{
        QStringLiteral("address"), QStringLiteral("article"), QStringLiteral("aside"), QStringLiteral("blockquote"),
        QStringLiteral("center"), QStringLiteral("dd"), QStringLiteral("div"), QStringLiteral("dl"),
        QStringLiteral("dt"), QStringLiteral("figcaption"), QStringLiteral("figure"), QStringLiteral("footer"),
        QStringLiteral("form"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
        QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("header"), QStringLiteral("hr"),
        QStringLiteral("li"), QStringLiteral("main"), QStringLiteral("nav"), QStringLiteral("ol"), QStringLiteral("p"),
        QStringLiteral("pre"), QStringLiteral("section"), QStringLiteral("table"), QStringLiteral("tr"),
        QStringLiteral("ul")};
    return blocks.contains(name);
}

// The character reference at `at` (an '&'), or an empty string with `end`
// left as it is when it is none.
QString readReference(const QString &html, int at, int *end)
{
    const int semicolon = html.indexOf(QLatin1Char(';'), at + 1);
    if (semicolon < 0 || semicolon - at > 10)
        return QString();
    const QString body = html.mid(at + 1, semicolon - at - 1);
    QString value;
    if (body.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = body.size() > 1 && (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X'));
        const uint code = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString();
        const char32_t character = code;
        value = QString::fromUcs4(&character, 1);
    } else {
        static const QHash<QString, QString> named{
            {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
            {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
            {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QString(QChar(0xA0))}};
        value = named.value(body);
        if (value.isEmpty())
            return QString();
    }
    *end = semicolon + 1;
    return value;
}

// Markdown hands on as HTML only what looks like a tag: '<' and a name,
// '</' and a name, a comment or a declaration; "a < b" is text.
bool startsTag(const QString &text, int at)
{
    const auto isLetter = [&text](int i) {
        return i < text.size() && ((text.at(i) >= QLatin1Char('a') && text.at(i) <= QLatin1Char('z'))
                                   || (text.at(i) >= QLatin1Char('A') && text.at(i) <= QLatin1Char('Z')));
    };
    if (at + 1 >= text.size())
        return false;
    const QChar next = text.at(at + 1);
    return isLetter(at + 1) || next == QLatin1Char('!') || next == QLatin1Char('?')
        || (next == QLatin1Char('/') && isLetter(at + 2));
}

struct Nesting
{
    int depth = 0;
    int tables = 0;
};

// The nesting Qt's HTML reader builds of `html`, up to `stopAbove` + 1
// elements deep; with `tagsOnly` only what Markdown hands on as HTML.
Nesting elementNesting(const QString &html, int stopAbove, bool tagsOnly)
{
    ReaderTree tree;
    int at = html.indexOf(QLatin1Char('<'));
    while (at >= 0 && tree.deepest() <= stopAbove) {
        if (tagsOnly && !startsTag(html, at)) {
            at = html.indexOf(QLatin1Char('<'), at + 1);
            continue;
        }
        const Markup markup = readMarkup(html, at);
        if (markup.kind == Markup::Close)
            tree.close(markup.name);
        else if (markup.kind == Markup::Open)
            tree.open(markup.name, closesItself(html, markup.end));
        at = markup.end < html.size() ? html.indexOf(QLatin1Char('<'), markup.end) : -1;
    }
    return {tree.deepest(), tree.deepestTables()};
}

int elementDepth(const QString &html, int stopAbove, bool tagsOnly)
{
    return elementNesting(html, stopAbove, tagsOnly).depth;
}

bool isBlank(const QString &text, int from, int to)
{
    for (int i = from; i < to; ++i) {
        if (!isSpace(text.at(i)))
            return false;
    }
    return true;
}

// The block quotes and list items that open at the start of the line that
// begins at `at`, and its indentation (a nested item is indented at least
// two columns more than its parent), ending at `end`.
int containerDepth(const QString &text, int at, int end)
{
    int columns = 0;
    while (at < end && (text.at(at) == QLatin1Char(' ') || text.at(at) == QLatin1Char('\t'))) {
        columns += text.at(at) == QLatin1Char('\t') ? 4 : 1;
        ++at;
    }
    int depth = columns / 2;
    const auto endsMarker = [&text, end](int i) {
        return i >= end || text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t');
    };
    while (at < end) {
        const QChar c = text.at(at);
        int next = -1;
        if (c == QLatin1Char('>')) {
            next = at + 1;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('*')) && endsMarker(at + 1)) {
            next = at + 1;
        } else if (c.isDigit()) {
            int i = at;
            while (i < end && i - at < 9 && text.at(i).isDigit())
                ++i;
            if (i < end && (text.at(i) == QLatin1Char('.') || text.at(i) == QLatin1Char(')')) && endsMarker(i + 1))
                next = i + 1;
        }
        if (next < 0)
            break;
        ++depth;
        at = next;
        while (at < end && (text.at(at) == QLatin1Char(' ') || text.at(at) == QLatin1Char('\t')))
            ++at;
    }
    return depth;
}

// Where a line may wrap: Qt finds a place to wrap a run of text with none
// in time that grows with the square of the run's length.
bool breaksLine(QChar c)
{
    return isSpace(c) || c == QLatin1Char('-') || c == QLatin1Char('/') || c.unicode() == 0x200B
        || c.unicode() >= 0x2E80;
}

// The longest run of characters of text that `lengthens`, markup left out
// (a block or a line break ends a run; the run goes on across inline
// elements, as the text is laid out), up to `stopAbove` + 1. `lengthens`
// is given the text and an index and says how many code units the
// character there takes, with whether it lengthens the run.
template<typename Lengthens>
int longestRunOf(const QString &text, bool markupIsHtml, bool tagsOnly, int stopAbove, Lengthens lengthens)
{
    int longest = 0;
    int run = 0;
    int i = 0;
    while (i < text.size() && longest <= stopAbove) {
        if (markupIsHtml && text.at(i) == QLatin1Char('<') && (!tagsOnly || startsTag(text, i))) {
            const Markup markup = readMarkup(text, i);
            if (markup.name == QLatin1String("br") || isBlock(markup.name))
                run = 0;
            i = markup.end;
            continue;
        }
        int units = 1;
        run = lengthens(text, i, &units) ? run + 1 : 0;
        longest = std::max(longest, run);
        i += units;
    }
    return longest;
}

// The longest run of text without a place to wrap, in code units.
int longestRun(const QString &text, bool markupIsHtml, bool tagsOnly, int stopAbove)
{
    return longestRunOf(text, markupIsHtml, tagsOnly, stopAbove,
                        [](const QString &in, int at, int *) { return !breaksLine(in.at(at)); });
}

// A character Qt's text layout puts on the one before it, in one cluster
// with it: a combining, spacing or enclosing mark (variation selectors
// among them) or a joiner.
bool isMark(uint c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return c == 0x200C || c == 0x200D || QChar::combiningClass(c) != 0;
    }
}

// The longest run of marks in a row (a tag between two marks puts them on
// the same character still).
int longestMarkRun(const QString &text, bool markupIsHtml, bool tagsOnly, int stopAbove)
{
    return longestRunOf(text, markupIsHtml, tagsOnly, stopAbove, [](const QString &in, int at, int *units) {
        uint code = in.at(at).unicode();
        if (in.at(at).isHighSurrogate() && at + 1 < in.size() && in.at(at + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(in.at(at), in.at(at + 1));
            *units = 2;
        }
        return isMark(code);
    });
}

bool isEmphasis(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('~');
}

} // namespace

int depthOf(const QString &html, int stopAbove)
{
    return elementDepth(html, stopAbove, false);
}

int tableDepthOf(const QString &html, int stopAbove)
{
    return elementNesting(html, stopAbove, false).tables;
}

bool fitsLayout(const QString &html)
{
    if (html.size() > kMaxCharacters)
        return false;
    const Nesting nesting = elementNesting(html, kMaxDepth, false);
    return nesting.depth <= kMaxDepth && nesting.tables <= kMaxTableDepth
        && longestRun(html, true, false, kMaxUnbrokenRun) <= kMaxUnbrokenRun
        && longestMarkRun(html, true, false, kMaxMarksPerCharacter) <= kMaxMarksPerCharacter;
}

int markdownDepthOf(const QString &markdown, int stopAbove)
{
    int deepest = 0;
    // Emphasis and link brackets open inside one another within a
    // paragraph; a blank line ends it. A run of delimiters followed by text
    // opens as many levels as it is long, one after text closes them.
    int inline_ = 0;
    int lineStart = 0;
    const int n = markdown.size();
    while (lineStart <= n && deepest <= stopAbove) {
        int lineEnd = markdown.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = n;
        if (isBlank(markdown, lineStart, lineEnd))
            inline_ = 0;
        deepest = std::max(deepest, containerDepth(markdown, lineStart, lineEnd));
        for (int i = lineStart; i < lineEnd && deepest <= stopAbove; ++i) {
            const QChar c = markdown.at(i);
            if (c == QLatin1Char('[')) {
                deepest = std::max(deepest, ++inline_);
            } else if (c == QLatin1Char(']')) {
                inline_ = std::max(0, inline_ - 1);
            } else if (isEmphasis(c)) {
                int end = i;
                while (end < lineEnd && isEmphasis(markdown.at(end)))
                    ++end;
                const int run = end - i;
                const bool afterText = i > lineStart && !isSpace(markdown.at(i - 1));
                const bool beforeText = end < lineEnd && !isSpace(markdown.at(end));
                if (afterText && inline_ > 0)
                    inline_ = std::max(0, inline_ - run);
                else if (beforeText)
                    deepest = std::max(deepest, inline_ += run);
                i = end - 1;
            }
        }
        lineStart = lineEnd + 1;
    }
    if (deepest > stopAbove)
        return deepest;
    return std::max(deepest, elementDepth(markdown, stopAbove, true));
}

int markdownHtmlPiecesOf(const QString &markdown, int stopAbove)
{
    int pieces = 0;
    for (int i = 0; i < markdown.size() && pieces <= stopAbove; ++i) {
        const QChar c = markdown.at(i);
        if (c == QLatin1Char('<') && startsTag(markdown, i)) {
            ++pieces;
        } else if (c == QLatin1Char('&')) {
            // "&name;", "&#123;", "&#x1F;": a reference md4c hands on.
            int end = i + 1;
            while (end < markdown.size() && end - i <= kNameLength
                   && (markdown.at(end).isLetterOrNumber() || markdown.at(end) == QLatin1Char('#')))
                ++end;
            if (end > i + 1 && end < markdown.size() && markdown.at(end) == QLatin1Char(';'))
                ++pieces;
        }
    }
    return pieces;
}

bool fitsMarkdownLayout(const QString &markdown)
{
    return markdown.size() <= kMaxCharacters && markdownDepthOf(markdown, kMaxDepth) <= kMaxDepth
        && elementNesting(markdown, kMaxDepth, true).tables <= kMaxTableDepth
        && markdownHtmlPiecesOf(markdown, kMaxMarkdownHtmlPieces) <= kMaxMarkdownHtmlPieces
        && longestRun(markdown, true, true, kMaxUnbrokenRun) <= kMaxUnbrokenRun
        && longestMarkRun(markdown, true, true, kMaxMarksPerCharacter) <= kMaxMarksPerCharacter;
}

QString plainText(const QString &html)
{
    QString text;
    text.reserve(std::min(int(html.size()), kMaxCharacters));
    bool space = false;
    int pre = 0;
    const auto lineBreak = [&text, &space] {
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        space = false;
    };
    int i = 0;
    while (i < html.size()) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            const Markup markup = readMarkup(html, i);
            i = markup.end;
            const QString &name = markup.name;
            if (markup.kind == Markup::Open
                && (name == QLatin1String("script") || name == QLatin1String("style")
                    || name == QLatin1String("title"))) {
                const int close = html.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
                i = close < 0 ? html.size() : readMarkup(html, close).end;
                continue;
            }
            if (name == QLatin1String("br")) {
                while (text.endsWith(QLatin1Char(' ')))
                    text.chop(1);
                text += QLatin1Char('\n');
                space = false;
            } else if (isBlock(name)) {
                lineBreak();
            }
            if (name == QLatin1String("pre"))
                pre = std::max(0, pre + (markup.kind == Markup::Close ? -1 : 1));
            continue;
        }
        if (isSpace(c) && pre == 0) {
            space = true;
            ++i;
            continue;
        }
        QString piece(c);
        int next = i + 1;
        if (c == QLatin1Char('&')) {
            const QString reference = readReference(html, i, &next);
            if (!reference.isEmpty())
                piece = reference;
        }
        if (space && !text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char(' ');
        space = false;
        text += piece;
        i = next;
    }
    while (text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// A wrap place goes in where a run has reached kEvery characters and the
// next character would lengthen it (not inside a surrogate pair), and before
// a zero width space of the text itself met there: so every one put in is
// met at a run of kEvery or more, and every one of the text at a shorter run.
constexpr int kEvery = 256;

QString withLineBreakChances(const QString &text)
{
    if (longestRun(text, false, false, kMaxUnbrokenRun) <= kMaxUnbrokenRun)
        return text;
    QString broken;
    broken.reserve(text.size() + text.size() / kEvery + 1);
    int run = 0;
    for (const QChar c : text) {
        const bool lengthens = !breaksLine(c) && !c.isLowSurrogate();
        if (run >= kEvery && (lengthens || c.unicode() == 0x200B)) {
            broken += QChar(0x200B);
            run = 0;
        }
        run = breaksLine(c) ? 0 : run + 1;
        broken += c;
    }
    return broken;
}

QString withoutLineBreakChances(const QString &shown, const QString &shownBefore)
{
    int run = 0;
    for (int i = shownBefore.size() - 1; i >= 0 && !breaksLine(shownBefore.at(i)); --i)
        ++run;
    QString text;
    text.reserve(shown.size());
    for (const QChar c : shown) {
        if (c.unicode() == 0x200B && run >= kEvery) {
            run = 0;
            continue;
        }
        run = breaksLine(c) ? 0 : run + 1;
        text += c;
    }
    return text;
}

namespace {

// Calls `cluster(start, end, kept)` for each of Qt's grapheme clusters of
// `text` in order: [start, end) in `text`, of which the first `kept` code
// units are shown.
template<typename Cluster>
void forEachCluster(const QString &text, Cluster cluster)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    for (int end = finder.toNextBoundary(); end > start; start = end, end = finder.toNextBoundary()) {
        int kept = start;
        for (int points = 0; kept < end && points <= kMaxMarksPerCharacter; ++points)
            kept += text.at(kept).isHighSurrogate() && kept + 1 < end && text.at(kept + 1).isLowSurrogate() ? 2 : 1;
        cluster(start, end, kept - start);
    }
}

} // namespace

QString withFewMarks(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    bool left = false;
    forEachCluster(text, [&](int start, int end, int kept) {
        left = left || kept < end - start;
        shown.append(text.constData() + start, kept);
    });
    return left ? shown : text;
}

int originalIndex(const QString &text, int shownIndex)
{
    int shown = 0;
    int found = text.size();
    forEachCluster(text, [&](int start, int, int kept) {
        if (found == text.size() && shownIndex < shown + kept)
            found = start + (shownIndex - shown);
        shown += kept;
    });
    return shownIndex <= 0 ? 0 : found;
}

QVector<int> originalIndexes(const QString &text)
{
    QVector<int> indexes;
    forEachCluster(text, [&](int start, int, int kept) {
        for (int k = 0; k < kept; ++k)
            indexes.append(start + k);
    });
    indexes.append(text.size());
    return indexes;
}

QString originalPart(const QString &text, int from, int to)
{
    const int start = originalIndex(text, from);
    return text.mid(start, originalIndex(text, to) - start);
}

QString copiedText(const QString &copiedFrom, const QString &shown, int from, int to)
{
    // Places to wrap were put in only where withLineBreakChances found a
    // run too long: otherwise every zero width space is the text's own.
    if (longestRun(withFewMarks(copiedFrom), false, false, kMaxUnbrokenRun) <= kMaxUnbrokenRun)
        return originalPart(copiedFrom, from, to);
    const QString before = shown.left(from);
    const int start = withoutLineBreakChances(before).size();
    const int end = start + withoutLineBreakChances(shown.mid(from, to - from), before).size();
    return originalPart(copiedFrom, start, end);
}

QString shortened(const QString &text, int maxCharacters)
{
    if (text.size() <= maxCharacters || maxCharacters < 1)
        return text;
    return text.left(text.at(maxCharacters - 1).isHighSurrogate() ? maxCharacters - 1 : maxCharacters)
        + QChar(0x2026);
}

Shown forLayout(const QString &text, Qt::TextFormat format, int maxCharacters)
{
    maxCharacters = std::min(maxCharacters, kMaxCharacters);
    Shown shown;
    shown.text = text;
    shown.format = format;
    const bool isHtml = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (format == Qt::MarkdownText) {
        shown.flattened = text.size() > maxCharacters || !fitsMarkdownLayout(text);
    } else if (isHtml) {
        shown.flattened = text.size() > maxCharacters || !fitsLayout(text);
        if (shown.flattened)
            shown.text = plainText(text);
    }
    // Plain text (as given or flattened): only as long as shown text may
    // be, with places to wrap.
    if (!shown.flattened && (format == Qt::MarkdownText || isHtml))
        return shown;
    if (shown.flattened)
        shown.format = Qt::PlainText;
    const QString cut = shortened(shown.text, maxCharacters);
    const QString fewMarks = withFewMarks(cut);
    shown.text = withLineBreakChances(fewMarks);
    shown.marksLeftOut = fewMarks.size() != cut.size();
    shown.wrapPlaces = shown.text.size() != fewMarks.size();
    if (shown.marksLeftOut || shown.wrapPlaces)
        shown.copiedFrom = cut;
    return shown;
}

namespace {

// What a selectable label copies when its text was given places to wrap or
// had marks left out: the characters it was given that the selection shows,
// by the copy key and by the label's menu.
class CopyAsGiven : public QObject
{
public:
    explicit CopyAsGiven(QLabel *label)
        : QObject(label)
        , m_label(label)
    {
        setObjectName(QStringLiteral("zorCopyAsGiven"));
        label->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_label || m_label->property(kCopiedFromProperty).isNull() || !m_label->hasSelectedText())
            return false;
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            if (event->type() == QEvent::KeyPress)
                copy();
            event->accept();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            QMenu menu(m_label);
            menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"), this,
                           &CopyAsGiven::copy);
            menu.exec(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        return false;
    }

    // The plain text the label's text was made from, when it differs.
    static constexpr const char *kCopiedFromProperty = "zorCopiedFrom";

private:
    void copy()
    {
        const QString shown = m_label->text();
        const int from = std::min(std::max(0, m_label->selectionStart()), int(shown.size()));
        const int to = std::min(from + int(m_label->selectedText().size()), int(shown.size()));
        QGuiApplication::clipboard()->setText(
            copiedText(m_label->property(kCopiedFromProperty).toString(), shown, from, to));
    }

    QLabel *m_label;
};

} // namespace

void setLabelText(QLabel *label, const QString &text, Qt::TextFormat format)
{
    const Shown shown = forLayout(text, format, kMaxLabelCharacters);
    label->setTextFormat(shown.format);
    label->setText(shown.text);
    // The label's own document loads no file the text names.
    if (shown.format == Qt::RichText || (shown.format == Qt::AutoText && Qt::mightBeRichText(shown.text)))
        ZorOutsideResources::guardLabel(label);
    label->setProperty(CopyAsGiven::kCopiedFromProperty,
                       shown.copiedFrom.isNull() ? QVariant() : QVariant(shown.copiedFrom));
    if (!shown.copiedFrom.isNull() && !label->findChild<QObject *>(QStringLiteral("zorCopyAsGiven"), Qt::FindDirectChildrenOnly))
        new CopyAsGiven(label);
}

namespace {

constexpr const char *kGivenTextProperty = "zorGivenText";
constexpr const char *kShownTextProperty = "zorShownText";

// What a text box given outside text copies while it shows it unedited: the
// characters of that text its selection shows, by the copy key and by its
// menu.
class CopyGivenText : public QObject
{
public:
    explicit CopyGivenText(QTextEdit *edit)
        : QObject(edit)
        , m_edit(edit)
    {
        setObjectName(QStringLiteral("zorCopyGivenText"));
        edit->installEventFilter(this);
        edit->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_edit->textCursor().hasSelection() || givenText(m_edit) == m_edit->toPlainText())
            return false;
        if (watched == m_edit && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            if (event->type() == QEvent::KeyPress)
                copy();
            event->accept();
            return true;
        }
        if (watched == m_edit->viewport() && event->type() == QEvent::ContextMenu) {
            // The box's own menu, its Copy copying the given characters.
            const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            const std::unique_ptr<QMenu> menu(m_edit->createStandardContextMenu(menuEvent->pos()));
            if (auto *copyAction = menu->findChild<QAction *>(QStringLiteral("edit-copy"))) {
                copyAction->disconnect();
                connect(copyAction, &QAction::triggered, this, &CopyGivenText::copy);
            }
            menu->exec(menuEvent->globalPos());
            return true;
        }
        return false;
    }

private:
    void copy()
    {
        const QTextCursor cursor = m_edit->textCursor();
        const QString shown = m_edit->toPlainText();
        const int from = std::min(cursor.selectionStart(), int(shown.size()));
        const int to = std::min(cursor.selectionEnd(), int(shown.size()));
        QGuiApplication::clipboard()->setText(copiedText(asLines(givenText(m_edit)), shown, from, to));
    }

    // As the box takes its text: "\r\n" and "\r" end a line as "\n" does.
    static QString asLines(QString text)
    {
        return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }

    QTextEdit *m_edit;
};

} // namespace

void setShownText(QTextEdit *edit, const QString &text)
{
    edit->setPlainText(withLineBreakChances(withFewMarks(text)));
    edit->setProperty(kGivenTextProperty, text);
    edit->setProperty(kShownTextProperty, edit->toPlainText());
    if (!edit->findChild<QObject *>(QStringLiteral("zorCopyGivenText"), Qt::FindDirectChildrenOnly))
        new CopyGivenText(edit);
}

QString givenText(const QTextEdit *edit)
{
    const QString shown = edit->toPlainText();
    if (edit->property(kShownTextProperty).toString() != shown)
        return shown;
    return edit->property(kGivenTextProperty).toString();
}

} // namespace ZorRichTextBudget
