// The built program on a disk that fails it, as a user meets it: a disk
// that stalls every sync (the program's file calls go through the syscall
// shim) does not keep any road of the quit from ending the program within
// the quit's budget, and the log says what was left unwritten; a start on a
// full disk says that the disk is full, in a box when started by a click.
// On a full disk, the notices of the pin store and of the local store show
// together, one under the other; the tray's Exit with pins unsaved asks,
// and waiting for the disk brings the pins back at the next start. A pin
// made on a stalled disk while the recognition language's model is still
// to be fetched leaves the windows answering.
// Screens go to the test artifacts.

#include "zorguistallprobe_x11.h"
#include "zorpastfirstrun.h"
#include "zorprivatemounts.h"
#include "zorprogramhome.h"
#include "zorsettledscreen.h"
#include "zortrayhost_x11.h"
#include "zortesttime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Before main(), while the test has one thread; the program inherits it.
[[maybe_unused]] const bool kOwnMounts = ZorPrivateMounts::enter();

// The quit's watchdog (7 s) and the grace it gives the disk (as long again):
// the program's own budget, in wall time.
constexpr int kQuitBudgetMs = 2 * 7000;
// After the budget: the process going, and the quit reaching the program,
// which a busy machine lengthens.
constexpr int kQuitHandlingMs = 3000;
// The icon of a program past its start, on the screen.
constexpr int kTrayIconMs = 10000;
// The tray's Exit answered: the question about unsaved pins, or the end.
constexpr int kExitAnsweredMs = 8000;

QString artifact(const QString &name)
{
    QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        folder = QDir::currentPath() + QStringLiteral("/test-artifacts");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

QImage grab(const QRect &rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// The program's log file past its first `from` characters, then its console
// output (of the last start, before the file was open). The file goes on
// over the starts in one home: `from` its length at a start keeps an earlier
// start's lines out; a file that rotated since holds the new lines only.
QString programLog(const QString &home, int from)
{
    QString log = zorProgramLog(home);
    if (log.size() >= from)
        log.remove(0, from);
    return log + readAll(QDir(home).filePath(QStringLiteral("output.log")));
}

// A visible window of the process that is not among `before`, or an
// invalid rectangle; with `near`, only one that opened by that point (a
// menu at the pointer, not a notice coming meanwhile).
QRect newWindow(const QMap<QString, QRect> &before, qint64 pid, const QPoint &near = QPoint(-1, -1),
                const QString &notNamed = QString())
{
    const QMap<QString, QRect> now = zorVisibleWindows(pid);
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!before.contains(it.key()) && (near.x() < 0 || it.value().adjusted(-40, -40, 40, 40).contains(near))
            && (notNamed.isEmpty() || zorXdotool({QStringLiteral("getwindowname"), it.key()}) != notNamed))
            return it.value();
    }
    return QRect();
}

// The program's visible windows called `name` (a regular expression).
QStringList windowsNamed(const QString &name)
{
    return zorXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QRect geometryOf(const QString &window)
{
    QMap<QString, int> values;
    for (const QString &line :
         zorXdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}).split(QLatin1Char('\n'))) {
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")), values.value(QStringLiteral("WIDTH")),
                 values.value(QStringLiteral("HEIGHT")));
}

// The rows of pins on screen in the store file.
int storedPinsOnScreen(const QString &database)
{
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pins"));
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE pinOnScreen = 1")) && query.next())
                rows = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pins"));
    return rows;
}

// The roads a user or the system ends the program by.
enum class Road { Sigterm, Sigint, Sighup, ScriptQuit, TrayExit };

} // namespace

Q_DECLARE_METATYPE(Road)

class TestZorbelDiskFaultsX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void everyQuitRoadEndsOnAStalledDisk_data();
    void everyQuitRoadEndsOnAStalledDisk();
    void unsavedPinsAtQuitOnAFullDisk_data();
    void unsavedPinsAtQuitOnAFullDisk();
    void startOnAFullDiskSaysSo_data();
    void startOnAFullDiskSaysSo();
    void pinOnAStalledDiskLeavesTheWindowsAnswering();

private:
    void startZorbel(const QStringList &arguments = {});
    QProcess *secondStart(const QStringList &arguments);
    void quitBy(Road road);
    bool trayIconUncovered(QPoint *icon);

    QProcess m_trayer;
    std::unique_ptr<QTemporaryDir> m_home;
    // The log file's length at the last start.
    int m_logFrom = 0;
    QProcessEnvironment m_environment;
    QProcess m_zorbel;
    QList<QProcess *> m_seconds;
    QString m_stallMarker;
};

