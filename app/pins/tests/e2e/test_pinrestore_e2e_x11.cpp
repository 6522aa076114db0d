// Pins brought back by a start, with the real program: they show without
// taking the keyboard from the window the user works in (an xterm stays
// active and gets what is typed, the stored pins stay as they were), and
// overlapping pins come back in the stacking order they had.
#include "pine2ex11.h"
#include "zorwmstacking_x11.h"
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <QStandardPaths>

#include <csignal>

using namespace ZorCaptureDesktop;
using namespace ZorWmStacking;

namespace {

QString dataFolder(const RunningZorbel &zorbel)
{
    return zorbel.home() + QStringLiteral("/data/Zorbel/Data");
}

// Every stored row of the pins and every pin file but the store's own, as
// text: what a key acting on a pin would change.
QString storedPins(const RunningZorbel &zorbel)
{
    QStringList lines;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pins"));
        db.setDatabaseName(dataFolder(zorbel) + QStringLiteral("/PinWindowd.sqlite"));
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT * FROM PinItem ORDER BY id"));
            while (query.next()) {
                QStringList values;
                for (int i = 0; i < query.record().count(); ++i)
                    values << query.record().fieldName(i) + QLatin1Char('=') + query.value(i).toString();
                lines << values.join(QLatin1Char(' '));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pins"));
    const QDir folder(dataFolder(zorbel));
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        if (name.startsWith(QLatin1String("PinWindowd.sqlite")))
            continue;
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (!name.endsWith(QLatin1String(".meta"))) {
            lines << name + QLatin1Char(' ')
                         + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
            continue;
        }
        // A pin's settings: a QDataStream of a map, each entry on a line.
        QDataStream stream(&file);
        stream.setVersion(QDataStream::Qt_5_15);
        QVariantMap values;
        stream >> values;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            lines << name + QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value().toString()
                         + QLatin1Char(' ') + QString::fromLatin1(it.value().typeName());
    }
    return lines.join(QLatin1Char('\n'));
}

QString writePicture(const QString &folder, const QString &name, const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(folder).filePath(name);
    return image.save(path) ? path : QString();
}

bool pinFile(RunningZorbel &zorbel, const QString &path)
{
    return zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(path)});
}

bool quitBySignal(RunningZorbel &zorbel)
{
    return ::kill(pid_t(zorbel.processId()), SIGTERM) == 0 && waitFor([&] { return !zorbel.isRunning(); }, 20000);
}

// An xterm that writes what is typed into it to `output`; stopped by its pid.
class TypingTarget
{
public:
    bool start(const QByteArray &display, const QString &output)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("xterm"), {QStringLiteral("-geometry"), QStringLiteral("60x10+40+500"),
                                                  QStringLiteral("-title"), QStringLiteral("typing-target"),
                                                  QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                  QStringLiteral("stty -echo; cat > '%1'").arg(output)});
        return m_process.waitForStarted(zorTestCeiling(5000));
    }
    ~TypingTarget()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        m_process.waitForFinished(zorTestCeiling(3000));
    }

private:
    QProcess m_process;
};

} // namespace

class TestPinRestoreE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void restoredPinsLeaveTheKeyboardAlone();
    void restoredPinsKeepTheirStackingOrder();
    void aStartKilledWhileRestoringOpensNoPin();

private:
    QTemporaryDir m_files;
};

