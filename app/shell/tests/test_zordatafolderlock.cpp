// One program per data folder: a second process that finds the folder's
// lock held by a live program is refused, however old the lock file is; a
// lock left by a process that is gone is taken over. The holder is a child
// copy of this test ("--hold-lock <folder> <ms>"), which ends by itself after
// ms or is stopped by its pid. A lock that cannot be made says why (a full
// or read-only disk), never that another program holds it.

#include "zordatafolderlock.h"
#include "zorprivatemounts.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/time.h>

namespace {

// Before main(), while the test has one thread.
[[maybe_unused]] const bool kOwnMounts = ZorPrivateMounts::enter();

const char kHoldWord[] = "--hold-lock";

enum class Disk { Free, Full, ReadOnly, HeldByALiveProgram };

int holdLock(const QString &folder, int holdMs)
{
    ZorDataFolderLock lock(folder);
    if (!lock.tryLock(0))
        return 2;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    // A pause: the lock held that long, as by a running program.
    zorTestPause(holdMs);
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(Disk)

class TestZorDataFolderLock : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        if (m_holder.state() != QProcess::NotRunning) {
            m_holder.kill();
            m_holder.waitForFinished(zorTestCeiling(5000));
        }
    }

    void liveHolderRefusesTheSecond_data()
    {
        QTest::addColumn<int>("lockAgeSeconds");
        QTest::newRow("fresh lock") << 0;
        QTest::newRow("lock an hour old") << 3600;
    }

    void liveHolderRefusesTheSecond()
    {
        QFETCH(int, lockAgeSeconds);
        startHolder();
        if (lockAgeSeconds > 0)
            ageLockFile(lockAgeSeconds);
        ZorDataFolderLock second(m_dir->path());
        QVERIFY(!second.tryLock(300));
        QCOMPARE(second.holderPid(), m_holder.processId());
        QVERIFY(m_holder.state() == QProcess::Running);
    }

    void lockOfAGoneProcessIsTakenOver()
    {
        startHolder();
        ::kill(pid_t(m_holder.processId()), SIGKILL);
        QVERIFY(m_holder.waitForFinished(zorTestCeiling(5000)));
        QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("zorbel.lock"))));
        ZorDataFolderLock next(m_dir->path());
        QVERIFY(next.tryLock(0));
    }

    void anEndingHolderIsWaitedFor()
    {
        // A restart starts the new program while the old one still ends.
        startHolder(500);
        ZorDataFolderLock next(m_dir->path());
        QVERIFY(next.tryLock(5000));
    }

    void aLockThatCannotBeMadeSaysWhy_data()
    {
        QTest::addColumn<Disk>("disk");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("problem");
        QTest::newRow("free disk") << Disk::Free << true << QString();
        QTest::newRow("full disk") << Disk::Full << false << QStringLiteral("the disk is full");
        QTest::newRow("read-only disk") << Disk::ReadOnly << false << QStringLiteral("the disk is read-only");
        QTest::newRow("held by a live program") << Disk::HeldByALiveProgram << false << QString();
    }

    void aLockThatCannotBeMadeSaysWhy()
    {
        QFETCH(Disk, disk);
        QFETCH(bool, locked);
        QFETCH(QString, problem);
        if ((disk == Disk::Full || disk == Disk::ReadOnly) && !ZorPrivateMounts::available())
            QSKIP("this test may not mount folders of its own");
        const QString folder = m_dir->filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(folder));
        bool mounted = false;
        auto unmount = qScopeGuard([&] {
            if (mounted)
                ZorPrivateMounts::undo(folder);
        });
        if (disk == Disk::Full) {
            QVERIFY(mounted = ZorPrivateMounts::mountSmallTmpfs(folder, 64 * 1024));
            QVERIFY(ZorPrivateMounts::fill(folder));
        } else if (disk == Disk::ReadOnly) {
            QVERIFY(mounted = ZorPrivateMounts::makeReadOnly(folder));
        } else if (disk == Disk::HeldByALiveProgram) {
            startHolder(60000, folder);
        }
        ZorDataFolderLock lock(folder);
        QCOMPARE(lock.tryLock(300), locked);
        QCOMPARE(lock.problem(), problem);
    }

    void unlockedWhenDestroyed()
    {
        {
            ZorDataFolderLock first(m_dir->path());
            QVERIFY(first.tryLock(0));
        }
        ZorDataFolderLock second(m_dir->path());
        QVERIFY(second.tryLock(0));
    }

private:
    void startHolder(int holdMs = 60000, QString folder = QString())
    {
        if (folder.isEmpty())
            folder = m_dir->path();
        m_holder.start(QCoreApplication::applicationFilePath(),
                       {QString::fromLatin1(kHoldWord), folder, QString::number(holdMs)});
        QVERIFY(m_holder.waitForStarted(zorTestCeiling(5000)));
        QByteArray output;
        ZOR_TRY_VERIFY_WITH_TIMEOUT((output += m_holder.readAllStandardOutput()).contains("held"), 15000);
    }

    void ageLockFile(int seconds)
    {
        const QByteArray path = QFile::encodeName(m_dir->filePath(QStringLiteral("zorbel.lock")));
        struct timeval times[2];
        ::gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= seconds;
        times[1] = times[0];
        QCOMPARE(::utimes(path.constData(), times), 0);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_holder;
};

int main(int argc, char *argv[])
{
    if (argc >= 4 && qstrcmp(argv[1], kHoldWord) == 0) {
        QCoreApplication app(argc, argv);
        return holdLock(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    TestZorDataFolderLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zordatafolderlock.moc"
