// Where the windows the user opens stand once the user goes on elsewhere,
// with the real program: each window (the settings window, its "Restore All
// Default" question, its "Check for updates failed" box, "Manage pin
// groups", the "Save all" folder dialog, and the windows that stay on top
// of their own: the translation window and, opened from a capture, the
// text recognition, table, formula and image editor windows) with 0, 2 and
// 10 pins on screen,
// then a click on a terminal, a full-screen window that takes the focus,
// or every pin closed and then a full-screen window. The window manager's
// own view is read: the opened window is above the pins and active; the
// other program's window ends up in front with the keys and stays there,
// and no window of ours but pins and the desk bar keeps the above state.
// One program start serves the rows after one another while they leave it
// as they found it. Runs under openbox and under xfwm4 with its compositor.
//
// The second table puts a question of ours up (a pin's close question, the
// "Close all" question, the tray's "Clear record" window, the save-all
// folder dialog, the settings window's own question) with 0, 2 and 10
// pins, after nothing, the settings window, "Manage pin groups" or a
// capture opened and left in the same start, and answers it: a click on
// the user's terminal then typing, Return, Escape or its No. The clicked
// terminal is active and above the question within a second and takes
// every key; an answered question (the clicked one too, once declined)
// gives the keyboard back to the window that had it when asked; no pin
// goes by a key typed elsewhere. A third table answers a pin's close
// question or "Close all" and at once clicks the terminal: the click keeps
// the keyboard, also once the give-back would have come. The program's
// windows are read by the search that asks no process of its own, at the
// pace a user works. Runs under
// openbox, xfwm4 with its compositor, marco with its own, and on a whole
// XFCE desk, where the tray menu is the panel's. The MATE and XFCE sessions
// name their desk as a login does, so with qt5-gtk-platformtheme installed
// the save-all folder dialog there is GTK's.
#include "pinclipboardx11.h"
#include "pine2ex11.h"
#include "zoratspifind.h"
#include "zorcapturedesktop_x11.h"
#include "zorguistallprobe_x11.h"
#include "zorwmstacking_x11.h"
#include "zorxcb_x11.h"
#include "zortesttime.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using namespace ZorCaptureDesktop;
using namespace ZorWmStacking;

namespace {

bool keptAbove(xcb_connection_t *connection, const QString &window)
{
    const std::vector<xcb_atom_t> atoms = zorInternAtoms(connection, {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"});
    return zorGetCardinals(connection, xcb_window_t(window.toUInt()), atoms[0], XCB_ATOM_ATOM).contains(atoms[1]);
}

// The program's visible windows, by id, read as often as a wait asks
// without a process of its own per look.
QStringList windowsOf(const QByteArray &display, qint64 pid)
{
    return visibleWindowsOf(display, pid);
}

// The program's visible pins, by id, read as windowsOf reads.
QStringList pinsOnScreen(const QByteArray &display)
{
    return viewableWindowsNamed(display, QStringLiteral("^Zorbel Pin$"));
}

// Whether a script's start has ended, also while the test's own waits ran
// (waitForFinished is false for a process that has already finished).
bool scriptEnded(QProcess &start)
{
    return start.state() == QProcess::NotRunning || start.waitForFinished(zorTestCeiling(20000));
}

// The desk bar's ball, also docked half off the screen's edge.
bool isDeskBar(const QByteArray &display, const QString &window)
{
    const QSize size = windowGeometry(display, window).size();
    return size.width() <= 120 && size.height() <= 120;
}

// The windows a capture's finishing action opens, each keeping itself on
// top as it asks by default: the action and the window's title.
struct CaptureWindow
{
    const char *kind;
    const char *action;
    const char *title;
};

const CaptureWindow kCaptureWindows[] = {
    {"recognition", "CopyOcrText", "^Zorbel Text Recognition$"},
    {"table", "OcrTable", "^Zorbel Table Recognition$"},
    {"formula", "LatexRecognition", "^Formula Recognition$"},
    {"image editor", "ImageEdit", "^Image Edit "},
};

const CaptureWindow *captureWindow(const QString &kind)
{
    for (const CaptureWindow &window : kCaptureWindows)
        if (kind == QLatin1String(window.kind))
            return &window;
    return nullptr;
}

// How long the program's level keeper waits for the window manager to
// answer its restack before it judges the order again.
constexpr int kKeeperAnswerMs = 1500;

// Where the capture is dragged: left of the pins, above the terminal.
const QRect kCaptureArea(80, 90, 320, 180);

// A program of the user's: an xterm that writes what is typed into it to
// a file, at a place or full screen. Stopped by its pid.
class UserTerminal
{
public:
    // `title` is matched as a pattern: letters and spaces only.
    bool start(const QByteArray &display, const QString &title, bool fullScreen)
    {
        if (!m_files.isValid())
            return false;
        QStringList arguments{QStringLiteral("-title"), title};
        if (fullScreen)
            arguments << QStringLiteral("-fullscreen");
        else
            // Partly under the windows the rows open, beside the pins.
            arguments << QStringLiteral("-geometry") << QStringLiteral("100x30+10+300");
        arguments << QStringLiteral("-e") << QStringLiteral("sh") << QStringLiteral("-c")
                  << QStringLiteral("cat > '%1'").arg(typedFile());
        m_process.start(QStringLiteral("xterm"), arguments);
        if (!m_process.waitForStarted(zorTestCeiling(30000)))
            return false;
        return waitFor(
            [&] {
                const QStringList found = visibleWindows(display, QStringLiteral("^%1$").arg(title));
                m_window = found.isEmpty() ? QString() : found.first();
                return !m_window.isEmpty()
                       && (!fullScreen || windowGeometry(display, m_window).size() == QSize(1280, 800));
            },
            15000);
    }
    ~UserTerminal()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(zorTestCeiling(5000));
    }
    QString window() const { return m_window; }
    // Whether the keys typed now reach the terminal.
    bool takesKeys(const QByteArray &display, const QString &text)
    {
        xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
        xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
        m_typed += text.toUtf8() + '\n';
        return waitFor(
            [&] {
                QFile file(typedFile());
                return file.open(QIODevice::ReadOnly) && file.readAll() == m_typed;
            },
            5000);
    }

private:
    QString typedFile() const { return m_files.filePath(QStringLiteral("typed.txt")); }
    QTemporaryDir m_files;
    QProcess m_process;
    QString m_window;
    QByteArray m_typed;
};

} // namespace

class TestWindowStackingE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void otherProgramComesInFront_data();
    void otherProgramComesInFront();
    void clickedProgramGetsTheKeys_data();
    void clickedProgramGetsTheKeys();
    void clickRightAfterAnAnswerKeepsTheKeys_data();
    void clickRightAfterAnAnswerKeepsTheKeys();

private:
    bool startProgram();
    // Empty once `count` pins are on screen, else the step that failed.
    QString showPins(int count);
    QString closeAllPins();
    // Opens the row's window; `opened` gets our windows it opened, the
    // one that has the focus last.
    bool openWindow(const QString &kind, QStringList &opened, QProcess &scriptStart);
    // A capture with the action its hot key gives, the area dragged out
    // once it took the screen.
    bool captureWithAction(const char *action);
    bool closeWindows(const QStringList &opened);
    // The program started after `before` (any start when empty) and clean,
    // the user's terminal and `pins` pins on screen: empty, or why not.
    QString readyForQuestion(const QString &before, int pins);
    QString describe(const QStringList &opened, const QString &other = QString());
    // The program's own word on where it sent the keyboard and what it stepped back.
    QString keyboardMoves() const;
    // Opens the tray menu and picks its entry `upFromBottom` places up
    // from "Exit" (and `submenuDown` places down its submenu, when given).
    bool pickTrayEntry(int upFromBottom, int submenuDown = -1);
    // Starts the program anew and does `before` in it (the settings window
    // or "Manage pin groups" opened and closed, a capture left).
    bool startAfter(const QString &before);
    // Puts the question of `kind` up as the user would; `box` gets it,
    // `owner` the window that had the keyboard as it was asked, `opened`
    // the windows of ours to close after the row, the question last.
    bool askQuestion(const QString &kind, QString &box, QString &owner, QStringList &opened, QProcess &scriptStart);
    // Presses the question's button that declines.
    bool pressNo(const QString &box);
    // Answers the question by its No button or by the key `answer` names
    // (Escape, Return): empty once it went, else why not.
    QString answerQuestion(const QString &box, const QString &answer);
    QStringList keptAboveOfOurs(const QStringList &except);

