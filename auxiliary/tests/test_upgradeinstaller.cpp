// The upgrade installer as the main program runs it: a separate process with
// an install folder, a signed upgrade archive and the pid of the running
// version. Install folders hold a stand-in main program, are signed by the
// release script with keys made here, and are packed with libarchive.

#include "zortesttime.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>
#include <QTemporaryDir>
#include <QTest>

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString kUsage = QStringLiteral(" Upgrade [SourcePath] [UpgradeFile] [Pid]\n");
const QString kFailed = QStringLiteral("升级失败，已保留或恢复原版本\n");
const QString kDone = QStringLiteral("升级完成\n");

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};

// An extra archive entry beside the install folder's own files.
struct ExtraEntry {
    QString name;
    mode_t type = AE_IFREG;
    QString link;      // symbolic link target
    QString hardlink;  // hard link target
    mode_t perm = 0644;
};

bool writeKeyPair(const QString &privatePath, QByteArray *publicPem)
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY *raw = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &raw) != 1)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(raw, &EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> privateBio(BIO_new(BIO_s_mem()), &BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> publicBio(BIO_new(BIO_s_mem()), &BIO_free);
    if (PEM_write_bio_PrivateKey(privateBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1
        || PEM_write_bio_PUBKEY(publicBio.get(), key.get()) != 1)
        return false;
    const auto bytesOf = [](BIO *bio) {
        char *data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        return QByteArray(data, int(length));
    };
    QFile file(privatePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytesOf(privateBio.get()));
    *publicPem = bytesOf(publicBio.get());
    return true;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Packs the folder's contents under the top folder name, then the extras.
bool writeZip(const QString &zipPath, const QString &folder, const QString &topName,
              const QList<ExtraEntry> &extras = {})
{
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), &archive_write_free);
    archive_write_set_format_zip(writer.get());
    if (archive_write_open_filename(writer.get(), QFile::encodeName(zipPath).constData()) != ARCHIVE_OK)
        return false;
    const auto add = [&](const QByteArray &name, mode_t type, mode_t perm, const QByteArray &data,
                         const QByteArray &link, const QByteArray &hardlink) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(entry.get(), name.constData());
        archive_entry_set_filetype(entry.get(), type);
        archive_entry_set_perm(entry.get(), perm);
        if (!link.isEmpty())
            archive_entry_set_symlink(entry.get(), link.constData());
        if (!hardlink.isEmpty())
            archive_entry_set_hardlink(entry.get(), hardlink.constData());
        archive_entry_set_size(entry.get(), type == AE_IFREG ? data.size() : 0);
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK)
            return false;
        if (type == AE_IFREG && !data.isEmpty())
            archive_write_data(writer.get(), data.constData(), size_t(data.size()));
        return true;
    };

    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray name = (topName + QLatin1Char('/') + root.relativeFilePath(path)).toUtf8();
        struct stat info;
        if (lstat(QFile::encodeName(path).constData(), &info) != 0)
            return false;
        const mode_t perm = info.st_mode & 07777;
        if (S_ISLNK(info.st_mode)) {
            // The archive keeps the link's own text, not what it resolves to.
            char target[4096] = {};
            const ssize_t length = readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
            if (length <= 0 || !add(name, AE_IFLNK, perm, {}, QByteArray(target, int(length)), {}))
                return false;
        } else if (S_ISDIR(info.st_mode)) {
            if (!add(name, AE_IFDIR, perm, {}, {}, {}))
                return false;
        } else if (!add(name, AE_IFREG, perm, readFile(path), {}, {})) {
            return false;
        }
    }
    for (const ExtraEntry &extra : extras) {
        if (!add(extra.name.toUtf8(), extra.type, extra.perm, QByteArrayLiteral("extra"), extra.link.toUtf8(),
                 extra.hardlink.toUtf8()))
            return false;
    }
    return archive_write_close(writer.get()) == ARCHIVE_OK;
}

// An archive of `count` empty files in the archive's top folder, written
// by Python's zipfile (libarchive's writer takes minutes for 100,000).
bool writeManyEntries(const QString &zipPath, int count)
{
    QProcess python;
    python.start(QStringLiteral(ZORBEL_PYTHON),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                 "    for i in range(int(sys.argv[2])):\n"
                                 "        z.writestr('Zorbel/f%d' % i, b'')\n"),
                  zipPath, QString::number(count)});
    return python.waitForFinished(zorTestCeiling(60000)) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// Where the zip's central directory starts and where its end record is.
bool findCentralDirectory(const QByteArray &zip, int *directory, int *endRecord)
{
    *endRecord = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (*endRecord < 0 || *endRecord + 22 > zip.size())
        return false;
    *directory = int(qFromLittleEndian<quint32>(zip.constData() + *endRecord + 16));
    return *directory > 0 && *directory < *endRecord;
}

