// The running program, run as its user, with its own folders and files
// replaced by links to a folder or file of the test's, or by dangling links:
// it starts, makes a pin, quits and starts again, and every link target keeps
// its bytes, nothing is made outside the data folder, and where the store
// itself is intact its pins come back.
#include "pine2ex11.h"
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

#include <unistd.h>

using namespace ZorCaptureDesktop;

namespace {

// Every entry below folder with its bytes; links with their text.
QStringList treeOf(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = path.mid(folder.size());
        if (info.isSymLink()) {
            entries << name + QStringLiteral(" -> ") + info.symLinkTarget();
        } else if (info.isDir()) {
            entries << name + QLatin1Char('/');
        } else {
            QFile file(path);
            entries << name + QLatin1Char(':')
                           + (file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : QString());
        }
    }
    entries.sort();
    return entries;
}

void writeOld(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.flush();
        file.setFileTime(QDateTime::currentDateTime().addDays(-60), QFileDevice::FileModificationTime);
    }
}

// A folder and a file of the user's, with old files that a clean-up going
// through a link would take: an old temporary file, an old recovery archive.
void fillOutside(const QString &outside)
{
    writeOld(outside + QStringLiteral("/users-file"), "the user's own bytes");
    writeOld(outside + QStringLiteral("/users-folder/old.png"), "an old picture");
    writeOld(outside + QStringLiteral("/users-folder/20200101_000000_000/screen.mkv"), "an old archive");
    for (int i = 0; i < 6; ++i)
        writeOld(outside + QStringLiteral("/users-folder/2026010%1_000000_000/screen.mkv").arg(i), "an archive");
}

QString writePicture(const QString &folder)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 90));
    const QString path = QDir(folder).filePath(QStringLiteral("to-pin.png"));
    return image.save(path) ? path : QString();
}

bool pinFile(RunningZorbel &zorbel, const QString &path)
{
    return zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(path)});
}

// A second start that pins the picture until at least `pins` pin windows
// show: one not answered in time, on a busy machine, may still arrive, so
// it is waited for before another try.
bool pinUntilShown(RunningZorbel &zorbel, const QString &picture, const QByteArray &display, int pins)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        pinFile(zorbel, picture);
        if (waitFor([&] { return pinWindows(display).size() >= pins; }, 20000))
            return true;
    }
    return false;
}

// Empty when an orderly quit by signal ends the program with status 0; else
// how it went (how long it took, whether the quit's watchdog ended it) and
// the program's last lines.
QString uncleanQuit(RunningZorbel &zorbel)
{
    QElapsedTimer timer;
    timer.start();
    if (::kill(pid_t(zorbel.processId()), SIGTERM) != 0)
        return QStringLiteral("SIGTERM could not be sent");
    const bool ended = waitFor([&] { return !zorbel.isRunning(); }, 20000);
    if (ended && zorbel.endedCleanly())
        return QString();
    const QString log = zorbel.log();
    return QStringLiteral("%1 %2 ms after SIGTERM%3\n%4")
        .arg(ended ? QStringLiteral("ended uncleanly") : QStringLiteral("still running"))
        .arg(timer.elapsed())
        .arg(zorbel.log(-1).contains(QLatin1String("Shutdown timed out")) ? QStringLiteral(", ended by the quit's watchdog")
                                                                           : QString())
        .arg(log);
}

} // namespace

class TestHostileFoldersE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linksAreNeverFollowed_data();
    void linksAreNeverFollowed();
    void tempSwappedWhileCopyingAndSaving();
};

void TestHostileFoldersE2eX11::linksAreNeverFollowed_data()
{
    // Each link as "name=kind" below the data folder, kind a folder or a
    // file of the test's, the program's own folder or file moved outside
    // ("itself"), or nowhere; pinsStay: the store is intact, so the pins
    // made come back.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<bool>("pinsStay");
    QTest::newRow("Temp to a folder, Config dangling")
        << QStringList{"Temp=folder", "Config=nowhere"} << true;
    QTest::newRow("Temp's recovery and runtime folders to folders, Config to a file")
        << QStringList{"Temp/RecordingRecovery=folder", "Temp/onnxruntime=folder", "Config=file"} << true;
    QTest::newRow("Temp dangling, the store's journal to a file")
        << QStringList{"Temp=nowhere", "Data/PinWindowd.sqlite-journal=file"} << true;
    QTest::newRow("the store's write-ahead log dangling")
        << QStringList{"Data/PinWindowd.sqlite-wal=nowhere"} << true;
    QTest::newRow("Data to a folder") << QStringList{"Data=folder"} << false;
    QTest::newRow("Data moved outside, a link in its place") << QStringList{"Data=itself"} << false;
    QTest::newRow("the store to a file") << QStringList{"Data/PinWindowd.sqlite=file"} << false;
    QTest::newRow("the store moved outside, a link in its place")
        << QStringList{"Data/PinWindowd.sqlite=itself"} << false;
    QTest::newRow("the store dangling") << QStringList{"Data/PinWindowd.sqlite=nowhere"} << false;
}

