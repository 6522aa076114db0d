#include "zorocrpunctuation_p.h"
#include "zorocrtestboxes.h"
#include "zorocrtext.h"

#include <QtTest>

using namespace ZorOcr;
using ZorOcrTestBoxes::rectBox;

namespace {

const QString kComma = QString(QChar(0xFF0C));
const QString kStop = QString(QChar(0x3002));
const QString kColon = QString(QChar(0xFF1A));
const QString kHan = QString::fromUtf8("中文");
const QString kEllipsis2 = QString(2, QChar(0x2026));

TextBlock blockOfLines(const QVector<QRectF> &rects)
{
    TextBlock block;
    QRectF all;
    for (const QRectF &r : rects) {
        TextLine line;
        line.box = rectBox(r.x(), r.y(), r.width(), r.height());
        block.textLines.append(line);
        all = all.isNull() ? r : all.united(r);
    }
    if (!rects.isEmpty())
        block.box = rectBox(all.x(), all.y(), all.width(), all.height());
    return block;
}

} // namespace

Q_DECLARE_METATYPE(QVector<QRectF>)

class TestZorOcrText : public QObject
{
    Q_OBJECT
private slots:
    void punctuation_data();
    void punctuation();
    void connectToLine_data();
    void connectToLine();
    void blockAlignment_data();
    void blockAlignment();
    void singleLineAlignment_data();
    void singleLineAlignment();
    void paragraphLinesJoin_data();
    void paragraphLinesJoin();
};

void TestZorOcrText::punctuation_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("output");
    for (int type : { int(HalfWidth), int(FullWidth) }) {
        const QString mode = type == HalfWidth ? "half: " : "full: ";
        QTest::newRow(qPrintable(mode + "3。14")) << "3" + kStop + "14" << type << "3.14";
        QTest::newRow(qPrintable(mode + "1，000")) << "1" + kComma + "000" << type << "1,000";
        QTest::newRow(qPrintable(mode + "12：30")) << "12" + kColon + "30" << type << "12:30";
    }
    QTest::newRow("none: digit separators stay") << "3" + kStop + "14" << int(NoAction) << "3" + kStop + "14";
    QTest::newRow("full: 3.14 stays") << "3.14" << int(FullWidth) << "3.14";
    QTest::newRow("full: sentence") << "Hello, world." << int(FullWidth) << "Hello" + kComma + "world" + kStop;
    QTest::newRow("full: four stops") << "wait...." << int(FullWidth) << "wait" + kEllipsis2;
    QTest::newRow("full: contraction") << "don't" << int(FullWidth) << "don't";
    QTest::newRow("full: quoted word") << "say \"word\"" << int(FullWidth)
                                       << "say " + QString(QChar(0x201C)) + "word" + QString(QChar(0x201D));
    QTest::newRow("full: path") << "C:\\data" << int(FullWidth) << "C:\\data";
    QTest::newRow("full: file name") << "report.pdf" << int(FullWidth) << "report.pdf";
    QTest::newRow("full: url") << "see http://a.b/c?d" << int(FullWidth) << "see http://a.b/c?d";
    QTest::newRow("half: comma between Han") << QString::fromUtf8("中") + kComma + QString::fromUtf8("文") << int(HalfWidth)
                                             << QString::fromUtf8("中, 文");
    QTest::newRow("half: comma before a space") << "a" + kComma + " b" << int(HalfWidth) << "a, b";
    QTest::newRow("half: final stop") << QString::fromUtf8("好") + kStop << int(HalfWidth) << QString::fromUtf8("好.");
    QTest::newRow("half: ellipsis run") << QString(3, QChar(0x2026)) << int(HalfWidth) << "...";
    QTest::newRow("none: Han in parentheses") << "(" + kHan + ")" << int(NoAction)
                                              << QString(QChar(0xFF08)) + kHan + QString(QChar(0xFF09));
    QTest::newRow("none: Latin after Han") << kHan + "(abc)" << int(NoAction)
                                           << kHan + QString(QChar(0xFF08)) + "abc" + QString(QChar(0xFF09));
    QTest::newRow("none: Latin between Latin") << "x " + QString(QChar(0xFF08)) + "abc" + QString(QChar(0xFF09)) + " y"
                                               << int(NoAction) << "x (abc) y";
    QTest::newRow("none: unmatched after Han") << kHan + ")" << int(NoAction) << kHan + QString(QChar(0xFF09));
    QTest::newRow("type 7 acts as none") << "(" + kHan + ")" << 7 << QString(QChar(0xFF08)) + kHan + QString(QChar(0xFF09));
}

void TestZorOcrText::punctuation()
{
    QFETCH(QString, input);
    QFETCH(int, type);
    QFETCH(QString, output);
    QCOMPARE(PunctuationHandle(input, PunctuationType(type)), output);
}