// The lines of an strace log that name a path inside an installer's working folder.
QStringList workingFolderCalls(const QString &tracePath)
{
    static const QRegularExpression inside(QStringLiteral("\\.ZorbelUpgrade-[0-9A-F-]{36}/"));
    QStringList calls;
    for (const QString &line : QString::fromUtf8(readFile(tracePath)).split(QLatin1Char('\n'))) {
        if (inside.match(line).hasMatch())
            calls << line;
    }
    return calls;
}

QStringList launchedProcesses(const QString &logPath)
{
    return QString::fromUtf8(readFile(logPath)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool isAlive(qint64 pid)
{
    return kill(pid_t(pid), 0) == 0;
}

} // namespace

class TestUpgradeInstaller : public QObject
{
    Q_OBJECT

public:
    enum Fault {
        WrongTopFolder,
        OtherIdentifier,
        OtherExecutableName,
        ExecutableNotExecutable,
        OtherSigner,
        BadSignature,
        MissingSignature,
        TamperedFile,
        UnlistedFile,
        AbsoluteEntry,
        DotDotEntry,
        LinkLeavingFolder,
        HardLink,
        Rollback,
        SameVersion,
    };
    Q_ENUM(Fault)

    // Archives made to harm the installer rather than to pass as an update.
    enum Hostile {
        LinkChainToOutsideFile,
        LinkChainToFifo,
        LinkChainToDevZero,
        TruncatedAt61Bytes,
        TruncatedAfterFirstHeader,
        TruncatedAt300Bytes,
        TruncatedInHalf,
        TruncatedInEndRecord,
        CorruptCentralDirectory,
        Bomb,
        BombWithLyingSize,
        TooManyEntries,
    };
    Q_ENUM(Hostile)

private slots:
    void init();
    void cleanup();

    void refusesArguments_data();
    void refusesArguments();
    void refusesOwnPid();
    void leavesForeignProcessAlone();
    void installsUpdateAndEndsOldVersion();
    void killsStubbornOldVersionInTime();
    void restoresPreviousVersion_data();
    void restoresPreviousVersion();
    void refusesBadUpdate_data();
    void refusesBadUpdate();
    void freshInstall_data();
    void freshInstall();
    void refusesHostileArchive_data();
    void refusesHostileArchive();
    void neverSignalsReusedPid();
    void signatureIsCheckedBeforeUnpacking();
    void shutFoldersLeaveNoWorkingFolder_data();
    void shutFoldersLeaveNoWorkingFolder();

private:
    // A signed install folder at <m_dir>/<where>/Zorbel.
    QString makeInstall(const QString &where, const QString &version, const QString &mode,
                        const QString &privateKey, const QStringList &manifestArgs = {});
    QString sign(const QString &folder, const QString &version, const QString &privateKey,
                 const QStringList &manifestArgs = {});
    // `wrapper` runs first with the installer and its words after it.
    Run runInstaller(const QStringList &args, const QStringList &environment = {},
                     const QStringList &wrapper = {});
    QString makeHostileArchive(Hostile hostile, QStringList *targets);
    qint64 goneProcessId();
    qint64 startVictim(const QString &executable, const QString &mode);
    QString installed() const { return m_dir->filePath(QStringLiteral("opt/Zorbel")); }
    QString versionOf(const QString &folder) const
    {
        return QString::fromUtf8(readFile(folder + QStringLiteral("/share/zorbel/version")));
    }
    bool workingFolderLeft() const
    {
        return !QDir(m_dir->filePath(QStringLiteral("opt")))
                    .entryList({QStringLiteral(".ZorbelUpgrade-*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_keyA;
    QString m_keyB;
    QByteArray m_publicA;
    QByteArray m_publicB;
    QString m_log;
    QList<QProcess *> m_victims;
};

void TestUpgradeInstaller::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_keyA = m_dir->filePath(QStringLiteral("keyA.pem"));
    m_keyB = m_dir->filePath(QStringLiteral("keyB.pem"));
    QVERIFY(writeKeyPair(m_keyA, &m_publicA));
    QVERIFY(writeKeyPair(m_keyB, &m_publicB));
    m_log = m_dir->filePath(QStringLiteral("launched.log"));
    // Stand-ins started here log themselves too, so cleanup() finds them.
    qputenv("ZORBEL_FAKE_APP_LOG", QFile::encodeName(m_log));
}

void TestUpgradeInstaller::cleanup()
{
    // Every stand-in that ran is stopped by its own pid.
    for (const QString &line : launchedProcesses(m_log)) {
        const qint64 pid = line.section(QLatin1Char(' '), 0, 0).toLongLong();
        if (pid > 1)
            kill(pid_t(pid), SIGKILL);
    }
    for (QProcess *victim : qAsConst(m_victims)) {
        victim->kill();
        victim->waitForFinished(zorTestCeiling(2000));
        delete victim;
    }
    m_victims.clear();
    m_dir.reset();
}

QString TestUpgradeInstaller::sign(const QString &folder, const QString &version, const QString &privateKey,
                                   const QStringList &manifestArgs)
{
    QProcess script;
    script.start(QStringLiteral(ZORBEL_PYTHON),
                 QStringList{QStringLiteral(ZORBEL_RELEASE_MANIFEST_SCRIPT), folder, QStringLiteral("--version"),
                             version, QStringLiteral("--sign"), privateKey}
                     + manifestArgs);
    if (!script.waitForFinished(zorTestCeiling(30000)) || script.exitCode() != 0)
        return QString::fromUtf8(script.readAllStandardError());
    return {};
}

QString TestUpgradeInstaller::makeInstall(const QString &where, const QString &version, const QString &mode,
                                          const QString &privateKey, const QStringList &manifestArgs)
{
    const QString folder = m_dir->filePath(where + QStringLiteral("/Zorbel"));
    QDir().mkpath(folder + QStringLiteral("/bin"));
    QFile::copy(QStringLiteral(ZORBEL_FAKE_ZORBEL_PATH), folder + QStringLiteral("/bin/Zorbel"));
    writeFile(folder + QStringLiteral("/lib/libZorDemo.so.1"), "library " + version.toUtf8());
    QFile::link(QStringLiteral("libZorDemo.so.1"), folder + QStringLiteral("/lib/libZorDemo.so"));
    writeFile(folder + QStringLiteral("/share/zorbel/fake-mode"), mode.toUtf8());
    writeFile(folder + QStringLiteral("/share/zorbel/version"), version.toUtf8());
    const QString error = sign(folder, version, privateKey, manifestArgs);
    if (!error.isEmpty())
        qWarning("release script failed: %s", qPrintable(error));
    return folder;
}

Run TestUpgradeInstaller::runInstaller(const QStringList &args, const QStringList &environment,
                                       const QStringList &wrapper)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZORBEL_UPDATE_PUBLIC_KEY"), QString::fromLatin1(m_publicA));
    env.insert(QStringLiteral("ZORBEL_FAKE_APP_LOG"), m_log);
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    if (wrapper.isEmpty())
        process.start(QStringLiteral(ZORBEL_AUXILIARY_PATH), args);
    else
        process.start(wrapper.first(), wrapper.mid(1) + QStringList{QStringLiteral(ZORBEL_AUXILIARY_PATH)} + args);
    Run run;
    if (!process.waitForFinished(zorTestCeiling(60000)))
        return run;
    run.ms = timer.elapsed();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

qint64 TestUpgradeInstaller::goneProcessId()
{
    QProcess process;
    process.start(QStringLiteral(ZORBEL_FAKE_ZORBEL_PATH), {QStringLiteral("quit")});
    if (!process.waitForStarted(zorTestCeiling(5000)))
        return 0;
    const qint64 pid = process.processId();
    process.waitForFinished(zorTestCeiling(5000));
    return pid;
}

qint64 TestUpgradeInstaller::startVictim(const QString &executable, const QString &mode)
{
    auto *victim = new QProcess;
    m_victims.append(victim);
    victim->start(executable, {mode});
    if (!victim->waitForStarted(zorTestCeiling(5000)))
        return 0;
    // The stand-in sets its signal dispositions first thing; give it a moment.
    QTest::qWait(100);
    return victim->processId();
}

void TestUpgradeInstaller::refusesArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");

    const QString usage = QStringLiteral("用法: ") + QStringLiteral(ZORBEL_AUXILIARY_PATH) + kUsage;
    QTest::newRow("three words") << QStringList{"Upgrade", "a", "b"} << usage;
    QTest::newRow("five words") << QStringList{"Upgrade", "a", "b", "123", "x"} << usage;
    QTest::newRow("lower-case command") << QStringList{"upgrade", "a", "b", "123"}
                                        << QStringLiteral("未知命令: upgrade\n");
    QTest::newRow("pid -1 signals nothing") << QStringList{"Upgrade", "a", "b", "-1"} << usage;
    QTest::newRow("pid 0") << QStringList{"Upgrade", "a", "b", "0"} << usage;
    QTest::newRow("pid 1") << QStringList{"Upgrade", "a", "b", "1"} << usage;
    QTest::newRow("pid abc") << QStringList{"Upgrade", "a", "b", "abc"} << usage;
    QTest::newRow("pid 12x") << QStringList{"Upgrade", "a", "b", "12x"} << usage;
    QTest::newRow("pid with blank") << QStringList{"Upgrade", "a", "b", " 123"} << usage;
    QTest::newRow("pid too large") << QStringList{"Upgrade", "a", "b", "99999999999"} << usage;
}

void TestUpgradeInstaller::refusesArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const Run run = runInstaller(args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, error);
    QVERIFY(run.out.isEmpty());
}

void TestUpgradeInstaller::refusesOwnPid()
{
    // The shell's pid becomes the installer's own when it execs.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("exec \"$0\" Upgrade a b $$"), QStringLiteral(ZORBEL_AUXILIARY_PATH)});
    QVERIFY(shell.waitForFinished(zorTestCeiling(10000)));
    QCOMPARE(shell.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()),
             QStringLiteral("用法: ") + QStringLiteral(ZORBEL_AUXILIARY_PATH) + kUsage);
}

void TestUpgradeInstaller::leavesForeignProcessAlone()
{
    makeInstall(QStringLiteral("opt"), QStringLiteral("1"), QStringLiteral("stay"), m_keyA);
    // A process that does not run from the install folder is never signalled.
    const qint64 pid = startVictim(QStringLiteral(ZORBEL_FAKE_ZORBEL_PATH), QStringLiteral("stay"));
    QVERIFY(pid > 0);
    const Run run = runInstaller({QStringLiteral("Upgrade"), installed(), m_dir->filePath(QStringLiteral("none.zip")),
                                  QString::number(pid)});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("无法终止应用程序进程 %1，升级终止\n").arg(pid));
    QVERIFY(isAlive(pid));
    QCOMPARE(m_victims.first()->state(), QProcess::Running);
}

