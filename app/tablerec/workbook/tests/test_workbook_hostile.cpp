// Hostile packages (made by make_hostile_fixtures.py) load in a child
// process limited to 1 GiB of address space: each is refused or clipped to
// the sheet limits, and none crashes the process.

#include "zortesttime.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestWorkbookHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void load_data();
    void load();

private:
    QTemporaryDir m_folder;
};

void TestWorkbookHostile::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QProcess script;
    script.start(QStringLiteral(ZORBEL_SYSTEM_PYTHON),
                 {QStringLiteral(ZORBEL_HOSTILE_FIXTURE_SCRIPT), m_folder.path()});
    QVERIFY(script.waitForFinished(zorTestCeiling(240000)));
    QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
}

void TestWorkbookHostile::load_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QByteArray>("warning");
    // "loaded <sheets> <rows> <columns> <ranges> <row,column,rowSpan,columnSpan>..."
    QTest::newRow("entry declared 1 KiB inflating to 1 GiB") << "bomb.xlsx" << QByteArray("failed")
                                                             << QByteArray("beyond the size limit");
    QTest::newRow("100,000 entries") << "many_entries.xlsx" << QByteArray("failed") << QByteArray("too many entries");
    QTest::newRow("cell XFD1048576") << "last_cell.xlsx" << QByteArray("failed")
                                     << QByteArray("xlsx sheet exceeds 1000000 cells");
    QTest::newRow("used range of 1,000,001 rows") << "tall_used_range.xlsx" << QByteArray("failed")
                                                  << QByteArray("xlsx sheet exceeds 1000000 cells");
    QTest::newRow("cells past the limits skipped") << "past_limits.xlsx" << QByteArray("loaded 1 1 1 0") << QByteArray();
    QTest::newRow("merges clipped to the limits")
        << "huge_merges.xlsx" << QByteArray("loaded 1 1 1 2 0,0,1048576,16384 1,1,1048575,16383") << QByteArray();
    QTest::newRow("col ranges clipped to the limits") << "wide_cols.xlsx" << QByteArray("loaded 1 1 16384 0")
                                                      << QByteArray();
    QTest::newRow("nested entities in sharedStrings") << "entities.xlsx" << QByteArray("loaded 1 1 1 0") << QByteArray();
    QTest::newRow("2000 sheets naming one part") << "shared_part.xlsx" << QByteArray("loaded 2000 100 20 0")
                                                 << QByteArray("1999 xlsx sheet(s) not read");
    QTest::newRow("truncated zip") << "truncated.xlsx" << QByteArray("failed") << QByteArray("Invalid xlsx zip package");
    QTest::newRow("bytes that are no zip") << "not_a_zip.xlsx" << QByteArray("failed")
                                           << QByteArray("Invalid xlsx zip package");
    QTest::newRow("the same package whole") << "whole.xlsx" << QByteArray("loaded 1 2 2 0") << QByteArray();
}

void TestWorkbookHostile::load()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, result);
    QFETCH(QByteArray, warning);
    QProcess child;
    child.start(QStringLiteral("prlimit"),
                {QStringLiteral("--as=1073741824"), QCoreApplication::applicationDirPath() + QStringLiteral("/workbook_probe"),
                 QStringLiteral("load"), m_folder.filePath(file)});
    QVERIFY(child.waitForFinished(zorTestCeiling(120000)));
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, errors.constData());
    QCOMPARE(child.readAllStandardOutput().trimmed(), result);
    if (!warning.isEmpty())
        QVERIFY2(errors.contains(warning), errors.constData());
}

QTEST_MAIN(TestWorkbookHostile)
#include "test_workbook_hostile.moc"
