// Annotations on a pin outlive the program, as a user meets them: a running
// Zorbel pins a captured region with Ctrl+T; Space starts annotating, and
// each tool's key (Shift+1 to Shift+=) and a drag, clicks or typing leave
// one item of every tool; Space ends annotating. After an orderly quit and a
// new start on the same home the pin shows the same pixels. (The automatic
// mosaic waits for a detection run; its own tests cover its file.)
#include "pine2ex11.h"
#include "zorcapturedesktop_x11.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

const QRect kSelection(QPoint(120, 100), QPoint(719, 519));
constexpr int kMargin = 15;
// Where the pointer waits while the screen is read: away from the pin.
const QPoint kAside(1200, 780);

// At a user's pace: two clicks this far apart are never one double click.
void xdotoolAtUserPace(const QByteArray &display, const QStringList &arguments)
{
    run(display, QStringLiteral("xdotool"), arguments);
    zorTestPause(250);
}

void key(const QByteArray &display, const QString &keys) { xdotoolAtUserPace(display, {QStringLiteral("key"), keys}); }

void clickAt(const QByteArray &display, const QPoint &at, int button = 1)
{
    xdotoolAtUserPace(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("click"), QString::number(button)});
}

// A press, a move in steps and a release, as a hand draws.
void drawThrough(const QByteArray &display, const QVector<QPoint> &points)
{
    QStringList arguments{QStringLiteral("mousemove"), QString::number(points.first().x()),
                          QString::number(points.first().y()), QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i < points.size(); ++i) {
        const QPoint from = points.at(i - 1);
        const QPoint to = points.at(i);
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + (to - from) * step / 4;
            arguments << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y());
        }
    }
    arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    xdotoolAtUserPace(display, arguments);
}

QByteArray settings()
{
    return QByteArrayLiteral(R"({"MarkBar.Watermark.Text": {"v": "Zorbel", "t": 1700000000}})");
}

// The pin's picture with its annotations, the pointer away from it.
QImage pinContent(const QByteArray &display, const PatternWindow &pattern, const QRect &content)
{
    xdotoolAtUserPace(display, {QStringLiteral("mousemove"), QString::number(kAside.x()), QString::number(kAside.y())});
    return settledRootImage(pattern).copy(content);
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff) ? 1 : 0;
    return differing;
}

int changedFromDesktop(const QImage &content, const QPoint &origin)
{
    int changed = 0;
    for (int y = 0; y < content.height(); ++y)
        for (int x = 0; x < content.width(); ++x)
            changed += (content.pixel(x, y) & 0xffffff) != (PatternWindow::colourAt(origin.x() + x, origin.y() + y) & 0xffffff)
                           ? 1
                           : 0;
    return changed;
}

} // namespace

class TestPinAnnotationsE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyToolBackAfterRestart();
    void spaceEndsAnnotatingAfterAPause_data();
    void spaceEndsAnnotatingAfterAPause();
};

