// The running program started on a home whose files fail with EIO for a few
// seconds (the system call shim), as a FUSE or network home does: settings
// that cannot be read at the start are told with the system's words and
// taken up once they read; a local store that stays unreadable through its
// tries is no first run, so no first-run lesson opens.
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

#include <csignal>

using namespace ZorCaptureDesktop;

namespace {

QStringList visibleWindows(const QByteArray &display, const QString &name)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    name}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void saveArtifact(const QImage &screen, const QRect &area, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    screen.copy(area).save(QDir(folder).filePath(name));
}

QString appFolder(const RunningZorbel &zorbel)
{
    return zorbel.home() + QStringLiteral("/data/Zorbel");
}

// The next start's calls of the kinds on `path` fail with EIO for `ms`.
void failAtStart(RunningZorbel &zorbel, const QStringList &calls, const QString &path, int ms)
{
    QStringList faults;
    for (const QString &call : calls)
        faults << QStringLiteral("%1:EIO:%2:%3").arg(call, path).arg(ms);
    zorbel.setEnvironment(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZOR_SYSCALL_SHIM));
    zorbel.setEnvironment(QStringLiteral("ZOR_SHIM_FAIL"), faults.join(QLatin1Char(',')));
}

// Waits for the program's notice window of that name and keeps its picture.
bool noticeShown(const QByteArray &display, const PatternWindow &pattern, const QString &name, const QString &png)
{
    if (!waitFor([&] { return !visibleWindows(display, name).isEmpty(); }, 20000))
        return false;
    waitWithEvents(600); // its fade-in
    const QStringList notices = visibleWindows(display, name);
    if (!notices.isEmpty())
        saveArtifact(pattern.rootImage(), windowGeometry(display, notices.first()).adjusted(-20, -20, 20, 20), png);
    return true;
}

bool stop(RunningZorbel &zorbel)
{
    return ::kill(pid_t(zorbel.processId()), SIGTERM) == 0 && waitFor([&] { return !zorbel.isRunning(); }, 20000);
}

} // namespace

class TestUnreadableStartE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unreadSettingsAreToldAndTakenUp();
    void unreadLocalStoreIsNoFirstRun();
    void refusedStartNamesItselfOnce();
};

void TestUnreadableStartE2eX11::unreadSettingsAreToldAndTakenUp()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    // An earlier user's settings: a value that differs from its default.
    const QString file = appFolder(zorbel) + QStringLiteral("/Config/ZorbelConfig.json");
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    const QJsonObject earlier{{QStringLiteral("Pin.defalutTextSelectable"),
                               QJsonObject{{QStringLiteral("t"), 1798000000}, {QStringLiteral("v"), true}}}};
    QFile made(file);
    QVERIFY(made.open(QIODevice::WriteOnly));
    made.write(QJsonDocument(earlier).toJson());
    made.close();

    // The settings file's opens and reads fail for the first 4 s.
    failAtStart(zorbel, {QStringLiteral("open"), QStringLiteral("read")}, file, 4000);
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(noticeShown(display, pattern, QStringLiteral("^Zorbel notification$"), QStringLiteral("unread-settings-notice.png")),
             qPrintable(zorbel.log()));
    // Taken up once the file reads, with no restart.
    QVERIFY2(waitFor([&] { return zorbel.log(-1).contains(QStringLiteral("the settings file reads again")); }, 20000),
             qPrintable(zorbel.log()));
    QVERIFY(stop(zorbel));
    QVERIFY2(zorbel.endedCleanly(), qPrintable(zorbel.log()));
    // Nothing of the earlier settings was lost.
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    const QJsonObject later = QJsonDocument::fromJson(after.readAll()).object();
    for (auto it = earlier.begin(); it != earlier.end(); ++it)
        QVERIFY2(later.value(it.key()).toObject().value(QStringLiteral("v")) == it.value().toObject().value(QStringLiteral("v")),
                 qPrintable(it.key()));
}

void TestUnreadableStartE2eX11::unreadLocalStoreIsNoFirstRun()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    RunningZorbel zorbel;
    // An earlier user's home; its local store fails for 6 s, longer than
    // the store's tries at its start.
    const QString store = appFolder(zorbel) + QStringLiteral("/LocalStorage.data");
    failAtStart(zorbel, {QStringLiteral("open"), QStringLiteral("read")}, store, 6000);
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    // The user hears that the store could not be read.
    QVERIFY2(noticeShown(display, pattern, QStringLiteral("^Zorbel notice$"), QStringLiteral("unread-local-store-notice.png")),
             qPrintable(zorbel.log()));
    // A first start opens its lesson within a moment of being ready.
    const bool lesson = waitFor(
        [&] { return !visibleWindows(display, QStringLiteral("^Welcome to Zorbel$")).isEmpty(); }, 8000);
    saveArtifact(pattern.rootImage(), QRect(QPoint(0, 0), pattern.rootImage().size()),
                 QStringLiteral("unread-local-store-start.png"));
    QVERIFY(stop(zorbel));
    QVERIFY2(!lesson, qPrintable(zorbel.log()));
    QSettings kept(store, QSettings::IniFormat);
    QCOMPARE(kept.value(QStringLiteral("IsFirstRun")).toBool(), false);
}

// A data folder whose lock file cannot be made (its opens fail): the start
// is refused with one line on the terminal that names the program once.
void TestUnreadableStartE2eX11::refusedStartNamesItselfOnce()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    RunningZorbel zorbel;
    // Started by a script: no box waits for a click.
    zorbel.setProgram(QStringLiteral(ZORBEL_PROGRAM), {QStringLiteral("-r"), QStringLiteral("1")});
    failAtStart(zorbel, {QStringLiteral("open")}, appFolder(zorbel) + QStringLiteral("/zorbel.lock"), 60000);
    QVERIFY(zorbel.start(display));
    QVERIFY(waitFor([&] { return !zorbel.isRunning(); }, 60000));
    QFile output(zorbel.home() + QStringLiteral("/zorbel-output.log"));
    QVERIFY(output.open(QIODevice::ReadOnly));
    const QByteArray said = output.readAll();
    QVERIFY2(said.contains("Zorbel cannot start: ") && said.contains("; this start ends"), said.constData());
    QVERIFY2(!said.contains("Zorbel: Zorbel"), said.constData());
}

QTEST_MAIN(TestUnreadableStartE2eX11)
#include "test_unreadablestart_e2e_x11.moc"
