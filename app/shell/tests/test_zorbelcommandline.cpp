// The built program's command line, answered before anything starts: the
// usage, the version, and each missing or unknown argument with what is
// wrong, the usage and its exit code. No instance runs; none is started.

#include "zorprogramhome.h"
#include "zortesttime.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestZorbelCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
};

void TestZorbelCommandLine::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // the start of standard output
    QTest::addColumn<QString>("errors"); // the start of standard error
    QTest::addColumn<bool>("usageOnErrors");
    const QString usage = QStringLiteral("Usage: Zorbel [option]\n");
    QTest::newRow("help") << QStringList{"--help"} << 0 << usage << QString() << false;
    QTest::newRow("version") << QStringList{"--version"} << 0 << QStringLiteral("Zorbel " ZORBEL_VERSION "\n")
                             << QString() << false;
    QTest::newRow("no script") << QStringList{"-r"} << 2 << QString() << "Zorbel: -r needs a script\n" << true;
    QTest::newRow("empty script") << QStringList{"-r", ""} << 2 << QString()
                                  << "Zorbel: the script after -r is empty\n" << true;
    QTest::newRow("no script file") << QStringList{"-f"} << 2 << QString() << "Zorbel: -f needs a script file\n"
                                    << true;
    QTest::newRow("missing script file") << QStringList{"-f", "missing.js"} << 1 << QString()
                                         << "Zorbel: cannot read the script file missing.js\n" << false;
    QTest::newRow("unknown option") << QStringList{"-x"} << 2 << QString() << "Zorbel: unknown option -x\n" << true;
}

void TestZorbelCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    QFETCH(bool, usageOnErrors);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess zorbel;
    zorbel.setProcessEnvironment(zorProgramEnvironment(home.path()));
    zorbel.setWorkingDirectory(home.path());
    zorbel.start(QStringLiteral(ZORBEL_BINARY), arguments);
    QVERIFY(zorbel.waitForStarted(zorTestCeiling(5000)));
    const bool ended = zorbel.waitForFinished(zorTestCeiling(5000));
    if (!ended) {
        zorbel.kill();
        zorbel.waitForFinished(zorTestCeiling(5000));
    }
    QVERIFY2(ended, "the program started instead of answering");
    const QString out = QString::fromLocal8Bit(zorbel.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(zorbel.readAllStandardError());
    QCOMPARE(zorbel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zorbel.exitCode(), exitCode);
    QVERIFY2(output.isEmpty() ? out.isEmpty() : out.startsWith(output), qPrintable(out));
    QVERIFY2(errors.isEmpty() ? err.isEmpty() : err.startsWith(errors), qPrintable(err));
    QCOMPARE(err.contains(QStringLiteral("Usage: Zorbel")), usageOnErrors);
    // Nothing started: no instance socket in the runtime folder.
    QVERIFY(QDir(home.filePath(QStringLiteral("runtime"))).isEmpty());
}

QTEST_GUILESS_MAIN(TestZorbelCommandLine)
#include "test_zorbelcommandline.moc"