void TestZorbelDiskFaultsX11::initTestCase()
{
    QVERIFY2(zorStartTrayHost(m_trayer), "trayer is missing: run scripts/install-deps.sh");
    ZOR_TRY_VERIFY_WITH_TIMEOUT(zorTrayHasOwner(), 10000);
}

void TestZorbelDiskFaultsX11::cleanupTestCase()
{
    if (m_trayer.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_trayer.processId()), SIGTERM);
        m_trayer.waitForFinished(zorTestCeiling(5000));
    }
}

void TestZorbelDiskFaultsX11::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    m_environment = zorProgramEnvironment(m_home->path());
    m_stallMarker = m_home->filePath(QStringLiteral("disk-stalled"));
    m_environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZOR_SYSCALL_SHIM));
    m_environment.insert(QStringLiteral("ZOR_SHIM_SYNC_STALL_WHILE"), m_stallMarker);
}

void TestZorbelDiskFaultsX11::cleanup()
{
    // The disk frees first, so nothing the test started stays stalled.
    QFile::remove(m_stallMarker);
    zorXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    if (m_zorbel.state() != QProcess::NotRunning) {
        m_zorbel.kill();
        m_zorbel.waitForFinished(zorTestCeiling(5000));
    }
    for (QProcess *second : qAsConst(m_seconds)) {
        if (second->state() != QProcess::NotRunning) {
            second->kill();
            second->waitForFinished(zorTestCeiling(5000));
        }
        delete second;
    }
    m_seconds.clear();
}

void TestZorbelDiskFaultsX11::startZorbel(const QStringList &arguments)
{
    m_zorbel.setProcessEnvironment(m_environment);
    m_zorbel.setProcessChannelMode(QProcess::MergedChannels);
    m_zorbel.setStandardOutputFile(m_home->filePath(QStringLiteral("output.log")));
    m_logFrom = zorProgramLog(m_home->path()).size();
    m_zorbel.start(QStringLiteral(ZORBEL_PROGRAM), arguments);
    QVERIFY(m_zorbel.waitForStarted(zorTestCeiling(5000)));
}

// A second start that hands its arguments over and is not waited for: the
// program may be stalled answering it.
QProcess *TestZorbelDiskFaultsX11::secondStart(const QStringList &arguments)
{
    auto *second = new QProcess;
    m_seconds << second;
    second->setProcessEnvironment(m_environment);
    second->setProcessChannelMode(QProcess::ForwardedChannels);
    second->start(QStringLiteral(ZORBEL_PROGRAM), arguments);
    return second;
}

// How long the pin store's reader (a new pin reads its row) waits for a
// write the disk stalls before it goes on with what the file holds
// (PinStoreWriter::kSettleWaitMs): a bounded wait of its own.
constexpr int kPinStoreSettleMs = 1000;

// The tray icon where it shows, with nothing of the program over it. The
// full disk brings corner notices ("Settings not saved") over the icon's
// corner at any time, also while the test looks for the icon: the user
// closes each with its Close button at the bottom right, and clicks the
// icon once it shows. At
// the ceiling the failure says what stood there and whether the tray host
// still held the tray.
bool TestZorbelDiskFaultsX11::trayIconUncovered(QPoint *icon)
{
    const QPoint corner = zorTrayStrip().topRight() + QPoint(-12, 12);
    QElapsedTimer sinceClose;
    const bool shown = QTest::qWaitFor(
        [&] {
            QRect cover;
            for (const QRect &window : zorVisibleWindows(m_zorbel.processId())) {
                if (window.width() > 100 && window.contains(corner))
                    cover = window;
            }
            if (!cover.isValid())
                return (*icon = zorFindTrayIcon()).x() >= 0;
            // Once for each notice, or again when one did not go.
            if (!sinceClose.isValid() || sinceClose.elapsed() > zorTestCeiling(5000)) {
                zorXdotool({QStringLiteral("mousemove"), QString::number(cover.right() - 38),
                            QString::number(cover.bottom() - 20), QStringLiteral("click"), QStringLiteral("1")});
                sinceClose.start();
            }
            return false;
        },
        zorTestCeiling(kTrayIconMs));
    if (shown)
        return true;
    grab(QGuiApplication::primaryScreen()->geometry()).save(artifact(QStringLiteral("full-disk-no-tray-icon.png")));
    QStringList windows;
    for (const QRect &window : zorVisibleWindows(m_zorbel.processId())) {
        if (window.intersects(zorTrayStrip()))
            windows << QStringLiteral("%1x%2 at %3,%4").arg(window.width()).arg(window.height()).arg(window.x()).arg(window.y());
    }
    QTest::qFail(qPrintable(QStringLiteral("waited a ceiling of %1 for the tray icon with nothing over it; the program's "
                                           "windows at the tray: %2; the tray host %3, the tray %4")
                                .arg(zorTestCeilingText(kTrayIconMs),
                                     windows.isEmpty() ? QStringLiteral("none") : windows.join(QStringLiteral(", ")),
                                     m_trayer.state() == QProcess::Running ? QStringLiteral("runs")
                                                                           : QStringLiteral("ended"),
                                     zorTrayHasOwner() ? QStringLiteral("owned") : QStringLiteral("without owner"))),
                 __FILE__, __LINE__);
    return false;
}

