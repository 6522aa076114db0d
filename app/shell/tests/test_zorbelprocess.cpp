// The built program in a fresh home folder: it starts, logs in the log
// file's format without private text, and a SIGTERM ends it cleanly with
// the local store saved.

#include "zortesthttpserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestZorbelProcess : public QObject
{
    Q_OBJECT
private slots:
    void terminateEndsCleanly_data();
    void terminateEndsCleanly();
};

void TestZorbelProcess::terminateEndsCleanly_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestZorbelProcess::terminateEndsCleanly()
{
    QFETCH(int, signalNumber);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString root = home.filePath(QStringLiteral("data/Zorbel"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // Statistics go nowhere: a closed local port.
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(ZorTestHttpServer::closedPort());
    environment.insert(QStringLiteral("ZORBEL_STAT_CN_URL"), closed);
    environment.insert(QStringLiteral("ZORBEL_STAT_INTL_URL"), closed);
    environment.insert(QStringLiteral("ZORBEL_UPDATE_URL"), closed);
    // A runtime folder of its own, so no other running Zorbel takes the start.
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));

    QProcess zorbel;
    zorbel.setProcessEnvironment(environment);
    zorbel.setProcessChannelMode(QProcess::MergedChannels);
    zorbel.start(QStringLiteral(ZORBEL_BINARY), {});
    QVERIFY(zorbel.waitForStarted(5000));
    const QString logPath = root + QStringLiteral("/zorbel.log");
    // Up once the delayed start has reported to statistics.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(logPath).size() > 0 && [&] {
        QFile log(logPath);
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("ZorTrack");
    }(), 15000);
    ::kill(pid_t(zorbel.processId()), signalNumber);
    QVERIFY(zorbel.waitForFinished(10000));
    QCOMPARE(zorbel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zorbel.exitCode(), 0);
    QVERIFY(QFile::exists(root + QStringLiteral("/LocalStorage.data")));

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    const QRegularExpression line(QStringLiteral(
        "^\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\] \\[[0-9.]+\\] \\[(info|warning|error)\\] Qt: "));
    int lines = 0;
    for (const QString &entry : text.split(QLatin1Char('\n'))) {
        if (entry.startsWith(QLatin1Char('[')) && entry.size() > 1 && entry.at(1).isDigit()) {
            QVERIFY2(line.match(entry).hasMatch(), qPrintable(entry));
            ++lines;
        }
    }
    QVERIFY(lines > 3);
    QVERIFY(text.contains(QStringLiteral("[Zorbel::quit] Quitting")));
    QVERIFY2(!text.contains(home.path()), "a path in clear");
    QVERIFY2(!text.contains(QStringLiteral("://")), "a URL in clear");
    QVERIFY2(!text.contains(QStringLiteral("LocalStorage.data")), "a file name in clear");
}

QTEST_GUILESS_MAIN(TestZorbelProcess)
#include "test_zorbelprocess.moc"
