// The layering check of app/ (check_layers.cmake): each kind of fault on a
// small tree of its own, and the real tree against its table.

#include "zortesttime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Files = QMap<QString, QString>;

// Three floors: settings and core at the bottom, a and b (which may include
// a) in the middle, top and main.cpp above; b/src has no build file of its
// own and belongs to b.
Files baseTree()
{
    return {
        {QStringLiteral("app/LAYERS"), QStringLiteral("# floor folder same-floor folders\n"
                                                       "1 settings\n"
                                                       "1 core    settings\n"
                                                       "2 a\n"
                                                       "2 b       a\n"
                                                       "3 top\n"
                                                       "3 .       top\n")},
        {QStringLiteral("app/CMakeLists.txt"), QString()},
        {QStringLiteral("app/main.cpp"), QStringLiteral("#include \"top.h\"\n#include \"settings.h\"\n")},
        {QStringLiteral("app/settings/CMakeLists.txt"), QString()},
        {QStringLiteral("app/settings/settings.h"), QStringLiteral("#pragma once\n")},
        {QStringLiteral("app/core/CMakeLists.txt"), QString()},
        {QStringLiteral("app/core/core.h"), QStringLiteral("#pragma once\n#include \"settings.h\"\n#include <QString>\n")},
        {QStringLiteral("app/a/CMakeLists.txt"), QString()},
        {QStringLiteral("app/a/a.h"), QStringLiteral("#pragma once\n#include \"core.h\"\n")},
        {QStringLiteral("app/a/a.cpp"), QStringLiteral("#include \"a.h\"\n// [x; y] stays one line\n")},
        {QStringLiteral("app/b/CMakeLists.txt"), QString()},
        {QStringLiteral("app/b/b.h"), QStringLiteral("#pragma once\n#include \"a.h\"\n#include \"src/detail.h\"\n")},
        {QStringLiteral("app/b/src/detail.h"), QStringLiteral("#pragma once\n#include \"core.h\"\n")},
        {QStringLiteral("app/top/CMakeLists.txt"), QString()},
        {QStringLiteral("app/top/top.h"), QStringLiteral("#pragma once\n#include \"b.h\"\n#include \"b/src/detail.h\"\n")},
        {QStringLiteral("libs/util/CMakeLists.txt"), QString()},
        {QStringLiteral("libs/util/include/util.h"), QStringLiteral("#pragma once\n")},
        {QStringLiteral("libs/util/src/util.cpp"), QStringLiteral("#include \"util.h\"\n")},
    };
}

struct CheckRun
{
    int exitCode = -1;
    QString output;
};

CheckRun runCheck(const QString &app, const QString &table, const QString &libs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(ZORBEL_CMAKE_COMMAND),
                  {QStringLiteral("-DAPP=") + app, QStringLiteral("-DTABLE=") + table, QStringLiteral("-DLIBS=") + libs,
                   QStringLiteral("-P"), QStringLiteral(ZORBEL_CHECK_LAYERS)});
    CheckRun run;
    if (!process.waitForFinished(zorTestCeiling(120000))) {
        process.kill();
        process.waitForFinished(zorTestCeiling(30000));
        run.output = QStringLiteral("the check did not finish");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

} // namespace

class TestAppLayers : public QObject
{
    Q_OBJECT
private slots:
    void checksTree_data();
    void checksTree();
    void realTreeFollowsItsTable();
};

void TestAppLayers::checksTree_data()
{
    QTest::addColumn<Files>("changes");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("downward and listed sideways includes pass") << Files{} << true << QStringList{};
    QTest::newRow("upward include")
        << Files{{QStringLiteral("app/a/a.cpp"), QStringLiteral("#include \"a.h\"\n\n#include \"top.h\"\n")}} << false
        << QStringList{QStringLiteral("app/a/a.cpp:3:"), QStringLiteral("\"top.h\""), QStringLiteral("upward include"),
                       QStringLiteral("a (floor 2) -> top (floor 3)")};
    QTest::newRow("upward include by a relative path")
        << Files{{QStringLiteral("app/core/core.cpp"), QStringLiteral("#include \"../a/a.h\"\n")}} << false
        << QStringList{QStringLiteral("app/core/core.cpp:1:"), QStringLiteral("core (floor 1) -> a (floor 2)")};
    QTest::newRow("sideways include not in the table")
        << Files{{QStringLiteral("app/a/a.h"), QStringLiteral("#pragma once\n#  include \"b.h\"\n")}} << false
        << QStringList{QStringLiteral("app/a/a.h:2:"), QStringLiteral("sideways include not in the table: a -> b")};
    QTest::newRow("bottom folder includes an unlisted bottom folder")
        << Files{{QStringLiteral("app/settings/settings.cpp"), QStringLiteral("#include \"core.h\"\n")}} << false
        << QStringList{QStringLiteral("app/settings/settings.cpp:1:"),
                       QStringLiteral("sideways include not in the table: settings -> core")};
    QTest::newRow("folder the table does not name")
        << Files{{QStringLiteral("app/c/CMakeLists.txt"), QString()}, {QStringLiteral("app/c/c.h"), QString()}}
        << false << QStringList{QStringLiteral("app/c: folder not named in the layering table")};
    QTest::newRow("sources in a folder without a build file")
        << Files{{QStringLiteral("app/d/deep/d.cpp"), QString()}} << false
        << QStringList{QStringLiteral("app/d: folder not named in the layering table")};
    QTest::newRow("tests and benchmarks are not checked")
        << Files{{QStringLiteral("app/a/tests/test_a.cpp"), QStringLiteral("#include \"top.h\"\n")},
                 {QStringLiteral("app/a/tests/CMakeLists.txt"), QString()},
                 {QStringLiteral("app/a/benchmarks/bench_a.cpp"), QStringLiteral("#include \"top.h\"\n")},
                 {QStringLiteral("app/a/benchmarks/CMakeLists.txt"), QString()}}
        << true << QStringList{};
    QTest::newRow("library includes app")
        << Files{{QStringLiteral("libs/util/src/util.cpp"), QStringLiteral("#include \"util.h\"\n#include \"core.h\"\n")}}
        << false
        << QStringList{QStringLiteral("libs/util/src/util.cpp:2:"), QStringLiteral("a library includes app/: libs/util -> core")};
}

void TestAppLayers::checksTree()
{
    QFETCH(Files, changes);
    QFETCH(bool, passes);
    QFETCH(QStringList, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    Files files = baseTree();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        files.insert(it.key(), it.value());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = root.filePath(it.key());
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value().toUtf8());
    }

    const CheckRun run = runCheck(root.filePath(QStringLiteral("app")), root.filePath(QStringLiteral("app/LAYERS")),
                                  root.filePath(QStringLiteral("libs")));
    QVERIFY2((run.exitCode == 0) == passes, qPrintable(run.output));
    for (const QString &text : expected)
        QVERIFY2(run.output.contains(text), qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(text, run.output)));
    // Each broken tree has one fault, and nothing else is reported.
    if (!passes)
        QVERIFY2(run.output.contains(QStringLiteral("1 layering fault(s)")), qPrintable(run.output));
}

void TestAppLayers::realTreeFollowsItsTable()
{
    const QString source = QStringLiteral(ZORBEL_SOURCE_DIR);
    const CheckRun run = runCheck(source + QStringLiteral("/app"), source + QStringLiteral("/app/LAYERS"),
                                  source + QStringLiteral("/libs"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

QTEST_GUILESS_MAIN(TestAppLayers)
#include "test_applayers.moc"