void TestZorbelDiskFaultsX11::quitBy(Road road)
{
    const pid_t pid = pid_t(m_zorbel.processId());
    switch (road) {
    case Road::Sigterm:
        QCOMPARE(::kill(pid, SIGTERM), 0);
        break;
    case Road::Sigint:
        QCOMPARE(::kill(pid, SIGINT), 0);
        break;
    case Road::Sighup:
        QCOMPARE(::kill(pid, SIGHUP), 0);
        break;
    case Road::ScriptQuit:
        secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.quit()")});
        break;
    case Road::TrayExit: {
        QPoint icon;
        if (!trayIconUncovered(&icon))
            return;
        // A corner notice the full disk brings ("Zorbel notice", by the icon) may
        // come as the menu opens and close it before it is seen: the user
        // clicks the icon again.
        QRect menu;
        for (int tries = 0; tries < 5 && !menu.isValid(); ++tries) {
            if (tries > 0 && !trayIconUncovered(&icon))
                return;
            const QMap<QString, QRect> before = zorVisibleWindows(m_zorbel.processId());
            zorXdotool({QStringLiteral("mousemove"), QString::number(icon.x()), QString::number(icon.y()),
                        QStringLiteral("click"), QStringLiteral("3")});
            (void)QTest::qWaitFor(
                [&] { return (menu = newWindow(before, m_zorbel.processId(), icon, QStringLiteral("Zorbel notice"))).isValid(); },
                zorTestCeiling(5000));
        }
        QVERIFY2(menu.isValid(), "no menu opened at the tray icon in five right-clicks");
        // "Exit" is the last entry: Up from the opened menu reaches it (a
        // corner notice may stand where the menu opened). The menu drawn
        // takes the key; Return once the entry lights. A notice may close
        // the menu before it does, or cover the entry: the caller sees no
        // question and quits again.
        const QRect exitRow = zorTrayMenuExitRow(menu);
        const QImage idle = zorSettledScreen(exitRow, [](const QImage &) { return true; });
        zorXdotool({QStringLiteral("key"), QStringLiteral("Up")});
        (void)QTest::qWaitFor([&] { return zorGrabScreen(exitRow) != idle; }, zorTestCeiling(5000));
        zorXdotool({QStringLiteral("key"), QStringLiteral("Return")});
        break;
    }
    }
}

void TestZorbelDiskFaultsX11::everyQuitRoadEndsOnAStalledDisk_data()
{
    QTest::addColumn<Road>("road");
    QTest::newRow("SIGTERM") << Road::Sigterm;
    QTest::newRow("SIGINT") << Road::Sigint;
    QTest::newRow("SIGHUP") << Road::Sighup;
    QTest::newRow("zorbel.quit() from a second start") << Road::ScriptQuit;
    QTest::newRow("the tray's Exit") << Road::TrayExit;
}

