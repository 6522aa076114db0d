// The long screenshot end to end on a running Zorbel: a window of ours
// shows a text page with look-alike rows in a scrolling viewport; Zorbel
// opens its frame over the viewport, scrolls it by itself after Alt+1 and
// quick-saves with Ctrl+Shift+S. The saved PNG must be the page itself:
// no black, nothing of Zorbel's windows. Once without and once with a
// compositor, whose presence decides the mask overlay's shape; once more
// finishing with Alt+5, which hands the page to the image editor. A
// terminal's long image holds every line once, also on the scaled monitor
// of a desk of mixed ratios.

#include "zorcapturedesktop_x11.h"
#include "zorcompositor.h"
#include "zorlongshottestpage.h"
#include "zortesseract.h"
#include "zortestcompositor.h"
#include "zortesttime.h"

#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest>

#include <functional>

#include <xcb/shape.h>
#include <xcb/xcb.h>

using namespace ZorCaptureDesktop;

namespace {

constexpr int kPageHeight = 1500;
constexpr int kRowsPerClick = 30;

// Shows rows top … top + height - 1 of the page; each wheel click moves
// them by kRowsPerClick, as a text view would.
class PageView : public QWidget
{
public:
    explicit PageView(const QImage &page) : m_page(page)
    {
        setWindowTitle(QStringLiteral("Long page"));
        setFixedSize(page.width(), 400);
    }
    int top() const { return m_top; }
    int maxTop() const { return m_page.height() - height(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), m_page, QRect(0, m_top, width(), height()));
    }
    void wheelEvent(QWheelEvent *event) override
    {
        const int clicks = event->angleDelta().y() / 120;
        m_top = std::clamp(m_top - clicks * kRowsPerClick, 0, maxTop());
        update();
        event->accept();
    }

private:
    QImage m_page;
    int m_top = 0;
};

// The bounding shape of the window named name, as the X server keeps it.
QRegion boundingShape(const QByteArray &display, const QString &name)
{
    const QByteArray id = run(display, QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--name"), name})
                              .trimmed()
                              .split('\n')
                              .constFirst();
    if (id.isEmpty())
        return QRegion();
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    QRegion region;
    xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, xcb_window_t(id.toULong()), XCB_SHAPE_SK_BOUNDING), nullptr);
    if (reply) {
        const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        free(reply);
    }
    xcb_disconnect(c);
    return region;
}

// The program's lines about the long screenshot and its keys.
QString longShotLog(const RunningZorbel &zorbel)
{
    QStringList lines;
    for (const QString &line : zorbel.log(-1).split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("LongShot")) || line.contains(QLatin1String("Shortcut"))
            || line.contains(QLatin1String("Script")) || line.contains(QLatin1String("critical")))
            lines << line;
    }
    return lines.mid(std::max(0, int(lines.size()) - 40)).join(QLatin1Char('\n'));
}

// The client area of window id, from the X server (xdotool reports the
// frame's place under a reparenting window manager).
QRect clientArea(const QByteArray &display, const QString &id)
{
    const QString text = QString::fromLatin1(run(display, QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}));
    const auto value = [&text](const QString &label) {
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)")).match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return QRect(value(QStringLiteral("Absolute upper-left X")), value(QStringLiteral("Absolute upper-left Y")),
                 value(QStringLiteral("Width")), value(QStringLiteral("Height")));
}

// The numbers of the "Line NNN The quick brown fox" lines tesseract reads
// in image, top first.
QVector<int> linesRead(const QImage &image, const QString &folder)
{
    const QString path = folder + QStringLiteral("/ocr.png");
    // On a white margin and twice the size: tesseract reads small monospace
    // digits far better so.
    QImage page(image.width() + 40, image.height() + 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.drawImage(20, 20, image);
    }
    page.scaled(page.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(path);
    QProcess tesseract;
    zorTesseractOnOneThread(tesseract);
    tesseract.start(QStringLiteral("tesseract"), {path, QStringLiteral("stdout"), QStringLiteral("--psm"),
                                                  QStringLiteral("6")});
    if (!tesseract.waitForFinished(zorTestCeiling(120000)))
        return {};
    QVector<int> numbers;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("(\\d{3})\\s+The\\s+quick"))
                                             .globalMatch(QString::fromUtf8(tesseract.readAllStandardOutput()));
    while (it.hasNext())
        numbers << it.next().captured(1).toInt();
    return numbers;
}

