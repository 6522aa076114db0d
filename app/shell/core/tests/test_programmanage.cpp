// The quit path's last step removes the program's expired temporary files and
// nothing else; a restart asked for through the shell reaches the lifecycle
// manager, which quits in the orderly way.

#include "programmanage.h"
#include "zorquit.h"

#include "zorfileutils.h"
#include "zorprogrammanage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString &path, qint64 ageSecs)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSecs), QFileDevice::FileModificationTime));
}

} // namespace

class TestProgramManage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void quitRemovesOnlyOwnExpiredTempFiles_data();
    void quitRemovesOnlyOwnExpiredTempFiles();
    void restartReachesLifecycleManager();

private:
    QTemporaryDir m_outside;
};

void TestProgramManage::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    fileUtilsInit();
    QVERIFY(m_outside.isValid());
}

void TestProgramManage::quitRemovesOnlyOwnExpiredTempFiles_data()
{
    // Where a file lies (relative to the program's temporary folder, or "~/"
    // for a folder of someone else), its age, and whether it outlives the quit.
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<QList<qint64>>("ages");
    QTest::addColumn<QList<bool>>("kept");
    const qint64 old = ZorFileUtilsDetail::kTempFileMaxAgeSecs + 600;
    QTest::newRow("all at once") << QStringList{QStringLiteral("expired.png"), QStringLiteral("fresh.png"),
                                                QStringLiteral("session/expired.png"), QStringLiteral(".hidden"),
                                                QStringLiteral("../expired-beside.png"), QStringLiteral("~/expired.png")}
                                 << QList<qint64>{old, 60, old, old, old, old}
                                 << QList<bool>{false, true, true, true, true, true};
}

// The program's own quit path, as a tray "Exit" or a SIGTERM takes it.
void TestProgramManage::quitRemovesOnlyOwnExpiredTempFiles()
{
    QFETCH(QStringList, places);
    QFETCH(QList<qint64>, ages);
    QFETCH(QList<bool>, kept);
    const QString temp = QFileInfo(getTempFileName(QStringLiteral("probe"))).absolutePath();
    QStringList paths;
    for (int i = 0; i < places.size(); ++i) {
        const QString place = places.at(i);
        paths << (place.startsWith(QLatin1String("~/")) ? m_outside.filePath(place.mid(2))
                                                        : QDir::cleanPath(temp + QLatin1Char('/') + place));
        writeFile(paths.last(), ages.at(i));
    }
    quitApplication();
    for (int i = 0; i < paths.size(); ++i)
        QVERIFY2(QFile::exists(paths.at(i)) == kept.at(i), qPrintable(places.at(i)));
}

void TestProgramManage::restartReachesLifecycleManager()
{
    ProgramManage::restart(); // no manager yet: only a warning
    int quits = 0;
    ZorProgramManage::InitParams params;
    params.quitCallback = [&quits] { ++quits; };
    setLoginItemWriterForTests([](bool) { return true; });
    ZorProgramManage::init(params);
    ProgramManage::restart();
    QCOMPARE(quits, 1);
    QVERIFY(ZorProgramManage::instance()->restartRequested());
}

QTEST_GUILESS_MAIN(TestProgramManage)
#include "test_programmanage.moc"
