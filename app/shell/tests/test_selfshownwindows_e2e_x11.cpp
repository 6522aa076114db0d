// What the real program shows on its own while the user types into a
// terminal: the update window (the update check's answer, which the test's
// server keeps back until two seconds into the typing) and a notice (an
// update that did not install, told at start, the program being started two
// seconds into the typing). Keys go on at a steady rate until well after the
// window showed: every one reaches the terminal, the window never becomes
// active, and over a full-screen terminal it is stacked below it and none of
// its pixels shows. Runs under openbox and under xfwm4 with its compositor
// and focus-stealing prevention on.

#include "zorcapturedesktop_x11.h"
#include "zortesthttpserver.h"
#include "zorxcb_x11.h"
#include "zortesttime.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRgb kTerminalBackground = qRgb(0x20, 0x50, 0x30);

xcb_window_t activeWindow(xcb_connection_t *c)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const QVector<uint32_t> active = zorGetCardinals(c, root, zorInternAtom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return active.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : active.first();
}

// The root's children, bottom first: frames of managed windows and
// override-redirect windows alike.
QVector<xcb_window_t> rootChildren(xcb_connection_t *c)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    QVector<xcb_window_t> children;
    if (!tree)
        return children;
    const xcb_window_t *ids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        children.append(ids[i]);
    return children;
}

// The root's child that holds `window` (its frame, or itself).
xcb_window_t topLevelOf(xcb_connection_t *c, xcb_window_t window)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    while (window != XCB_WINDOW_NONE) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == root)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

// Where the window stands among the root's children, bottom 0.
int stackPlace(xcb_connection_t *c, xcb_window_t window)
{
    return rootChildren(c).indexOf(topLevelOf(c, window));
}

QString firstVisible(const QByteArray &display, const QStringList &search)
{
    const QStringList found = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                      QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")}
                                                          + search))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return found.isEmpty() ? QString() : found.first();
}

// The program's corner notice: a window of its own at the top right of the
// screen, as wide as a notice.
QString visibleNotice(const QByteArray &display, qint64 pid)
{
    const QStringList ours = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                      QStringLiteral("--pid"), QString::number(pid)}))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ours) {
        const QRect frame = windowGeometry(display, id);
        if (frame.width() >= 300 && frame.width() <= 400 && frame.top() < 100 && frame.right() > 1100)
            return id;
    }
    return QString();
}

// How much of `area` shows the terminal's background.
double terminalShare(const QImage &screen, const QRect &area)
{
    const QRect inside = area & screen.rect();
    if (inside.isEmpty())
        return 0;
    qint64 matching = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            matching += (screen.pixel(x, y) & 0xffffff) == (kTerminalBackground & 0xffffff);
    return double(matching) / (qint64(inside.width()) * inside.height());
}

void saveShot(const QImage &screen, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty() || screen.isNull())
        return;
    QDir().mkpath(folder);
    screen.save(QDir(folder).filePath(name));
}

} // namespace

class TestSelfShownWindowsE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keysStayWithTheTerminal_data();
    void keysStayWithTheTerminal();
};

void TestSelfShownWindowsE2eX11::keysStayWithTheTerminal_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("fullScreen");
    for (const char *shown : {"update window", "notice"}) {
        QTest::newRow(qPrintable(QString::fromLatin1(shown) + ", beside the terminal")) << QString::fromLatin1(shown) << false;
        QTest::newRow(qPrintable(QString::fromLatin1(shown) + ", over a full-screen terminal")) << QString::fromLatin1(shown) << true;
    }
}