void TestUpgradeInstaller::installsUpdateAndEndsOldVersion()
{
    makeInstall(QStringLiteral("opt"), QStringLiteral("1"), QStringLiteral("stay"), m_keyA);
    const QString update = makeInstall(QStringLiteral("new"), QStringLiteral("2"), QStringLiteral("stay"), m_keyA);
    // Nothing in an update keeps raised rights.
    QVERIFY(QFile::setPermissions(update + QStringLiteral("/lib/libZorDemo.so.1"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    QCOMPARE(chmod(QFile::encodeName(update + QStringLiteral("/lib/libZorDemo.so.1")).constData(), 04755), 0);
    QCOMPARE(sign(update, QStringLiteral("2"), m_keyA), QString());
    const QString zip = m_dir->filePath(QStringLiteral("2_linux_x64.zip"));
    QVERIFY(writeZip(zip, update, QStringLiteral("Zorbel")));

    const qint64 old = startVictim(installed() + QStringLiteral("/bin/Zorbel"), QStringLiteral("stay"));
    QVERIFY(old > 0);
    const Run run = runInstaller({QStringLiteral("Upgrade"), installed(), zip, QString::number(old)});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, kDone);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!isAlive(old) || m_victims.first()->state() != QProcess::Running || m_victims.first()->waitForFinished(zorTestCeiling(1000)));
    QCOMPARE(versionOf(installed()), QStringLiteral("2"));
    QVERIFY(!workingFolderLeft());
    struct stat info;
    QCOMPARE(stat(QFile::encodeName(installed() + QStringLiteral("/lib/libZorDemo.so.1")).constData(), &info), 0);
    QCOMPARE(info.st_mode & (S_ISUID | S_ISGID), mode_t(0));
    QCOMPARE(QFile::symLinkTarget(installed() + QStringLiteral("/lib/libZorDemo.so")),
             installed() + QStringLiteral("/lib/libZorDemo.so.1"));

    // The new version was launched from the install folder and is still up.
    const QStringList launched = launchedProcesses(m_log);
    QCOMPARE(launched.size(), 2); // the old version, then the new one
    QVERIFY(launched.last().contains(installed() + QStringLiteral("/bin/Zorbel")));
    QVERIFY(isAlive(launched.last().section(QLatin1Char(' '), 0, 0).toLongLong()));
}

void TestUpgradeInstaller::killsStubbornOldVersionInTime()
{
    makeInstall(QStringLiteral("opt"), QStringLiteral("1"), QStringLiteral("stay"), m_keyA);
    const qint64 old = startVictim(installed() + QStringLiteral("/bin/Zorbel"), QStringLiteral("stubborn"));
    QVERIFY(old > 0);
    // A missing archive fails right after the old version is gone, so the
    // run's length is the termination schedule plus the 500 ms pause.
    const Run run = runInstaller({QStringLiteral("Upgrade"), installed(), m_dir->filePath(QStringLiteral("none.zip")),
                                  QString::number(old)});
    QCOMPARE(run.err, kFailed);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(m_victims.first()->waitForFinished(zorTestCeiling(1000)));
    QCOMPARE(m_victims.first()->exitStatus(), QProcess::CrashExit);
    QVERIFY2(run.ms >= 2300 && run.ms < 2800 + 500 + 1500, qPrintable(QString::number(run.ms)));
    QCOMPARE(versionOf(installed()), QStringLiteral("1"));
}

void TestUpgradeInstaller::restoresPreviousVersion_data()
{
    QTest::addColumn<bool>("exchangingRename");
    QTest::newRow("atomic swap") << true;
    QTest::newRow("through Previous.app and Failed.app") << false;
}

void TestUpgradeInstaller::restoresPreviousVersion()
{
    QFETCH(bool, exchangingRename);
    makeInstall(QStringLiteral("opt"), QStringLiteral("1"), QStringLiteral("stay"), m_keyA);
    const QString update = makeInstall(QStringLiteral("new"), QStringLiteral("2"), QStringLiteral("quit"), m_keyA);
    const QString zip = m_dir->filePath(QStringLiteral("2_linux_x64.zip"));
    QVERIFY(writeZip(zip, update, QStringLiteral("Zorbel")));

    const QStringList environment = exchangingRename ? QStringList() : QStringList{"ZORBEL_AUXILIARY_NO_SWAP=1"};
    const Run run = runInstaller({QStringLiteral("Upgrade"), installed(), zip, QString::number(goneProcessId())},
                                 environment);
    QCOMPARE(run.err, kFailed);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(versionOf(installed()), QStringLiteral("1"));
    QVERIFY(!workingFolderLeft());
    // The new version quit at once; the previous one was put back and started.
    const QStringList launched = launchedProcesses(m_log);
    QVERIFY2(launched.size() >= 3, qPrintable(launched.join(QLatin1Char('|'))));
    QVERIFY(launched.at(launched.size() - 2).endsWith(QStringLiteral(" quit")));
    QVERIFY(launched.last().contains(installed() + QStringLiteral("/bin/Zorbel stay")));

    // With the fallback, a good update goes through Previous.app as well.
    if (!exchangingRename) {
        const QString good = makeInstall(QStringLiteral("newer"), QStringLiteral("3"), QStringLiteral("stay"), m_keyA);
        QVERIFY(writeZip(zip, good, QStringLiteral("Zorbel")));
        const Run second = runInstaller({QStringLiteral("Upgrade"), installed(), zip,
                                         QString::number(goneProcessId())},
                                        environment);
        QCOMPARE(second.out, kDone);
        QCOMPARE(versionOf(installed()), QStringLiteral("3"));
        QVERIFY(!workingFolderLeft());
    }
}

void TestUpgradeInstaller::refusesBadUpdate_data()
{
    QTest::addColumn<Fault>("fault");
    const QMetaEnum faults = QMetaEnum::fromType<Fault>();
    for (int i = 0; i < faults.keyCount(); ++i)
        QTest::newRow(faults.key(i)) << Fault(faults.value(i));
}

void TestUpgradeInstaller::refusesBadUpdate()
{
    QFETCH(Fault, fault);
    const QString installedVersion = fault == Rollback ? QStringLiteral("2.0.0") : QStringLiteral("1");
    const QString updateVersion = fault == Rollback      ? QStringLiteral("1.0.0")
                                  : fault == SameVersion ? QStringLiteral("1.0")
                                                         : QStringLiteral("2");
    const QString before = makeInstall(QStringLiteral("opt"), installedVersion, QStringLiteral("stay"), m_keyA);
    const QByteArray manifestBefore = readFile(before + QStringLiteral("/share/zorbel/manifest.json"));

    QStringList manifestArgs;
    if (fault == OtherIdentifier)
        manifestArgs = QStringList{"--identifier", "com.example.other"};
    else if (fault == OtherExecutableName)
        manifestArgs = QStringList{"--executable", "Other"};
    const QString key = (fault == OtherSigner || fault == BadSignature) ? m_keyB : m_keyA;
    const QString update = makeInstall(QStringLiteral("new"), updateVersion, QStringLiteral("stay"), key, manifestArgs);
    QList<ExtraEntry> extras;
    QStringList environment;
    switch (fault) {
    case ExecutableNotExecutable:
        QVERIFY(QFile::setPermissions(update + QStringLiteral("/bin/Zorbel"), QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(sign(update, updateVersion, m_keyA), QString());
        break;
    case OtherSigner:
        // Signed correctly by a key that is configured, but not the one the
        // installed version came from.
        environment << QStringLiteral("ZORBEL_UPDATE_PUBLIC_KEY=") + QString::fromLatin1(m_publicB);
        break;
    case MissingSignature:
        QVERIFY(QFile::remove(update + QStringLiteral("/share/zorbel/manifest.sig")));
        break;
    case TamperedFile:
        writeFile(update + QStringLiteral("/lib/libZorDemo.so.1"), "library 2 with a twist");
        break;
    case UnlistedFile:
        writeFile(update + QStringLiteral("/lib/libExtra.so"), "not in the manifest");
        break;
    case AbsoluteEntry:
        extras << ExtraEntry{m_dir->filePath(QStringLiteral("evil")), AE_IFREG, {}, {}};
        break;
    case DotDotEntry:
        extras << ExtraEntry{QStringLiteral("Zorbel/../../evil"), AE_IFREG, {}, {}};
        break;
    case LinkLeavingFolder:
        extras << ExtraEntry{QStringLiteral("Zorbel/lib/evil"), AE_IFLNK, QStringLiteral("../../../../evil"), {}};
        break;
    case HardLink:
        extras << ExtraEntry{QStringLiteral("Zorbel/lib/evil"), AE_IFREG, {}, QStringLiteral("/etc/passwd")};
        break;
    default:
        break;
    }
    const QString zip = m_dir->filePath(QStringLiteral("2_linux_x64.zip"));
    QVERIFY(writeZip(zip, update, fault == WrongTopFolder ? QStringLiteral("Other") : QStringLiteral("Zorbel"),
                     extras));

    const Run run = runInstaller({QStringLiteral("Upgrade"), installed(), zip, QString::number(goneProcessId())},
                                 environment);
    QCOMPARE(run.err, kFailed);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(versionOf(installed()), installedVersion);
    QCOMPARE(readFile(installed() + QStringLiteral("/share/zorbel/manifest.json")), manifestBefore);
    QVERIFY(!workingFolderLeft());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("evil"))));
    // Nothing of the refused update ran (the log has only the gone pid's start).
    QCOMPARE(launchedProcesses(m_log).size(), 1);
}

