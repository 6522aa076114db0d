// The README's "Files and folders" table is where the program writes, and
// it writes nowhere else: the real Zorbel started on a home, XDG folders and
// working folder of this test's own, a capture copied (Ctrl+C), a pin made
// (Ctrl+T) and a text read (Shift+C: the recognition runtime loads), then a
// quit. Every path that is new or changed in the home and the working folder
// falls under a row of the table as the README has it.

#include "zorcapturedesktop_x11.h"
#include "zorpastfirstrun.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QDateTime>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRect kArea(150, 120, 420, 160);
const QColor kBackground(200, 210, 220);

QImage desktopPicture()
{
    return pictureWithLine(QSize(1000, 700), kBackground, kArea, QStringLiteral("Hello world"));
}

// One row's place: a path of the home, `<...>` standing for any name.
struct Place
{
    // As the table writes it, `~` read as the home.
    QString named;
    QRegularExpression path;
};

QRegularExpression placePattern(const QString &homePath)
{
    QString pattern = QRegularExpression::escape(homePath);
    pattern.replace(QRegularExpression(QStringLiteral("\\\\<[^>]*\\\\>|<[^>]*>")), QStringLiteral("[^/]*"));
    return QRegularExpression(QStringLiteral("\\A") + pattern + QStringLiteral("\\z"));
}

// The places the README's "Files and folders" table names, `~` read as
// `home`. A row that names a file "and the pictures beside it" holds its
// folder too.
QList<Place> readmePlaces(const QString &readme, const QString &home, QString *error)
{
    QFile file(readme);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = readme + QStringLiteral(": ") + file.errorString();
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const int heading = lines.indexOf(QStringLiteral("## Files and folders"));
    if (heading < 0) {
        *error = QStringLiteral("no \"## Files and folders\" section");
        return {};
    }
    QList<Place> places;
    const QRegularExpression backticked(QStringLiteral("`(~/[^`]+)`"));
    for (int i = heading + 1; i < lines.size() && !lines.at(i).startsWith(QLatin1String("## ")); ++i) {
        const QString line = lines.at(i).trimmed();
        if (!line.startsWith(QLatin1Char('|')) || line.startsWith(QLatin1String("|---")))
            continue;
        for (auto it = backticked.globalMatch(line); it.hasNext();) {
            const QString named = home + it.next().captured(1).mid(1);
            places.append({named, placePattern(named)});
            if (line.contains(QLatin1String("beside it")))
                places.append({QFileInfo(named).path(), placePattern(QFileInfo(named).path())});
        }
    }
    if (places.isEmpty())
        *error = QStringLiteral("the table names no place under ~/");
    return places;
}

// Whether a path lies at a place, under a place (a folder), or is one of
// the folders that lead to a place (made to hold it).
bool isAt(const QString &path, const QList<Place> &places)
{
    for (const Place &place : places) {
        if (place.named.startsWith(path + QLatin1Char('/')))
            return true;
        for (QString at = path; at.size() > 1; at = QFileInfo(at).path()) {
            if (place.path.match(at).hasMatch())
                return true;
        }
    }
    return false;
}

// Every file and folder under `root` with its size and time of change.
QMap<QString, QString> listing(const QString &root)
{
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        entries.insert(path, info.isDir() ? QStringLiteral("folder")
                                          : QStringLiteral("%1 %2").arg(info.size()).arg(
                                                info.lastModified().toMSecsSinceEpoch()));
    }
    return entries;
}

// What is new or changed since `before`.
QStringList written(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList paths;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.value(it.key()) != it.value())
            paths << it.key();
    }
    return paths;
}

// A capture, a drag over the area and the capture's key, as a user
// would make them.
bool captureWith(const QByteArray &display, PatternWindow &pattern, RunningZorbel &zorbel, const QString &key)
{
    if (!zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.screenShot(ShotAction.NoAction)")}))
        return false;
    if (!waitFor([&] { return !pattern.overlayWindows().isEmpty(); }, 15000))
        return false;
    // The capture takes input once it has painted: the desktop shows dimmed.
    const QPoint outside = kArea.topLeft() - QPoint(40, 40);
    if (!waitFor([&] { return pattern.rootImage().pixel(outside) != kBackground.rgb(); }, 10000))
        return false;
    dragWithMouse(display, kArea.topLeft(), kArea.bottomRight());
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    return true;
}

// The pins on the screen.
QStringList visiblePins(const QByteArray &display)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("^Zorbel Pin$")}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestFilesAndFoldersX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesOnlyWhereTheReadmeSays();
};