void TestSelfShownWindowsE2eX11::keysStayWithTheTerminal()
{
    QFETCH(QString, shown);
    QFETCH(bool, fullScreen);
    const bool update = shown == QLatin1String("update window");
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    // Read through, not shown: a full-screen picture of our own would stand
    // for a full-screen window to xfwm4's compositor.
    PatternWindow pattern(display);
    xcb_connection_t *c = pattern.connection();

    // The update service offers a newer version; its answer waits for the test.
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([](const ZorTestHttpRequest &request) {
        if (!request.path().startsWith("/api/check/"))
            return ZorTestHttpResponse::json("{}");
        ZorTestHttpResponse offer = ZorTestHttpResponse::json(
            R"([{"version": "99.0", "desc": "A newer Zorbel", "direct_md5": "00",
                 "direct_url": ["http://127.0.0.1:9/99.0.zip"]}])");
        offer.held = true;
        return offer;
    });

    // The user's terminal: what reaches it is written to a file.
    QTemporaryDir typed;
    const QString typedFile = typed.filePath(QStringLiteral("typed.txt"));
    QStringList terminalArguments{QStringLiteral("-bg"), QStringLiteral("#205030"), QStringLiteral("-fg"),
                                  QStringLiteral("white"), QStringLiteral("-title"),
                                  QStringLiteral("The user's terminal")};
    terminalArguments << (fullScreen ? QStringList{QStringLiteral("-fullscreen")}
                                     : QStringList{QStringLiteral("-geometry"), QStringLiteral("80x10+20+500")});
    terminalArguments << QStringLiteral("-e") << QStringLiteral("sh") << QStringLiteral("-c")
                      << QStringLiteral("cat > '%1'").arg(typedFile);
    QProcess terminal;
    terminal.start(QStringLiteral("xterm"), terminalArguments);
    QVERIFY2(terminal.waitForStarted(zorTestCeiling(30000)), "xterm is missing: run scripts/install-deps.sh");
    QString term;
    QVERIFY(waitFor([&] { return !(term = firstVisible(display, {"--name", "^The user's terminal$"})).isEmpty(); },
                    10000));
    // Placed: full screen, or framed at its own size beside.
    QRect termFrame;
    QVERIFY2(waitFor(
                 [&] {
                     termFrame = windowGeometry(display, term);
                     return fullScreen ? termFrame.size() == QSize(1280, 800)
                                       : termFrame.width() > 100 && termFrame.height() > 50;
                 },
                 10000),
             qPrintable(QStringLiteral("the terminal at %1,%2 %3x%4")
                            .arg(termFrame.x())
                            .arg(termFrame.y())
                            .arg(termFrame.width())
                            .arg(termFrame.height())));
    // The user clicks into it.
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(termFrame.center().x()), QString::number(termFrame.center().y()),
         QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY(waitFor([&] { return activeWindow(c) == term.toUInt(); }, 5000));

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("ZORBEL_UPDATE_URL"), server.url());
    QMap<QString, QByteArray> files;
    if (update) {
        // "Update Popups": a version found is shown, not installed.
        files.insert(QStringLiteral("Config/ZorbelConfig.json"),
                     R"({"System.Update.UpgradeMode": {"v": 2, "t": 1700000000}})");
    } else {
        // An update planned last time did not install: told once at start.
        files.insert(QStringLiteral("Config/ZorbelConfig.json"),
                     R"({"System.Update.UpgradeMode": {"v": 0, "t": 1700000000}})");
        files.insert(QStringLiteral("LocalStorage.data"), "[General]\nUpgradeTargetVersion=99.0\n"
                                                          "UpgradeDescUrl=https://zorbel.example/notes\n"
                                                          "UpgradeFromVersion=1.0.0\n");
    }
    if (update) {
        QVERIFY(zorbel.start(display, files));
        QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
        QVERIFY2(waitFor([&] { return server.heldCount() == 1; }, 20000), qPrintable(zorbel.log()));
        waitWithEvents(1000);
        QCOMPARE(activeWindow(c), xcb_window_t(term.toUInt()));
    }

    // Keys at a steady rate, a few at a time, until the window has been on
    // screen for a while.
    QString window;
    const auto findWindow = [&] {
        return update ? firstVisible(display, {"--name", "^Zorbel Update$"}) : visibleNotice(display, zorbel.processId());
    };
    // What the screen and the stacking show while the window is there, read
    // after each chunk: a notice goes on its own after a few seconds.
    QImage screen;
    QRect frame;
    QString describe;
    bool below = false;
    const auto look = [&] {
        const int windowPlace = stackPlace(c, window.toUInt());
        if (windowPlace < 0)
            return;
        const int termPlace = stackPlace(c, term.toUInt());
        screen = pattern.rootImage();
        frame = windowGeometry(display, window);
        below = windowPlace < termPlace;
        describe = QStringLiteral("%1: %2 %3 at %4 in the stacking, terminal %5 at %6; active %7")
                       .arg(QString::fromLatin1(qgetenv("ZORBEL_TEST_WM")), shown, window)
                       .arg(windowPlace)
                       .arg(term)
                       .arg(termPlace)
                       .arg(activeWindow(c));
    };
    QString sent;
    QStringList stolen;
    QElapsedTimer typing;
    typing.start();
    qint64 shownAt = -1;
    bool prompted = false;
    int chunk = 0;
    while (typing.elapsed() < zorTestCeiling(60000) && (shownAt < 0 || typing.elapsed() < shownAt + 2000)) {
        if (!prompted && typing.elapsed() >= 2000) {
            prompted = true;
            if (update)
                server.releaseHeld();
            else
                QVERIFY(zorbel.start(display, files));
        }
        const QString keys = QStringLiteral("chunk%1 ").arg(chunk++, 2, 10, QLatin1Char('0'));
        QProcess type;
        type.start(QStringLiteral("xdotool"),
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), keys});
        QVERIFY(type.waitForStarted(zorTestCeiling(30000)));
        while (type.state() != QProcess::NotRunning) {
            waitWithEvents(40);
            if (activeWindow(c) != term.toUInt())
                stolen << QStringLiteral("%1 at %2 ms").arg(activeWindow(c)).arg(typing.elapsed());
        }
        sent += keys;
        if (shownAt < 0 && !(window = findWindow()).isEmpty())
            shownAt = typing.elapsed();
        if (shownAt >= 0)
            look();
    }
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(','));
    saveShot(screen, QStringLiteral("self-shown-%1-%2.png").arg(tag, QString::fromLatin1(qgetenv("ZORBEL_TEST_WM"))));
    QVERIFY2(shownAt >= 0, qPrintable(QStringLiteral("the %1 never showed\n%2").arg(shown, zorbel.log())));
    QVERIFY2(!screen.isNull(), qPrintable(QStringLiteral("the %1 %2 left the stacking as soon as it showed").arg(shown, window)));
    qInfo("%s showed %lld ms into the typing", qPrintable(shown), shownAt);

    QVERIFY2(stolen.isEmpty(), qPrintable(describe + QStringLiteral("; taken from the terminal by ")
                                          + stolen.join(QStringLiteral(", "))));
    QByteArray received;
    const bool allKeys = waitFor(
        [&] {
            QFile file(typedFile);
            return file.open(QIODevice::ReadOnly) && (received = file.readAll()) == sent.toLatin1() + '\n';
        },
        5000);
    QVERIFY2(allKeys, qPrintable(QStringLiteral("%1\nsent:     %2\nreceived: %3")
                                     .arg(describe, sent, QString::fromLatin1(received))));
    if (fullScreen) {
        QVERIFY2(below, qPrintable(describe));
        const double share = terminalShare(screen, frame);
        QVERIFY2(share > 0.9, qPrintable(describe + QStringLiteral("; the terminal shows on %1% of %2,%3 %4x%5")
                                                          .arg(int(share * 100))
                                                          .arg(frame.x())
                                                          .arg(frame.y())
                                                          .arg(frame.width())
                                                          .arg(frame.height())));
    }
    ::kill(pid_t(terminal.processId()), SIGTERM);
    terminal.waitForFinished(zorTestCeiling(5000));
}

QTEST_MAIN(TestSelfShownWindowsE2eX11)
#include "test_selfshownwindows_e2e_x11.moc"