void TestZorbelDiskFaultsX11::everyQuitRoadEndsOnAStalledDisk()
{
    QFETCH(Road, road);
    startZorbel();
    if (QTest::currentTestFailed())
        return;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(programLog(m_home->path(), m_logFrom).contains(QLatin1String("[Zorbel::startup] settings owner slots filled")),
                             60000);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(zorFindTrayIcon().x() >= 0, kTrayIconMs);

    // The disk stalls: what the quit writes waits for it.
    QFile marker(m_stallMarker);
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    // From the quit asked: the tray's menu is the test's way to it, not the
    // program's quit.
    quitBy(road);
    if (QTest::currentTestFailed())
        return;
    QElapsedTimer clock;
    clock.start();
    const bool ended = m_zorbel.waitForFinished(zorTestCeiling(40000));
    const qint64 took = clock.elapsed();
    qInfo() << "the quit took" << took << "ms";
    const QString log = programLog(m_home->path(), m_logFrom);
    QVERIFY2(ended, qPrintable(QStringLiteral("still running %1 ms after the quit on a stalled disk\n%2")
                                   .arg(took)
                                   .arg(log.right(3000))));
    QVERIFY2(took < kQuitBudgetMs + zorTestCeiling(kQuitHandlingMs),
             qPrintable(QStringLiteral("the quit took %1 ms").arg(took)));
    // What the stalled disk kept is named in the log.
    QVERIFY2(log.contains(QLatin1String("[Zorbel::quit] Shutdown timed out")), qPrintable(log.right(3000)));
    QVERIFY2(log.contains(QRegularExpression(QStringLiteral("\\[Zorbel::quit\\] .* not written"))),
             qPrintable(log.right(3000)));
}

void TestZorbelDiskFaultsX11::unsavedPinsAtQuitOnAFullDisk_data()
{
    QTest::addColumn<bool>("waitFirst");
    QTest::newRow("the disk frees while the box is open") << false;
    QTest::newRow("wait, then quit once the disk freed") << true;
}

