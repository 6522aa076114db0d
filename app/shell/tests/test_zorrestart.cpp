// A restart through the program's own quit path leaves one instance: the
// old process gives up the single-instance socket before it starts the new
// one, so the new one takes the place instead of handing its start to a
// process that is ending. The program runs as a child copy of this test
// ("--restart-probe"), which logs what each start did.

#include "zorprogrammanage.h"
#include "zorquit.h"
#include "zorshellslots.h"
#include "zorsingleinstance.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

const char kProbeWord[] = "--restart-probe";
// A start waits this long for the running one to acknowledge; the ending
// program takes longer than that to go (windows, stores, libraries).
constexpr int kHandOverTimeoutMs = 500;
constexpr unsigned kLingerMs = 1500;

QStringList probeLines(const QString &folder)
{
    QFile file(folder + QStringLiteral("/log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void logLine(const QString &folder, const QString &what)
{
    QFile file(folder + QStringLiteral("/log"));
    if (file.open(QIODevice::Append))
        file.write(QStringLiteral("%1 %2\n").arg(what).arg(QCoreApplication::applicationPid()).toUtf8());
}

// One start of the program: claims the instance like the program does; the
// first start then asks for a restart, the second ends after a moment.
int runProbe(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setLoginItemWriterForTests([](bool) { return true; });
    const QString folder = QCoreApplication::arguments().value(2);
    ZorSingleInstance instance(folder + QStringLiteral("/instance"));
    if (ZorSingleInstance::sendToRunning(instance.socketPath(), {}, kHandOverTimeoutMs)) {
        logLine(folder, QStringLiteral("handed-over"));
        return 0;
    }
    if (!instance.listen()) {
        logLine(folder, QStringLiteral("refused"));
        return 1;
    }
    logLine(folder, QStringLiteral("listening"));
    shellSlots().releaseInstanceChannel = [&instance] { instance.release(); };
    ZorProgramManage::InitParams params;
    params.quitCallback = &quitApplication;
    ZorProgramManage::init(params);
    const bool first = !QFile::exists(folder + QStringLiteral("/restarted"));
    if (first) {
        QFile(folder + QStringLiteral("/restarted")).open(QIODevice::WriteOnly);
        QTimer::singleShot(0, &app, [] { ZorProgramManage::instance()->restart(false); });
    } else {
        QTimer::singleShot(1500, &app, [] { QCoreApplication::quit(); });
    }
    const int code = app.exec();
    shellSlots().releaseInstanceChannel = nullptr;
    // A pause: the old process lingers past its hand-over, as a slow exit does.
    if (first)
        zorTestPause(kLingerMs);
    return code;
}

} // namespace

class TestZorRestart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void restartLeavesOneInstance()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess first;
        first.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kProbeWord), folder.path()});
        QVERIFY(first.waitForFinished(zorTestCeiling(10000 + int(kLingerMs))));
        QCOMPARE(first.exitCode(), 0);
        // The new instance listens at once, while the old one is still
        // ending, and is not handed over to it.
        ZOR_TRY_COMPARE_WITH_TIMEOUT(probeLines(folder.path()).size(), 2, 10000);
        const QStringList lines = probeLines(folder.path());
        QVERIFY2(lines.at(0).startsWith(QLatin1String("listening ")), qPrintable(lines.join(QLatin1Char(';'))));
        QVERIFY2(lines.at(1).startsWith(QLatin1String("listening ")), qPrintable(lines.join(QLatin1Char(';'))));
        QVERIFY(lines.at(0) != lines.at(1));
        // The restarted one ends by itself; wait for it before the folder goes.
        const pid_t restarted = pid_t(lines.at(1).section(QLatin1Char(' '), 1).toLongLong());
        QVERIFY(restarted > 0);
        ZOR_TRY_VERIFY_WITH_TIMEOUT(::kill(restarted, 0) != 0, 15000);
    }
};

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], kProbeWord) == 0)
        return runProbe(argc, argv);
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestZorRestart test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorrestart.moc"