    QByteArray m_display;
    std::unique_ptr<PatternWindow> m_screen;
    TrayHost m_trayer;
    QTemporaryDir m_files;
    std::unique_ptr<RunningZorbel> m_zorbel;
    PinE2e::ClipboardOwner m_clipboard;
    // Whether the row before left the program as it found it.
    bool m_clean = false;
    // What the program did since it started, for the question rows.
    QString m_startedAfter;
    std::unique_ptr<UserTerminal> m_terminal;
};

void TestWindowStackingE2eX11::initTestCase()
{
    m_display = qgetenv("DISPLAY");
    QVERIFY(!m_display.isEmpty());
    QVERIFY2(ZorAtspi::startRegistry(m_display), "no accessibility bus");
    QVERIFY2(m_trayer.start(), "trayer is missing: run scripts/install-deps.sh");
    m_screen = std::make_unique<PatternWindow>(m_display);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(trayHasOwner(m_screen->connection()), 10000);
    for (int i = 0; i < 10; ++i) {
        QImage image(160, 100, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 36, 160, 210));
        QVERIFY(image.save(m_files.filePath(QStringLiteral("pin-%1.png").arg(i))));
    }
}

void TestWindowStackingE2eX11::cleanupTestCase()
{
    m_zorbel.reset();
    m_terminal.reset();
    ZorAtspi::stopRegistry(m_display);
}

bool TestWindowStackingE2eX11::startProgram()
{
    m_zorbel = std::make_unique<RunningZorbel>();
    return m_zorbel->start(m_display) && m_zorbel->waitUntilReady();
}