void TestUpgradeInstaller::freshInstall_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("installs");
    QTest::newRow("new version stays up") << QStringLiteral("stay") << true;
    QTest::newRow("new version quits at once") << QStringLiteral("quit") << false;
}

void TestUpgradeInstaller::freshInstall()
{
    QFETCH(QString, mode);
    QFETCH(bool, installs);
    const QString update = makeInstall(QStringLiteral("new"), QStringLiteral("2"), mode, m_keyA);
    const QString zip = m_dir->filePath(QStringLiteral("2_linux_x64.zip"));
    QVERIFY(writeZip(zip, update, QStringLiteral("Zorbel")));
    const QString target = m_dir->filePath(QStringLiteral("fresh/Zorbel"));

    const Run run = runInstaller({QStringLiteral("Upgrade"), target, zip, QString::number(goneProcessId())});
    QCOMPARE(run.exitCode, installs ? 0 : 1);
    QCOMPARE(run.out, installs ? kDone : QString());
    QCOMPARE(run.err, installs ? QString() : kFailed);
    QCOMPARE(QFileInfo::exists(target), installs);
    if (installs)
        QCOMPARE(versionOf(target), QStringLiteral("2"));
}

QString TestUpgradeInstaller::makeHostileArchive(Hostile hostile, QStringList *targets)
{
    const QString zip = m_dir->filePath(QStringLiteral("2_linux_x64.zip"));
    if (hostile == Bomb || hostile == BombWithLyingSize) {
        QByteArray bomb = readFile(QStringLiteral(ZORBEL_ZIP_BOMB));
        int directory = 0;
        int endRecord = 0;
        if (!findCentralDirectory(bomb, &directory, &endRecord))
            return {};
        if (hostile == BombWithLyingSize) {
            // Both headers claim 100 bytes; only what comes out tells.
            for (const int at : {22, directory + 24}) {
                for (int i = 0; i < 4; ++i)
                    bomb[at + i] = char(i == 0 ? 100 : 0);
            }
        }
        writeFile(zip, bomb);
        return zip;
    }
    if (hostile == TooManyEntries)
        return writeManyEntries(zip, 100001) ? zip : QString();

    const QString update = makeInstall(QStringLiteral("new"), QStringLiteral("2"), QStringLiteral("stay"), m_keyA);
    QList<ExtraEntry> extras;
    if (hostile == LinkChainToOutsideFile || hostile == LinkChainToFifo || hostile == LinkChainToDevZero) {
        QString target = QStringLiteral("/dev/zero");
        if (hostile == LinkChainToOutsideFile) {
            target = m_dir->filePath(QStringLiteral("outside.json"));
            writeFile(target, R"({"identifier":"com.morvenimage.zorbel","executable":"Zorbel"})");
        } else if (hostile == LinkChainToFifo) {
            target = m_dir->filePath(QStringLiteral("fifo"));
            if (mkfifo(QFile::encodeName(target).constData(), 0600) != 0)
                return {};
        }
        *targets << target;
        // Each link climbs one folder on disk while its text, read alone,
        // stays inside: u1 -> "..", uK -> "u(K-1)/..". Enough of them reach "/".
        const int climbs = m_dir->path().count(QLatin1Char('/')) + 3;
        extras << ExtraEntry{QStringLiteral("Zorbel/u1"), AE_IFLNK, QStringLiteral(".."), {}};
        for (int k = 2; k <= climbs; ++k)
            extras << ExtraEntry{QStringLiteral("Zorbel/u%1").arg(k), AE_IFLNK, QStringLiteral("u%1/..").arg(k - 1), {}};
        if (!QFile::remove(update + QStringLiteral("/share/zorbel/manifest.json")))
            return {};
        extras << ExtraEntry{QStringLiteral("Zorbel/share/zorbel/manifest.json"), AE_IFLNK,
                             QStringLiteral("../../u%1").arg(climbs) + target, {}};
    }
    if (!writeZip(zip, update, QStringLiteral("Zorbel"), extras))
        return {};
    QByteArray bytes = readFile(zip);
    int directory = 0;
    int endRecord = 0;
    if (!findCentralDirectory(bytes, &directory, &endRecord))
        return {};
    switch (hostile) {
    case TruncatedAt61Bytes: bytes.truncate(61); break;
    case TruncatedAt300Bytes: bytes.truncate(300); break;
    case TruncatedAfterFirstHeader:
        // Where the first entry's data would start: its header, name and extra field.
        bytes.truncate(30 + quint8(bytes.at(26)) + 256 * quint8(bytes.at(27)) + quint8(bytes.at(28))
                       + 256 * quint8(bytes.at(29)));
        break;
    case TruncatedInHalf: bytes.truncate(bytes.size() / 2); break;
    case TruncatedInEndRecord: bytes.truncate(endRecord + 10); break;
    case CorruptCentralDirectory:
        // Every entry's record past its signature becomes noise.
        for (int i = directory; i < endRecord; ++i) {
            if (bytes.mid(i, 4) != QByteArray("PK\x01\x02", 4))
                bytes[i] = char(bytes.at(i) ^ 0x5a);
            else
                i += 3;
        }
        break;
    default: break;
    }
    writeFile(zip, bytes);
    return zip;
}