void TestPinRestoreE2eX11::restoredPinsLeaveTheKeyboardAlone()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    const QString picture = writePicture(m_files.path(), QStringLiteral("stored.png"), {240, 160}, QColor(40, 150, 90));
    QVERIFY(pinFile(zorbel, picture));
    QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY2(waitForPinsShown(display, pattern), qPrintable(zorbel.log()));
    QVERIFY(quitBySignal(zorbel));
    // The restored pin's reading of its text is over in this start (later
    // starts find it stored).
    const auto pinRead = [&zorbel] {
        const QString log = zorbel.log(-1);
        const int started = log.lastIndexOf(QLatin1String("[Zorbel::startup] settings owner slots filled"));
        return started >= 0 && log.indexOf(QLatin1String("OCR task finished"), started) > started;
    };
    // A start and quit with nothing typed: what a start alone stores (a
    // restored picture pin keeps its text layer's state).
    QVERIFY2(zorbel.start(display) && zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(!waitForPin(display).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY2(waitForPinsShown(display, pattern) && waitFor(pinRead, 60000), qPrintable(zorbel.log()));
    QVERIFY(quitBySignal(zorbel));
    const QString before = storedPins(zorbel);
    QVERIFY(!before.isEmpty());

    // The user works in an xterm; the program starts meanwhile.
    const QString typed = m_files.filePath(QStringLiteral("typed.txt"));
    TypingTarget xterm;
    QVERIFY(xterm.start(display, typed));
    QString terminal;
    QVERIFY(waitFor(
        [&] {
            const QStringList found = visibleWindows(display, QStringLiteral("^typing-target$"));
            terminal = found.isEmpty() ? QString() : found.first();
            return !terminal.isEmpty() && activeWindow(pattern.connection()) == terminal.toUInt();
        },
        10000));
    QVERIFY2(zorbel.start(display) && zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    const QString pin = waitForPin(display);
    QVERIFY2(!pin.isEmpty() && waitForPinShown(display, pin), qPrintable(zorbel.log()));
    const auto describe = [&] {
        const quint32 active = activeWindow(pattern.connection());
        return QStringLiteral("active window %1 \"%2\", the xterm %3, the pin %4")
            .arg(active)
            .arg(QString::fromUtf8(run(display, QStringLiteral("xdotool"),
                                       {QStringLiteral("getwindowname"), QString::number(active)}))
                         .trimmed()
                     + QString::fromUtf8(run(display, QStringLiteral("xwininfo"),
                                             {QStringLiteral("-id"), QString::number(active)})),
                 terminal, pin);
    };
    QVERIFY2(activeWindow(pattern.connection()) == terminal.toUInt(), qPrintable(describe()));

    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("hello")});
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(waitFor(
                 [&] {
                     QFile file(typed);
                     return file.open(QIODevice::ReadOnly) && file.readAll() == "hello\n";
                 },
                 5000),
             qPrintable(describe()));
    QVERIFY2(activeWindow(pattern.connection()) == terminal.toUInt(), qPrintable(describe()));
    // Whatever the typing would wrongly store, it has had time to.
    zorTestPause(1500);
    QVERIFY(quitBySignal(zorbel));
    const QStringList was = before.split(QLatin1Char('\n'));
    const QStringList now = storedPins(zorbel).split(QLatin1Char('\n'));
    QStringList changed;
    for (int i = 0; i < std::max(was.size(), now.size()); ++i) {
        if (was.value(i) != now.value(i))
            changed << QStringLiteral("was: %1\nnow: %2").arg(was.value(i), now.value(i));
    }
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
}

void TestPinRestoreE2eX11::restoredPinsKeepTheirStackingOrder()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    // A large pin, then a small one over its middle; a click on the large
    // one's edge brings it to the front.
    const QSize large(360, 240);
    const QSize small(160, 100);
    QVERIFY(pinFile(zorbel, writePicture(m_files.path(), QStringLiteral("large.png"), large, QColor(200, 60, 60))));
    QVERIFY2(waitFor([&] { return pinWindows(display).size() == 1; }, 20000), qPrintable(zorbel.log()));
    QVERIFY(pinFile(zorbel, writePicture(m_files.path(), QStringLiteral("small.png"), small, QColor(60, 60, 200))));
    QVERIFY2(waitFor([&] { return pinWindows(display).size() == 2; }, 20000), qPrintable(zorbel.log()));
    QVERIFY2(waitForPinsShown(display, pattern), qPrintable(zorbel.log()));
    const auto bySize = [&](const QSize &size) {
        for (const QString &pin : pinWindows(display)) {
            const QRect frame = windowGeometry(display, pin);
            if (qAbs(frame.width() - size.width()) < 60 && qAbs(frame.height() - size.height()) < 60)
                return pin;
        }
        return QString();
    };
    QString largePin = bySize(large);
    QString smallPin = bySize(small);
    QVERIFY(!largePin.isEmpty() && !smallPin.isEmpty());
    QVERIFY(windowGeometry(display, largePin).intersects(windowGeometry(display, smallPin)));
    const QRect largeFrame = windowGeometry(display, largePin);
    // The order as the program keeps it for the next start.
    const auto keptOrder = [&] {
        QFile file(zorbel.home() + QStringLiteral("/data/Zorbel/LocalStorage.data"));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("PinStackOrder="))
                return line;
        }
        return QByteArray();
    };
    const QByteArray orderBefore = keptOrder();
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(largeFrame.left() + 20), QString::number(largeFrame.top() + 20),
         QStringLiteral("click"), QStringLiteral("1")});
    const auto largeOnTop = [&] {
        return stackIndex(pattern.connection(), largePin) > stackIndex(pattern.connection(), smallPin);
    };
    QVERIFY(waitFor(largeOnTop, 3000));
    // The new order is kept before the quit.
    QVERIFY2(waitFor([&] { return !keptOrder().isEmpty() && keptOrder() != orderBefore; }, 10000),
             orderBefore.constData());

    QVERIFY(quitBySignal(zorbel));
    QVERIFY2(zorbel.start(display) && zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(waitFor([&] { return pinWindows(display).size() == 2; }, 20000), qPrintable(zorbel.log()));
    QVERIFY2(waitForPinsShown(display, pattern), qPrintable(zorbel.log()));
    largePin = bySize(large);
    smallPin = bySize(small);
    QVERIFY(!largePin.isEmpty() && !smallPin.isEmpty());
    saveArtifact(pattern.rootImage(), pattern.rootImage().rect(), QStringLiteral("pin-restore-stacking.png"));
    QVERIFY2(largeOnTop(), qPrintable(QStringLiteral("the large pin at %1 in the stacking, the small one at %2")
                                          .arg(stackIndex(pattern.connection(), largePin))
                                          .arg(stackIndex(pattern.connection(), smallPin))));
}

