// The whole update road with real processes: a stand-in main program built
// from the update code runs from a signed install folder as version 1.0.0,
// finds 2.0.0 on a local update service, downloads and plans it; the next
// start hands it to the real installer, which swaps the folders and starts
// 2.0.0; the start after that reports the upgrade.

#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isAlive(qint64 pid)
{
    return pid > 1 && kill(pid_t(pid), 0) == 0;
}

} // namespace

class TestUpgradeEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void upgradesAcrossThreeRuns();

private:
    bool tool(const QString &program, const QStringList &args);
    bool makeInstall(const QString &folder, const QString &version);
    Run runDriver(const QString &word);
    QStringList driverStarts() const;
    QString versionOf(const QString &folder) const;

    QTemporaryDir m_dir;
    ZorTestHttpServer m_server;
    QByteArray m_archive;
    QString m_privateKey;
    QByteArray m_publicKey;
};

bool TestUpgradeEndToEnd::tool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(zorTestCeiling(30000)) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool TestUpgradeEndToEnd::makeInstall(const QString &folder, const QString &version)
{
    QDir().mkpath(folder + QStringLiteral("/bin"));
    return QFile::copy(QStringLiteral(ZORBEL_UPGRADE_DRIVER_PATH), folder + QStringLiteral("/bin/Zorbel"))
        && QFile::copy(QStringLiteral(ZORBEL_AUXILIARY_PATH), folder + QStringLiteral("/bin/ZorbelAuxiliary"))
        && tool(QStringLiteral(ZORBEL_PYTHON), {QStringLiteral(ZORBEL_RELEASE_MANIFEST_SCRIPT), folder,
                                                QStringLiteral("--version"), version, QStringLiteral("--sign"),
                                                m_privateKey});
}

QString TestUpgradeEndToEnd::versionOf(const QString &folder) const
{
    return QJsonDocument::fromJson(readFile(folder + QStringLiteral("/share/zorbel/manifest.json")))
        .object()
        .value(QLatin1String("version"))
        .toString();
}

void TestUpgradeEndToEnd::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qRegisterMetaType<QProcess::ExitStatus>();
    m_privateKey = m_dir.filePath(QStringLiteral("release-private.pem"));
    const QString publicKey = m_dir.filePath(QStringLiteral("release-public.pem"));
    QVERIFY(tool(QStringLiteral("openssl"), {"genpkey", "-algorithm", "ed25519", "-out", m_privateKey}));
    QVERIFY(tool(QStringLiteral("openssl"), {"pkey", "-in", m_privateKey, "-pubout", "-out", publicKey}));
    m_publicKey = readFile(publicKey);

    QVERIFY(makeInstall(m_dir.filePath(QStringLiteral("opt/Zorbel")), QStringLiteral("1.0.0")));
    const QString release = m_dir.filePath(QStringLiteral("release"));
    QVERIFY(makeInstall(release + QStringLiteral("/Zorbel"), QStringLiteral("2.0.0")));
    // The archive holds the install folder at its top, modes kept.
    const QString zip = m_dir.filePath(QStringLiteral("2.0.0_linux_x64.zip"));
    QProcess zipper;
    zipper.setWorkingDirectory(release);
    zipper.start(QStringLiteral("zip"), {QStringLiteral("-qry"), zip, QStringLiteral("Zorbel")});
    QVERIFY(zipper.waitForFinished(zorTestCeiling(30000)) && zipper.exitCode() == 0);
    m_archive = readFile(zip);
    QVERIFY(!m_archive.isEmpty());

    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(m_archive, QCryptographicHash::Md5).toHex());
    m_server.setHandler([this, md5](const ZorTestHttpRequest &request) {
        if (request.path().startsWith("/api/check/0/1.0.0/linux/")) {
            const QJsonObject entry{{"version", "2.0.0"},
                                    {"desc", "Faster"},
                                    {"desc_url", "https://zorbel.example/notes"},
                                    {"direct_md5", md5},
                                    {"direct_url", QJsonArray{m_server.url(QStringLiteral("/2.0.0_linux_x64.zip"))}}};
            return ZorTestHttpResponse::json(QJsonDocument(QJsonArray{entry}).toJson());
        }
        if (request.path() == "/2.0.0_linux_x64.zip") {
            ZorTestHttpResponse response;
            response.body = m_archive;
            return response;
        }
        return ZorTestHttpResponse::json("[]");
    });
    QVERIFY(m_server.listen());
}

