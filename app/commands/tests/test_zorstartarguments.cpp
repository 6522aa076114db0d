// What a start's command line asks for, before anything starts.

#include "zorstartarguments.h"

#include <QTemporaryDir>
#include <QtTest>

class TestZorStartArguments : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestZorStartArguments::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("plain start") << QStringList() << int(ZorStartArguments::Start) << QString();
    QTest::newRow("script") << QStringList{"-r", "zorbel.screenShot()"} << int(ZorStartArguments::Start) << QString();
    QTest::newRow("script words") << QStringList{"-r", "1", "+", "1"} << int(ZorStartArguments::Start) << QString();
    QTest::newRow("no script") << QStringList{"-r"} << int(ZorStartArguments::UsageError) << "-r needs a script";
    QTest::newRow("empty script") << QStringList{"-r", ""} << int(ZorStartArguments::UsageError)
                                  << "the script after -r is empty";
    QTest::newRow("blank script") << QStringList{"-r", " ", "\t"} << int(ZorStartArguments::UsageError)
                                  << "the script after -r is empty";
    QTest::newRow("no file") << QStringList{"-f"} << int(ZorStartArguments::UsageError) << "-f needs a script file";
    QTest::newRow("empty file name") << QStringList{"-f", ""} << int(ZorStartArguments::UsageError)
                                     << "-f needs a script file";
    QTest::newRow("missing file") << QStringList{"-f", "/no/such/script.js"} << int(ZorStartArguments::Unreadable)
                                  << "cannot read the script file /no/such/script.js";
    QTest::newRow("folder for a file") << QStringList{"-f", "/"} << int(ZorStartArguments::Unreadable)
                                       << "cannot read the script file /";
    QTest::newRow("help") << QStringList{"--help"} << int(ZorStartArguments::Help) << QString();
    QTest::newRow("short help") << QStringList{"-h"} << int(ZorStartArguments::Help) << QString();
    QTest::newRow("version") << QStringList{"--version"} << int(ZorStartArguments::Version) << QString();
    QTest::newRow("unknown option") << QStringList{"-x"} << int(ZorStartArguments::UsageError) << "unknown option -x";
    QTest::newRow("unknown long option") << QStringList{"--frobnicate"} << int(ZorStartArguments::UsageError)
                                         << "unknown option --frobnicate";
    QTest::newRow("link") << QStringList{"zorbel://login?code=1"} << int(ZorStartArguments::Start) << QString();
    QTest::newRow("capture") << QStringList{"screen:"} << int(ZorStartArguments::Start) << QString();
    QTest::newRow("Qt option") << QStringList{"-platform", "xcb"} << int(ZorStartArguments::Start) << QString();
    QTest::newRow("Qt option without value") << QStringList{"-platform"} << int(ZorStartArguments::UsageError)
                                             << "-platform needs a value";
}

void TestZorStartArguments::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, kind);
    QFETCH(QString, problem);
    const ZorStartArguments parsed = ZorStartArguments::parse(arguments);
    QCOMPARE(int(parsed.kind), kind);
    QCOMPARE(parsed.problem, problem);
}

QTEST_GUILESS_MAIN(TestZorStartArguments)
#include "test_zorstartarguments.moc"
