// Pins end to end, as a user drives them: a running Zorbel over a pattern
// desktop, its capture hot key, a drag and Ctrl+T pin the region exactly over
// itself, above other windows; Space, Shift+5 and a drag draw on it, Space
// ends annotating; a termination signal and a new start bring the pin back in
// place with its stroke; a click and Escape close it once the question is
// answered with Return. An HTML image link on the clipboard, pinned with
// "Zorbel -r 'zorbel.pinFromClipBoard()'", is downloaded from a local server
// and becomes a pin of that picture; the program still quits at once. The
// capture hot key with the pointer over a pin proposes the pin at once.
#include "pinclipboardx11.h"
#include "pine2ex11.h"
#include "zorcapturedesktop_x11.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace ZorCaptureDesktop;

namespace {

const QRect kSelection(QPoint(200, 150), QPoint(439, 329));

void key(const QByteArray &display, const QString &keys)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

// Pixels along the stroke's path that are not the desktop's pattern.
int strokePixels(const QImage &screen, const QPoint &from, const QPoint &to)
{
    int changed = 0;
    for (int i = 0; i <= 40; ++i) {
        const QPoint p = from + (to - from) * i / 40;
        int near = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            const QPoint q = p + QPoint(0, dy);
            if ((screen.pixel(q) & 0xffffff) != (PatternWindow::colourAt(q.x(), q.y()) & 0xffffff))
                ++near;
        }
        changed += near > 0 ? 1 : 0;
    }
    return changed;
}


} // namespace

class TestPinE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pinAnnotateRestart();
    void htmlImageLinkFromClipboard_data();
    void htmlImageLinkFromClipboard();
    void hotKeyOverAPinProposesIt();
};

void TestPinE2eX11::pinAnnotateRestart()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    const QString pin = pinRegionByHotKey(display, pattern, kSelection);
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));

    const QRect window = windowGeometry(display, pin);
    const QRect content = window.adjusted(15, 15, -15, -15);
    QVERIFY2(qAbs(content.left() - kSelection.left()) <= 1 && qAbs(content.top() - kSelection.top()) <= 1
                 && qAbs(content.width() - kSelection.width()) <= 1 && qAbs(content.height() - kSelection.height()) <= 1,
             qPrintable(QStringLiteral("pin content %1,%2 %3x%4").arg(content.x()).arg(content.y()).arg(content.width()).arg(content.height())));
    const QByteArray state = run(display, QStringLiteral("xprop"), {QStringLiteral("-id"), pin, QStringLiteral("_NET_WM_STATE")});
    QVERIFY2(state.contains("_NET_WM_STATE_ABOVE"), state.constData());
    // The pinned picture is the desktop it covers, pixel for pixel.
    QImage screen = pattern.rootImage();
    for (const QPoint &p : {content.topLeft() + QPoint(2, 2), content.center(), content.bottomRight() - QPoint(2, 2)})
        QCOMPARE(screen.pixel(p) & 0xffffff, PatternWindow::colourAt(p.x(), p.y()) & 0xffffff);

    // Annotate: Space, the pencil, a stroke, Space.
    const QPoint from = content.topLeft() + QPoint(40, 60);
    const QPoint to = content.topLeft() + QPoint(180, 60);
    QVERIFY2(drawStrokeOnPin(display, content, from, to), qPrintable(zorbel.log()));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(strokePixels(pattern.rootImage(), from + QPoint(10, 0), to - QPoint(10, 0)) > 30,
                              qPrintable(zorbel.log()), 10000);
    // Only the stroke: a line 30 pixels below it shows the desktop unchanged.
    QCOMPARE(strokePixels(pattern.rootImage(), from + QPoint(10, 30), to + QPoint(-10, 30)), 0);
    saveArtifact(pattern.rootImage(), window.adjusted(-10, -10, 10, 10), QStringLiteral("pin-window-e2e-annotated.png"));

    // An orderly quit by signal, and a new start.
    const QString restored = restartAndWaitForPin(display, zorbel);
    QVERIFY2(!restored.isEmpty(), qPrintable(zorbel.log()));
    QCOMPARE(windowGeometry(display, restored), window);
    QVERIFY(run(display, QStringLiteral("xprop"), {QStringLiteral("-id"), restored, QStringLiteral("_NET_WM_STATE")})
                .contains("_NET_WM_STATE_ABOVE"));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(strokePixels(pattern.rootImage(), from + QPoint(10, 0), to - QPoint(10, 0)) > 30,
                              qPrintable(zorbel.log()), 10000);
    saveArtifact(pattern.rootImage(), window.adjusted(-10, -10, 10, 10), QStringLiteral("pin-window-e2e-restored.png"));
    const QString database = zorbel.home() + QStringLiteral("/data/Zorbel/Data/PinWindowd.sqlite");
    QCOMPARE(onScreenRows(database), 1);

    // A click gives the pin the keyboard; Escape asks, Return closes it.
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(content.center().x()),
                                             QString::number(content.center().y() + 40), QStringLiteral("click"),
                                             QStringLiteral("1")});
    QVERIFY2(waitForActive(display, restored), qPrintable(zorbel.log()));
    const QSet<QString> shown = shownWindows(display);
    key(display, QStringLiteral("Escape"));
    QVERIFY2(!waitForNewWindows(display, shown).isEmpty(), "no question at Escape");
    QCOMPARE(pinWindows(display).size(), 1);
    key(display, QStringLiteral("Return"));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(pinWindows(display).isEmpty(), qPrintable(zorbel.log()), 10000);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(onScreenRows(database), 0, 15000);
}