void TestZorOcrText::connectToLine_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("joined");
    QTest::newRow("two English lines") << "the quick brown" << "fox jumps over" << "the quick brown fox jumps over";
    QTest::newRow("full stop") << "it ends." << "Next line" << "it ends.Next line";
    QTest::newRow("Han at the end") << QString::fromUtf8("ab 中") << "cd ef" << QString::fromUtf8("ab 中cd ef");
    QTest::newRow("one word with a trailing space") << "word " << "next one" << "word next one";
}

void TestZorOcrText::connectToLine()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, joined);
    QCOMPARE(ConnectToLine(first, second), joined);
}

void TestZorOcrText::blockAlignment_data()
{
    QTest::addColumn<QVector<QRectF>>("lines");
    QTest::addColumn<int>("alignment");
    QTest::newRow("no lines") << QVector<QRectF>{} << int(Center);
    QTest::newRow("one line") << QVector<QRectF>{ QRectF(0, 0, 100, 20) } << int(Center);
    QTest::newRow("second line degenerate") << QVector<QRectF>{ QRectF(0, 0, 100, 20), QRectF(0, 30, 0, 20) } << int(Left);
    QTest::newRow("centred") << QVector<QRectF>{ QRectF(0, 0, 400, 20), QRectF(100, 25, 200, 20), QRectF(50, 50, 300, 20) }
                             << int(Center);
    QTest::newRow("flush right") << QVector<QRectF>{ QRectF(0, 0, 400, 20), QRectF(40, 25, 360, 20), QRectF(80, 50, 320, 20) }
                                 << int(Right);
    QTest::newRow("first-line indent") << QVector<QRectF>{ QRectF(30, 0, 300, 20), QRectF(0, 25, 350, 20) } << int(Left);
    QTest::newRow("two lines, same end") << QVector<QRectF>{ QRectF(0, 0, 300, 20), QRectF(50, 25, 250, 20) } << int(Right);
    QTest::newRow("two lines, same both ends") << QVector<QRectF>{ QRectF(0, 0, 300, 20), QRectF(0, 25, 300, 20) } << int(Left);
}

void TestZorOcrText::blockAlignment()
{
    QFETCH(QVector<QRectF>, lines);
    QFETCH(int, alignment);
    QCOMPARE(ResolveTextAlignment(blockOfLines(lines)), alignment);
}

void TestZorOcrText::singleLineAlignment_data()
{
    QTest::addColumn<QVector<QRectF>>("neighbour");
    QTest::addColumn<QRectF>("single");
    QTest::addColumn<int>("alignment");
    const QVector<QRectF> above{ QRectF(0, 0, 400, 20), QRectF(0, 25, 300, 20) }; // left-aligned
    QTest::newRow("same left end") << QVector<QRectF>{ QRectF(0, 0, 400, 20) } << QRectF(0, 30, 200, 20) << int(Left);
    QTest::newRow("same right end") << QVector<QRectF>{ QRectF(0, 0, 400, 20) } << QRectF(200, 30, 200, 20) << int(Right);
    QTest::newRow("nothing near") << QVector<QRectF>{ QRectF(0, 0, 400, 20) } << QRectF(0, 400, 200, 20) << int(Center);
    QTest::newRow("below a left block of its width") << above << QRectF(0, 55, 400, 20) << int(Left);
}

void TestZorOcrText::singleLineAlignment()
{
    QFETCH(QVector<QRectF>, neighbour);
    QFETCH(QRectF, single);
    QFETCH(int, alignment);
    TextBlockList list;
    list.blocks << blockOfLines(neighbour) << blockOfLines({ single });
    ResolveTextAlignments(&list);
    QCOMPARE(list.blocks.last().textAlignment, alignment);
}

void TestZorOcrText::paragraphLinesJoin_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("joined");
    QTest::newRow("words") << "recognised words stay on" << "this computer" << "recognised words stay on this computer";
    QTest::newRow("trimmed words") << "stay on " << " this computer" << "stay on this computer";
    QTest::newRow("Chinese") << QString::fromUtf8("识别结果已") << QString::fromUtf8("复制到剪贴板")
                             << QString::fromUtf8("识别结果已复制到剪贴板");
    QTest::newRow("Chinese after a word") << "OCR" << QString::fromUtf8("文字识别") << QString::fromUtf8("OCR文字识别");
    QTest::newRow("Korean") << QString::fromUtf8("텍스트 인식") << QString::fromUtf8("결과") << QString::fromUtf8("텍스트 인식 결과");
}

// The lines of one paragraph read as its text: words at the ends of two
// lines stay two words; Chinese and Japanese, written without blanks, join.
void TestZorOcrText::paragraphLinesJoin()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, joined);
    TextBlock block = blockOfLines({ QRectF(10, 10, 300, 20), QRectF(10, 36, 200, 20) });
    block.textLines[0].text = first;
    block.textLines[1].text = second;
    QCOMPARE(block.getConcatenatedTextInReadingOrder(true, RightToLeft), joined);
    TextBlockList list;
    list.blocks.append(block);
    QCOMPARE(list.getText(Auto, NoAction, RightToLeft), joined);
}

QTEST_GUILESS_MAIN(TestZorOcrText)
#include "test_zorocrtext.moc"