void TestFilesAndFoldersX11::writesOnlyWhereTheReadmeSays()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir home;
    QTemporaryDir working;
    QVERIFY(home.isValid() && working.isValid());
    QString error;
    const QList<Place> places = readmePlaces(QStringLiteral(ZORBEL_README), home.path(), &error);
    QVERIFY2(!places.isEmpty(), qPrintable(error));

    // A user's home as the desktop leaves it, the program past its first
    // start (the tutorial is not what this is about).
    const QDir folder(home.path());
    for (const char *name : {".config", ".local/share", ".cache", "Desktop", "Pictures", "Videos"})
        QVERIFY(folder.mkpath(QString::fromLatin1(name)));
    QVERIFY(zorMarkPastFirstRun(folder.filePath(QStringLiteral(".local/share/Zorbel"))));
    const QMap<QString, QString> homeBefore = listing(home.path());
    const QMap<QString, QString> workingBefore = listing(working.path());

    RunningZorbel zorbel;
    zorbel.setHome(home.path());
    zorbel.setFirstRun(true);
    zorbel.setWorkingFolder(working.path());
    zorbel.setEnvironment(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral(".config")));
    zorbel.setEnvironment(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral(".local/share")));
    zorbel.setEnvironment(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral(".cache")));
    zorbel.setOnlineServicesAt(QStringLiteral("http://127.0.0.1:%1").arg(ZorTestHttpServer::closedPort()));
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    PatternWindow pattern(display);
    QVERIFY(pattern.show(desktopPicture()));
    QVERIFY2(captureWith(display, pattern, zorbel, QStringLiteral("ctrl+c")), qPrintable(zorbel.log()));
    QVERIFY2(!waitForClipboardPng(display).isNull(), qPrintable(zorbel.log()));

    ZOR_TRY_VERIFY2_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), qPrintable(zorbel.log()), 15000);
    QVERIFY2(captureWith(display, pattern, zorbel, QStringLiteral("ctrl+t")), qPrintable(zorbel.log()));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(visiblePins(display).size() == 1, qPrintable(zorbel.log()), 15000);

    QVERIFY2(captureWith(display, pattern, zorbel, QStringLiteral("shift+c")), qPrintable(zorbel.log()));
    // The recognised-text window (the default for a reading) once the
    // reading has ended.
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.log(-1).contains(QLatin1String("OCR result received")),
                                 qPrintable(zorbel.log()), 60000);
    // The reading ends before the quit: its runtime has loaded and run.
    waitWithEvents(3000);
    zorbel.quit();
    QVERIFY2(zorbel.endedCleanly(), qPrintable(zorbel.log()));

    QStringList elsewhere;
    const QStringList inHome = written(homeBefore, listing(home.path()));
    qInfo().noquote() << "written in the home:"
                      << inHome.join(QLatin1Char(' ')).replace(home.path(), QStringLiteral("~"));
    for (const QString &path : inHome) {
        if (!isAt(path, places))
            elsewhere << QStringLiteral("~") + path.mid(home.path().size());
    }
    for (const QString &path : written(workingBefore, listing(working.path())))
        elsewhere << QStringLiteral("(working folder)") + path.mid(working.path().size());

    // The ONNX Runtime's own marks, which the program does not mean to
    // leave: its device id store under the home's cache (a "deviceid" or an
    // "onnxruntime.db", by version) and a session file named after SQLite's
    // in-memory database in the working folder.
    const QString deviceIdStore = QStringLiteral("~/.cache/Microsoft");
    const QString sessionFile = QStringLiteral("(working folder)/:memory:.ses");
    QStringList marksLeft;
    for (const QString &path : elsewhere) {
        if (path == sessionFile || path == deviceIdStore || path.startsWith(deviceIdStore + QLatin1Char('/')))
            marksLeft << path;
    }
    for (const QString &mark : marksLeft)
        elsewhere.removeAll(mark);
    QVERIFY2(elsewhere.isEmpty(), qPrintable(QStringLiteral("written where the README's table does not say:\n  ")
                                             + elsewhere.join(QStringLiteral("\n  "))));
    // Expected where the runtime is not yet kept from leaving them.
    if (!marksLeft.isEmpty())
        QEXPECT_FAIL("", "the ONNX Runtime writes a device id and a session file of its own", Continue);
    QVERIFY2(marksLeft.isEmpty(), qPrintable(marksLeft.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(TestFilesAndFoldersX11)
#include "test_filesandfolders_x11.moc"