void TestUpgradeInstaller::refusesHostileArchive_data()
{
    QTest::addColumn<Hostile>("hostile");
    // True where a lie is found only once the data flows: some of it is
    // written before the refusal, never more than the ratio allows.
    QTest::addColumn<bool>("writesSome");
    const QMetaEnum kinds = QMetaEnum::fromType<Hostile>();
    for (int i = 0; i < kinds.keyCount(); ++i)
        QTest::newRow(kinds.key(i)) << Hostile(kinds.value(i)) << (kinds.value(i) == BombWithLyingSize);
}

void TestUpgradeInstaller::refusesHostileArchive()
{
    QFETCH(Hostile, hostile);
    QFETCH(bool, writesSome);
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QFAIL("strace is missing (scripts/install-deps.sh installs it)");
    makeInstall(QStringLiteral("opt"), QStringLiteral("1"), QStringLiteral("stay"), m_keyA);
    const QByteArray manifestBefore = readFile(installed() + QStringLiteral("/share/zorbel/manifest.json"));
    QStringList targets;
    const QString zip = makeHostileArchive(hostile, &targets);
    QVERIFY(!zip.isEmpty());

    // Every file the installer opens or makes is traced; no file may grow
    // past 32 MiB, so a bomb that gets through ends the run instead of
    // filling the disk.
    const QString trace = m_dir->filePath(QStringLiteral("trace.log"));
    const QStringList wrapper{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                              QStringLiteral("ulimit -f 65536 && exec \"$@\""), QStringLiteral("sh"),
                              QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("--seccomp-bpf"), QStringLiteral("-y"),
                              QStringLiteral("-qq"), QStringLiteral("-o"), trace, QStringLiteral("-e"),
                              QStringLiteral("trace=open,openat,creat,mkdir,mkdirat,symlink,symlinkat")};
    const Run run = runInstaller({QStringLiteral("Upgrade"), installed(), zip, QString::number(goneProcessId())},
                                 {}, wrapper);
    QCOMPARE(run.err, kFailed);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!workingFolderLeft());
    QCOMPARE(versionOf(installed()), QStringLiteral("1"));
    QCOMPARE(readFile(installed() + QStringLiteral("/share/zorbel/manifest.json")), manifestBefore);
    QCOMPARE(launchedProcesses(m_log).size(), 1); // nothing was started

    const QString traced = QString::fromUtf8(readFile(trace));
    QVERIFY(traced.contains(QStringLiteral("openat(")));
    for (const QString &target : qAsConst(targets))
        QVERIFY2(!traced.contains(QLatin1Char('<') + target + QLatin1Char('>')), qPrintable(target));
    // Refused while reading the headers: nothing lands in the working folder.
    if (!writesSome)
        QCOMPARE(workingFolderCalls(trace), QStringList());
}

