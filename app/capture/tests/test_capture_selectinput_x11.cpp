// Mouse input on a running capture beyond the plain drag, end to end on the
// test session's display: a right double click ends the capture as two slow
// right clicks do, and in element mode a wheel step up proposes the element's
// parent and a step down its child again.
#include "uielementfinder.h"
#include "zorcapturedesktop_x11.h"
#include "zorprivatesessionbus.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

class TestCaptureSelectInputX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rightClicksEndTheCapture_data();
    void rightClicksEndTheCapture();
    void wheelClimbsTheElementTree_data();
    void wheelClimbsTheElementTree();
};

void TestCaptureSelectInputX11::rightClicksEndTheCapture_data()
{
    QTest::addColumn<int>("gapMs");
    // A double click for the toolkit (its interval is 400 ms) and two clicks.
    QTest::newRow("double click, 80 ms apart") << 80;
    QTest::newRow("two slow clicks, 900 ms apart") << 900;
}

// The first right click withdraws the drawn selection, the second ends the
// capture, however quickly it follows.
void TestCaptureSelectInputX11::rightClicksEndTheCapture()
{
    QFETCH(int, gapMs);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY(!openCaptureByHotKey(display, pattern, 1).isEmpty());
    QVERIFY(selectAreaInCapture(display, pattern, QRect(300, 200, 400, 300)));
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("350"), QStringLiteral("click"),
         QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QString::number(gapMs),
         QStringLiteral("3")});
    const bool closed = waitFor([&] { return pattern.overlayWindows().isEmpty(); }, 5000);
    if (!closed) {
        pattern.rootImage().save(QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath()))
                                     .filePath(QStringLiteral("capture_right_clicks_%1ms.png").arg(gapMs)));
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    }
    QVERIFY2(closed, "the capture stayed open after the second right click");
    QVERIFY(zorbel.isRunning());
}

void TestCaptureSelectInputX11::wheelClimbsTheElementTree_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("parent");
    QTest::newRow("up: the parent") << QStringList{QStringLiteral("4")} << true;
    QTest::newRow("up, then down: the button again") << QStringList{QStringLiteral("4"), QStringLiteral("5")} << false;
}

// In element mode over a push button of an accessible application, a wheel
// step up proposes the element around the button (the copy is larger and
// holds it), a step down proposes the button again.
void TestCaptureSelectInputX11::wheelClimbsTheElementTree()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, parent);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(ATSPI_TESTAPP), QStringList());
    QVERIFY(app.waitForStarted(zorTestCeiling(5000)));
    const auto stopApp = qScopeGuard([&app] {
        app.terminate();
        if (!app.waitForFinished(zorTestCeiling(5000)))
            app.kill();
    });
    ZOR_TRY_VERIFY_WITH_TIMEOUT(app.canReadLine(), 10000);
    const QList<QByteArray> parts = app.readLine().trimmed().split(' ');
    QCOMPARE(parts.size(), 5);
    const QRect button(parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(), parts.at(4).toInt());
    ZOR_TRY_COMPARE_WITH_TIMEOUT(
        UiElementFinder(UiElementFinderParams()).WinGetWinRectByPoint(button.center().x(), button.center().y()),
        button, 15000);

    // The proposal shows the desktop as it was, the rest dimmed: a point of
    // the window left of and below the button tells which is proposed, the
    // button or the window's content around it. The desktop as it was: with
    // the pointer over the button, away from the points looked at.
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(button.center().x() + 10), QString::number(button.center().y())});
    const QImage plain = settledRootImage(pattern);
    QVERIFY(!plain.isNull());
    const QPoint inButton = button.topLeft() + QPoint(12, button.height() / 2);
    const QPoint besideButton = button.topLeft() + QPoint(-20, button.height() + 80);
    const auto undimmed = [&](const QImage &screen, const QPoint &point) {
        return screen.pixel(point) == plain.pixel(point);
    };
    const auto proposes = [&](bool window) {
        const QImage screen = pattern.rootImage();
        return undimmed(screen, inButton) && undimmed(screen, besideButton) == window;
    };

    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"),
                                    QByteArray(R"({"Screenshot.UIDetection": {"v": 2, "t": 1700000000}})")}}));
    putOldTextOnClipboard(display);
    QVERIFY(!openCaptureByHotKey(display, pattern, 1).isEmpty());
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(button.center().x()), QString::number(button.center().y())});
    // The finder's answer: the button proposed on the painted capture, which
    // takes input from then on.
    ZOR_TRY_VERIFY2(proposes(false), "the button is not proposed");
    bool window = false;
    for (const QString &step : steps) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("click"), step});
        window = step == QLatin1String("4");
        ZOR_TRY_VERIFY2(proposes(window), window ? "the window's content is not proposed" : "the button is not proposed again");
    }
    const QImage shown = settledRootImage(pattern);
    QVERIFY(!shown.isNull());
    shown.save(QDir(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath()))
                   .filePath(QStringLiteral("capture_wheel_%1.png").arg(parent ? "parent" : "child")));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    // Taken as the selection once the actions bar shows under it.
    const QRect proposal = window ? QRect(button.topLeft() - QPoint(40, 30), QSize(300, 200)) : button;
    ZOR_TRY_VERIFY(actionsBarShownBelow(pattern, proposal));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QImage copied = waitForClipboardPng(display);
    QVERIFY(!copied.isNull());
    if (parent) {
        QVERIFY2(copied.width() > button.width() && copied.height() > button.height(),
                 qPrintable(QStringLiteral("copied %1x%2, the button is %3x%4")
                                .arg(copied.width())
                                .arg(copied.height())
                                .arg(button.width())
                                .arg(button.height())));
    } else {
        QCOMPARE(copied.size(), button.size());
    }
    QVERIFY(zorbel.isRunning());
}

// In a D-Bus session of its own, so that the accessibility bus starts fresh
// (see zorprivatesessionbus.h).
int main(int argc, char **argv)
{
    if (!zorEnterPrivateSessionBus(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    TestCaptureSelectInputX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_capture_selectinput_x11.moc"