// Starts zorbel (quick saves without a notification), runs beforeOpening
// and opens its long screenshot over rect; desktop receives the folder
// quick saves go to. True once the frame is up and has its first frame.
bool openLongShot(RunningZorbel &zorbel, const QByteArray &display, const QRect &rect, QString *desktop,
                  const std::function<bool()> &beforeOpening = {})
{
    if (!zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"),
                                 QByteArray(R"({"Save.QuickSave.showNotification": {"v": false, "t": 1700000000}})")}})
        || !zorbel.waitUntilReady())
        return false;
    *desktop = zorbel.home() + QStringLiteral("/Desktop");
    QDir().mkpath(*desktop);
    if (beforeOpening && !beforeOpening())
        return false;
    if (!zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.openLongScreenShot(%1,%2,%3,%4)")
                                                       .arg(rect.x())
                                                       .arg(rect.y())
                                                       .arg(rect.width())
                                                       .arg(rect.height())}))
        return false;
    if (!waitFor([&] { return !boundingShape(display, QStringLiteral("^Zorbel long screenshot mask$")).isEmpty(); },
                 15000))
        return false;
    QTest::qWait(1500); // first frame, strip, the window takes the keyboard
    return true;
}

QStringList savedPngs(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
}

// The program's visible pin windows, by id.
QStringList visiblePins(const QByteArray &display)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("^Zorbel Pin$")}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A pin of a plain magenta picture, laid over the middle of area.
bool pinOver(RunningZorbel &zorbel, const QByteArray &display, const QRect &area)
{
    const QString file = zorbel.home() + QStringLiteral("/over.png");
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    if (!picture.save(file)
        || !zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles([\"%1\"])").arg(file)})
        || !waitFor([&] { return visiblePins(display).size() == 1; }, 20000))
        return false;
    const QString pin = visiblePins(display).constFirst();
    const QPoint at = area.center() - QPoint(80, 45);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("windowmove"), pin, QString::number(at.x()),
                                             QString::number(at.y())});
    return waitFor([&] { return clientArea(display, pin).intersects(area); }, 10000);
}


// The monitor a terminal is on, device pixels, and the factor Qt gives it.
struct Monitor
{
    QRect device;
    double ratio = 1.0;
};

// An xterm showing the output of a command, scrolled to its top, on a
// display; Zorbel started there (with extra environment), its long
// screenshot opened over the terminal's text area, the wheel turned down 40
// notches (five lines each) and the long image quick-saved.
struct TerminalLongShot
{
    QImage saved;
    QRect terminal; // the terminal's client area, device pixels
    QRect grabbed;  // what the frame grabs, device pixels
    QTemporaryDir scratch; // tesseract's page
    QString error;

    int lineHeight() const { return (terminal.height() - 4) / 30; }