void TestZorbelDiskFaultsX11::unsavedPinsAtQuitOnAFullDisk()
{
    QFETCH(bool, waitFirst);
    if (!ZorPrivateMounts::available())
        QSKIP("this test may not mount folders of its own");
    m_environment.remove(QStringLiteral("LD_PRELOAD"));
    // The data folder on a small disk of its own, an earlier user's.
    const QString data = m_home->filePath(QStringLiteral("data/Zorbel"));
    QVERIFY(ZorPrivateMounts::mountSmallTmpfs(data, 8 * 1024 * 1024));
    auto unmount = qScopeGuard([&] {
        cleanup();
        ZorPrivateMounts::undo(data);
    });
    QVERIFY(zorMarkPastFirstRun(data));
    QTemporaryDir pictures;
    QImage first(120, 80, QImage::Format_RGB32);
    first.fill(QColor(30, 140, 90));
    QImage second(90, 60, QImage::Format_RGB32);
    second.fill(QColor(180, 60, 40));
    const QString fileA = pictures.filePath(QStringLiteral("a.png"));
    const QString fileB = pictures.filePath(QStringLiteral("b.png"));
    QVERIFY(first.save(fileA) && second.save(fileB));

    startZorbel();
    if (QTest::currentTestFailed())
        return;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(programLog(m_home->path(), m_logFrom).contains(QLatin1String("[Zorbel::startup] settings owner slots filled")),
                             60000);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(zorFindTrayIcon().x() >= 0, kTrayIconMs);

    // The disk fills; two pictures are pinned.
    QVERIFY(ZorPrivateMounts::fill(data));
    for (const QString &file : {fileA, fileB}) {
        QProcess *pin = secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(file)});
        QVERIFY(pin->waitForFinished(zorTestCeiling(20000)));
        QCOMPARE(pin->exitCode(), 0);
    }
    ZOR_TRY_COMPARE_WITH_TIMEOUT(windowsNamed(QStringLiteral("^Zorbel Pin$")).size(), 2, 20000);

    // Both notices at once, each readable: neither covers the other.
    QStringList notices;
    ZOR_TRY_VERIFY_WITH_TIMEOUT((notices = windowsNamed(QStringLiteral("^Zorbel notice$"))).size() >= 2, 30000);
    QRect both;
    QList<QRect> noticeRects;
    for (const QString &notice : qAsConst(notices)) {
        noticeRects << geometryOf(notice);
        both |= noticeRects.last();
    }
    // Faded in: the same pixels twice running.
    QVERIFY(zorSettledScreen(both.adjusted(-20, -20, 20, 20), [](const QImage &) { return true; })
                .save(artifact(QStringLiteral("full-disk-two-notices-%1.png").arg(waitFirst ? "wait" : "freed"))));
    for (int i = 0; i < noticeRects.size(); ++i) {
        for (int j = 0; j < i; ++j)
            QVERIFY2(!noticeRects.at(i).intersects(noticeRects.at(j)),
                     qPrintable(QStringLiteral("notices at (%1,%2 %3x%4) and (%5,%6 %7x%8) overlap")
                                    .arg(noticeRects.at(i).x()).arg(noticeRects.at(i).y())
                                    .arg(noticeRects.at(i).width()).arg(noticeRects.at(i).height())
                                    .arg(noticeRects.at(j).x()).arg(noticeRects.at(j).y())
                                    .arg(noticeRects.at(j).width()).arg(noticeRects.at(j).height())));
    }

    // The tray's Exit says the pins are not saved. A corner notice that the
    // full disk brings may close the menu as it opens: the user tries again.
    bool settled = false;
    for (int tries = 0; tries < 3 && !settled; ++tries) {
        quitBy(Road::TrayExit);
        if (QTest::currentTestFailed())
            return;
        settled = QTest::qWaitFor(
            [&] { return !windowsNamed(QStringLiteral("^Zorbel$")).isEmpty() || m_zorbel.state() != QProcess::Running; },
            zorTestCeiling(kExitAnsweredMs));
    }
    QVERIFY2(m_zorbel.state() == QProcess::Running, "the program quit without asking");
    if (!settled)
        grab(QGuiApplication::primaryScreen()->geometry()).save(artifact(QStringLiteral("full-disk-no-box.png")));
    QVERIFY2(!windowsNamed(QStringLiteral("^Zorbel$")).isEmpty(), "no box asks about the unsaved pins");
    const QRect box = geometryOf(windowsNamed(QStringLiteral("^Zorbel$")).first());
    QVERIFY(zorSettledScreen(box.adjusted(-10, -40, 10, 10), [](const QImage &) { return true; })
                .save(artifact(QStringLiteral("full-disk-quit-asks-%1.png").arg(waitFirst ? "wait" : "freed"))));

    const QString store = data + QStringLiteral("/Data/PinWindowd.sqlite");
    if (waitFirst) {
        // "Wait": the program runs on and saves the pins once the disk has room.
        zorXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        ZOR_TRY_VERIFY_WITH_TIMEOUT(windowsNamed(QStringLiteral("^Zorbel$")).isEmpty(), 10000);
        QVERIFY(m_zorbel.state() == QProcess::Running);
        QVERIFY(QFile::remove(data + QStringLiteral("/filler")));
        ZOR_TRY_COMPARE_WITH_TIMEOUT(storedPinsOnScreen(store), 2, 70000);
        // Any quit now ends at once; the tray's was the one that asked.
        quitBy(Road::ScriptQuit);
        if (QTest::currentTestFailed())
            return;
    } else {
        // The disk frees while the box is open: the box closes, the quit goes on.
        QVERIFY(QFile::remove(data + QStringLiteral("/filler")));
    }
    QVERIFY2(m_zorbel.waitForFinished(zorTestCeiling(90000)), "the program did not end once the pins were written");
    QCOMPARE(m_zorbel.exitCode(), 0);
    QCOMPARE(storedPinsOnScreen(store), 2);

    // The next start shows both pins.
    startZorbel();
    if (QTest::currentTestFailed())
        return;
    ZOR_TRY_COMPARE_WITH_TIMEOUT(windowsNamed(QStringLiteral("^Zorbel Pin$")).size(), 2, 30000);
}

void TestZorbelDiskFaultsX11::startOnAFullDiskSaysSo_data()
{
    QTest::addColumn<bool>("interactive");
    QTest::newRow("started by a click") << true;
    QTest::newRow("started by a script") << false;
}