void TestUpgradeInstaller::neverSignalsReusedPid()
{
    makeInstall(QStringLiteral("opt"), QStringLiteral("1"), QStringLiteral("stay"), m_keyA);
    // In a pid namespace of its own the script can give a pid away on
    // purpose: the running version ends after the installer checked it and
    // before the installer would signal it (at 1.5 s), and a newcomer gets
    // its pid. The newcomer must live on.
    const QString script = QStringLiteral(R"(
"$1" stay & victim=$!
sleep 0.3
"$2" Upgrade "$3" "$4" $victim >/dev/null 2>&1 & installer=$!
sleep 0.5
kill -9 $victim; wait $victim
echo $((victim - 1)) > /proc/sys/kernel/ns_last_pid
sleep 30 & newcomer=$!
[ "$newcomer" = "$victim" ] || { echo "pid not reused: $newcomer $victim"; exit 3; }
wait $installer
if kill -0 $newcomer 2>/dev/null; then echo "alive"; else echo "signalled"; fi
)");
    QProcess namespaced;
    // The stand-ins in there log pids of that namespace, which cleanup()
    // must not take for pids out here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ZORBEL_FAKE_APP_LOG"));
    namespaced.setProcessEnvironment(env);
    namespaced.start(QStringLiteral("unshare"),
                     {QStringLiteral("-Urpf"), QStringLiteral("--mount-proc"), QStringLiteral("/bin/sh"),
                      QStringLiteral("-c"), script, QStringLiteral("sh"), installed() + QStringLiteral("/bin/Zorbel"),
                      QStringLiteral(ZORBEL_AUXILIARY_PATH), installed(), m_dir->filePath(QStringLiteral("none.zip"))});
    QVERIFY(namespaced.waitForFinished(zorTestCeiling(60000)));
    const QString error = QString::fromUtf8(namespaced.readAllStandardError());
    if (namespaced.exitCode() != 0 && error.contains(QStringLiteral("unshare")))
        QSKIP(qPrintable(QStringLiteral("no user and pid namespaces here: ") + error));
    QCOMPARE(QString::fromUtf8(namespaced.readAllStandardOutput()), QStringLiteral("alive\n"));
}