void TestPinE2eX11::htmlImageLinkFromClipboard_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("downloaded") << true;
    // A quit while the download window waits for its server.
    QTest::newRow("server never answers") << false;
}

void TestPinE2eX11::htmlImageLinkFromClipboard()
{
    QFETCH(bool, answered);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();
    // The picture: four coloured quarters.
    QImage picture(160, 100, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            if ((x < 80) != (y < 50))
                picture.setPixel(x, y, qRgb(30, 90, 210));
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(picture.save(&buffer, "PNG"));
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([png, answered](const ZorTestHttpRequest &request) {
        ZorTestHttpResponse response;
        response.hang = !answered;
        if (request.path() != "/quarters.png") {
            response.status = 404;
            return response;
        }
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
        response.body = png;
        return response;
    });

    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    PinE2e::ClipboardOwner owner;
    const QByteArray html = "<html><body><!--StartFragment--><img src=\"" + server.url("/quarters.png").toUtf8()
        + "\"><!--EndFragment--></body></html>";
    QVERIFY(owner.offer(display, "text/html", html));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromClipBoard()")}),
             qPrintable(zorbel.log()));
    if (!answered) {
        QVERIFY2(waitFor([&] { return server.requests().size() == 1; }, 20000), qPrintable(zorbel.log()));
        const auto downloadWindows = [&] {
            return run(display, QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QStringLiteral("^Download Image$")})
                .trimmed();
        };
        QVERIFY2(waitFor([&] { return !downloadWindows().isEmpty(); }, 10000), qPrintable(zorbel.log()));
        owner.stop();
        QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(!zorbel.isRunning(), qPrintable(zorbel.log()), 20000);
        return;
    }
    const QString pin = PinE2e::waitForNewPin(display, {});
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    QCOMPARE(server.requests().size(), 1);
    QVERIFY2(waitForPinShown(display, pin), qPrintable(zorbel.log()));
    const QRect window = windowGeometry(display, pin);
    const QRect content = window.adjusted(15, 15, -15, -15);
    QCOMPARE(content.size(), picture.size());
    const QImage screen = pattern.rootImage();
    saveArtifact(screen, window.adjusted(-10, -10, 10, 10), QStringLiteral("pin-window-e2e-html-link.png"));
    for (const QPoint &p : {QPoint(10, 10), QPoint(150, 10), QPoint(10, 90), QPoint(150, 90), QPoint(79, 49)})
        QCOMPARE(screen.pixel(content.topLeft() + p) & 0xffffff, picture.pixel(p) & 0xffffff);
    owner.stop();

    // The download window is gone and nothing holds the quit up.
    QVERIFY(::kill(pid_t(zorbel.processId()), SIGTERM) == 0);
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(!zorbel.isRunning(), qPrintable(zorbel.log()), 20000);
}

// The finder is not waited for, and the program's own windows are answered
// from its own list: the capture shows the pin as the proposal at once.
void TestPinE2eX11::hotKeyOverAPinProposesIt()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    QTemporaryDir scratch;
    QImage picture(160, 120, QImage::Format_RGB32);
    const QColor colour(30, 140, 90);
    picture.fill(colour);
    const QString file = scratch.filePath(QStringLiteral("pin.png"));
    QVERIFY(picture.save(file));
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    // Element mode, with the program's own windows on the accessibility bus:
    // a finder that asked about them would need the program's GUI thread.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const auto accessibilityOff = qScopeGuard([] { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); });
    QVERIFY2(startOnPattern(display, pattern, zorbel,
                            {{QStringLiteral("Config/ZorbelConfig.json"),
                              QByteArray(R"({"Screenshot.UIDetection": {"v": 2, "t": 1700000000}})")}}),
             qPrintable(zorbel.log()));
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(file)}));
    const QString pin = waitForPin(display);
    QVERIFY2(!pin.isEmpty() && waitForPinShown(display, pin), qPrintable(zorbel.log()));
    const QRect frame = windowGeometry(display, pin);
    const QPoint centre = frame.center();
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
    const int logged = zorbel.log(-1).size();

    // The pin's middle shows undimmed once the capture proposes it.
    const auto proposed = [&] {
        const QImage screen = pattern.rootImage();
        const QColor seen(screen.pixel(centre));
        return pattern.overlayWindows().size() >= 1 && qAbs(seen.red() - colour.red()) < 8
            && qAbs(seen.green() - colour.green()) < 8 && qAbs(seen.blue() - colour.blue()) < 8;
    };
    QElapsedTimer timer;
    timer.start();
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    QVERIFY2(waitFor([&] { return pattern.overlayWindows().size() >= 1; }, 10000), qPrintable(zorbel.log()));
    const qint64 opened = timer.elapsed();
    QVERIFY2(waitFor(proposed, 5000), qPrintable(zorbel.log()));
    const qint64 shown = timer.elapsed();
    saveArtifact(pattern.rootImage(), frame.adjusted(-40, -40, 40, 40), QStringLiteral("pin-e2e-hotkey-over-pin.png"));
    qInfo() << "the capture opened after" << opened << "ms and proposed the pin after" << shown << "ms";
    const QString later = zorbel.log(-1).mid(logged);
    QVERIFY2(!later.contains(QLatin1String("Timed out waiting")), qPrintable(later.right(2000)));
    QVERIFY2(shown - opened < 200, qPrintable(QStringLiteral("proposed %1 ms after the capture opened").arg(shown - opened)));
    key(display, QStringLiteral("Escape"));
    QVERIFY(waitFor([&] { return pattern.overlayWindows().isEmpty(); }, 10000));
}

QTEST_MAIN(TestPinE2eX11)
#include "test_pin_e2e_x11.moc"