void TestUpgradeEndToEnd::cleanupTestCase()
{
    // Every stand-in that ran is stopped by its own pid.
    for (const QString &line : driverStarts()) {
        const qint64 pid = line.section(QLatin1Char(' '), 0, 0).toLongLong();
        if (isAlive(pid))
            kill(pid_t(pid), SIGKILL);
    }
}

QStringList TestUpgradeEndToEnd::driverStarts() const
{
    return QString::fromUtf8(readFile(m_dir.filePath(QStringLiteral("driver.log"))))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

Run TestUpgradeEndToEnd::runDriver(const QString &word)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("home/data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("home/config")));
    env.insert(QStringLiteral("ZORBEL_UPDATE_URL"), m_server.url());
    env.insert(QStringLiteral("ZORBEL_UPDATE_PUBLIC_KEY"), QString::fromLatin1(m_publicKey));
    env.insert(QStringLiteral("ZORBEL_DRIVER_LOG"), m_dir.filePath(QStringLiteral("driver.log")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    // The local service answers from this event loop while the driver runs.
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(m_dir.filePath(QStringLiteral("opt/Zorbel/bin/Zorbel")),
                  word.isEmpty() ? QStringList() : QStringList{word});
    Run run;
    if (!finished.wait(zorTestCeiling(30000))) {
        process.kill();
        process.waitForFinished(zorTestCeiling(2000));
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void TestUpgradeEndToEnd::upgradesAcrossThreeRuns()
{
    const QString installed = m_dir.filePath(QStringLiteral("opt/Zorbel"));

    // Run 1, version 1.0.0 in "Auto Upgrade": downloads and plans.
    const Run check = runDriver(QStringLiteral("check"));
    QVERIFY2(check.exitCode == 0, qPrintable(check.err));
    QCOMPARE(readFile(m_dir.filePath(QStringLiteral("home/data/Zorbel/UpgradeFiles/2.0.0_linux_x64.zip"))), m_archive);
    QCOMPARE(versionOf(installed), QStringLiteral("1.0.0"));

    // Run 2: the start hands the plan to the installer and ends at once.
    const Run handOver = runDriver(QStringLiteral("handover"));
    QVERIFY2(handOver.exitCode == 0, qPrintable(handOver.err));
    const auto workingFolderLeft = [this] {
        return !QDir(m_dir.filePath(QStringLiteral("opt")))
                    .entryList({QStringLiteral(".ZorbelUpgrade-*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty();
    };
    // The installer swaps the folders, starts 2.0.0, watches it, then tidies up.
    // A loaded machine (the whole suite in parallel) can take well over the
    // few seconds this needs alone; the wait ends as soon as it holds.
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(versionOf(installed) == QLatin1String("2.0.0") && !workingFolderLeft()
                                  && driverStarts().last().endsWith(QStringLiteral(" 2.0.0 start")),
                              qPrintable(driverStarts().join(QLatin1String("; ")) + QLatin1Char('\n') + handOver.err),
                              60000);
    const qint64 newVersion = driverStarts().last().section(QLatin1Char(' '), 0, 0).toLongLong();
    QVERIFY(isAlive(newVersion));
    // The staged installer copy is left in Temp; the plan's archive is still
    // there until the outcome is reported.
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("home/data/Zorbel/UpgradeFiles/2.0.0_linux_x64.zip"))));
    kill(pid_t(newVersion), SIGTERM);

    // Run 3, as 2.0.0: the upgrade is reported once and the archive removed.
    const Run report = runDriver(QStringLiteral("report"));
    QCOMPARE(report.exitCode, 0);
    QCOMPARE(report.out, QStringLiteral("Zorbel Upgrade Success|Zorbel successful upgrade to 2.0.0\n"));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("home/data/Zorbel/UpgradeFiles/2.0.0_linux_x64.zip"))));
    QCOMPARE(runDriver(QStringLiteral("report")).out, QString());
}

QTEST_GUILESS_MAIN(TestUpgradeEndToEnd)
#include "test_upgradeendtoend.moc"
