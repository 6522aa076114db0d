// One program per data folder: a second process that finds the folder's
// lock held by a live program is refused, however old the lock file is; a
// lock left by a process that is gone is taken over. The holder is a child
// copy of this test ("--hold-lock <folder> <ms>"), which ends by itself after
// ms or is stopped by its pid.

#include "zordatafolderlock.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/time.h>

namespace {

const char kHoldWord[] = "--hold-lock";

int holdLock(const QString &folder, int holdMs)
{
    ZorDataFolderLock lock(folder);
    if (!lock.tryLock(0))
        return 2;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    QThread::msleep(holdMs);
    return 0;
}

} // namespace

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
    void startHolder(int holdMs = 60000)
    {
        m_holder.start(QCoreApplication::applicationFilePath(),
                       {QString::fromLatin1(kHoldWord), m_dir->path(), QString::number(holdMs)});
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
