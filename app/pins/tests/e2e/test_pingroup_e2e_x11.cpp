// Pins and groups driven as a user does, with the real program and a real
// tray host (trayer): two images pinned from the clipboard (xclip, then
// "Zorbel -r 'zorbel.pinFromClipBoard()'"), Ctrl+click selects both and a
// drag of one carries the other; from the tray's "Pin Groups" a new group
// made with "Switch to New Group" takes both pins off the screen, and
// choosing "Default Group" brings them back.
#include "pine2ex11.h"
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QProcess>
#include <QtTest>

#include <csignal>

using namespace ZorCaptureDesktop;

namespace {

QStringList visiblePins(const QByteArray &display)
{
    return pinWindows(display);
}

void key(const QByteArray &display, const QString &keys)
{
    xdotool(display, {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120"), keys});
    // At a user's pace through the menus.
    zorTestPause(150);
}

QByteArray png(const QColor &colour)
{
    QImage image(180, 120, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestPinGroupE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void selectDragAndSwitchGroups();

private:
    // Puts a picture on the clipboard; the owner stays until stopped.
    bool offerOnClipboard(const QByteArray &display, const QByteArray &bytes);
    void stopClipboardOwner();
    // Opens the tray menu and walks to "Pin Groups" and into it.
    bool openPinGroupsMenu(const QByteArray &display, const QPoint &icon);

    TrayHost m_trayer;
    QProcess m_clipboard;
    QTemporaryDir m_files;
};

void TestPinGroupE2eX11::initTestCase()
{
    QVERIFY2(m_trayer.start(), "trayer is missing: run scripts/install-deps.sh");
}

void TestPinGroupE2eX11::cleanupTestCase()
{
    stopClipboardOwner();
}

bool TestPinGroupE2eX11::offerOnClipboard(const QByteArray &display, const QByteArray &bytes)
{
    stopClipboardOwner();
    const QString path = m_files.filePath(QStringLiteral("clip-%1.png").arg(bytes.size() ^ qHash(bytes)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    m_clipboard.setProcessEnvironment(env);
    // -quiet keeps xclip in the foreground, so it is stopped by its own pid.
    m_clipboard.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                QStringLiteral("clipboard"), QStringLiteral("-t"),
                                                QStringLiteral("image/png"), QStringLiteral("-i"), path});
    if (!m_clipboard.waitForStarted(zorTestCeiling(5000)))
        return false;
    // Once it owns the clipboard, it offers the picture.
    return waitFor([&] { return clipboardOffers(display, QStringLiteral("image/png")); }, 10000);
}

void TestPinGroupE2eX11::stopClipboardOwner()
{
    if (m_clipboard.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_clipboard.processId()), SIGTERM);
    m_clipboard.waitForFinished(zorTestCeiling(3000));
}

bool TestPinGroupE2eX11::openPinGroupsMenu(const QByteArray &display, const QPoint &icon)
{
    const QSet<QString> before = shownWindows(display);
    xdotool(display, {QStringLiteral("mousemove"), QString::number(icon.x()), QString::number(icon.y()),
                      QStringLiteral("click"), QStringLiteral("3")});
    if (waitForNewWindows(display, before).isEmpty())
        return false;
    // From the bottom: "Exit", "User Guide", "Configuration", "Clear record",
    // then "Pin Groups", which opens to the right.
    for (int i = 0; i < 5; ++i)
        key(display, QStringLiteral("Up"));
    const QSet<QString> menu = shownWindows(display);
    key(display, QStringLiteral("Right"));
    return !waitForNewWindows(display, menu).isEmpty();
}

void TestPinGroupE2eX11::selectDragAndSwitchGroups()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(trayHasOwner(pattern.connection()), 10000);
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    // Two different pictures pinned from the clipboard; the first is moved
    // aside, as both open at the middle of the screen.
    QVERIFY(offerOnClipboard(display, png(QColor(220, 60, 60))));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromClipBoard()")}),
             qPrintable(zorbel.log()));
    QVERIFY2(waitFor([&] { return visiblePins(display).size() == 1; }, 20000), qPrintable(zorbel.log()));
    const QString first = visiblePins(display).first();
    QVERIFY2(waitForPinShown(display, first), qPrintable(zorbel.log()));
    QRect firstFrame = windowGeometry(display, first);
    dragWithMouse(display, firstFrame.center(), firstFrame.center() - QPoint(250, 150));
    QVERIFY(waitFor([&] { return windowGeometry(display, first).center() != firstFrame.center(); }, 5000));
    QVERIFY(waitForPinShown(display, first));
    firstFrame = windowGeometry(display, first);

    QVERIFY(offerOnClipboard(display, png(QColor(60, 60, 220))));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromClipBoard()")}),
             qPrintable(zorbel.log()));
    QVERIFY2(waitFor([&] { return visiblePins(display).size() == 2; }, 20000), qPrintable(zorbel.log()));
    stopClipboardOwner();
    QVERIFY2(waitForPinsShown(display, pattern), qPrintable(zorbel.log()));
    QStringList pins = visiblePins(display);
    pins.removeAll(first);
    const QString second = pins.first();
    const QRect secondFrame = windowGeometry(display, second);

