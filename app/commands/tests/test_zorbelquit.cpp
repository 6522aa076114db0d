// The quit and the local store: the quit's watchdog waits for the store's
// last write on a slow disk, and logs the changes it could not write.

#include "zorbel.h"

#include "zorlocalstorage.h"
#include "zorsavefile.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kWatchdogMs = 2000;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// In the child: the store's writes take slowMs once their file is checked; the quit
// saves a change and the watchdog ends the process, printing whether the
// change was on disk then.
int quitOnASlowDisk(const QString &path, int slowMs)
{
    LocalStorage.init(path);
    ZorSaveFileDetail::setStepHook([path, slowMs](ZorSaveFileDetail::Step step, const QString &at) {
        if (step == ZorSaveFileDetail::Step::Checked && at == path)
            std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
    });
    Zorbel *zorbel = Zorbel::instance();
    zorbel->setShutdownSteps([] {
        LocalStorage.set(QStringLiteral("quit"), 1);
        LocalStorage.save();
    });
    zorbel->setWatchdog(kWatchdogMs, [path] {
        std::printf("on disk at exit: %s\n", readFile(path).contains("quit=1") ? "yes" : "no");
        std::fflush(stdout);
        ::_exit(0);
    });
    zorbel->quit();
    // The event loop ends; the watchdog ends the process.
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return 3;
}

} // namespace

class TestZorbelQuit : public QObject
{
    Q_OBJECT
private slots:
    void quitWaitsForTheStoresLastWrite_data();
    void quitWaitsForTheStoresLastWrite();
};

void TestZorbelQuit::quitWaitsForTheStoresLastWrite_data()
{
    QTest::addColumn<int>("slowMs");
    QTest::addColumn<bool>("written");
    // The watchdog's budget is 2 s, and as long again for the store.
    QTest::newRow("write done within the budget") << 3000 << true;
    QTest::newRow("write longer than the budget") << 6000 << false;
}

void TestZorbelQuit::quitWaitsForTheStoresLastWrite()
{
    QFETCH(int, slowMs);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--quit-on-slow-disk"), dir.filePath("LocalStorage.data"), QString::number(slowMs)});
    QVERIFY(child.waitForFinished(zorTestCeiling(30000)));
    const QByteArray output = child.readAll();
    QVERIFY2(output.contains(written ? "on disk at exit: yes" : "on disk at exit: no"), output.constData());
    if (!written)
        QVERIFY2(QRegularExpression("\\[Zorbel::quit\\] the local store's last changes were not written: .*\\bquit\\b")
                     .match(QString::fromUtf8(output))
                     .hasMatch(),
                 output.constData());
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--quit-on-slow-disk") == 0) {
        // Every line reaches the output before the watchdog's _exit.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
        });
        QCoreApplication app(argc, argv);
        return quitOnASlowDisk(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    TestZorbelQuit test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_zorbelquit.moc"
