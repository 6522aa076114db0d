// Finding the image characters behind a selection of the shown text, under
// each layout and with spaces removed.

#include "ocrtexthighlightmatcher.h"

#include <QtTest>

namespace {

// Lines of blocks; every character gets the next character index, except
// the characters listed as zero-width.
OcrTextHighlightMatcher build(const QList<QStringList> &blocks, const QList<int> &zeroWidth = {})
{
    OcrTextHighlightMatcher matcher;
    int character = 0;
    int line = 0;
    int position = 0;
    for (int b = 0; b < blocks.size(); ++b) {
        for (const QString &text : blocks[b]) {
            for (const QChar c : text) {
                const bool none = zeroWidth.contains(position++);
                matcher.addCharacter(c, none ? -1 : character, line, b);
                if (!none)
                    ++character;
            }
            ++line;
        }
    }
    return matcher;
}

} // namespace

using Blocks = QList<QStringList>;
Q_DECLARE_METATYPE(Blocks)

class TestOcrTextHighlightMatcher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void removeHorizontalSpaces();
    void match_data();
    void match();
    void zeroWidthCharacters();
};

void TestOcrTextHighlightMatcher::removeHorizontalSpaces()
{
    QCOMPARE(OcrTextHighlightMatcher::removeHorizontalSpaces(QStringLiteral("a b\tc\n d")), QStringLiteral("abc\nd"));
    QCOMPARE(OcrTextHighlightMatcher::removeHorizontalSpaces(QString::fromUtf16(u"x\u00a0y\u3000z\u2029")),
             QStringLiteral("xyz"));
}

void TestOcrTextHighlightMatcher::match_data()
{
    QTest::addColumn<Blocks>("blocks");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("removeSpaces");
    QTest::addColumn<QList<int>>("expected");

    const Blocks twoLines{{QStringLiteral("abc"), QStringLiteral("def")}};
    QTest::newRow("auto joins lines without separator") << twoLines << "cd" << 0 << false << QList<int>{2, 3};
    QTest::newRow("auto trims lines") << Blocks{{QStringLiteral(" ab "), QStringLiteral("cd")}} << "bc" << 0 << false
                                      << QList<int>{2, 4};
    QTest::newRow("one paragraph needs the space") << twoLines << "c d" << 1 << false << QList<int>{2, 3};
    QTest::newRow("one paragraph without the space") << twoLines << "cd" << 1 << false << QList<int>{};
    QTest::newRow("one paragraph, spaces removed") << twoLines << "cd" << 1 << true << QList<int>{2, 3};
    QTest::newRow("line by line with a paragraph break") << twoLines << QString::fromUtf16(u"c\u2029d") << 2 << false
                                                         << QList<int>{2, 3};
    QTest::newRow("line by line with CR LF") << twoLines << "c\r\nd" << 2 << false << QList<int>{2, 3};
    QTest::newRow("never across blocks") << Blocks{{QStringLiteral("abc")}, {QStringLiteral("def")}} << "cd" << 0
                                         << false << QList<int>{};
    QTest::newRow("every occurrence") << Blocks{{QStringLiteral("word and word")}} << "word" << 0 << false
                                      << QList<int>{0, 1, 2, 3, 9, 10, 11, 12};
    QTest::newRow("occurrences do not overlap") << Blocks{{QStringLiteral("aaa")}} << "aa" << 0 << false
                                                << QList<int>{0, 1};
    QTest::newRow("case matters") << Blocks{{QStringLiteral("text")}} << "Text" << 0 << false << QList<int>{};
    QTest::newRow("full-width comma selected") << Blocks{{QStringLiteral("a,b")}} << QString::fromUtf16(u"a\uff0cb")
                                               << 0 << false << QList<int>{0, 1, 2};
    QTest::newRow("full-width comma recognised") << Blocks{{QString::fromUtf16(u"a\uff0cb")}} << "a,b" << 0 << false
                                                 << QList<int>{0, 1, 2};
    QTest::newRow("empty selection") << twoLines << "" << 0 << false << QList<int>{};
    QTest::newRow("spaces removed on both sides") << Blocks{{QStringLiteral("a b c")}} << "bc" << 0 << true
                                                  << QList<int>{2, 4};
}

void TestOcrTextHighlightMatcher::match()
{
    QFETCH(Blocks, blocks);
    QFETCH(QString, selected);
    QFETCH(int, layout);
    QFETCH(bool, removeSpaces);
    QFETCH(QList<int>, expected);
    QCOMPARE(build(blocks).match(selected, ZorOcr::LayoutType(layout), removeSpaces), expected);
}

void TestOcrTextHighlightMatcher::zeroWidthCharacters()
{
    // "b" has no width: never highlighted, the characters after it still are.
    const OcrTextHighlightMatcher matcher = build({{QStringLiteral("abcd")}}, {1});
    QCOMPARE(matcher.match(QStringLiteral("abcd"), ZorOcr::Auto, false), (QList<int>{0, 1, 2}));
}

QTEST_MAIN(TestOcrTextHighlightMatcher)
#include "test_ocrtexthighlightmatcher.moc"