    bool take(const QByteArray &display, const QString &command, const QPoint &at,
             const QMap<QString, QString> &environment, const Monitor &monitor = {})
    {
        const QString title = QStringLiteral("seq terminal");
        QProcess xterm;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        xterm.setProcessEnvironment(env);
        xterm.start(QStringLiteral("xterm"),
                    {QStringLiteral("-fa"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("-fs"), QStringLiteral("10"),
                     QStringLiteral("-geometry"), QStringLiteral("60x30+%1+%2").arg(at.x()).arg(at.y()),
                     QStringLiteral("-title"), title, QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                     command + QStringLiteral("; exec sleep 600")});
        if (!xterm.waitForStarted(zorTestCeiling(10000)))
            return fail(QStringLiteral("xterm did not start"));
        const auto stopXterm = qScopeGuard([&xterm] {
            xterm.kill();
            xterm.waitForFinished(zorTestCeiling(5000));
        });
        QString id;
        if (!waitFor([&] {
                id = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                             {QStringLiteral("search"), QStringLiteral("--name"),
                                              QStringLiteral("^%1$").arg(title)}))
                         .trimmed()
                         .section(QLatin1Char('\n'), 0, 0);
                return !id.isEmpty();
            }, 15000))
            return fail(QStringLiteral("no terminal window"));
        QTest::qWait(800); // the 200 lines are out
        terminal = clientArea(display, id);
        if (terminal.width() <= 100 || terminal.height() <= 300)
            return fail(QStringLiteral("terminal %1 at %2,%3 %4x%5").arg(id).arg(terminal.x()).arg(terminal.y())
                            .arg(terminal.width()).arg(terminal.height()));
        const QString centre = QString::number(terminal.center().x());
        const QString middle = QString::number(terminal.center().y());
        run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), centre, middle});
        // Back to the first line.
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("60"), QStringLiteral("--delay"),
             QStringLiteral("20"), QStringLiteral("4")});
        QTest::qWait(500);

        RunningZorbel zorbel;
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            zorbel.setEnvironment(it.key(), it.value());
        // The script speaks the program's logical points: the terminal's
        // area on its monitor, edges inward to whole points, so the frame
        // grabs the terminal's pixels only.
        const QRect logical = logicalInside(terminal, monitor);
        grabbed = deviceOf(logical, monitor);
        QString desktop;
        if (!openLongShot(zorbel, display, logical, &desktop))
            return fail(zorbel.log());
        // 200 lines of 30 a screen: 35 notches reach the end; a few more are
        // wheeled at the end as a user does.
        run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), centre, middle});
        for (int notch = 0; notch < 40; ++notch) {
            run(display, QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("5")});
            QTest::qWait(350);
        }
        QTest::qWait(1000);
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+s")});
        if (!waitFor([&] { return savedPngs(desktop).size() == 1; }, 15000))
            return fail(QStringLiteral("nothing saved\n") + longShotLog(zorbel));
        // The picture is there once it reads whole.
        waitFor([&] { return !QImage(desktop + QLatin1Char('/') + savedPngs(desktop).constFirst()).isNull(); }, 15000);
        saved = QImage(desktop + QLatin1Char('/') + savedPngs(desktop).constFirst()).convertToFormat(QImage::Format_RGB32);
        return !saved.isNull() || fail(QStringLiteral("the saved picture does not read"));
    }

    // Lines 1 to 200 read in order, each once.
    bool everyLineOnce()
    {
        const QVector<int> read = linesRead(saved, scratch.path());
        QVector<int> expected;
        for (int n = 1; n <= 200; ++n)
            expected << n;
        if (read == expected)
            return true;
        QStringList numbers;
        for (int n : read)
            numbers << QString::number(n);
        return fail(QStringLiteral("%1 lines read in a %2 px image: %3")
                        .arg(read.size())
                        .arg(saved.height())
                        .arg(numbers.join(QLatin1Char(' '))));
    }

private:
    bool fail(const QString &why)
    {
        error = why;
        return false;
    }

    // Qt keeps a monitor's device corner as its logical one and divides
    // distances from it by its ratio; edges go inward to whole points.
    static QRect logicalInside(const QRect &device, const Monitor &monitor)
    {
        if (monitor.ratio == 1.0)
            return device;
        const QPoint corner = monitor.device.topLeft();
        const auto in = [&](int edge, int origin, bool up) {
            const double points = (edge - origin) / monitor.ratio;
            return origin + int(up ? std::ceil(points - 1e-9) : std::floor(points + 1e-9));
        };
        const int left = in(device.x(), corner.x(), true);
        const int top = in(device.y(), corner.y(), true);
        const int right = in(device.x() + device.width(), corner.x(), false);
        const int bottom = in(device.y() + device.height(), corner.y(), false);
        return QRect(left, top, right - left, bottom - top);
    }
    // The device pixels of a logical rectangle on the monitor, each edge on
    // the nearest device pixel.
    static QRect deviceOf(const QRect &logical, const Monitor &monitor)
    {
        if (monitor.ratio == 1.0)
            return logical;
        const QPoint corner = monitor.device.topLeft();
        const auto out = [&](int edge, int origin) { return origin + int(std::lround((edge - origin) * monitor.ratio)); };
        const int left = out(logical.x(), corner.x());
        const int top = out(logical.y(), corner.y());
        return QRect(left, top, out(logical.x() + logical.width(), corner.x()) - left,
                     out(logical.y() + logical.height(), corner.y()) - top);
    }
};

} // namespace

class TestLongShotX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scrollsAndQuickSavesThePage_data();
    void scrollsAndQuickSavesThePage();
    void terminalHoldsEveryLineOnce_data();
    void terminalHoldsEveryLineOnce();
    void terminalOnTheScaledMonitorOfAMixedDesk_data();
    void terminalOnTheScaledMonitorOfAMixedDesk();
};

