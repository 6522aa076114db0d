#pragma once

// Outside text that Qt's rich-text readers take seconds or forever to lay
// out, and ordinary rich text beside it: the rows every road that lays out
// outside rich text is tested with. Each value says whether it is HTML or
// Markdown and whether it must still show formatted.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <sys/stat.h>
#include <utility>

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

// Local files outside text may name as a picture or a style sheet: a FIFO
// (reading it waits for good), a device without end, a large file. Made once
// per test program, in a folder of its own.
struct ZorHostileLocalFiles {
    QString fifo;
    QString device = QStringLiteral("/dev/zero");
    QString large;
};

inline const ZorHostileLocalFiles &zorHostileLocalFiles()
{
    static QTemporaryDir folder;
    static const ZorHostileLocalFiles files = [] {
        ZorHostileLocalFiles made;
        made.fifo = QDir(folder.path()).filePath(QStringLiteral("fifo.png"));
        ::mkfifo(QFile::encodeName(made.fifo).constData(), 0600);
        made.large = QDir(folder.path()).filePath(QStringLiteral("large.png"));
        QFile large(made.large);
        if (large.open(QIODevice::WriteOnly))
            large.resize(qint64(512) << 20); // sparse: no room taken
        return made;
    }();
    return files;
}

inline QVector<ZorHostileRichText> zorHostileRichTexts(int depth = 30000)
{
    const auto nested = [](const QString &open, const QString &inner, const QString &close, int levels) {
        return open.repeated(levels) + inner + close.repeated(levels);
    };
    using H = ZorHostileRichText;
    QVector<ZorHostileRichText> values{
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
    const auto tables = [&nested](int levels) {
        return nested(QStringLiteral("<table><tr><td>"), QStringLiteral("<b>bold</b>"),
                      QStringLiteral("</td></tr></table>"), levels);
    };
    // Tables in tables: the layout's time doubles with each level.
    for (const int levels : {1, 2, 4, 5, 8, 16, 20, 24, 32, 40}) {
        static QVector<QByteArray> names;
        names.append(QStringLiteral("tables nested %1 deep").arg(levels).toUtf8());
        values.append({names.last().constData(), H::Html, tables(levels), levels <= 4});
    }
    values.append({"cells closing their rows, 5,000 times", H::Html, QStringLiteral("<td>cell</tr>").repeated(5000), false});
    values.append({"tables nested 20 deep in Markdown", H::Markdown, QStringLiteral("Notes\n\n") + tables(20), false});
    values.append({"8,000 inline tags in Markdown", H::Markdown, QStringLiteral("<b>x</b> ").repeated(8000), false});
    values.append({"8,000 references in Markdown", H::Markdown, QStringLiteral("&amp; ").repeated(8000), false});
    // What the text names from the local disk: none of it is read.
    const ZorHostileLocalFiles &files = zorHostileLocalFiles();
    for (const auto &file : {std::make_pair("a FIFO", files.fifo), std::make_pair("a device", files.device),
                             std::make_pair("a large file", files.large)}) {
        static QVector<QByteArray> names;
        const QString what = QLatin1String(file.first);
        names.append(QStringLiteral("an image of %1").arg(what).toUtf8());
        values.append({names.last().constData(), H::Html,
                       QStringLiteral("<p><b>bold</b>, see <img src=\"%1\"> here</p>").arg(file.second), true});
        names.append(QStringLiteral("a style sheet of %1").arg(what).toUtf8());
        values.append({names.last().constData(), H::Html,
                       QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\"></head><body><p><b>bold</b></p></body>"
                                      "</html>")
                           .arg(file.second),
                       true});
        names.append(QStringLiteral("a background of %1").arg(what).toUtf8());
        values.append({names.last().constData(), H::Html,
                       QStringLiteral("<table background=\"%1\"><tr><td style=\"background-image: url(%1)\"><b>bold</b></td>"
                                      "</tr></table>")
                           .arg(file.second),
                       true});
        names.append(QStringLiteral("a Markdown image of %1").arg(what).toUtf8());
        values.append({names.last().constData(), H::Markdown, QStringLiteral("**bold**, see ![x](%1) here").arg(file.second), true});
        names.append(QStringLiteral("a relative image name of %1").arg(what).toUtf8());
        values.append({names.last().constData(), H::Html,
                       QStringLiteral("<p><b>bold</b> <img src=\"%1\"></p>").arg(QDir::current().relativeFilePath(file.second)),
                       true});
    }
    return values;
}