QTEST_MAIN(TestPinRestoreE2eX11)
#include "test_pinrestore_e2e_x11.moc"

// A start stopped at its restore's first step (the guard set, the pictures
// about to be read; under gdb, every thread stopped) and killed there: the
// guard is in the store file then, and the next start opens none of the
// pins, as docs/components.md says of a start that crashed while restoring.
void TestPinRestoreE2eX11::aStartKilledWhileRestoringOpensNoPin()
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty())
        QSKIP("gdb is not installed");
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    for (int i = 0; i < 2; ++i) {
        const QString picture = writePicture(m_files.path(), QStringLiteral("killed-%1.png").arg(i), {240, 160},
                                             QColor(40 + 80 * i, 150, 90));
        QVERIFY(pinFile(zorbel, picture));
        QVERIFY(waitFor([&] { return pinWindows(display).size() == i + 1; }, 20000));
    }
    QVERIFY2(waitForPinsShown(display, pattern), qPrintable(zorbel.log()));
    QVERIFY(quitBySignal(zorbel));

    const QString store = zorbel.home() + QStringLiteral("/data/Zorbel/LocalStorage.data");
    const QString atTheStop = m_files.filePath(QStringLiteral("store-at-the-stop"));
    QProcess debugged;
    debugged.setProcessEnvironment(zorbel.environment());
    debugged.setProcessChannelMode(QProcess::MergedChannels);
    debugged.start(gdb, {QStringLiteral("-batch"), QStringLiteral("-nx"),
                         QStringLiteral("-ex"), QStringLiteral("set breakpoint pending on"),
                         QStringLiteral("-ex"), QStringLiteral("handle SIGPIPE SIGUSR1 SIGUSR2 nostop noprint"),
                         QStringLiteral("-ex"), QStringLiteral("break PinPicturePrefetch::PinPicturePrefetch"),
                         QStringLiteral("-ex"), QStringLiteral("run"),
                         QStringLiteral("-ex"), QStringLiteral("shell cp '%1' '%2'").arg(store, atTheStop),
                         QStringLiteral("-ex"), QStringLiteral("kill"),
                         QStringLiteral("--args"), QStringLiteral(ZORBEL_PROGRAM)});
    const bool ended = debugged.waitForFinished(zorTestCeiling(90000));
    if (!ended)
        debugged.kill();
    const QByteArray gdbOutput = debugged.readAll();
    QVERIFY2(ended && QFileInfo::exists(atTheStop), gdbOutput.constData());
    QFile stopped(atTheStop);
    QVERIFY(stopped.open(QIODevice::ReadOnly));
    const QByteArray stored = stopped.readAll();
    QVERIFY2(stored.contains("LoadOnScreenPinError=true"), stored.constData());

    QVERIFY2(zorbel.start(display) && zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    // The start closes the pins in the store instead of restoring them, so
    // none comes back later either.
    QVERIFY2(waitFor([&] { return onScreenRows(dataFolder(zorbel) + QStringLiteral("/PinWindowd.sqlite")) == 0; }, 15000),
             qPrintable(zorbel.log()));
    QCOMPARE(pinWindows(display), QStringList());
    QVERIFY(quitBySignal(zorbel));
}
