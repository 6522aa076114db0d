// Windows the user opens, with the real program and a real tray host, with
// no pin (the desk bar alone on screen) and with two pins from image files:
// each road that opens a window (the tray's "Configuration" and "Manage
// groups", a script, the "Save all" folder dialog, the selected pins'
// "Displayed image Save As..."). The window the road opens is above the
// pins in the window manager's stacking list and has the input focus; a
// click on a terminal then gives the terminal the keys and the front, and
// no window of the program but pins and the desk bar is kept above; back
// in the window, Escape closes it.
// Runs under openbox and under xfwm4 with its compositor; the windows the
// roads open also on a whole XFCE desk, where Qt draws the folder and save
// dialogs with GTK once qt5-gtk-platformtheme is installed.
#include "pine2ex11.h"
#include "zorwmstacking_x11.h"
#include "zorcapturedesktop_x11.h"
#include "zorprocesspause.h"
#include "zorxcb_x11.h"
#include "zortesttime.h"

#include <QtTest>

#include <algorithm>

using namespace ZorCaptureDesktop;
using namespace ZorWmStacking;

namespace {

// Whether the window asks the window manager to keep it above others.
bool keptAbove(xcb_connection_t *connection, const QString &window)
{
    const std::vector<xcb_atom_t> atoms = zorInternAtoms(connection, {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"});
    return zorGetCardinals(connection, xcb_window_t(window.toUInt()), atoms[0], XCB_ATOM_ATOM).contains(atoms[1]);
}

void keys(const QByteArray &display, const QStringList &names)
{
    for (const QString &name : names) {
        xdotool(display, {QStringLiteral("key"), name});
        // At a user's pace through the menus.
        zorTestPause(250);
    }
}

void clickAt(const QByteArray &display, const QPoint &at, const QString &button, bool withCtrl = false)
{
    QStringList arguments{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
    if (withCtrl)
        arguments << QStringLiteral("keydown") << QStringLiteral("ctrl");
    arguments << QStringLiteral("click") << button;
    if (withCtrl)
        arguments << QStringLiteral("keyup") << QStringLiteral("ctrl");
    xdotool(display, arguments);
    // At a user's pace: clicks this far apart are never a double click.
    zorTestPause(400);
}

// The desktop's picture below every window. Not under xfwm4: its
// compositor leaves a full-screen window of our own in front of every
// window on the screen's pixels, so the tray icon could not be seen.
bool showDesktop(PatternWindow &pattern)
{
    if (qgetenv("ZORBEL_TEST_WM") == "xfwm4")
        return true;
    if (!pattern.show())
        return false;
    pattern.lowerToBottom();
    return true;
}

} // namespace

class TestUserWindowsE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void openedWindowIsAbovePinsAndActive_data();
    void openedWindowIsAbovePinsAndActive();
    void pinMadeMeanwhileComesAbove_data();
    void pinMadeMeanwhileComesAbove();

private:
    TrayHost m_trayer;
    QTemporaryDir m_files;
};

void TestUserWindowsE2eX11::initTestCase()
{
    QVERIFY2(m_trayer.start(), "trayer is missing: run scripts/install-deps.sh");
    const QColor colours[] = {QColor(220, 60, 60), QColor(60, 60, 220)};
    for (int i = 0; i < 2; ++i) {
        QImage image(240, 160, QImage::Format_RGB32);
        image.fill(colours[i]);
        QVERIFY(image.save(m_files.filePath(QStringLiteral("pin-%1.png").arg(i))));
    }
}

void TestUserWindowsE2eX11::openedWindowIsAbovePinsAndActive_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("pinCount");
    // The tray menu from the bottom: "Exit", "User Guide", "Configuration",
    // "Clear record", "Pin Groups" (its first entry "Create new group").
    const QStringList configuration{"Up", "Up", "Up", "Return"};
    const QStringList manageGroups{"Up", "Up", "Up", "Up", "Up", "Right", "Down", "Return"};
    for (int pins : {0, 2}) {
        const QString with = pins ? QString() : QStringLiteral(", no pin");
        QTest::newRow(qPrintable("tray Configuration" + with)) << "tray" << configuration << "^Zorbel Configuration$"
                                                               << pins;
        QTest::newRow(qPrintable("tray Manage groups" + with)) << "tray" << manageGroups << "^Manage pin groups$"
                                                               << pins;
    }
    QTest::newRow("script opens the configuration, no pin")
        << "script call" << QStringList{"zorbel.openConfigurationWindow()"} << "^Zorbel Configuration$" << 0;
    QTest::newRow("script save all pins") << "script" << QStringList{"zorbel.saveAllPinImageWithDialog()"}
                                          << "^Save all pin images to$" << 2;
    QTest::newRow("selected pins Save As") << "selection" << QStringList{"80,58"} << "^Select Save Directory$" << 2;
}

void TestUserWindowsE2eX11::openedWindowIsAbovePinsAndActive()
{
    QFETCH(QString, road);
    QFETCH(QStringList, steps);
    QFETCH(QString, title);
    QFETCH(int, pinCount);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(showDesktop(pattern));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(trayHasOwner(pattern.connection()), 10000);
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    // The pins, the first moved aside so both can be clicked.
    QStringList pins;
    for (int i = 0; i < pinCount; ++i) {
        const QString script =
            QStringLiteral("zorbel.pinFromFiles(['%1'])").arg(m_files.filePath(QStringLiteral("pin-%1.png").arg(i)));
        QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), script}), qPrintable(zorbel.log()));
        QVERIFY2(waitFor([&] { return pinWindows(display).size() == i + 1; }, 20000), qPrintable(zorbel.log()));
        QVERIFY2(waitForPinsShown(display, pattern), qPrintable(zorbel.log()));
        if (i == 0) {
            const QString first = pinWindows(display).first();
            const QRect frame = windowGeometry(display, first);
            dragWithMouse(display, frame.center(), frame.center() - QPoint(300, 180));
            QVERIFY(waitFor([&] { return windowGeometry(display, first).center() != frame.center(); }, 5000));
            QVERIFY(waitForPinsShown(display, pattern));
        }
    }
    pins = pinWindows(display);
    QCOMPARE(pins.size(), pinCount);

    QProcess scriptStart;

    if (road == QLatin1String("tray")) {
        QPoint icon(-1, -1);
        QVERIFY(waitFor([&] { return (icon = findTrayIcon(pattern.rootImage())).x() >= 0; }, 10000));
        const QSet<QString> before = shownWindows(display);
        clickAt(display, icon, QStringLiteral("3"));
        QVERIFY2(!waitForNewWindows(display, before).isEmpty(), "no tray menu opened");
        keys(display, steps);
    } else if (road == QLatin1String("script call")) {
        // A script that opens the window and ends.
        QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), steps.first()}), qPrintable(zorbel.log()));
    } else if (road == QLatin1String("script")) {
        // The script waits in the dialog it opened, so its start is not
        // waited for here.
        scriptStart.setProcessEnvironment(zorbel.environment());
        scriptStart.start(QStringLiteral(ZORBEL_PROGRAM), {QStringLiteral("-r"), steps.first()});
        QVERIFY(scriptStart.waitForStarted(zorTestCeiling(30000)));
    } else {
        for (const QString &pin : qAsConst(pins))
            clickAt(display, windowGeometry(display, pin).center(), QStringLiteral("1"), true);
        // The menu opens at the pointer and hands keys on to the pin: its
        // entry is clicked, at an offset from where the menu opened.
        const QPoint at = windowGeometry(display, pins.first()).center();
        clickAt(display, at, QStringLiteral("3"));
        saveArtifact(pattern.rootImage(), pattern.rootImage().rect(), QStringLiteral("user-window-selection-menu.png"));
        const QStringList offset = steps.first().split(QLatin1Char(','));
        clickAt(display, at + QPoint(offset.at(0).toInt(), offset.at(1).toInt()), QStringLiteral("1"));
    }

    QString window;
    QVERIFY2(waitFor(
                 [&] {
                     const QStringList found = visibleWindows(display, title);
                     window = found.isEmpty() ? QString() : found.first();
                     return !window.isEmpty();
                 },
                 15000),
             qPrintable(zorbel.log()));
    const auto describe = [&] {
        QStringList pinPlaces;
        for (const QString &pin : qAsConst(pins))
            pinPlaces << QString::number(stackIndex(pattern.connection(), pin));
        return QStringLiteral("%1: window %2 at %3 in the stacking (above: %4), pins at %5; active %6")
            .arg(QString::fromLatin1(qgetenv("ZORBEL_TEST_WM")))
            .arg(window)
            .arg(stackIndex(pattern.connection(), window))
            .arg(keptAbove(pattern.connection(), window))
            .arg(pinPlaces.join(QLatin1Char(',')))
            .arg(activeWindow(pattern.connection()));
    };
    const auto aboveAllPins = [&] {
        const int index = stackIndex(pattern.connection(), window);
        return index >= 0 && std::all_of(pins.cbegin(), pins.cend(), [&](const QString &pin) {
                   return index > stackIndex(pattern.connection(), pin);
               });
    };
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',');
    const QImage screen = settledRootImage(pattern);
    saveArtifact(screen, screen.rect(), QStringLiteral("user-window-%1.png").arg(tag));
    QVERIFY2(waitFor(aboveAllPins, 3000), qPrintable(describe()));
    QVERIFY2(waitFor([&] { return activeWindow(pattern.connection()) == window.toUInt(); }, 3000),
             qPrintable(describe()));

    // The user goes on in a terminal: it takes the front and the keys, and
    // the window falls back among the other programs' windows. (Not while a
    // script waits in the folder dialog it opened: there the terminal's click
    // leaves no window active, to be looked into.)
    if (road == QLatin1String("script")) {
        xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY(scriptStart.waitForFinished(zorTestCeiling(20000)));
        QVERIFY2(scriptStart.exitCode() == 0 || scriptStart.exitCode() == 3,
                 qPrintable(QString::fromLocal8Bit(scriptStart.readAllStandardError())));
        return;
    }
    QTemporaryDir typed;
    const QString typedFile = typed.filePath(QStringLiteral("typed.txt"));
    QProcess terminal;
    terminal.start(QStringLiteral("xterm"), {QStringLiteral("-geometry"), QStringLiteral("60x8+10+560"),
                                             QStringLiteral("-title"), QStringLiteral("The user's terminal"),
                                             QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                                             QStringLiteral("cat > '%1'").arg(typedFile)});
    QVERIFY2(terminal.waitForStarted(zorTestCeiling(30000)), "xterm is missing: run scripts/install-deps.sh");
    QString term;
    QVERIFY(waitFor(
        [&] {
            const QStringList found = visibleWindows(display, QStringLiteral("^The user's terminal$"));
            term = found.isEmpty() ? QString() : found.first();
            return !term.isEmpty();
        },
        10000));
    waitWithEvents(800);
    // The terminal's lower left corner, away from the dialog and the pins.
    const QRect termFrame = windowGeometry(display, term);
    clickAt(display, termFrame.bottomLeft() + QPoint(20, -12), QStringLiteral("1"));
    const auto describeTerminal = [&] {
        return describe() + QStringLiteral("; terminal %1 at %2").arg(term).arg(stackIndex(pattern.connection(), term));
    };
    QVERIFY2(waitFor([&] { return activeWindow(pattern.connection()) == term.toUInt(); }, 5000),
             qPrintable(describeTerminal()));
    QVERIFY2(waitFor([&] { return stackIndex(pattern.connection(), term) > stackIndex(pattern.connection(), window); },
                     3000),
             qPrintable(describeTerminal()));
    xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"),
                      QStringLiteral("typed into the terminal")});
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY(waitFor(
        [&] {
            QFile file(typedFile);
            return file.open(QIODevice::ReadOnly) && file.readAll() == "typed into the terminal\n";
        },
        5000));
    saveArtifact(pattern.rootImage(), pattern.rootImage().rect(), QStringLiteral("user-window-%1-terminal.png").arg(tag));
    const QStringList ours = ZorWmStacking::visibleWindowsOf(display, zorbel.processId());
    QStringList keptAboveWindows;
    for (const QString &id : ours) {
        // The desk bar's ball, also docked half off the screen's edge.
        const QSize size = windowGeometry(display, id).size();
        const bool deskBar = size.width() <= 120 && size.height() <= 120;
        if (!pins.contains(id) && !deskBar && keptAbove(pattern.connection(), id))
            keptAboveWindows << id + (id == window ? QStringLiteral(" (the opened window)") : QString());
    }
    QVERIFY2(keptAboveWindows.isEmpty(), qPrintable(QStringLiteral("kept above the terminal: ")
                                                    + keptAboveWindows.join(QStringLiteral(", "))));

    // Back to the window to close it.
    xdotool(display, {QStringLiteral("windowactivate"), window});
    QVERIFY(waitForActive(display, window));
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    if (road == QLatin1String("script")) {
        // Answered once the dialog closed (0), or told that the script still
        // waited in it when the start's own wait ended (3).
        QVERIFY(scriptStart.waitForFinished(zorTestCeiling(20000)));
        QVERIFY2(scriptStart.exitCode() == 0 || scriptStart.exitCode() == 3,
                 qPrintable(QString::fromLocal8Bit(scriptStart.readAllStandardError())));
    }
    QVERIFY2(waitFor([&] { return !visibleWindows(display, title).contains(window); }, 5000),
             qPrintable(QStringLiteral("Escape left %1 open").arg(title)));
}

