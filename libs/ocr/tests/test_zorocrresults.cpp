#include "zorocrmodels.h"
#include "zorocrobject.h"
#include "zorocrrunner_p.h"
#include "zorocrtestpages.h"
#include "zorocrtesttext.h"
#include "zorocrtestthreads.h"
#include "zormodelrunner.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorOcr;

// The whole request (detection, layout, recognition, block colours) over
// pictures drawn here gives exactly the results kept in data/results: a
// change to memory use or speed must not move a box, a colour or a character.
// ZORBEL_OCR_RESULTS_OUT=<folder> writes the results there instead of
// comparing them (to renew the kept files after a deliberate change).
class TestZorOcrResults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sameResultsAsKept_data();
    void sameResultsAsKept();
};

namespace {

QImage mixedPage()
{
    QImage image(1000, 420, QImage::Format_RGB888);
    image.fill(QColor(38, 40, 46));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(QColor(230, 230, 230));
    int y = 82;
    for (const char *line : { "设置 Settings", "保存截图 Save screenshot", "快捷键 Ctrl+Shift+A", "确定 OK 取消 Cancel" }) {
        painter.drawText(48, y, QString::fromUtf8(line));
        y += 44;
    }
    return image;
}

QImage columnsPage()
{
    const QString text = QStringLiteral("Each column of text reads from top to bottom before the next column starts, "
                                        "and recognised words stay on this computer so private documents remain private.");
    return ZorOcrTestPages::twoColumnPage(QStringLiteral("Quarterly Review"), { text, text }, { text },
                                          QStringLiteral("Page 1 of 1"))
        .image;
}

// Taller than one detection tile, so the page is read in overlapping tiles.
QImage longPage()
{
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("Line %1 of a long screenshot with pinned windows").arg(i + 1);
    return ZorOcrTestText::render(lines, { QStringLiteral("DejaVu Sans"), 24, QColor(20, 20, 20), QColor(250, 250, 250) },
                                  QSize(900, 2000));
}

QString point(const QPointF &p)
{
    return QStringLiteral("%1,%2").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1);
}

// One row per block and per line: corners, colours, text.
QStringList describe(const TextBlockList &list)
{
    QStringList rows;
    for (const TextBlock &block : list.blocks) {
        QStringList corners;
        for (const QPointF &p : block.box)
            corners << point(p);
        rows << QStringLiteral("block %1 fg %2 bg %3")
                    .arg(corners.join(' '), block.foregroundColor.name(), block.backgroundColor.name());
        for (const TextLine &line : block.textLines) {
            QStringList lineCorners;
            for (const QPointF &p : line.box)
                lineCorners << point(p);
            rows << QStringLiteral("  line %1 | %2").arg(lineCorners.join(' '), line.text);
        }
    }
    return rows;
}

QStringList readPage(const QImage &image)
{
    ZorOcrObject object(image, ZorOcrTestText::shippedModelParams(), DetLayoutRec);
    QSignalSpy finished(&object, &ZorOcrObject::sigZorOcrRecFinished);
    QSignalSpy failed(&object, &ZorOcrObject::sigError);
    if (!finished.wait(zorTestCeiling(600000)) || !failed.isEmpty())
        return { QStringLiteral("no result: ") + object.getError().toString() };
    return describe(object.getLayoutResult());
}

// A 4K desktop in 12 px type: read at a reduced scale, where small text
// would be the first to merge or vanish.
QImage largeScreen()
{
    ZorOcrTestPages::PanelStyle style;
    style.rowsPerPanel = 8;
    return ZorOcrTestPages::panelScreen(style).image;
}

// Whether a space is read between a Chinese word and a Latin one rests on
// the last bits of the processor's 8-bit sums (an AMD EPYC with VNNI reads
// "保存截图Save" where others read "保存截图 Save"); every other character,
// box and colour is the same on every processor.
QStringList withoutSpacesBetweenScripts(QStringList rows)
{
    static const QRegularExpression between(QStringLiteral("(?<=[\\x{3400}-\\x{9fff}]) (?=[A-Za-z0-9])|"
                                                           "(?<=[A-Za-z0-9]) (?=[\\x{3400}-\\x{9fff}])"));
    for (QString &row : rows)
        row.remove(between);
    return rows;
}

} // namespace

// The kept results are lines read without the paragraph model, which the
// engine finds beside the program only: a model put beside the test
// programs while this one runs would change them.
void TestZorOcrResults::initTestCase()
{
    const QString model = ZorOcrRunner::findParagraphModel();
    QVERIFY2(model.isEmpty(), qPrintable(QStringLiteral("a paragraph model beside the tests: ") + model));
}

// A picture is read in the same tiles and the same batches at any thread
// count, so one machine's results are every machine's (but for the spaces
// above): each picture at 1, 2 and 8 threads gives the kept results. Recognition reads its 8-bit model,
// which reads these pictures as the float model did.
void TestZorOcrResults::sameResultsAsKept_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("threads");
    for (const int threads : { 1, 2, 8 }) {
        QTest::addRow("mixed, %d threads", threads) << mixedPage() << QStringLiteral("mixed") << threads;
        QTest::addRow("columns, %d threads", threads) << columnsPage() << QStringLiteral("columns") << threads;
        QTest::addRow("long, %d threads", threads) << longPage() << QStringLiteral("long") << threads;
        QTest::addRow("4k, %d threads", threads) << largeScreen() << QStringLiteral("4k") << threads;
    }
}

void TestZorOcrResults::sameResultsAsKept()
{
    QFETCH(QImage, image);
    QFETCH(QString, name);
    QFETCH(int, threads);
    const ZorOcrTestThreads::ThreadLimit limit(threads);
    if (ZorModelRunner::threadCount() != threads)
        QSKIP("fewer CPUs than threads");
    image.save(QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath()))
                   .filePath(QStringLiteral("ocr-results-%1.png").arg(QFileInfo(name).fileName())));
    const QStringList rows = readPage(image);
    const QString out = qEnvironmentVariable("ZORBEL_OCR_RESULTS_OUT");
    if (!out.isEmpty()) {
        QVERIFY(QDir(out).mkpath(QFileInfo(name).path()));
        QFile file(QDir(out).filePath(name + QStringLiteral(".txt")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(rows.join('\n').toUtf8() + '\n');
        QSKIP("results written, not compared");
    }
    QFile kept(QStringLiteral(ZORBEL_TEST_DATA_DIR "/results/%1.txt").arg(name));
    QVERIFY2(kept.open(QIODevice::ReadOnly), qPrintable(kept.fileName()));
    const QStringList expected = QString::fromUtf8(kept.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(withoutSpacesBetweenScripts(rows), withoutSpacesBetweenScripts(expected));
}

QTEST_MAIN(TestZorOcrResults)
#include "test_zorocrresults.moc"
