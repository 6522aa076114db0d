// The real program, installed into a temporary prefix, finds a planted
// upgrade plan at start-up: it hands the plan to the installer and ends with
// exit code 0 before it builds anything else.

#include "zortesttime.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

namespace {

// Processes running the given executable, by /proc/<pid>/exe.
QList<qint64> processesRunning(const QString &executable)
{
    QList<qint64> pids;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == executable)
            pids << pid;
    }
    return pids;
}

} // namespace

class TestUpgradeStartup : public QObject
{
    Q_OBJECT

private slots:
    void handsPlannedUpgradeOverBeforeAnyWindow();
};

void TestUpgradeStartup::handsPlannedUpgradeOverBeforeAnyWindow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString prefix = dir.filePath(QStringLiteral("Zorbel"));
    QProcess install;
    install.start(QStringLiteral(ZORBEL_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(ZORBEL_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    QVERIFY(install.waitForFinished(zorTestCeiling(120000)));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    QVERIFY(QFile::exists(prefix + QStringLiteral("/share/zorbel/manifest.json")));

    // The plan an automatic upgrade leaves behind.
    const QString data = dir.filePath(QStringLiteral("home/data"));
    const QString archive = dir.filePath(QStringLiteral("9.9.9_linux_x64.zip"));
    QFile archiveFile(archive);
    QVERIFY(archiveFile.open(QIODevice::WriteOnly));
    archiveFile.write("not an archive");
    archiveFile.close();
    {
        QSettings store(data + QStringLiteral("/Zorbel/LocalStorage.data"), QSettings::IniFormat);
        store.setValue(QStringLiteral("UpgradeFilePath"), archive);
        store.setValue(QStringLiteral("UpgradePlanAuthorization"), 1);
        store.setValue(QStringLiteral("UpgradeTargetVersion"), QStringLiteral("9.9.9"));
        store.setValue(QStringLiteral("UpgradeDescUrl"), QStringLiteral("https://zorbel.example/notes"));
        store.setValue(QStringLiteral("UpgradeFromVersion"), QStringLiteral(ZORBEL_VERSION));
    }

    QProcess zorbel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/config")));
    zorbel.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    zorbel.start(prefix + QStringLiteral("/bin/Zorbel"), QStringList());
    QVERIFY(zorbel.waitForFinished(zorTestCeiling(20000)));
    QCOMPARE(zorbel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zorbel.exitCode(), 0);
    qInfo("Zorbel ended after %lld ms", timer.elapsed());

    // The plan's file keys are gone; the describing ones wait for the outcome.
    QSettings store(data + QStringLiteral("/Zorbel/LocalStorage.data"), QSettings::IniFormat);
    QVERIFY(!store.contains(QStringLiteral("UpgradeFilePath")));
    QVERIFY(!store.contains(QStringLiteral("UpgradePlanAuthorization")));
    QCOMPARE(store.value(QStringLiteral("UpgradeTargetVersion")).toString(), QStringLiteral("9.9.9"));

    // The staged installer ran; it refuses the bad archive and leaves the
    // installed folder as it was. Wait for it by its own pid.
    const QStringList staged = QDir(data + QStringLiteral("/Zorbel/Temp"))
                                   .entryList({QStringLiteral("ZorbelAuxiliary-*")}, QDir::Files);
    QCOMPARE(staged.size(), 1);
    const QString helper = data + QStringLiteral("/Zorbel/Temp/") + staged.first();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(processesRunning(helper).isEmpty(), 15000);
    QVERIFY(QFile::exists(prefix + QStringLiteral("/bin/Zorbel")));
    QVERIFY(QDir(dir.path()).entryList({QStringLiteral(".ZorbelUpgrade-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

QTEST_GUILESS_MAIN(TestUpgradeStartup)
#include "test_upgradestartup_x11.moc"