void TestPinAnnotationsE2eX11::everyToolBackAfterRestart()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel, {{QStringLiteral("Config/ZorbelConfig.json"), settings()}}),
             qPrintable(zorbel.log()));
    const QString pin = pinRegionByHotKey(display, pattern, kSelection);
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    const QRect window = windowGeometry(display, pin);
    const QRect content = window.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QImage plain = pinContent(display, pattern, content);
    QCOMPARE(changedFromDesktop(plain, content.topLeft()), 0);

    const auto at = [&content](int x, int y) { return content.topLeft() + QPoint(x, y); };
    clickAt(display, at(300, 400));
    const QSet<QString> before = shownWindows(display);
    key(display, QStringLiteral("space"));
    QVERIFY2(!waitForNewWindows(display, before).isEmpty(), "no annotation bar showed at Space");

    key(display, QStringLiteral("shift+1"));   // geometry
    drawThrough(display, {at(30, 30), at(90, 70), at(150, 110)});
    key(display, QStringLiteral("shift+2"));   // broken line: clicks, a right click ends it
    clickAt(display, at(200, 30));
    clickAt(display, at(280, 100));
    clickAt(display, at(360, 40));
    clickAt(display, at(360, 40), 3);
    key(display, QStringLiteral("shift+3"));   // arrow
    drawThrough(display, {at(40, 380), at(150, 300), at(260, 220)});
    key(display, QStringLiteral("shift+4"));   // serial number
    clickAt(display, at(540, 40));
    key(display, QStringLiteral("shift+5"));   // pencil
    drawThrough(display, {at(30, 170), at(90, 200), at(150, 160), at(210, 200)});
    key(display, QStringLiteral("shift+6"));   // highlighter
    drawThrough(display, {at(300, 150), at(400, 150), at(520, 150)});
    key(display, QStringLiteral("shift+7"));   // mosaic
    drawThrough(display, {at(320, 230), at(400, 260), at(480, 280)});
    key(display, QStringLiteral("shift+8"));   // text
    clickAt(display, at(60, 250));
    xdotoolAtUserPace(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                                QStringLiteral("Zorbel")});
    key(display, QStringLiteral("Escape"));
    key(display, QStringLiteral("shift+9"));   // eraser, across the pencil stroke
    drawThrough(display, {at(120, 150), at(120, 185), at(120, 215)});
    key(display, QStringLiteral("shift+equal"));   // magnifier
    drawThrough(display, {at(440, 320), at(470, 340), at(500, 360)});
    key(display, QStringLiteral("shift+minus"));   // watermark, made with the tool
    key(display, QStringLiteral("shift+0"));   // spotlight, over the mosaic
    drawThrough(display, {at(20, 20), at(300, 200), at(580, 400)});
    key(display, QStringLiteral("space"));

    const QImage drawn = pinContent(display, pattern, content);
    saveArtifact(pattern.rootImage(), window.adjusted(-10, -10, 10, 10), QStringLiteral("pin-annotations-drawn.png"));
    QVERIFY(changedFromDesktop(drawn, content.topLeft()) > content.width() * content.height() / 4);

    const QString restored = restartAndWaitForPin(display, zorbel);
    QVERIFY2(!restored.isEmpty(), qPrintable(zorbel.log()));
    QCOMPARE(windowGeometry(display, restored), window);
    QImage shown;
    waitFor([&] { return differingPixels(shown = pinContent(display, pattern, content), drawn) == 0; }, 10000);
    saveArtifact(pattern.rootImage(), window.adjusted(-10, -10, 10, 10), QStringLiteral("pin-annotations-restored.png"));
    const int differing = differingPixels(shown, drawn);
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ\n%2").arg(differing).arg(zorbel.log())));
}

void TestPinAnnotationsE2eX11::spaceEndsAnnotatingAfterAPause_data()
{
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("half a second") << 500;
    QTest::newRow("two seconds") << 2000;
}

// Space shows the annotation bar and Space hides it again, however long the
// user waits after the stroke; the stroke stays on the pin, and a third
// Space shows the bar again.
void TestPinAnnotationsE2eX11::spaceEndsAnnotatingAfterAPause()
{
    QFETCH(int, pauseMs);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startOnPattern(display, pattern, zorbel), qPrintable(zorbel.log()));
    const QString pin = pinRegionByHotKey(display, pattern, kSelection);
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    const QRect window = windowGeometry(display, pin);
    const QRect content = window.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QPoint from = content.topLeft() + QPoint(40, 60);
    const QPoint to = content.topLeft() + QPoint(300, 60);
    const bool ended = drawStrokeOnPin(display, content, from, to, pauseMs);
    saveArtifact(pattern.rootImage(), window.adjusted(-10, -10, 10, 80), QStringLiteral("pin-annotations-space-%1.png").arg(pauseMs));
    QVERIFY2(ended, qPrintable(zorbel.log()));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(changedFromDesktop(pinContent(display, pattern, content), content.topLeft()) > 0,
                                 qPrintable(zorbel.log()), 10000);
    const QSet<QString> before = shownWindows(display);
    key(display, QStringLiteral("space"));
    QVERIFY2(!waitForNewWindows(display, before).isEmpty(), "no annotation bar showed at the third Space");
}

QTEST_MAIN(TestPinAnnotationsE2eX11)
#include "test_pinannotations_e2e_x11.moc"