// Deep folders appended to an archive by Python's zipfile: `branches`
// chains of `depth` folders each under the archive's top folder.
bool appendDeepFolders(const QString &zipPath, int branches, int depth)
{
    QProcess python;
    python.start(QStringLiteral(ZORBEL_PYTHON),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'a') as z:\n"
                                 "    for b in range(int(sys.argv[2])):\n"
                                 "        path = 'Zorbel/b%d/' % b\n"
                                 "        for d in range(int(sys.argv[3])):\n"
                                 "            path += 'd/'\n"
                                 "            z.writestr(path, b'')\n"),
                  zipPath, QString::number(branches), QString::number(depth)});
    return python.waitForFinished(zorTestCeiling(60000)) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// An archive signed by another key is refused before anything is unpacked:
// a deep tree of folders costs no time and leaves nothing behind.
void TestUpgradeInstaller::signatureIsCheckedBeforeUnpacking()
{
    makeInstall(QStringLiteral("opt"), QStringLiteral("1"), QStringLiteral("stay"), m_keyA);
    const QString update = makeInstall(QStringLiteral("new"), QStringLiteral("2"), QStringLiteral("stay"), m_keyB);
    const QString zip = m_dir->filePath(QStringLiteral("2_linux_x64.zip"));
    QVERIFY(writeZip(zip, update, QStringLiteral("Zorbel")));
    QVERIFY(appendDeepFolders(zip, 60, 400));
    const Run run = runInstaller({QStringLiteral("Upgrade"), installed(), zip, QString::number(goneProcessId())});
    QCOMPARE(run.err, kFailed);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.ms < 2000, qPrintable(QStringLiteral("%1 ms").arg(run.ms)));
    QVERIFY(!workingFolderLeft());
    QCOMPARE(versionOf(installed()), QStringLiteral("1"));
}

