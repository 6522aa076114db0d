// Custom screenshots end to end, as a user drives them: Alt+1 opens the
// custom screenshot window of the running Zorbel, its Start button (found by
// its accessible name and clicked with the pointer) opens a capture whose
// selection has the stored size, and Return copies exactly that area. The
// older window's presets are imported once however often Zorbel starts.
#include "zoratspifind.h"
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

// The older window's file: the last size 300 x 200 and two old presets, one
// of them a default of the older window that is not imported.
const QByteArray kLegacyIni = "[General]\n"
                              "cboxSize=true\n"
                              "sboxSizeW=300\n"
                              "sboxSizeH=200\n"
                              "PresetArea=\"--name=Icon --size=128,128\\n--name=500x500 --size=500,500\"\n";

QMap<QString, QByteArray> legacyFiles()
{
    return {{QStringLiteral("Config/CustomScreenshot.int"), kLegacyIni}};
}

int occurrences(const QString &home, const QByteArray &text)
{
    QFile file(home + QStringLiteral("/data/Zorbel/Config/ZorbelConfig.json"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().count(text);
}

} // namespace

class TestPresetsX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!ZorAtspi::startRegistry(qgetenv("DISPLAY")))
            QSKIP("no accessibility bus");
    }
    void cleanupTestCase() { ZorAtspi::stopRegistry(qgetenv("DISPLAY")); }
    void startCapturesTheStoredSize();
    void legacyPresetsImportedOnce();
};

void TestPresetsX11::startCapturesTheStoredSize()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom(); // the custom screenshot window is a managed window
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, legacyFiles()));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    putOldTextOnClipboard(display);

    // The program may still be binding its hot keys: Alt+1 is repeated
    // until the window shows.
    QRect start;
    QElapsedTimer timer;
    timer.start();
    const auto windowShown = [&] {
        return !run(display, QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Custom Screenshot$")})
                    .trimmed()
                    .isEmpty();
    };
    while (!start.isValid() && timer.elapsed() < zorTestCeiling(60000)) {
        // A second Alt+1 while the window is up would only raise it again;
        // a slow look over the accessibility bus is waited out instead.
        if (!windowShown()) {
            run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+1")});
            QElapsedTimer shown;
            shown.start();
            while (!windowShown() && shown.elapsed() < zorTestCeiling(3000))
                waitWithEvents(100);
        }
        if (windowShown())
            start = ZorAtspi::findElement(zorbel.processId(), QStringLiteral("Start custom screenshot"), 20000);
    }
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        pattern.rootImage().save(QDir(artifacts).filePath(QStringLiteral("presets_x11_window.png")));
    // The window is up but the accessibility bus did not answer (seen under
    // a loaded full suite): the run cannot click by name, which says nothing
    // about the program.
    if (!start.isValid() && windowShown())
        QSKIP("the custom screenshot window showed, but the accessibility bus did not answer");
    QVERIFY2(start.isValid(), qPrintable(zorbel.log()));
    QVERIFY(ZorAtspi::findElement(zorbel.processId(), QStringLiteral("Cancel custom screenshot"), 2000).isValid());

    // Start: a capture whose selection is 300 x 200, centred on the pointer.
    ZorAtspi::click(display, start.center());
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!pattern.overlayWindows().isEmpty(), qPrintable(zorbel.log()), 15000);
    waitWithEvents(1500);
    if (!artifacts.isEmpty())
        pattern.rootImage().save(QDir(artifacts).filePath(QStringLiteral("presets_x11_capture.png")));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    QCOMPARE(copied.size(), QSize(300, 200));
    if (!artifacts.isEmpty())
        copied.save(QDir(artifacts).filePath(QStringLiteral("presets_x11_copied.png")));
    // The copied pixels are the desktop's under the selection.
    const QRect selection(start.center() - QPoint(150, 100), QSize(300, 200));
    int matching = 0;
    for (int y = 0; y < copied.height(); y += 9) {
        for (int x = 0; x < copied.width(); x += 11) {
            if ((copied.pixel(x, y) & 0xffffff) == (PatternWindow::colourAt(selection.x() + x, selection.y() + y) & 0xffffff))
                ++matching;
        }
    }
    QVERIFY2(matching > 0.9 * (23 * 19), qPrintable(QString::number(matching)));
    QVERIFY(zorbel.isRunning());
}

void TestPresetsX11::legacyPresetsImportedOnce()
{
    const QByteArray display = qgetenv("DISPLAY");
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, legacyFiles()));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(occurrences(zorbel.home(), "\"Icon\""), 1, 10000);
    QCOMPARE(occurrences(zorbel.home(), "\"500x500\""), 0);
    zorbel.killNow();
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    waitWithEvents(1000);
    QCOMPARE(occurrences(zorbel.home(), "\"Icon\""), 1);
    QFile ini(zorbel.home() + QStringLiteral("/data/Zorbel/Config/CustomScreenshot.int"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("PresetAreaMigrationVersion=1"));
}

QTEST_MAIN(TestPresetsX11)
#include "test_presets_x11.moc"