void TestLongShotX11::scrollsAndQuickSavesThePage_data()
{
    QTest::addColumn<bool>("composited");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("pinOnTop");
    QTest::newRow("no compositor") << false << false << false;
    QTest::newRow("xcompmgr") << true << false << false;
    QTest::newRow("edit") << false << true << false;
    // The program's own windows are never in its pictures: a pin over the
    // page stays out of every frame and shows again once the shot ends.
    QTest::newRow("a pin over the page") << false << false << true;
}

void TestLongShotX11::scrollsAndQuickSavesThePage()
{
    QFETCH(bool, composited);
    QFETCH(bool, edit);
    QFETCH(bool, pinOnTop);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestCompositor compositor;
    if (composited)
        QVERIFY(compositor.start([] { return ZorHasCompositor(); }));

    const QImage page = ZorLongShotTestPage::renderPage(420, kPageHeight, 21);
    PageView view(page);
    view.move(60, 80);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(300);
    const QRect viewport(view.mapToGlobal(QPoint(0, 0)), view.size());

    RunningZorbel zorbel;
    QString desktop;
    const auto pin = [&] { return !pinOnTop || pinOver(zorbel, display, viewport); };
    QVERIFY2(openLongShot(zorbel, display, viewport, &desktop, pin), qPrintable(zorbel.log()));

    // The overlay has no pixel over the rectangle; without a compositor it is
    // only the 3-pixel border.
    const QRegion shape = boundingShape(display, QStringLiteral("^Zorbel long screenshot mask$"));
    QVERIFY(!shape.isEmpty());
    QVERIFY(!shape.intersects(viewport));
    if (!composited)
        QCOMPARE(shape, QRegion(viewport.adjusted(-3, -3, 3, 3)).subtracted(QRegion(viewport)));
    else
        QVERIFY(shape.contains(QPoint(5, 5)));

    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+1")});
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(view.top() == view.maxTop(), qPrintable(longShotLog(zorbel)), 30000);
    QTest::qWait(1000); // the last frames at the end of the page
    if (edit) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+5")});
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(!run(display, QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^Image Edit")})
                                       .trimmed()
                                       .isEmpty(),
                                  qPrintable(longShotLog(zorbel)), 15000);
        ZOR_TRY_VERIFY_WITH_TIMEOUT(boundingShape(display, QStringLiteral("^Zorbel long screenshot mask$")).isEmpty(),
                                 10000);
        QVERIFY(savedPngs(desktop).isEmpty());
        QVERIFY(zorbel.isRunning());
        return;
    }
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+s")});
    ZOR_TRY_COMPARE_WITH_TIMEOUT(savedPngs(desktop).size(), 1, 15000);
    // The picture is there once it reads whole.
    ZOR_TRY_VERIFY(!QImage(desktop + QLatin1Char('/') + savedPngs(desktop).constFirst()).isNull());
    const QImage saved = QImage(desktop + QLatin1Char('/') + savedPngs(desktop).constFirst())
                             .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), page.size());
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        saved.save(artifacts + (composited ? QStringLiteral("/longshot-e2e-composited.png")
                                : pinOnTop ? QStringLiteral("/longshot-e2e-pin-over.png")
                                           : QStringLiteral("/longshot-e2e.png")));
    }
    const QImage expected = page.convertToFormat(QImage::Format_RGB32);
    int firstDifferentRow = -1;
    for (int y = 0; y < saved.height() && firstDifferentRow < 0; ++y) {
        if (memcmp(saved.constScanLine(y), expected.constScanLine(y), size_t(saved.width()) * 4) != 0)
            firstDifferentRow = y;
    }
    QCOMPARE(firstDifferentRow, -1);
    QVERIFY(zorbel.isRunning());
    if (pinOnTop)
        ZOR_TRY_COMPARE_WITH_TIMEOUT(visiblePins(display).size(), 1, 15000);
    if (composited)
        QVERIFY(compositor.stop([] { return ZorHasCompositor(); }));
}

