// The built program at rest on a real X server with a real tray host
// (trayer): once its icon has docked and the start-up has settled, the
// process maps none of the heavy libraries that only a feature in use needs
// (read from /proc/<pid>/maps), and when the icon appears it has not yet
// mapped the secret store, which the delayed start reads. A second start that
// hands its script to the running program maps none of the heavy libraries
// either while it waits for the verdict.
// The first script loads the script engine and runs; a program whose script
// engine module is missing says so to the start that sent the script.

#include "zorprogramhome.h"
#include "zorsettledscreen.h"
#include "zortrayhost_x11.h"
#include "zorsingleinstance.h"
#include "zortesttime.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>

namespace {

// Libraries idle never uses, each pulling in many more: image codecs that
// bring GDAL, Poppler and Xerces, the filter graph with its speech voices,
// the model runtime, the SVG renderer, the script engine, OpenCV with the
// linear algebra and Fortran run-times its core brings, the formula code,
// the tutorial's window with its lessons and artwork, the crash reports'
// HTTP client with its TLS, LDAP, SSH and RTMP libraries, Qt Multimedia,
// the sound server's client and the camera's capture library. And the
// libraries only a feature calls: WebP, AT-SPI, zip packages, JPEG writing,
// printing, Qt's DOM, bar code reading, QR code drawing, Lottie, polygon
// clipping and the UI element finder.
const QStringList kHeavyLibraries{
    QStringLiteral("libgdal"),         QStringLiteral("libavfilter"),       QStringLiteral("libonnxruntime"),
    QStringLiteral("libopencv_imgcodecs"), QStringLiteral("libpoppler"),    QStringLiteral("librsvg"),
    QStringLiteral("libQt5Qml"),       QStringLiteral("libopencv_core"),    QStringLiteral("libopencv_imgproc"),
    QStringLiteral("liblapack"),       QStringLiteral("libblas"),           QStringLiteral("libgfortran"),
    QStringLiteral("libzorbel-tutorial"), QStringLiteral("libcurl"),        QStringLiteral("libgnutls"),
    QStringLiteral("libldap"),         QStringLiteral("libssh2"),           QStringLiteral("libQt5Multimedia"),
    QStringLiteral("librtmp"),         QStringLiteral("libnghttp2"),        QStringLiteral("libpulse"),
    QStringLiteral("libv4l2"),         QStringLiteral("libZorFormulaRec"),  QStringLiteral("libwebp"),
    QStringLiteral("libwebpmux"),      QStringLiteral("libwebpdemux"),      QStringLiteral("libatspi"),
    QStringLiteral("libzip"),          QStringLiteral("libjpeg"),           QStringLiteral("libQt5PrintSupport"),
    QStringLiteral("libZXing"),        QStringLiteral("libqrcodegencpp"),   QStringLiteral("librlottie"),
    QStringLiteral("libpolyclipping"), QStringLiteral("libQt5Xml"),         QStringLiteral("libZorLottie"),
    QStringLiteral("libUiElementFinder")};

// Libraries the start-up uses only after the icon is up: the secret store
// (the account's keys, read by the delayed start) with GIO and GObject, and
// the ciphers that open what it keeps.
const QStringList kAfterIconLibraries{QStringLiteral("libsecret-1"), QStringLiteral("libgio-2.0"),
                                      QStringLiteral("libgobject-2.0"), QStringLiteral("libcrypto")};

// The libraries of `libraries` a process maps, by file name, each once.
QStringList librariesMapped(qint64 pid, const QStringList &libraries)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(maps of %1 unreadable)").arg(pid)};
    QStringList mapped;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const int slash = line.lastIndexOf('/');
        if (slash < 0)
            continue;
        const QString file = QString::fromUtf8(line.mid(slash + 1));
        for (const QString &heavy : libraries) {
            if (file.startsWith(heavy + QLatin1Char('.')) || file.startsWith(heavy + QLatin1Char('-'))) {
                if (!mapped.contains(file))
                    mapped << file;
            }
        }
    }
    return mapped;
}

QStringList heavyLibrariesMapped(qint64 pid)
{
    return librariesMapped(pid, kHeavyLibraries);
}

bool mapsLibrary(qint64 pid, const QByteArray &library)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/" + library);
}

// Whether the process shows a window that covers the screen (the capture).
bool showsFullScreenWindow(qint64 pid)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QMap<QString, QRect> windows = zorVisibleWindows(pid);
    return std::any_of(windows.cbegin(), windows.cend(), [&](const QRect &window) { return window.contains(screen); });
}

void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(zorTestCeiling(10000))) {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(zorTestCeiling(5000));
    }
}

} // namespace

