// Windows the user opens while pins float on the screen, with the real
// program and a real tray host: two pins from image files, then each road
// that opens a window (the tray's "Configuration" and "Manage groups", the
// "Save all" folder dialog, the selected pins' "Displayed image Save As...").
// The window the road opens is above both pins in the window manager's
// stacking list and has the input focus.
#include "pine2ex11.h"
#include "pinstackingx11.h"
#include "zorcapturedesktop_x11.h"

#include <QtTest>

#include <algorithm>

using namespace ZorCaptureDesktop;
using namespace PinStackingX11;

namespace {

void xdotool(const QByteArray &display, const QStringList &arguments)
{
    run(display, QStringLiteral("xdotool"), arguments);
}

void keys(const QByteArray &display, const QStringList &names)
{
    for (const QString &name : names) {
        xdotool(display, {QStringLiteral("key"), name});
        waitWithEvents(250);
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
    waitWithEvents(400);
}

} // namespace

class TestUserWindowsE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void openedWindowIsAbovePinsAndActive_data();
    void openedWindowIsAbovePinsAndActive();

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
    // The tray menu from the bottom: "Exit", "User Guide", "Configuration",
    // "Clear record", "Pin Groups" (its first entry "Create new group").
    QTest::newRow("tray Configuration") << "tray" << QStringList{"Up", "Up", "Up", "Return"}
                                        << "^Zorbel Configuration$";
    QTest::newRow("tray Manage groups") << "tray"
                                        << QStringList{"Up", "Up", "Up", "Up", "Up", "Right", "Down", "Return"}
                                        << "^Manage pin groups$";
    QTest::newRow("script save all pins") << "script" << QStringList{"zorbel.saveAllPinImageWithDialog()"}
                                          << "^Save all pin images to$";
    QTest::newRow("selected pins Save As") << "selection" << QStringList{"80,58"}
                                           << "^Select Save Directory$";
}

void TestUserWindowsE2eX11::openedWindowIsAbovePinsAndActive()
{
    QFETCH(QString, road);
    QFETCH(QStringList, steps);
    QFETCH(QString, title);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    QTRY_VERIFY_WITH_TIMEOUT(trayHasOwner(pattern.connection()), 10000);
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    // Two pins, the first moved aside so both can be clicked.
    QStringList pins;
    for (int i = 0; i < 2; ++i) {
        const QString script =
            QStringLiteral("zorbel.pinFromFiles(['%1'])").arg(m_files.filePath(QStringLiteral("pin-%1.png").arg(i)));
        QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), script}), qPrintable(zorbel.log()));
        QVERIFY2(waitFor([&] { return pinWindows(display).size() == i + 1; }, 20000), qPrintable(zorbel.log()));
        waitWithEvents(800);
        if (i == 0) {
            const QString first = pinWindows(display).first();
            const QRect frame = windowGeometry(display, first);
            dragWithMouse(display, frame.center(), frame.center() - QPoint(300, 180));
            QVERIFY(waitFor([&] { return windowGeometry(display, first).center() != frame.center(); }, 5000));
            waitWithEvents(400);
        }
    }
    pins = pinWindows(display);
    QCOMPARE(pins.size(), 2);

    QProcess scriptStart;

    if (road == QLatin1String("tray")) {
        QPoint icon(-1, -1);
        QVERIFY(waitFor([&] { return (icon = findTrayIcon(pattern.rootImage())).x() >= 0; }, 10000));
        clickAt(display, icon, QStringLiteral("3"));
        waitWithEvents(300);
        keys(display, steps);
    } else if (road == QLatin1String("script")) {
        // The script waits in the dialog it opened, so its start is not
        // waited for here.
        scriptStart.setProcessEnvironment(zorbel.environment());
        scriptStart.start(QStringLiteral(ZORBEL_PROGRAM), {QStringLiteral("-r"), steps.first()});
        QVERIFY(scriptStart.waitForStarted());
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
        return QStringLiteral("window %1 at %2 in the stacking, pins at %3 and %4; active %5")
            .arg(window)
            .arg(stackIndex(pattern.connection(), window))
            .arg(stackIndex(pattern.connection(), pins.at(0)))
            .arg(stackIndex(pattern.connection(), pins.at(1)))
            .arg(activeWindow(pattern.connection()));
    };
    const auto aboveBoth = [&] {
        const int index = stackIndex(pattern.connection(), window);
        return index >= 0 && index > stackIndex(pattern.connection(), pins.at(0))
               && index > stackIndex(pattern.connection(), pins.at(1));
    };
    waitWithEvents(800);
    saveArtifact(pattern.rootImage(), pattern.rootImage().rect(),
                 QStringLiteral("user-window-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
    QVERIFY2(waitFor(aboveBoth, 3000), qPrintable(describe()));
    QVERIFY2(waitFor([&] { return activeWindow(pattern.connection()) == window.toUInt(); }, 3000),
             qPrintable(describe()));
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    if (road == QLatin1String("script")) {
        // Answered once the dialog closed (0), or told that the script still
        // waited in it when the start's own wait ended (3).
        QVERIFY(scriptStart.waitForFinished(20000));
        QVERIFY2(scriptStart.exitCode() == 0 || scriptStart.exitCode() == 3,
                 qPrintable(QString::fromLocal8Bit(scriptStart.readAllStandardError())));
    }
}

QTEST_MAIN(TestUserWindowsE2eX11)
#include "test_userwindows_e2e_x11.moc"
