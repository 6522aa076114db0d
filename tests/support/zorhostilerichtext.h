#pragma once

// Outside text that Qt's rich-text readers take seconds or forever to lay
// out, and ordinary rich text beside it: the rows every road that lays out
// outside rich text is tested with. Each value says whether it is HTML or
// Markdown and whether it must still show formatted.

#include "zoreventloopstallprobe.h"
#include "zortesttime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <sys/stat.h>
#include <utility>

// What showing one of these texts may cost the road's own GUI thread: the
// processor time it spends from the call that shows the text to the first
// paint (Qt's readers, its layout and shaping, the painting), and the most
// it spends between two turns of its event loop meanwhile. A busy machine
// lengthens only the wait for a processor, which neither counts, and runs
// the same work less than twice as slowly: each road within the budget
// spends a few hundred milliseconds at most on the largest text, while
// without it Qt's layout took more than a second (marks) up to minutes.
constexpr int kZorHostileTextLayoutCpuMs = 1000;
// The wall clock only guards against a hang, before the time scale.
constexpr int kZorHostileTextShowsWithinMs = 30000;

// The GUI thread's account of showing one text, from its construction.
class ZorHostileTextShowing
{
public:
    ZorHostileTextShowing()
        : m_startCpuNs(ZorEventLoopStallProbe::threadCpuNs())
    {
        m_wall.start();
    }

    qint64 cpuMs() const { return (ZorEventLoopStallProbe::threadCpuNs() - m_startCpuNs) / 1000000; }

    // Empty within the bounds, else what the road spent on `what`; the
    // figures go to the test's log either way.
    QString fault(const QString &what)
    {
        const qint64 cpu = cpuMs();
        const qint64 wall = m_wall.elapsed();
        const qint64 stallCpu = m_probe.longestStallCpuMs();
        const qint64 stall = m_probe.longestStallMs();
        const QString figures = QStringLiteral("%1: %2 ms of the GUI thread's processor time, %3 ms at most between two turns "
                                   "of its event loop (%4 ms by the clock); %5 ms by the clock in all")
                        .arg(what)
                        .arg(cpu)
                        .arg(stallCpu)
                        .arg(stall)
                        .arg(wall);
        qInfo("%s", qPrintable(figures));
        if (cpu >= kZorHostileTextLayoutCpuMs || stallCpu >= kZorHostileTextLayoutCpuMs
            || wall >= zorTestCeiling(kZorHostileTextShowsWithinMs))
            return figures;
        return QString();
    }

private:
    qint64 m_startCpuNs;
    QElapsedTimer m_wall;
    ZorEventLoopStallProbe m_probe;
};

struct ZorHostileRichText {
    // Plain: text with no markup, given to the road as it is.
    enum Kind { Html, Markdown, Plain };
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
    // Marks on one character: Qt shapes a character and its marks as one
    // cluster, in time that grows faster than the marks' number.
    const auto marks = [](int count, const QVector<uint> &kinds) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QString::fromUcs4(&kinds.at(i % kinds.size()), 1);
        return text;
    };
    // Accents, Hebrew points, a Devanagari nukta, an enclosing circle, a kana
    // voicing mark, half marks, extended and supplementary accents, a Thai
    // vowel, a musical mark and a variation selector beyond the first plane,
    // a joiner.
    const QVector<uint> acute{0x0301};
    const QVector<uint> mixed{0x0301, 0x05B0, 0x093C, 0x20DD, 0x3099, 0xFE20, 0x1AB0,
                              0x1DC0, 0x0E31, 0x1D167, 0xE0100, 0x200D};
    for (const int count : {1, 30, 31, 1000, 20000, 200000}) {
        for (const auto &kind : {std::make_pair("U+0301", &acute), std::make_pair("mixed", &mixed)}) {
            for (const bool onLetter : {true, false}) {
                static QVector<QByteArray> names;
                names.append(QStringLiteral("%1 %2 marks %3").arg(count).arg(QLatin1String(kind.first),
                                           onLetter ? QStringLiteral("on a letter") : QStringLiteral("on nothing"))
                                 .toUtf8());
                values.append({names.last().constData(), H::Plain,
                               (onLetter ? QStringLiteral("a") : QString()) + marks(count, *kind.second),
                               count <= 30});
            }
        }
    }
    const auto zalgo = [&marks, &mixed](int letters, int each) {
        QString text;
        for (int i = 0; i < letters; ++i)
            text += QLatin1Char(i % 6 == 5 ? ' ' : 'a' + i % 26) + marks(each, mixed);
        return text;
    };
    values.append({"Zalgo, 5 letters of 40,000 marks each", H::Plain, zalgo(5, 40000), false});
    values.append({"Zalgo, 60 letters of 3,000 marks each", H::Plain, zalgo(60, 3000), false});
    values.append({"200 marks on nothing, 1,000 lines", H::Plain,
                   (marks(200, mixed) + QLatin1Char('\n')).repeated(1000), false});
    values.append({"200,000 marks on a letter in HTML", H::Html,
                   QStringLiteral("<p><b>bold</b> a") + marks(200000, acute) + QStringLiteral("</p>"), false});
    values.append({"1,000 marks on each of 100 letters in HTML", H::Html,
                   QStringLiteral("<p>") + (QStringLiteral("a<b>") + marks(1000, mixed) + QStringLiteral("</b> ")).repeated(100)
                       + QStringLiteral("</p>"),
                   false});
    values.append({"1,000 marks on a letter in Markdown", H::Markdown,
                   QStringLiteral("**bold** a") + marks(1000, mixed), false});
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