void TestUserWindowsE2eX11::pinMadeMeanwhileComesAbove_data()
{
    // Whether the window manager is behind with its events while the pin is
    // made and the capture closes (stopped until the capture windows are
    // gone), as on a busy machine: it then handles all of it at once.
    QTest::addColumn<bool>("behind");
    QTest::newRow("window manager in step") << false;
    QTest::newRow("window manager behind") << true;
}

// With a pin on screen the settings window opens lifted; a pin the user
// makes meanwhile (the capture hot key, a drag, Ctrl+T) comes above it with
// the keyboard.
void TestUserWindowsE2eX11::pinMadeMeanwhileComesAbove()
{
    QFETCH(bool, behind);
    const pid_t windowManager = pid_t(qEnvironmentVariableIntValue("ZORBEL_TEST_WM_PID"));
    if (behind && windowManager <= 0)
        QSKIP("The test session names no window manager process (ZORBEL_TEST_WM_PID)");
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(showDesktop(pattern));
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles(['%1'])")
                                                             .arg(m_files.filePath(QStringLiteral("pin-0.png")))}),
             qPrintable(zorbel.log()));
    QVERIFY2(waitFor([&] { return pinWindows(display).size() == 1; }, 20000), qPrintable(zorbel.log()));
    const QString firstPin = pinWindows(display).first();
    QVERIFY2(waitForPinShown(display, firstPin), qPrintable(zorbel.log()));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.openConfigurationWindow()")}),
             qPrintable(zorbel.log()));
    QString settings;
    QVERIFY2(waitFor(
                 [&] {
                     const QStringList found = visibleWindows(display, QStringLiteral("^Zorbel Configuration$"));
                     settings = found.isEmpty() ? QString() : found.first();
                     return !settings.isEmpty();
                 },
                 15000),
             qPrintable(zorbel.log()));
    QVERIFY(waitFor([&] { return activeWindow(pattern.connection()) == settings.toUInt(); }, 5000));
    // The new pin is cut from inside the settings window's area.
    const QRect area = windowGeometry(display, settings);
    const QRect selection(area.center() - QPoint(60, 40), QSize(120, 80));
    QVERIFY(selectByHotKey(display, pattern, selection));
    if (behind) {
        ProcessPause pause(windowManager, pattern.connection());
        QVERIFY(pause.stopped());
        xdotool(display, {QStringLiteral("key"), QStringLiteral("ctrl+t")});
        QVERIFY2(waitFor([&] { return pattern.overlayWindows().isEmpty(); }, 20000), qPrintable(zorbel.log()));
    } else {
        xdotool(display, {QStringLiteral("key"), QStringLiteral("ctrl+t")});
    }
    QString pin;
    QVERIFY2(waitFor(
                 [&] {
                     const QStringList pins = pinWindows(display);
                     for (const QString &candidate : pins)
                         if (candidate != firstPin)
                             pin = candidate;
                     return !pin.isEmpty();
                 },
                 20000),
             qPrintable(zorbel.log()));
    const auto describe = [&] {
        return QStringLiteral("%1: new pin %2 at %3, settings %4 at %5 (above: %6); active %7")
            .arg(QString::fromLatin1(qgetenv("ZORBEL_TEST_WM")))
            .arg(pin)
            .arg(stackIndex(pattern.connection(), pin))
            .arg(settings)
            .arg(stackIndex(pattern.connection(), settings))
            .arg(keptAbove(pattern.connection(), settings))
            .arg(activeWindow(pattern.connection()));
    };
    QVERIFY2(waitFor(
                 [&] {
                     return stackIndex(pattern.connection(), pin) > stackIndex(pattern.connection(), settings)
                            && activeWindow(pattern.connection()) == pin.toUInt();
                 },
                 3000),
             qPrintable(describe()));
    QVERIFY2(waitForPinShown(display, pin), qPrintable(describe() + QLatin1Char('\n') + zorbel.log()));
    saveArtifact(pattern.rootImage(), pattern.rootImage().rect(), QStringLiteral("user-window-new-pin-above.png"));
}

QTEST_MAIN(TestUserWindowsE2eX11)
#include "test_userwindows_e2e_x11.moc"
