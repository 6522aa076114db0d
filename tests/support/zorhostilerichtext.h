#pragma once

// Outside text that Qt's rich-text readers take seconds or forever to lay
// out, and ordinary rich text beside it: the rows every road that lays out
// outside rich text is tested with. Each value says whether it is HTML or
// Markdown and whether it must still show formatted.

#include <QString>
#include <QVector>

// How long a road may take to show one of these texts, before the time
// scale: each road laid out within its budget shows the largest in a few
// hundred milliseconds, while without the budget it took 18 s or more (up to
// minutes). The bound sits far from both, so a busy machine stays under it
// and the fault always goes over it.
constexpr int kZorHostileTextShowsWithinMs = 4000;

struct ZorHostileRichText {
    enum Kind { Html, Markdown };
    const char *name;
    Kind kind;
    QString text;
    bool keptRich; // within the budget: laid out as written
};

inline QVector<ZorHostileRichText> zorHostileRichTexts(int depth = 30000)
{
    const auto nested = [](const QString &open, const QString &inner, const QString &close, int levels) {
        return open.repeated(levels) + inner + close.repeated(levels);
    };
    using H = ZorHostileRichText;
    return {
        {"ordinary HTML", H::Html,
         QStringLiteral("<html><body><h2>Notes</h2><p><b>bold</b> and <i>italic</i></p><ul><li>one</li></ul></body>"
                        "</html>"),
         true},
        {"ordinary Markdown", H::Markdown,
         QStringLiteral("## What's new\n\n- **Scrolling capture** keeps the header\n  - nested *once*\n\n> quoted "
                        "[link](https://zorbel.example)\n\n1. first\n2. second\n\n<b>raw</b> HTML"),
         true},
        {"deeply nested HTML", H::Html,
         QStringLiteral("<html><body>") + nested(QStringLiteral("<div>"), QStringLiteral("x"), QStringLiteral("</div>"), depth)
             + QStringLiteral("</body></html>"),
         false},
        {"deeply nested inline HTML", H::Html,
         nested(QStringLiteral("<span>"), QStringLiteral("x"), QStringLiteral("</span>"), depth), false},
        {"huge flat HTML", H::Html, QStringLiteral("<p>para</p>").repeated(depth * 10), false},
        {"HTML nested deep in Markdown", H::Markdown,
         QStringLiteral("<div>\n") + nested(QStringLiteral("<div>"), QStringLiteral("x"), QStringLiteral("</div>"), depth)
             + QStringLiteral("\n</div>"),
         false},
        {"inline HTML nested deep in Markdown", H::Markdown,
         QStringLiteral("Notes ")
             + nested(QStringLiteral("<span>"), QStringLiteral("x"), QStringLiteral("</span>"), depth),
         false},
        {"Markdown emphasis nested deep", H::Markdown,
         nested(QStringLiteral("*_"), QStringLiteral("x"), QStringLiteral("_*"), depth), false},
        {"Markdown links nested deep", H::Markdown,
         nested(QStringLiteral("["), QStringLiteral("x"), QStringLiteral("](u)"), depth), false},
        {"Markdown block quotes nested deep", H::Markdown, QStringLiteral("> ").repeated(depth) + QStringLiteral("x"),
         false},
        {"Markdown lists nested deep", H::Markdown, QStringLiteral("- ").repeated(depth) + QStringLiteral("x"), false},
        {"Markdown quoted lists nested deep", H::Markdown, QStringLiteral("> 1. ").repeated(depth) + QStringLiteral("x"),
         false},
        {"huge flat Markdown", H::Markdown, QStringLiteral("- item *one*\n").repeated(depth), false},
    };
}
