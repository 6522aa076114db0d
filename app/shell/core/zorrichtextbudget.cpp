#include "zorrichtextbudget.h"

#include <QHash>
#include <QVector>

#include <algorithm>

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

// Where an element that only some parents take goes: the nearest open
// element that takes it, else the top (as the reader does); -1 when any
// parent takes it.
int allowedParentOf(const QString &name, const QVector<QString> &open)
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
    if (parents == parentsOf.constEnd())
        return -1;
    for (int i = open.size() - 1; i >= 0; --i) {
        if (parents->contains(open.at(i)))
            return i + 1;
    }
    return 0;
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

} // namespace

int depthOf(const QString &html, int stopAbove)
{
    QVector<QString> open;
    int deepest = 0;
    int at = html.indexOf(QLatin1Char('<'));
    while (at >= 0) {
        const Markup markup = readMarkup(html, at);
        if (markup.kind == Markup::Close) {
            for (int i = open.size() - 1; i >= 0; --i) {
                if (open.at(i) == markup.name) {
                    open.resize(i);
                    break;
                }
            }
        } else if (markup.kind == Markup::Open && !isChildless(markup.name)) {
            const int parent = allowedParentOf(markup.name, open);
            if (parent >= 0)
                open.resize(parent);
            else if ((markup.name == QLatin1String("p") || markup.name == QLatin1String("li")))
                while (!open.isEmpty() && open.last() == markup.name)
                    open.removeLast();
            open.append(markup.name);
            deepest = std::max(deepest, int(open.size()));
            if (deepest > stopAbove)
                return deepest;
        }
        at = markup.end < html.size() ? html.indexOf(QLatin1Char('<'), markup.end) : -1;
    }
    return deepest;
}

bool fitsLayout(const QString &html)
{
    return html.size() <= kMaxCharacters && depthOf(html, kMaxDepth) <= kMaxDepth;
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

} // namespace ZorRichTextBudget