void TestZorbelDiskFaultsX11::startOnAFullDiskSaysSo()
{
    QFETCH(bool, interactive);
    if (!ZorPrivateMounts::available())
        QSKIP("this test may not mount folders of its own");
    const QString data = m_home->filePath(QStringLiteral("data"));
    // An earlier user's data folder on a small disk that is full.
    QVERIFY(QDir().mkpath(data));
    QVERIFY(ZorPrivateMounts::mountSmallTmpfs(data, 1024 * 1024));
    auto unmount = qScopeGuard([&] { ZorPrivateMounts::undo(data); });
    QVERIFY(zorMarkPastFirstRun(data + QStringLiteral("/Zorbel")));
    QVERIFY(ZorPrivateMounts::fill(data));

    startZorbel(interactive ? QStringList() : QStringList{QStringLiteral("-r"), QStringLiteral("1")});
    if (QTest::currentTestFailed())
        return;
    if (interactive) {
        QRect box;
        ZOR_TRY_VERIFY_WITH_TIMEOUT((box = newWindow({}, m_zorbel.processId())).isValid()
                                     || m_zorbel.state() == QProcess::NotRunning,
                                 20000);
        QVERIFY2(box.isValid(), qPrintable(QStringLiteral("no box; the program ended: %1")
                                               .arg(readAll(m_home->filePath(QStringLiteral("output.log"))))));
        QVERIFY(zorSettledScreen(box.adjusted(-10, -40, 10, 10), [](const QImage &) { return true; })
                    .save(artifact(QStringLiteral("start-on-full-disk.png"))));
        zorXdotool({QStringLiteral("key"), QStringLiteral("Return")});
    }
    QVERIFY(m_zorbel.waitForFinished(zorTestCeiling(20000)));
    const QString output = readAll(m_home->filePath(QStringLiteral("output.log")));
    QVERIFY2(output.contains(QLatin1String("the disk is full")), qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("already runs")), qPrintable(output));
    QCOMPARE(m_zorbel.exitCode(), 1);
}

QTEST_MAIN(TestZorbelDiskFaultsX11)
// The user reads in a language whose model is not shipped, so every pin
// asks for its fetch; the disk stalls its syncs; a picture is pinned: the
// first pin answers the window manager's pings all along, held no longer
// than the pin store's bounded wait for its reader beside what the busy
// machine alone holds it, and the new pin shows.
void TestZorbelDiskFaultsX11::pinOnAStalledDiskLeavesTheWindowsAnswering()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    const QString data = m_home->filePath(QStringLiteral("data/Zorbel"));
    QVERIFY(zorMarkPastFirstRun(data));
    const QString config = data + QStringLiteral("/Config/ZorbelConfig.json");
    QVERIFY(QDir().mkpath(QFileInfo(config).absolutePath()));
    QFile settings(config);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(QByteArrayLiteral("{\"System.Text Recognition.Language\":{\"t\":1700000000,\"v\":\"ko-kr\"}}"));
    settings.close();
    QTemporaryDir pictures;
    const QString fileA = pictures.filePath(QStringLiteral("a.png"));
    const QString fileB = pictures.filePath(QStringLiteral("b.png"));
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 90));
    QVERIFY(picture.save(fileA));
    picture.fill(QColor(180, 60, 40));
    QVERIFY(picture.save(fileB));

    startZorbel();
    if (QTest::currentTestFailed())
        return;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(programLog(m_home->path(), m_logFrom)
                                    .contains(QLatin1String("[Zorbel::startup] settings owner slots filled")),
                                60000);
    QProcess *first = secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(fileA)});
    QVERIFY(first->waitForFinished(zorTestCeiling(20000)));
    QStringList pins;
    ZOR_TRY_VERIFY_WITH_TIMEOUT((pins = windowsNamed(QStringLiteral("^Zorbel Pin$"))).size() == 1, 20000);

    ZorGuiStallProbe probe;
    probe.watch(m_zorbel.processId());
    QVERIFY(probe.start(display, pins.constFirst().toUInt()));
    QVERIFY(QTest::qWaitFor([&] { return probe.answers() > 0; }, zorTestCeiling(10000)));
    const int idleStall = probe.idleStallMs(2000);

    // The disk stalls; the second picture is pinned.
    QFile marker(m_stallMarker);
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(fileB)});
    const bool shown = QTest::qWaitFor([] { return windowsNamed(QStringLiteral("^Zorbel Pin$")).size() == 2; },
                                       zorTestCeiling(10000));
    // The answers go on a while with the disk still stalled.
    zorTestPause(3000);
    probe.stop();
    QFile::remove(m_stallMarker);
    const QString figures = probe.figures(idleStall);
    qInfo().noquote() << figures;
    QVERIFY2(shown, qPrintable(QStringLiteral("the second pin did not show on a stalled disk; ") + figures));
    QVERIFY2(probe.longestStallMs() < kPinStoreSettleMs + ZorGuiStallProbe::stallBoundMs(idleStall),
             qPrintable(QStringLiteral("%1; the pin store's reader waits %2 ms of it at most")
                            .arg(figures)
                            .arg(kPinStoreSettleMs)));
}

#include "test_zorbeldiskfaults_x11.moc"