class TestZorbelAtRest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void idleMapsNoHeavyLibrary();
    void secondStartMapsNoHeavyLibrary();
    void iconComesBeforeTheSecretStore();
    void hotKeyCaptureLoadsNoScriptEngine();
    void firstScriptLoadsTheScriptEngine();
    void missingScriptEngineIsReported();

private:
    // Starts the program, waits for its icon (and, idle, for its start-up
    // to end and a pause), and reads which of `libraries` it maps.
    void mappedAfterIcon(const QStringList &libraries, bool idle, QStringList *mapped);
    // Starts the program at `binary` and waits for its icon and its start-up's end.
    void startDocked(QProcess &process, const QString &binary);
    // A second start of `binary` with a script; its standard error.
    QString sendScript(const QString &binary, const QString &script, int *exitCode);
    QProcess m_trayer;
    QProcessEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_socket;
};

void TestZorbelAtRest::initTestCase()
{
    QVERIFY2(zorStartTrayHost(m_trayer), "trayer is missing: run scripts/install-deps.sh");
    ZOR_TRY_VERIFY_WITH_TIMEOUT(zorTrayHasOwner(), 10000);
}

void TestZorbelAtRest::cleanupTestCase()
{
    stopProcess(m_trayer);
}

void TestZorbelAtRest::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    m_socket = zorInstanceSocket(m_home->path());
    m_environment = zorProgramEnvironment(m_home->path());
}

void TestZorbelAtRest::mappedAfterIcon(const QStringList &libraries, bool idle, QStringList *mapped)
{
    QProcess zorbel;
    zorbel.setProcessEnvironment(m_environment);
    zorbel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    zorbel.start(QStringLiteral(ZORBEL_BINARY), {});
    QVERIFY(zorbel.waitForStarted(zorTestCeiling(5000)));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(zorFindTrayIcon().x() >= 0, 10000);
    if (idle) {
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorProgramStartedUp(m_home->path()), qPrintable(zorProgramLog(m_home->path())),
                                     60000);
        // A pause: at rest past its start, nothing the program does unasked maps the libraries.
        zorTestPause(1000);
    }
    *mapped = librariesMapped(zorbel.processId(), libraries);
    stopProcess(zorbel);
}

void TestZorbelAtRest::idleMapsNoHeavyLibrary()
{
    QStringList mapped;
    mappedAfterIcon(kHeavyLibraries, true, &mapped);
    QVERIFY2(mapped.isEmpty(), qPrintable(QStringLiteral("mapped at idle: ") + mapped.join(QStringLiteral(", "))));
}

// The test holds the instance socket in place of a running program, and
// reads the sending process's maps while that process waits for its verdict.
void TestZorbelAtRest::secondStartMapsNoHeavyLibrary()
{
    ZorSingleInstance running(m_socket);
    QVERIFY(running.listen());
    QProcess second;
    QStringList received;
    QStringList mapped;
    running.setHandler([&](const QStringList &arguments) {
        received = arguments;
        mapped = heavyLibrariesMapped(second.processId());
        return QString();
    });
    second.setProcessEnvironment(m_environment);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(ZORBEL_BINARY), {QStringLiteral("-r"), QStringLiteral("zorbel.screenShot()")});
    QVERIFY(second.waitForStarted(zorTestCeiling(5000)));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), 10000);
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(zorTestCeiling(10000)));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(received.contains(QStringLiteral("zorbel.screenShot()")), qPrintable(received.join(QLatin1Char(' '))));
    QVERIFY2(mapped.isEmpty(), qPrintable(QStringLiteral("mapped by the hand-over: ") + mapped.join(QStringLiteral(", "))));
}

// Read as soon as the icon is found; the delayed start that reads the
// account's keys comes half a second after the icon at the earliest.
void TestZorbelAtRest::iconComesBeforeTheSecretStore()
{
    QStringList mapped;
    mappedAfterIcon(kAfterIconLibraries, false, &mapped);
    QVERIFY2(mapped.isEmpty(), qPrintable(QStringLiteral("mapped at the icon: ") + mapped.join(QStringLiteral(", "))));
}

void TestZorbelAtRest::startDocked(QProcess &process, const QString &binary)
{
    process.setProcessEnvironment(m_environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(binary, {});
    QVERIFY(process.waitForStarted(zorTestCeiling(5000)));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(zorFindTrayIcon().x() >= 0, 10000);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_socket), 10000);
    // The start-up steps after the icon have run, so a script is answered at once.
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorProgramStartedUp(m_home->path()), qPrintable(zorProgramLog(m_home->path())), 60000);
}

