// Packages built here that push one reader limit each: elements nested far
// deeper than any spreadsheet nests them, a styles part of millions of
// formats, a lone cell far down the sheet. Each loads (or saves) in a child
// process limited to 1 GiB of address space, ends normally, and stays under
// a peak of resident memory far below that limit.

#include "zortablerectestpackage.h"
#include "zortesttime.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace ZorTableRecTestPackage;

constexpr int kDeep = 80000;

QByteArray nested(const QByteArray &inner)
{
    return QByteArray("<x>").repeated(kDeep) + inner + QByteArray("</x>").repeated(kDeep);
}

QByteArray stylesPart(const QByteArray &content)
{
    return "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + content
        + "</styleSheet>";
}

QByteArray withPart(const QString &path, const QByteArray &bytes, const QByteArray &sheetData)
{
    return oneSheet(worksheet(sheetData), {{path, bytes}});
}

const QString kSharedStrings = QStringLiteral("xl/sharedStrings.xml");
const QString kStyles = QStringLiteral("xl/styles.xml");

} // namespace

class TestWorkbookLimits : public QObject
{
    Q_OBJECT

private slots:
    void limits_data();
    void limits();

private:
    QTemporaryDir m_folder;
};

void TestWorkbookLimits::limits_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QByteArray>("warning");
    QTest::addColumn<int>("peakMiB");
    // "loaded <sheets> <rows> <columns> <ranges>", as workbook_probe prints it.
    QTest::newRow("80,000 nested elements in a shared string")
        << withPart(kSharedStrings,
                    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>"
                        + nested("deep") + "</t></si></sst>",
                    "<c r=\"A1\" t=\"s\"><v>0</v></c>")
        << "load" << QByteArray("loaded 1 1 1 0") << QByteArray("nested too deep") << 128;
    QTest::newRow("80,000 nested elements in a value")
        << oneSheet(worksheet("<c r=\"A1\"><v>" + nested("1") + "</v></c>")) << "load"
        << QByteArray("loaded 1 1 1 0") << QByteArray("nested too deep") << 128;
    QTest::newRow("80,000 nested elements in an inline string")
        << oneSheet(worksheet("<c r=\"A1\" t=\"inlineStr\"><is><t>" + nested("deep") + "</t></is></c>")) << "load"
        << QByteArray("loaded 1 1 1 0") << QByteArray("nested too deep") << 128;
    QTest::newRow("80,000 nested elements in the styles, saved with borders")
        << withPart(kStyles, stylesPart("<cellXfs count=\"1\"><xf/></cellXfs><extLst>" + nested(QByteArray()) + "</extLst>"),
                    "<c r=\"A1\" s=\"0\"><v>1</v></c>")
        << "save" << QByteArray("failed") << QByteArray("xlsx styles part") << 128;
    QTest::newRow("12 million cell formats")
        << withPart(kStyles, stylesPart("<cellXfs>" + QByteArray("<xf/>").repeated(12000000) + "</cellXfs>"),
                    "<c r=\"A1\" s=\"1\"><v>1</v></c>")
        << "load" << QByteArray("failed") << QByteArray("xlsx styles part") << 256;
    QTest::newRow("one cell in row 1,000,000")
        << oneSheet(worksheet("<c r=\"A1000000\"><v>1</v></c>")) << "load" << QByteArray("loaded 1 1000000 1 0")
        << QByteArray() << 128;
    QTest::newRow("one cell in column 16,384")
        << oneSheet(worksheet("<c r=\"XFD1\"><v>1</v></c>")) << "load" << QByteArray("loaded 1 1 16384 0")
        << QByteArray() << 128;
}

void TestWorkbookLimits::limits()
{
    QFETCH(QByteArray, package);
    QFETCH(QString, mode);
    QFETCH(QByteArray, result);
    QFETCH(QByteArray, warning);
    QFETCH(int, peakMiB);
    QVERIFY(m_folder.isValid());
    const QString source = m_folder.filePath(QStringLiteral("source.xlsx"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(package), qint64(package.size()));
    file.close();

    QStringList arguments{QStringLiteral("--as=1073741824"),
                          QCoreApplication::applicationDirPath() + QStringLiteral("/workbook_probe"), mode, source};
    if (mode == QLatin1String("save"))
        arguments << m_folder.filePath(QStringLiteral("saved.xlsx"));
    QProcess child;
    child.start(QStringLiteral("prlimit"), arguments);
    QVERIFY(child.waitForFinished(zorTestCeiling(240000)));
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, errors.right(2000).constData());
    QCOMPARE(child.readAllStandardOutput().trimmed(), result);
    if (!warning.isEmpty())
        QVERIFY2(errors.contains(warning), errors.right(2000).constData());
    const QRegularExpressionMatch peak =
        QRegularExpression(QStringLiteral("peak-kib (\\d+)")).match(QString::fromLatin1(errors));
    QVERIFY2(peak.hasMatch(), errors.right(2000).constData());
    const qint64 peakKiB = peak.captured(1).toLongLong();
    qInfo("peak resident memory: %lld MiB", peakKiB / 1024);
    QVERIFY2(peakKiB < qint64(peakMiB) * 1024, qPrintable(QStringLiteral("%1 KiB").arg(peakKiB)));
}

QTEST_GUILESS_MAIN(TestWorkbookLimits)
#include "test_workbook_limits.moc"