void TestHostileFoldersE2eX11::linksAreNeverFollowed()
{
    QFETCH(QStringList, links);
    QFETCH(bool, pinsStay);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QTemporaryDir pictures;
    const QString picture = writePicture(pictures.path());
    QVERIFY(!picture.isEmpty());

    // A first run makes the folders and a pin.
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    QVERIFY2(pinUntilShown(zorbel, picture, display, 1), qPrintable(zorbel.log()));
    waitWithEvents(1500);
    QString unclean = uncleanQuit(zorbel);
    QVERIFY2(unclean.isEmpty(), qPrintable(unclean));

    QTemporaryDir outside;
    fillOutside(outside.path());
    const QString app = zorbel.home() + QStringLiteral("/data/Zorbel/");
    for (const QString &link : qAsConst(links)) {
        const QString path = app + link.section(QLatin1Char('='), 0, 0);
        const QString kind = link.section(QLatin1Char('='), 1);
        QString target = outside.filePath(QStringLiteral("nowhere"));
        if (kind == QLatin1String("folder"))
            target = outside.filePath(QStringLiteral("users-folder"));
        else if (kind == QLatin1String("file"))
            target = outside.filePath(QStringLiteral("users-file"));
        // What was there goes outside, and the link points at it: intact
        // data of the program's that the program must now leave alone.
        if (kind == QLatin1String("itself")) {
            target = outside.filePath(QStringLiteral("moved-") + QFileInfo(path).fileName());
            QVERIFY(QFile::rename(path, target));
        } else if (QFileInfo::exists(path)) {
            QVERIFY(QFile::rename(path, path + QStringLiteral(".real")));
        }
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(QFile::link(target, path));
    }
    const QStringList before = treeOf(outside.path());

    // A second run: start, another pin, quit; then a third start.
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    if (pinsStay) {
        QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
    } else {
        // Nothing is read through the link: no pin comes back.
        waitWithEvents(3000);
        QVERIFY2(pinWindows(display).isEmpty(), qPrintable(zorbel.log()));
    }
    QVERIFY2(pinUntilShown(zorbel, picture, display, pinsStay ? 2 : 1), qPrintable(zorbel.log()));
    waitWithEvents(1500);
    unclean = uncleanQuit(zorbel);
    QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
    QCOMPARE(treeOf(outside.path()), before);
    if (pinsStay) {
        QVERIFY(zorbel.start(display));
        QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
        QVERIFY2(waitFor([&] { return pinWindows(display).size() == 2; }, 20000), qPrintable(zorbel.log()));
        unclean = uncleanQuit(zorbel);
        QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
        QCOMPARE(treeOf(outside.path()), before);
    }
}

// While the program copies captures and saves its store, its Temp folder is
// swapped for a link to a folder of the user's, back and forth: nothing the
// program writes (the local store's scratch copies among them) lands there.
void TestHostileFoldersE2eX11::tempSwappedWhileCopyingAndSaving()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    QTemporaryDir outside;
    fillOutside(outside.path());
    const QStringList before = treeOf(outside.path());
    const QString temp = zorbel.home() + QStringLiteral("/data/Zorbel/Temp");
    QVERIFY(QDir().mkpath(temp));
    const QByteArray tempName = QFile::encodeName(temp);
    const QByteArray kept = tempName + ".kept";
    const QByteArray target = QFile::encodeName(outside.filePath(QStringLiteral("users-folder")));

    std::atomic<bool> swapping{true};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (swapping) {
            if (::rename(tempName.constData(), kept.constData()) != 0)
                continue;
            if (::symlink(target.constData(), tempName.constData()) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                ::unlink(tempName.constData());
            }
            ::rename(kept.constData(), tempName.constData());
            ++swaps;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    QElapsedTimer clock;
    clock.start();
    int rounds = 0;
    while ((swaps < 1500 || rounds < 6) && clock.elapsed() < zorTestCeiling(60000)) {
        // A copy of a fixed area (its selection goes to the store) and a
        // change of the store saved at once.
        zorbel.secondStart({QStringLiteral("-r"),
                            QStringLiteral("zorbel.screenShot(ShotAction.Copy); zorbel.setScreenShotRect(100, 100, 240, 160)")});
        zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.disableShortcuts(%1)").arg(rounds % 2 ? "false" : "true")});
        ++rounds;
        waitWithEvents(200);
    }
    swapping = false;
    swapper.join();
    const bool alive = zorbel.isRunning();
    const QString unclean = uncleanQuit(zorbel);
    QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
    QVERIFY2(alive, qPrintable(zorbel.log()));
    QVERIFY2(swaps >= 1500, qPrintable(QStringLiteral("%1 swaps").arg(swaps.load())));
    QCOMPARE(treeOf(outside.path()), before);
}

QTEST_MAIN(TestHostileFoldersE2eX11)
#include "test_hostilefolders_e2e_x11.moc"
