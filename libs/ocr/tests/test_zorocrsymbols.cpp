#include "zorocrmodelfiles_p.h"
#include "zorocrmodels.h"
#include "zorocrobject.h"
#include "zorocrtesttext.h"

#include <QtTest>

using namespace ZorOcr;

// What documents are full of and a reader easily gets wrong: the blank after
// a comma or a point, an option's one or two dashes, a zero beside letters,
// digit groups. Lines drawn with the fonts the system ships, at a screen's
// size and at a 300 dpi page's, read through the real models and the whole
// request, as the text a user copies.
class TestZorOcrSymbols : public QObject
{
    Q_OBJECT
private slots:
    void readsSymbolsAsDrawn_data();
    void readsSymbolsAsDrawn();
};

namespace {

const QStringList kLines{
    QStringLiteral("-A, --catenate"),
    QStringLiteral("cat -vkpf notes.txt"),
    QStringLiteral("exit status 0 on success"),
    QStringLiteral("Open 10 files, OK"),
    QStringLiteral("about 1,000 files, e.g. this one"),
};

QString readText(const QImage &image)
{
    ZorOcrObject object(image, ZorOcrTestText::shippedModelParams(), DetLayoutRec);
    QEventLoop loop;
    QObject::connect(&object, &ZorOcrObject::sigZorOcrRecFinished, &loop, &QEventLoop::quit);
    QObject::connect(&object, &ZorOcrObject::sigError, &loop, &QEventLoop::quit);
    if (!object.hasError())
        loop.exec();
    if (object.hasError())
        return object.getError().toString();
    return object.getLayoutResult().getText(Auto, NoAction, RightToLeft);
}

// The rows the reader does not get right yet: why, and what it reads on
// each class of processor (the 8-bit kernels with and without VNNI sum
// differently in the last digits); null where no reading was seen yet.
struct NotMended
{
    const char *tag;
    const char *why;
    const char *withoutVnni;
    const char *withVnni;
};

const NotMended kNotMended[] = {
    { "DejaVu Sans Mono 13 px, line 1", "detection cuts the line at the blank", "-A,\n--catenate", nullptr },
};

const NotMended *notMended(const QString &tag)
{
    for (const NotMended &row : kNotMended) {
        if (tag == QLatin1String(row.tag))
            return &row;
    }
    return nullptr;
}

} // namespace

void TestZorOcrSymbols::readsSymbolsAsDrawn_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QString>("line");
    const struct
    {
        const char *family;
        int pixelSize;
    } styles[] = { { "DejaVu Sans", 13 },      { "DejaVu Sans", 20 },      { "DejaVu Sans", 42 },
                   { "DejaVu Serif", 13 },     { "DejaVu Serif", 20 },     { "DejaVu Serif", 42 },
                   { "DejaVu Sans Mono", 13 }, { "DejaVu Sans Mono", 20 }, { "DejaVu Sans Mono", 42 } };
    for (const auto &style : styles) {
        for (int i = 0; i < kLines.size(); ++i) {
            QTest::addRow("%s %d px, line %d", style.family, style.pixelSize, i + 1)
                << QString::fromLatin1(style.family) << style.pixelSize << kLines.at(i);
        }
    }
}

void TestZorOcrSymbols::readsSymbolsAsDrawn()
{
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(QString, line);
    const QImage image = ZorOcrTestText::render({ line }, { family, pixelSize, QColor(20, 20, 20), QColor(252, 252, 250) },
                                                QSize(std::max(320, pixelSize * 24), pixelSize * 4));
    image.save(QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath()))
                   .filePath(QStringLiteral("ocr-symbols-%1.png").arg(QTest::currentDataTag()).replace(' ', '_')));
    const QString text = readText(image).trimmed();
    const NotMended *known = notMended(QString::fromLatin1(QTest::currentDataTag()));
    if (!known) {
        QCOMPARE(text, line);
        return;
    }
    // A row not mended yet reads as it was seen to read on this class of
    // processor, so that a mend shows as much as a new misreading does.
    const bool vnni = cpuHasVnni();
    const char *seen = vnni ? known->withVnni : known->withoutVnni;
    const QString shown = QString(text).replace('\n', QStringLiteral("\\n"));
    if (!seen) {
        // Not seen on this class yet: the right line would be a mend.
        const QByteArray why = QStringLiteral("%1; read \"%2\" with%3 VNNI, a reading not kept yet")
                                   .arg(QString::fromLatin1(known->why), shown, vnni ? "" : "out")
                                   .toUtf8();
        QEXPECT_FAIL("", why.constData(), Continue);
        QCOMPARE(text, line);
        return;
    }
    const QString expected = QString::fromUtf8(seen);
    QVERIFY2(text == expected,
             qPrintable(QStringLiteral("%1: read \"%2\", where processors with%3 VNNI read \"%4\"%5")
                            .arg(QString::fromLatin1(known->why), shown, vnni ? "" : "out",
                                 QString(expected).replace('\n', QStringLiteral("\\n")),
                                 text == line ? QStringLiteral(": read right, mended") : QString())));
}

QTEST_MAIN(TestZorOcrSymbols)
#include "test_zorocrsymbols.moc"