    // Ctrl+click both, then drag the first: the second follows exactly.
    for (const QRect &frame : {firstFrame, secondFrame}) {
        xdotool(display, {QStringLiteral("mousemove"), QString::number(frame.center().x()),
                          QString::number(frame.center().y()), QStringLiteral("keydown"), QStringLiteral("ctrl"),
                          QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("keyup"),
                          QStringLiteral("ctrl")});
        // At a user's pace: clicks this far apart are never a double click.
        zorTestPause(400);
    }
    const QPoint offset(60, 90);
    dragWithMouse(display, firstFrame.center(), firstFrame.center() + offset);
    QVERIFY2(waitFor([&] { return windowGeometry(display, second).topLeft() == secondFrame.topLeft() + offset; },
                     5000),
             qPrintable(QStringLiteral("second pin at %1,%2")
                            .arg(windowGeometry(display, second).x())
                            .arg(windowGeometry(display, second).y())));
    QCOMPARE(windowGeometry(display, first).topLeft(), firstFrame.topLeft() + offset);
    saveArtifact(pattern.rootImage(), pattern.rootImage().rect(), QStringLiteral("pin-store-e2e-selected.png"));

    // Tray: "Pin Groups" > "Create new group", named, switching to it.
    QPoint icon(-1, -1);
    QVERIFY(waitFor([&] { return (icon = findTrayIcon(pattern.rootImage())).x() >= 0; }, 10000));
    QVERIFY(openPinGroupsMenu(display, icon));
    key(display, QStringLiteral("Return"));
    QString dialog;
    QVERIFY2(waitFor(
                 [&] {
                     dialog = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--name"), QStringLiteral("^Create Pin Group$")}))
                                  .trimmed();
                     return !dialog.isEmpty();
                 },
                 10000),
             qPrintable(zorbel.log()));
    // Typed into once it has the keyboard.
    QVERIFY2(waitFor(
                 [&] {
                     return dialog.split(QLatin1Char('\n'))
                         .contains(QString::fromLatin1(
                             run(display, QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed()));
                 },
                 10000),
             qPrintable(zorbel.log()));
    xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("Trip")});
    // Name field, "Set group color", then "Switch to New Group".
    key(display, QStringLiteral("Tab"));
    key(display, QStringLiteral("Tab"));
    key(display, QStringLiteral("space"));
    key(display, QStringLiteral("shift+Tab"));
    key(display, QStringLiteral("shift+Tab"));
    key(display, QStringLiteral("Return"));
    QVERIFY2(waitFor([&] { return visiblePins(display).isEmpty(); }, 10000), qPrintable(zorbel.log()));
    saveArtifact(pattern.rootImage(), pattern.rootImage().rect(), QStringLiteral("pin-store-e2e-new-group.png"));

    // Tray again: "Default Group" is the first group after the separator.
    QVERIFY(openPinGroupsMenu(display, icon));
    key(display, QStringLiteral("Down"));
    key(display, QStringLiteral("Down"));
    key(display, QStringLiteral("Return"));
    QVERIFY2(waitFor([&] { return visiblePins(display).size() == 2; }, 10000), qPrintable(zorbel.log()));
    saveArtifact(pattern.rootImage(), pattern.rootImage().rect(), QStringLiteral("pin-store-e2e-default-back.png"));
}

QTEST_MAIN(TestPinGroupE2eX11)
#include "test_pingroup_e2e_x11.moc"