QString TestZorbelAtRest::sendScript(const QString &binary, const QString &script, int *exitCode)
{
    QProcess second;
    second.setProcessEnvironment(m_environment);
    second.start(binary, {QStringLiteral("-r"), script});
    if (!second.waitForFinished(zorTestCeiling(10000)))
        return QStringLiteral("(the second start did not end)");
    *exitCode = second.exitCode();
    return QString::fromUtf8(second.readAllStandardError());
}

// The hot key's action is a plain call of the command object: the capture
// opens, copies and closes without the script engine.
void TestZorbelAtRest::hotKeyCaptureLoadsNoScriptEngine()
{
    QProcess zorbel;
    startDocked(zorbel, QStringLiteral(ZORBEL_BINARY));
    if (QTest::currentTestFailed())
        return;
    zorXdotool({QStringLiteral("key"), QStringLiteral("super+1")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(showsFullScreenWindow(zorbel.processId()), 10000);
    const QRect selection(200, 200, 201, 101);
    const QImage unselected = zorGrabScreen(selection);
    zorXdotool({QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("200"), QStringLiteral("mousedown"),
                QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300"),
                QStringLiteral("mouseup"), QStringLiteral("1")});
    // The selection drawn and still: the capture has taken the drag.
    zorSettledScreen(selection, [&](const QImage &shot) { return shot != unselected; });
    zorXdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!showsFullScreenWindow(zorbel.processId()), 15000);
    QVERIFY2(!mapsLibrary(zorbel.processId(), "libQt5Qml.so"), "the hot key's capture loaded the script engine");
    stopProcess(zorbel);
    QCOMPARE(zorbel.exitCode(), 0);
}

void TestZorbelAtRest::firstScriptLoadsTheScriptEngine()
{
    QProcess zorbel;
    startDocked(zorbel, QStringLiteral(ZORBEL_BINARY));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!mapsLibrary(zorbel.processId(), "libQt5Qml.so"));
    int exitCode = -1;
    // More than a plain call: only the engine runs it.
    const QString errors
        = sendScript(QStringLiteral(ZORBEL_BINARY), QStringLiteral("var shown = zorbel.screenShotAndEdit()"), &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(errors));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(showsFullScreenWindow(zorbel.processId()), 10000);
    QVERIFY(mapsLibrary(zorbel.processId(), "libQt5Qml.so"));
    zorXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!showsFullScreenWindow(zorbel.processId()), 15000);
    stopProcess(zorbel);
    QCOMPARE(zorbel.exitCode(), 0);
}

// A copy of the program in a folder of its own, beside links to the built
// libraries, finds no modules.
void TestZorbelAtRest::missingScriptEngineIsReported()
{
    QTemporaryDir install;
    QVERIFY(install.isValid());
    QVERIFY(QDir(install.path()).mkpath(QStringLiteral("bin")));
    const QFileInfo built(QStringLiteral(ZORBEL_BINARY));
    const QFileInfoList libraries = built.dir().entryInfoList({QStringLiteral("*.so*")}, QDir::Files);
    for (const QFileInfo &library : libraries)
        QVERIFY(QFile::link(library.absoluteFilePath(), install.filePath(QStringLiteral("bin/") + library.fileName())));
    const QString binary = install.filePath(QStringLiteral("bin/Zorbel"));
    QVERIFY(QFile::copy(built.absoluteFilePath(), binary));
    QProcess zorbel;
    startDocked(zorbel, binary);
    if (QTest::currentTestFailed())
        return;
    int exitCode = -1;
    const QString errors = sendScript(binary, QStringLiteral("var shown = zorbel.screenShotAndEdit()"), &exitCode);
    QCOMPARE(exitCode, 1);
    QVERIFY2(errors.contains(QStringLiteral("Zorbel: script error, The script engine module is missing: ")),
             qPrintable(errors));
    // The program carries on, and answers the next start the same way.
    QCOMPARE(zorbel.state(), QProcess::Running);
    QVERIFY(sendScript(binary, QStringLiteral("1"), &exitCode).contains(QStringLiteral("script engine module")));
    // A plain call, as the hot keys make, needs no engine.
    QVERIFY(sendScript(binary, QStringLiteral("zorbel.screenShotAndEdit()"), &exitCode).isEmpty());
    QCOMPARE(exitCode, 0);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(showsFullScreenWindow(zorbel.processId()), 10000);
    zorXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!showsFullScreenWindow(zorbel.processId()), 15000);
    stopProcess(zorbel);
    QCOMPARE(zorbel.exitCode(), 0);
}

QTEST_MAIN(TestZorbelAtRest)
#include "test_zorbelatrest_x11.moc"