// The pins on screen, put where no window of the rows opens and no click
// of theirs lands: the top half of the screen, right of its middle.
QString TestWindowStackingE2eX11::showPins(int count)
{
    if (pinsOnScreen(m_display).size() == count)
        return QString();
    if (!pinsOnScreen(m_display).isEmpty()) {
        const QString notClosed = closeAllPins();
        if (!notClosed.isEmpty())
            return notClosed;
    }
    // All at once, as files dropped together.
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << QStringLiteral("'%1'").arg(m_files.filePath(QStringLiteral("pin-%1.png").arg(i)));
    if (count > 0
        && !m_zorbel->secondStart(
            {QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([%1])").arg(files.join(QLatin1Char(',')))}))
        return QStringLiteral("the second start to pin %1 files failed").arg(count);
    if (!waitFor([&] { return pinsOnScreen(m_display).size() == count; }, 20000))
        return QStringLiteral("%1 pins on screen of %2 pinned").arg(pinsOnScreen(m_display).size()).arg(count);
    const QStringList pins = pinsOnScreen(m_display);
    for (int i = 0; i < pins.size(); ++i) {
        const QPoint to(900 + 30 * (i % 5), 60 + 40 * i);
        xdotool(m_display,
                {QStringLiteral("windowmove"), pins.at(i), QString::number(to.x()), QString::number(to.y())});
    }
    const bool moved = waitFor(
        [&] {
            return std::all_of(pins.cbegin(), pins.cend(),
                               [&](const QString &pin) { return windowGeometry(m_display, pin).left() >= 880; });
        },
        5000);
    if (moved)
        return QString();
    QStringList places;
    for (const QString &pin : pins) {
        const QRect g = windowGeometry(m_display, pin);
        places << QStringLiteral("%1 at %2,%3").arg(pin).arg(g.left()).arg(g.top());
    }
    return QStringLiteral("pins not moved right of 880: ") + places.join(QStringLiteral(", "));
}

// "Close all" pins, and "Yes" to its question, as from the tray menu.
QString TestWindowStackingE2eX11::closeAllPins()
{
    QProcess scriptStart;
    scriptStart.setProcessEnvironment(m_zorbel->environment());
    scriptStart.start(QStringLiteral(ZORBEL_PROGRAM), {QStringLiteral("-r"), QStringLiteral("zorbel.closeAllPin()")});
    if (!scriptStart.waitForStarted(zorTestCeiling(30000)))
        return QStringLiteral("the script asking to close all pins did not start");
    // The question comes active, "Yes" focused; another question may be
    // open beside it (the settings' own "Yes").
    QString question;
    if (!waitFor(
            [&] {
                const QStringList found = visibleWindows(m_display, QStringLiteral("^Close Confirmation$"));
                question = found.isEmpty() ? QString() : found.first();
                return !question.isEmpty() && activeWindow(m_screen->connection()) == question.toUInt();
            },
            15000))
        return question.isEmpty() ? QStringLiteral("no question to close all pins came")
                                  : QStringLiteral("the question to close all pins, %1, did not take the keys "
                                                   "(the keyboard on %2, the terminal %3): %4")
                                        .arg(question, keyboardWindow(m_screen->connection()).text(),
                                             m_terminal ? m_terminal->window() : QString(), describe({question}))
                                        + QStringLiteral("\n") + keyboardMoves();
    xdotool(m_display, {QStringLiteral("key"), QStringLiteral("Return")});
    if (!waitFor(
            [&] {
                return pinsOnScreen(m_display).isEmpty()
                       && !visibleWindows(m_display, QStringLiteral("^Close Confirmation$")).contains(question);
            },
            10000))
        return QStringLiteral("Yes to close all left %1 pins").arg(pinsOnScreen(m_display).size());
    return scriptEnded(scriptStart) ? QString() : QStringLiteral("the script asking to close all pins did not end");
}

bool TestWindowStackingE2eX11::openWindow(const QString &kind, QStringList &opened, QProcess &scriptStart)
{
    const QStringList before = windowsOf(m_display, m_zorbel->processId());
    // The window of ours that appeared since `before`, not a pin.
    const auto newWindow = [&](const QStringList &known) {
        QString found;
        return waitFor(
                   [&] {
                       for (const QString &id : windowsOf(m_display, m_zorbel->processId()))
                           if (!known.contains(id) && !pinsOnScreen(m_display).contains(id))
                               found = id;
                       return !found.isEmpty();
                   },
                   15000)
                   ? found
                   : QString();
    };
    if (kind == QLatin1String("Manage groups")) {
        // The tray menu's "Pin Groups", its second entry "Manage groups".
        const QSet<QString> before = shownWindows(m_display);
        if (!pickTrayEntry(5, 1))
            return false;
        // By its title: the tray menu may still be on screen as it closes.
        QString window;
        waitFor(
            [&] {
                const QStringList found = visibleWindows(m_display, QStringLiteral("^Manage pin groups$"));
                window = found.isEmpty() || before.contains(found.first()) ? QString() : found.first();
                return !window.isEmpty();
            },
            15000);
        opened = QStringList{window};
        return !window.isEmpty();
    }
    if (kind == QLatin1String("translation")) {
        // Text the user copied, translated from the clipboard.
        if (!m_clipboard.offer(m_display, "UTF8_STRING", "Good morning")
            || !m_zorbel->secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.translateClipboard()")}))
            return false;
        const QString window = newWindow(before);
        opened = QStringList{window};
        return !window.isEmpty();
    }
    if (const CaptureWindow *fromCapture = captureWindow(kind)) {
        if (!captureWithAction(fromCapture->action))
            return false;
        QString window;
        waitFor(
            [&] {
                const QStringList found = visibleWindows(m_display, QString::fromLatin1(fromCapture->title));
                window = found.isEmpty() || before.contains(found.first()) ? QString() : found.first();
                return !window.isEmpty();
            },
            30000);
        opened = QStringList{window};
        return !window.isEmpty();
    }
    if (kind == QLatin1String("save-all")) {
        // The script waits in the dialog it opened: its start is not waited for.
        scriptStart.setProcessEnvironment(m_zorbel->environment());
        scriptStart.start(QStringLiteral(ZORBEL_PROGRAM),
                          {QStringLiteral("-r"), QStringLiteral("zorbel.saveAllPinImageWithDialog()")});
        if (!scriptStart.waitForStarted(zorTestCeiling(30000)))
            return false;
        const QString window = newWindow(before);
        opened = QStringList{window};
        return !window.isEmpty();
    }
    if (!m_zorbel->secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.openConfigurationWindow()")}))
        return false;
    const QString settings = newWindow(before);
    opened = QStringList{settings};
    if (settings.isEmpty() || !visibleWindows(m_display, QStringLiteral("^Zorbel Configuration$")).contains(settings))
        return false;
    if (kind == QLatin1String("settings"))
        return true;
    // Its own box, opened by a click on its button as the user would.
    // Where the X server has the window: xdotool's report is off by the
    // frame under marco.
    const QRect area = frameOf(m_screen->connection(), settings);
    const QString button = kind == QLatin1String("settings question") ? QStringLiteral("Restore All Default")
                                                                      : QStringLiteral("Check for updates");
    QRect at = ZorAtspi::findElement(m_zorbel->processId(), button);
    // "Check for updates" is far down the first page: wheeled into view.
    for (int turn = 0; turn < 20 && !at.isEmpty() && !area.contains(at); ++turn) {
        xdotool(m_display, {QStringLiteral("mousemove"), QString::number(area.center().x() + area.width() / 4),
                            QString::number(area.center().y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                            QStringLiteral("3"), QStringLiteral("5")});
        // Until the page has moved.
        const QRect was = at;
        waitFor(
            [&] {
                at = ZorAtspi::findElement(m_zorbel->processId(), button);
                return at != was;
            },
            3000);
    }
    if (!area.contains(at)) {
        qWarning("%s at %d,%d %dx%d, outside the window at %d,%d %dx%d", qPrintable(button), at.x(), at.y(), at.width(),
                 at.height(), area.x(), area.y(), area.width(), area.height());
        return false;
    }
    const QStringList withSettings = windowsOf(m_display, m_zorbel->processId());
    ZorAtspi::click(m_display, at.center());
    const QString box = newWindow(withSettings);
    opened << box;
    return !box.isEmpty();
}

// The tray menu from the bottom: "Exit", "User Guide", "Configuration",
// "Clear record", "Pin Groups" (its first entry "Create new group", then
// "Manage groups").
bool TestWindowStackingE2eX11::pickTrayEntry(int upFromBottom, int submenuDown)
{
    QPoint icon(-1, -1);
    if (!waitFor([&] { return (icon = findTrayIcon(m_screen->rootImage())).x() >= 0; }, 10000))
        return false;
    const QSet<QString> before = shownWindows(m_display);
    xdotool(m_display, {QStringLiteral("mousemove"), QString::number(icon.x()), QString::number(icon.y()),
                        QStringLiteral("click"), QStringLiteral("3")});
    const QSet<QString> menu = waitForNewWindows(m_display, before);
    if (menu.isEmpty())
        return false;
    // The menu takes the keys in their order; its submenu, once shown,
    // takes the next ones.
    for (int i = 0; i < upFromBottom; ++i)
        xdotool(m_display, {QStringLiteral("key"), QStringLiteral("Up")});
    if (submenuDown >= 0) {
        xdotool(m_display, {QStringLiteral("key"), QStringLiteral("Right")});
        if (waitForNewWindows(m_display, before + menu).isEmpty())
            return false;
        for (int i = 0; i < submenuDown; ++i)
            xdotool(m_display, {QStringLiteral("key"), QStringLiteral("Down")});
    }
    xdotool(m_display, {QStringLiteral("key"), QStringLiteral("Return")});
    return true;
}

bool TestWindowStackingE2eX11::captureWithAction(const char *action)
{
    // The capture shows the screen dimmed once it painted, the tray icon too:
    // from then on it takes the drag.
    if (!waitFor([&] { return findTrayIcon(m_screen->rootImage()).x() >= 0; }, 10000)
        || !m_zorbel->secondStart(
            {QStringLiteral("-r"), QStringLiteral("zorbel.screenShot(ShotAction.%1)").arg(QLatin1String(action))})
        || !waitFor([&] { return findTrayIcon(m_screen->rootImage()).x() < 0; }, 15000))
        return false;
    dragWithMouse(m_display, kCaptureArea.topLeft(), kCaptureArea.bottomRight());
    return true;
}

// Escape closes each window, the last opened first.
bool TestWindowStackingE2eX11::closeWindows(const QStringList &opened)
{
    for (auto it = opened.crbegin(); it != opened.crend(); ++it) {
        const QString window = *it;
        // A busy window manager may take a while to activate the window: the
        // Escape goes only to the window once it has the keys.
        for (int attempt = 0; attempt < 5 && windowsOf(m_display, m_zorbel->processId()).contains(window); ++attempt) {
            xdotool(m_display, {QStringLiteral("windowactivate"), window});
            if (!waitFor([&] { return activeWindow(m_screen->connection()) == window.toUInt(); }, 3000))
                continue;
            xdotool(m_display, {QStringLiteral("key"), QStringLiteral("Escape")});
            waitFor([&] { return !windowsOf(m_display, m_zorbel->processId()).contains(window); }, 3000);
        }
        // Escape that a busy desk sent elsewhere every time: the clean-up
        // closes the window as its title bar's button would.
        if (windowsOf(m_display, m_zorbel->processId()).contains(window)) {
            qInfo("Escape did not close %s; asking the window manager to", qPrintable(window));
            askWindowManagerToClose(m_screen->connection(), window.toUInt());
            waitFor([&] { return !windowsOf(m_display, m_zorbel->processId()).contains(window); }, 5000);
        }
        if (windowsOf(m_display, m_zorbel->processId()).contains(window))
            return false;
    }
    return true;
}

QString TestWindowStackingE2eX11::answerQuestion(const QString &box, const QString &answer)
{
    if (answer == QLatin1String("No")) {
        if (!pressNo(box))
            return QStringLiteral("No not pressed: ") + ZorAtspi::describeApplications(m_zorbel->processId());
    } else {
        xdotool(m_display, {QStringLiteral("key"), answer});
    }
    return waitFor([&] { return !windowsOf(m_display, m_zorbel->processId()).contains(box); }, 10000)
               ? QString()
               : QStringLiteral("the question %1 still open after %2: ").arg(box, answer);
}

QString TestWindowStackingE2eX11::keyboardMoves() const
{
    QStringList moves;
    for (const QString &line : m_zorbel->log(1 << 20).split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("The keyboard goes back")) || line.contains(QLatin1String("A question steps")))
            moves << line;
    return moves.mid(std::max(0, int(moves.size()) - 8)).join(QLatin1Char('\n'));
}

QString TestWindowStackingE2eX11::describe(const QStringList &opened, const QString &other)
{
    xcb_connection_t *c = m_screen->connection();
    QStringList ours;
    for (const QString &window : opened)
        ours << QStringLiteral("%1 at %2%3")
                    .arg(window)
                    .arg(stackIndex(c, window))
                    .arg(keptAbove(c, window) ? " (above)" : "");
    QStringList pins;
    for (const QString &pin : pinsOnScreen(m_display))
        pins << QString::number(stackIndex(c, pin));
    // A program that went is said, with what it wrote last.
    const QString ended = m_zorbel && !m_zorbel->isRunning()
                              ? QStringLiteral("; the program ended (%1): %2")
                                    .arg(m_zorbel->endedCleanly() ? QStringLiteral("exit 0") : QStringLiteral("failed"),
                                         m_zorbel->log())
                              : QString();
    return QStringLiteral("%1: ours %2; pins at %3; other program %4 at %5; active %6; stacking %7%8")
        .arg(QString::fromLatin1(qgetenv("ZORBEL_TEST_WM")), ours.join(QStringLiteral(", ")),
             pins.join(QLatin1Char(',')), other, QString::number(stackIndex(c, other)),
             QString::number(activeWindow(c)))
        .arg([&] {
            QStringList ids;
            for (quint32 id : stacking(c))
                ids << QString::number(id);
            return ids.join(QLatin1Char(' '));
        }())
        .arg(ended);
}

// Our windows that keep the above state, but the desk bar and `except`
// (the pins, a window on top of its own). Read once, by the searches that
// windows coming and going do not empty.
QStringList TestWindowStackingE2eX11::keptAboveOfOurs(const QStringList &except)
{
    QStringList kept;
    for (const QString &id : visibleWindowsOf(m_display, m_zorbel->processId())) {
        if (except.contains(id) || isDeskBar(m_display, id) || !keptAbove(m_screen->connection(), id))
            continue;
        const QByteArray name = run(m_display, QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id});
        kept << id + QStringLiteral(" \"%1\"").arg(QString::fromUtf8(name.trimmed()));
    }
    return kept;
}

void TestWindowStackingE2eX11::otherProgramComesInFront_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("pins");
    QTest::addColumn<QString>("then");
    // Rows of one pin count follow one another: the pins stay on screen
    // from one row to the next.
    for (int pins : {0, 2, 10}) {
        for (const char *window : {"settings", "settings question", "update box", "Manage groups", "save-all",
                                   "translation", "recognition", "table", "formula", "image editor"}) {
            // Without pins there is nothing to save.
            if (pins == 0 && QByteArray(window) == "save-all")
                continue;
            for (const char *then :
                 {"a click on a terminal", "a full-screen window", "every pin closed, a full-screen window"}) {
                if (pins == 0 && QByteArray(then).startsWith("every pin"))
                    continue;
                const QString tag =
                    QStringLiteral("%1, %2 pins, %3").arg(QLatin1String(window)).arg(pins).arg(QLatin1String(then));
                QTest::newRow(qPrintable(tag)) << QString::fromLatin1(window) << pins << QString::fromLatin1(then);
            }
        }
    }
}

void TestWindowStackingE2eX11::otherProgramComesInFront()
{
    QFETCH(QString, window);
    QFETCH(int, pins);
    QFETCH(QString, then);
    if (!m_clean || !m_zorbel || !m_zorbel->isRunning()) {
        m_zorbel.reset();
        QVERIFY2(startProgram(), qPrintable(m_zorbel->log()));
    }
    m_clean = false;
    const QString notShown = showPins(pins);
    QVERIFY2(notShown.isEmpty(), qPrintable(notShown + QLatin1Char('\n') + m_zorbel->log()));
    const QStringList pinIds = pinsOnScreen(m_display);
    xcb_connection_t *c = m_screen->connection();

    QStringList opened;
    QProcess scriptStart;
    const QStringList before = windowsOf(m_display, m_zorbel->processId());
    QVERIFY2(openWindow(window, opened, scriptStart),
             qPrintable(ZorAtspi::describeApplications(m_zorbel->processId()) + m_zorbel->log()));
    const QString focused = opened.last();
    const auto aboveAllPins = [&](const QString &id) {
        const int index = stackIndex(c, id);
        return index >= 0 && std::all_of(pinIds.cbegin(), pinIds.cend(),
                                         [&](const QString &pin) { return index > stackIndex(c, pin); });
    };
    QVERIFY2(waitFor([&] { return activeWindow(c) == focused.toUInt(); }, 5000), qPrintable(describe(opened)));
    QVERIFY2(waitFor([&] { return std::all_of(opened.cbegin(), opened.cend(), aboveAllPins); }, 5000),
             qPrintable(describe(opened)));
    QString tag = QString::fromLatin1(QTest::currentDataTag());
    tag.replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(','));
    saveArtifact(m_screen->rootImage(), m_screen->rootImage().rect(),
                 QStringLiteral("stacking-%1-opened.png").arg(tag));

    // The translation window and the capture's windows stay on top as they
    // ask by default ("Window on top", "Pin to top"): the other program has
    // the keys, not the front. What they opened with them (the image
    // editor's bar) stays on top along.
    const bool onTopOfItsOwn = window == QLatin1String("translation") || captureWindow(window);
    QStringList ownOnTop;
    if (onTopOfItsOwn) {
        for (const QString &id : windowsOf(m_display, m_zorbel->processId()))
            if (!before.contains(id) && !pinIds.contains(id))
                ownOnTop << id;
    }
    UserTerminal other;
    if (then == QLatin1String("a click on a terminal")) {
        QVERIFY2(other.start(m_display, QStringLiteral("Users terminal"), false),
                 "xterm is missing: run scripts/install-deps.sh");
        // The terminal's lower left corner, where none of our windows or
        // pins covers it.
        const QRect frame = frameOf(c, other.window());
        xdotool(m_display, {QStringLiteral("mousemove"), QString::number(frame.left() + 20),
                            QString::number(frame.bottom() - 12), QStringLiteral("click"), QStringLiteral("1")});
    } else {
        if (then.startsWith(QLatin1String("every pin"))) {
            const QString notClosed = closeAllPins();
            QVERIFY2(notClosed.isEmpty(), qPrintable(notClosed + QLatin1Char('\n')
                                                     + ZorAtspi::describeApplications(m_zorbel->processId())
                                                     + m_zorbel->log()));
            saveArtifact(m_screen->rootImage(), m_screen->rootImage().rect(),
                         QStringLiteral("stacking-%1-pins-closed.png").arg(tag));
            // A toast of what was closed floats above for its own few
            // seconds, longer on a busy machine; then nothing of ours may.
            QVERIFY2(waitFor([&] { return keptAboveOfOurs(ownOnTop).isEmpty(); }, 15000),
                     qPrintable(QStringLiteral("kept above with no pin left: %1; %2")
                                    .arg(keptAboveOfOurs(ownOnTop).join(QStringLiteral(", ")), describe(opened))));
        }
        // A video player going full screen: it takes the focus as it maps.
        QVERIFY2(other.start(m_display, QStringLiteral("Users video"), true),
                 "xterm is missing: run scripts/install-deps.sh");
    }
    const QString otherWindow = other.window();
    const QStringList behind = onTopOfItsOwn ? QStringList() : opened;
    const auto inFront = [&] {
        const int index = stackIndex(c, otherWindow);
        return activeWindow(c) == otherWindow.toUInt()
               && std::all_of(behind.cbegin(), behind.cend(),
                              [&](const QString &id) { return index > stackIndex(c, id); });
    };
    QVERIFY2(waitFor(inFront, 5000), qPrintable(describe(opened, otherWindow)));
    QVERIFY2(other.takesKeys(m_display, QStringLiteral("typed by the user")),
             qPrintable(describe(opened, otherWindow)));
    // And it stays there once the window manager and the program have done
    // what they were asked: the stacking and the active window hold still
    // for as long as the program's level keeper gives the window manager to
    // answer before it asks again, and the program's GUI thread then
    // answers pings sent after that: what it does about the other
    // program's window it has done by then.
    ZorGuiStallProbe program;
    QVERIFY(program.start(m_display, opened.first().toUInt()));
    const auto view = [&] { return qMakePair(stacking(c), activeWindow(c)); };
    QElapsedTimer still;
    still.start();
    auto seen = view();
    const bool settled = waitFor(
        [&] {
            if (view() != seen) {
                seen = view();
                still.restart();
            }
            if (still.elapsed() < kKeeperAnswerMs) {
                program.reset();
                return false;
            }
            return program.answers() >= 2;
        },
        20000);
    program.stop();
    QVERIFY2(settled, qPrintable(QStringLiteral("the stacking never held still, or the program did not answer: ")
                                 + describe(opened, otherWindow)));
    saveArtifact(m_screen->rootImage(), m_screen->rootImage().rect(), QStringLiteral("stacking-%1-then.png").arg(tag));
    QVERIFY2(inFront(), qPrintable(QStringLiteral("no longer in front: ") + describe(opened, otherWindow)));
    const QStringList kept = keptAboveOfOurs(viewableWindowsNamed(m_display, QStringLiteral("^Zorbel Pin$")) + ownOnTop);
    if (onTopOfItsOwn)
        QVERIFY2(keptAbove(c, opened.first()),
                 qPrintable(QStringLiteral("its own on-top dropped: ") + describe(opened, otherWindow)));
    QVERIFY2(kept.isEmpty(), qPrintable(QStringLiteral("kept above the other program: %1; %2")
                                            .arg(kept.join(QStringLiteral(", ")), describe(opened, otherWindow))));

    // Back in the program, the windows close by Escape and the row leaves
    // the program as it found it.
    QVERIFY2(closeWindows(opened), qPrintable(describe(opened)));
    if (window == QLatin1String("save-all")) {
        QVERIFY(scriptEnded(scriptStart));
        QVERIFY2(scriptStart.exitCode() == 0 || scriptStart.exitCode() == 3,
                 qPrintable(QString::fromLocal8Bit(scriptStart.readAllStandardError())));
    }
    m_clean = true;
}

bool TestWindowStackingE2eX11::startAfter(const QString &before)
{
    m_zorbel.reset();
    m_startedAfter.clear();
    if (!startProgram())
        return false;
    if (before == QLatin1String("settings") || before == QLatin1String("Manage groups")) {
        QStringList opened;
        QProcess unused;
        if (!openWindow(before, opened, unused) || !closeWindows(opened))
            return false;
    } else if (before == QLatin1String("a capture")) {
        // Taken and left by Escape: the screen comes back with the tray icon.
        if (!waitFor([&] { return findTrayIcon(m_screen->rootImage()).x() >= 0; }, 10000)
            || !m_zorbel->secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.screenShot(ShotAction.Copy)")})
            || !waitFor([&] { return findTrayIcon(m_screen->rootImage()).x() < 0; }, 15000))
            return false;
        xdotool(m_display, {QStringLiteral("key"), QStringLiteral("Escape")});
        if (!waitFor([&] { return findTrayIcon(m_screen->rootImage()).x() >= 0; }, 15000))
            return false;
    }
    m_startedAfter = before;
    return true;
}

bool TestWindowStackingE2eX11::askQuestion(const QString &kind, QString &box, QString &owner, QStringList &opened,
                                           QProcess &scriptStart)
{
    xcb_connection_t *c = m_screen->connection();
    const QStringList before = windowsOf(m_display, m_zorbel->processId());
    // The window of ours that appeared since `known`, not a pin, once active.
    const auto activeNewWindow = [&](const QStringList &known, int timeoutMs = 15000) {
        QString found;
        return waitFor(
                   [&] {
                       found.clear();
                       for (const QString &id : windowsOf(m_display, m_zorbel->processId()))
                           if (!known.contains(id) && !pinsOnScreen(m_display).contains(id))
                               found = id;
                       return !found.isEmpty() && activeWindow(c) == found.toUInt();
                   },
                   timeoutMs)
                   ? found
                   : QString();
    };
    // The user works in his terminal when he asks, but for the pin's own
    // question and the settings window's.
    const auto typeInTerminal = [&] {
        const QRect frame = frameOf(c, m_terminal->window());
        xdotool(m_display, {QStringLiteral("mousemove"), QString::number(frame.left() + 20),
                            QString::number(frame.bottom() - 12), QStringLiteral("click"), QStringLiteral("1")});
        owner = m_terminal->window();
        return waitFor([&] { return activeWindow(c) == owner.toUInt(); }, 5000);
    };
    if (kind == QLatin1String("pin question")) {
        // Escape on the pin the user works in.
        const QStringList pins = pinsOnScreen(m_display);
        if (pins.isEmpty())
            return false;
        owner = pins.last();
        xdotool(m_display, {QStringLiteral("windowactivate"), owner});
        // Its key once the pin has the keyboard, not only the window
        // manager's word.
        if (!waitFor([&] { return activeWindow(c) == owner.toUInt() && keyboardWindow(c).id == owner.toUInt(); },
                     5000))
            return false;
        // An Escape right after the last question went is not asked again
        // (a double press): pressed again as the user would, once nothing came.
        for (int press = 0; press < 3; ++press) {
            xdotool(m_display, {QStringLiteral("key"), QStringLiteral("Escape")});
            box = activeNewWindow(before, 2000);
            if (!box.isEmpty())
                break;
        }
        opened = QStringList{box};
        return !box.isEmpty();
    } else if (kind == QLatin1String("Close all") || kind == QLatin1String("save-all")) {
        if (!typeInTerminal())
            return false;
        // The script waits in the question it opened: its start is not waited for.
        scriptStart.setProcessEnvironment(m_zorbel->environment());
        scriptStart.start(QStringLiteral(ZORBEL_PROGRAM),
                          {QStringLiteral("-r"), kind == QLatin1String("Close all")
                                                     ? QStringLiteral("zorbel.closeAllPin()")
                                                     : QStringLiteral("zorbel.saveAllPinImageWithDialog()")});
        if (!scriptStart.waitForStarted(zorTestCeiling(30000)))
            return false;
    } else if (kind == QLatin1String("Clear record")) {
        if (!typeInTerminal() || !pickTrayEntry(4))
            return false;
    } else if (kind == QLatin1String("settings question")) {
        QStringList settings;
        if (!openWindow(kind, settings, scriptStart) || settings.size() != 2) {
            saveArtifact(m_screen->rootImage(), m_screen->rootImage().rect(),
                         QStringLiteral("keys-settings-question-not-asked.png"));
            opened = settings;
            return false;
        }
        owner = settings.first();
        box = settings.last();
        opened = settings;
        return waitFor([&] { return activeWindow(c) == box.toUInt(); }, 15000);
    } else {
        return false;
    }
    box = activeNewWindow(before);
    opened = QStringList{box};
    return !box.isEmpty();
}

bool TestWindowStackingE2eX11::pressNo(const QString &box)
{
    const QRect frame = frameOf(m_screen->connection(), box);
    for (const char *name : {"No", "Cancel"}) {
        const QRect at = ZorAtspi::findElement(m_zorbel->processId(), QString::fromLatin1(name), 3000);
        if (!at.isEmpty() && frame.contains(at.center())) {
            ZorAtspi::click(m_display, at.center());
            return true;
        }
    }
    return false;
}

QString TestWindowStackingE2eX11::readyForQuestion(const QString &before, int pins)
{
    const bool restart = !m_clean || !m_zorbel || !m_zorbel->isRunning()
                         || (!before.isEmpty() && m_startedAfter != before);
    if (restart && !startAfter(before.isEmpty() ? QStringLiteral("nothing") : before))
        return QStringLiteral("not started: ") + (m_zorbel ? m_zorbel->log() : QString());
    m_clean = false;
    if (!m_terminal) {
        m_terminal = std::make_unique<UserTerminal>();
        if (!m_terminal->start(m_display, QStringLiteral("Users terminal"), false))
            return QStringLiteral("xterm is missing: run scripts/install-deps.sh");
    }
    const QString notShown = showPins(pins);
    if (!notShown.isEmpty())
        return QStringLiteral("pins not shown: %1\n").arg(notShown) + m_zorbel->log();
    return QString();
}

void TestWindowStackingE2eX11::clickedProgramGetsTheKeys_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("pins");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    // A covering part of the whole product, its rows of one start and one
    // pin count after one another: every question, pin count and thing
    // done before meet a click on the terminal, and one other answer, each
    // question's in turn (Escape, No, Return), so each question meets each
    // answer. Return answers only the questions whose default closes pins:
    // the others' default opens more windows of theirs.
    const char *const befores[] = {"nothing", "settings", "Manage groups", "a capture"};
    const char *const questions[] = {"pin question", "Close all", "Clear record", "save-all", "settings question"};
    QHash<QByteArray, int> turns;
    for (const char *before : befores) {
        for (int pins : {0, 2, 10}) {
            for (const char *question : questions) {
                const bool needsPins = QByteArray(question) != "Clear record"
                                       && QByteArray(question) != "settings question";
                if (pins == 0 && needsPins)
                    continue;
                const bool returnCloses = needsPins && QByteArray(question) != "save-all";
                const QStringList others = returnCloses ? QStringList{"Escape", "No", "Return"}
                                                        : QStringList{"Escape", "No"};
                const QString other = others.at(turns[question]++ % others.size());
                const QStringList answers{QStringLiteral("a click on the terminal"), other};
                for (const QString &answer : answers) {
                    const QString tag = QStringLiteral("after %1, %2 pins, %3, %4")
                                            .arg(QLatin1String(before))
                                            .arg(pins)
                                            .arg(QLatin1String(question), answer);
                    QTest::newRow(qPrintable(tag)) << QString::fromLatin1(before) << pins
                                                   << QString::fromLatin1(question) << answer;
                }
            }
        }
    }
}

void TestWindowStackingE2eX11::clickedProgramGetsTheKeys()
{
    QFETCH(QString, before);
    QFETCH(int, pins);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    const QString notReady = readyForQuestion(before, pins);
    QVERIFY2(notReady.isEmpty(), qPrintable(notReady));
    const QStringList pinIds = pinsOnScreen(m_display);
    xcb_connection_t *c = m_screen->connection();
    const QString terminal = m_terminal->window();

    QString box;
    QString owner;
    QStringList opened;
    QProcess scriptStart;
    QVERIFY2(askQuestion(question, box, owner, opened, scriptStart),
             qPrintable(describe(opened, terminal) + ZorAtspi::describeApplications(m_zorbel->processId())
                        + m_zorbel->log()));
    QString tag = QString::fromLatin1(QTest::currentDataTag());
    tag.replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(','));
    saveArtifact(m_screen->rootImage(), m_screen->rootImage().rect(), QStringLiteral("keys-%1-asked.png").arg(tag));
    // Every pin is still on screen once the window manager has shown them
    // again (a dialog going may have them redrawn): none closed. The screen
    // is kept when one is missing.
    const auto pinsStay = [&] {
        if (waitFor([&] { return pinsOnScreen(m_display) == pinIds; }, 3000))
            return true;
        saveArtifact(m_screen->rootImage(), m_screen->rootImage().rect(),
                     QStringLiteral("keys-%1-pins-missing.png").arg(tag));
        return false;
    };

    if (answer == QLatin1String("a click on the terminal")) {
        const QRect frame = frameOf(c, terminal);
        xdotool(m_display, {QStringLiteral("mousemove"), QString::number(frame.left() + 20),
                            QString::number(frame.bottom() - 12), QStringLiteral("click"), QStringLiteral("1")});
        // Within the window manager's own time, whatever the program does.
        const auto inFront = [&] {
            const int index = stackIndex(c, terminal);
            return activeWindow(c) == terminal.toUInt()
                   && std::all_of(opened.cbegin(), opened.cend(),
                                  [&](const QString &id) { return index > stackIndex(c, id); });
        };
        QVERIFY2(waitFor(inFront, 1000), qPrintable(describe(opened, terminal)));
        QVERIFY2(m_terminal->takesKeys(m_display, QStringLiteral("ls")), qPrintable(describe(opened, terminal)));
        saveArtifact(m_screen->rootImage(), m_screen->rootImage().rect(),
                     QStringLiteral("keys-%1-clicked.png").arg(tag));
        QVERIFY2(inFront(), qPrintable(QStringLiteral("no longer in front: ") + describe(opened, terminal)));
        QVERIFY2(pinsStay(), qPrintable(describe(opened, terminal)));
        // Back in the question, the user declines it.
        QVERIFY2(closeWindows({box}), qPrintable(describe(opened, terminal)));
    } else {
        const QString notAnswered = answerQuestion(box, answer);
        QVERIFY2(notAnswered.isEmpty(), qPrintable(notAnswered + describe(opened, terminal)));
        // Return says Yes: the pin, or every pin, goes.
        const bool pinsGo = answer == QLatin1String("Return");
        if (pinsGo && question == QLatin1String("Close all"))
            QVERIFY2(waitFor([&] { return pinsOnScreen(m_display).isEmpty(); }, 10000), qPrintable(m_zorbel->log()));
        else if (pinsGo)
            QVERIFY2(waitFor([&] { return !pinsOnScreen(m_display).contains(owner); }, 10000),
                     qPrintable(m_zorbel->log()));
        else
            QVERIFY2(pinsStay(), qPrintable(describe(opened, terminal)));
    }
    // The keyboard goes back where it was, when that window is still there.
    if (pinsOnScreen(m_display).contains(owner) || owner == terminal || opened.first() == owner) {
        QVERIFY2(waitFor([&] { return activeWindow(c) == owner.toUInt(); }, 5000),
                 qPrintable(QStringLiteral("not back on %1: ").arg(owner) + describe(opened, terminal)));
        if (owner == terminal)
            QVERIFY2(m_terminal->takesKeys(m_display, QStringLiteral("ls")), qPrintable(describe(opened, terminal)));
    }
    saveArtifact(m_screen->rootImage(), m_screen->rootImage().rect(), QStringLiteral("keys-%1-answered.png").arg(tag));
    opened.removeAll(box);
    QVERIFY2(closeWindows(opened), qPrintable(describe(opened, terminal)));
    if (scriptStart.state() != QProcess::NotRunning)
        QVERIFY(scriptEnded(scriptStart));
    m_clean = true;
}