// An xterm shows `seq -f 'Line %03g The quick brown fox' 1 200`, or the
// same lines with the number at both ends: lines that differ only in their
// numbers. Scrolled to its top, captured while
// the wheel moves it down a notch (five lines) at a time, and quick-saved,
// the long image holds every line once, in order, and nothing else: the
// line count times the line height, as tall as the terminal's text.
void TestLongShotX11::terminalHoldsEveryLineOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("seq") << QStringLiteral("seq -f 'Line %03g The quick brown fox' 1 200");
    QTest::newRow("number at both ends")
        << QStringLiteral("awk 'BEGIN { for (i = 1; i <= 200; i++) printf \"Line %03d The quick brown fox %03d\\n\", i, i }'");
}

void TestLongShotX11::terminalHoldsEveryLineOnce()
{
    QFETCH(QString, command);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        QSKIP("xterm and tesseract are needed (scripts/install-deps.sh)");
    TerminalLongShot shot;
    QVERIFY2(shot.take(display, command, QPoint(40, 40), {}), qPrintable(shot.error));
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty())
        shot.saved.save(artifacts + QStringLiteral("/longshot-e2e-terminal-%1.png")
                                        .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
    QCOMPARE(shot.saved.width(), shot.terminal.width());
    QVERIFY2(shot.everyLineOnce(), qPrintable(shot.error));
    // One screen is 30 lines of the terminal's height; the image is the
    // 201 lines the terminal holds (the last one the prompt's empty line)
    // between its two borders.
    QCOMPARE(shot.saved.height(), 4 + 201 * shot.lineHeight());
}

// The terminal's long screenshot on the scaled monitor of a desk of mixed
// ratios gives what it gives on a ratio-1 monitor: every line once, as long
// as the lines scrolled through, and nothing of the program's own (its
// border, its strip or bar) stitched in. The terminal draws its text at its
// own size on any monitor.
void TestLongShotX11::terminalOnTheScaledMonitorOfAMixedDesk_data()
{
    QTest::addColumn<QByteArray>("desk");
    QTest::newRow("1|1.5") << QByteArray("1|1.5");
    QTest::newRow("1.5|1") << QByteArray("1.5|1");
    QTest::newRow("1|2") << QByteArray("1|2");
    QTest::newRow("1/2") << QByteArray("1/2");
}

void TestLongShotX11::terminalOnTheScaledMonitorOfAMixedDesk()
{
    QFETCH(QByteArray, desk);
    if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        QSKIP("xterm and tesseract are needed (scripts/install-deps.sh)");
    ZorPrivateXorgDummy xorg;
    QVERIFY2(xorg.start(), "could not start Xorg with the dummy driver (scripts/xorg-dummy.sh)");
    const ZorPrivateXorgDummy::Layout layout = ZorPrivateXorgDummy::layout(desk);
    QVERIFY(xorg.arrange(layout));
    // An odd place on the scaled monitor, clear of its edges.
    const QPoint at = layout.portrait.topLeft() + QPoint(101, 133);
    TerminalLongShot shot;
    QVERIFY2(shot.take(xorg.display, QStringLiteral("seq -f 'Line %03g The quick brown fox' 1 200"), at,
                      {{QStringLiteral("QT_SCREEN_SCALE_FACTORS"), layout.factors()}},
                      {layout.portrait, layout.portraitRatio}),
             qPrintable(shot.error));
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty())
        shot.saved.save(artifacts + QStringLiteral("/longshot-e2e-terminal-desk-%1.png")
                                        .arg(QString::fromLatin1(desk).replace(QLatin1Char('|'), QLatin1Char('-'))
                                                 .replace(QLatin1Char('/'), QLatin1Char('_'))));
    QCOMPARE(shot.saved.width(), shot.grabbed.width());
    // Black text on white, anti-aliased to greys: any coloured pixel is
    // the program's own.
    int coloured = 0;
    for (int y = 0; y < shot.saved.height(); ++y) {
        for (int x = 0; x < shot.saved.width(); ++x) {
            const QColor c(shot.saved.pixel(x, y));
            coloured += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
        }
    }
    QCOMPARE(coloured, 0);
    QVERIFY2(shot.everyLineOnce(), qPrintable(shot.error));
    // The frame grabbed, then the 171 lines scrolled in below it.
    QCOMPARE(shot.saved.height(), shot.grabbed.height() + 171 * shot.lineHeight());
}

QTEST_MAIN(TestLongShotX11)
#include "test_longshot_x11.moc"