void TestUpgradeInstaller::shutFoldersLeaveNoWorkingFolder_data()
{
    // A folder entry of the archive that shuts a folder (mode 000).
    QTest::addColumn<QString>("entry");
    QTest::newRow("a shut folder") << "Zorbel/lib/shut";
    QTest::newRow("the top folder shut") << "Zorbel";
    QTest::newRow("an entry named \".\"") << ".";
}

// Run as an ordinary user, who cannot enter a shut folder: the refused
// update's working folder goes all the same.
void TestUpgradeInstaller::shutFoldersLeaveNoWorkingFolder()
{
    QFETCH(QString, entry);
    makeInstall(QStringLiteral("opt"), QStringLiteral("1"), QStringLiteral("stay"), m_keyA);
    // Signed, but no newer: refused once unpacked, so its working folder,
    // with the shut folder in it, is removed.
    const QString update = makeInstall(QStringLiteral("new"), QStringLiteral("1"), QStringLiteral("stay"), m_keyA);
    const QString zip = m_dir->filePath(QStringLiteral("1_linux_x64.zip"));
    QList<ExtraEntry> extras;
    extras << ExtraEntry{entry, AE_IFDIR, {}, {}, 0};
    if (entry != QLatin1String("."))
        extras << ExtraEntry{entry + QStringLiteral("/inner"), AE_IFDIR, {}, {}, 0};
    QVERIFY(writeZip(zip, update, QStringLiteral("Zorbel"), extras));
    QStringList wrapper;
    if (::geteuid() == 0) {
        // The test's folder becomes the ordinary user's, who runs the installer.
        QProcess chown;
        chown.start(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), m_dir->path()});
        QVERIFY(chown.waitForFinished(zorTestCeiling(30000)) && chown.exitCode() == 0);
        wrapper = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups")};
    }
    const Run run = runInstaller({QStringLiteral("Upgrade"), installed(), zip, QString::number(goneProcessId())}, {},
                                 wrapper);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!workingFolderLeft(), qPrintable(run.err));
    QCOMPARE(versionOf(installed()), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestUpgradeInstaller)
#include "test_upgradeinstaller.moc"