void TestWindowStackingE2eX11::clickRightAfterAnAnswerKeepsTheKeys_data()
{
    QTest::addColumn<int>("pins");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    for (int pins : {2, 10})
        for (const char *question : {"pin question", "Close all"})
            for (const char *answer : {"Escape", "No"})
                QTest::addRow("%d pins, %s, %s", pins, question, answer)
                    << pins << QString::fromLatin1(question) << QString::fromLatin1(answer);
}

// The user answers a question and at once clicks his terminal, before the
// keyboard went back where it was: his click wins, now and once the
// program's give-back would have come.
void TestWindowStackingE2eX11::clickRightAfterAnAnswerKeepsTheKeys()
{
    QFETCH(int, pins);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    const QString notReady = readyForQuestion(QString(), pins);
    QVERIFY2(notReady.isEmpty(), qPrintable(notReady));
    const QStringList pinIds = pinsOnScreen(m_display);
    xcb_connection_t *c = m_screen->connection();
    const QString terminal = m_terminal->window();

    QString box;
    QString owner;
    QStringList opened;
    QProcess scriptStart;
    QVERIFY2(askQuestion(question, box, owner, opened, scriptStart), qPrintable(describe(opened, terminal)));
    const QString notAnswered = answerQuestion(box, answer);
    QVERIFY2(notAnswered.isEmpty(), qPrintable(notAnswered + describe(opened, terminal)));
    const QRect frame = frameOf(c, terminal);
    xdotool(m_display, {QStringLiteral("mousemove"), QString::number(frame.left() + 20),
                        QString::number(frame.bottom() - 12), QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY2(waitFor([&] { return activeWindow(c) == terminal.toUInt(); }, 5000), qPrintable(describe(opened, terminal)));
    // Long past the program's own give-back, also on a busy machine.
    QVERIFY2(!waitFor([&] { return activeWindow(c) != terminal.toUInt(); }, 3000),
             qPrintable(QStringLiteral("taken from the terminal: ") + describe(opened, terminal)));
    QVERIFY2(m_terminal->takesKeys(m_display, QStringLiteral("ls")), qPrintable(describe(opened, terminal)));
    QVERIFY2(waitFor([&] { return pinsOnScreen(m_display) == pinIds; }, 3000), qPrintable(describe(opened, terminal)));
    if (scriptStart.state() != QProcess::NotRunning)
        QVERIFY(scriptEnded(scriptStart));
    m_clean = true;
}

QTEST_MAIN(TestWindowStackingE2eX11)
#include "test_windowstacking_e2e_x11.moc"
