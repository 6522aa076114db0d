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
    // Not mended yet: the model's own reading of 300 dpi serif ("O" with no
    // doubt of "0", "fles"), and detection cutting a line of wide-set
    // monospace in two at a blank. Processors' 8-bit kernels differ in the
    // last digits, so one of these may come out right on another.
    static const QHash<QString, const char *> notMended{
        { QStringLiteral("DejaVu Serif 42 px, line 3"), "the model reads \"O\" with no doubt of \"0\"" },
        { QStringLiteral("DejaVu Serif 42 px, line 5"), "the model reads \"fles\"" },
        { QStringLiteral("DejaVu Sans Mono 13 px, line 1"), "detection cuts the line at the blank" },
        { QStringLiteral("DejaVu Sans Mono 42 px, line 3"), "detection cuts the line at the blank" },
    };
    const QString text = readText(image).trimmed();
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QByteArray why = QByteArray(notMended.value(tag)) + ": read \"" + text.toUtf8().replace('\n', "\\n") + '"';
    if (text != line && notMended.contains(tag))
        QEXPECT_FAIL("", why.constData(), Continue);
    QCOMPARE(text, line);
}

QTEST_MAIN(TestZorOcrSymbols)
#include "test_zorocrsymbols.moc"
