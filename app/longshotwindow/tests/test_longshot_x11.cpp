// The long screenshot end to end on a running Zorbel: a window of ours
// shows a text page with look-alike rows in a scrolling viewport; Zorbel
// opens its frame over the viewport, scrolls it by itself after Alt+1 and
// quick-saves with Ctrl+Shift+S. The saved PNG must be the page itself:
// no black, nothing of Zorbel's windows. Once without and once with a
// compositor, whose presence decides the mask overlay's shape; once more
// finishing with Alt+5, which hands the page to the image editor.

#include "zorcapturedesktop_x11.h"
#include "zorcompositor.h"
#include "zorlongshottestpage.h"
#include "zortestcompositor.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest>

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

QStringList savedPngs(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
}

} // namespace

class TestLongShotX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scrollsAndQuickSavesThePage_data();
    void scrollsAndQuickSavesThePage();
};

void TestLongShotX11::scrollsAndQuickSavesThePage_data()
{
    QTest::addColumn<bool>("composited");
    QTest::addColumn<bool>("edit");
    QTest::newRow("no compositor") << false << false;
    QTest::newRow("xcompmgr") << true << false;
    QTest::newRow("edit") << false << true;
}

void TestLongShotX11::scrollsAndQuickSavesThePage()
{
    QFETCH(bool, composited);
    QFETCH(bool, edit);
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
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"),
                                    QByteArray(R"({"Save.QuickSave.showNotification": {"v": false, "t": 1700000000}})")}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    const QString desktop = zorbel.home() + QStringLiteral("/Desktop");
    QDir().mkpath(desktop);
    QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.openLongScreenShot(%1,%2,%3,%4)")
                                                          .arg(viewport.x())
                                                          .arg(viewport.y())
                                                          .arg(viewport.width())
                                                          .arg(viewport.height())}));
    QTRY_VERIFY2_WITH_TIMEOUT(!boundingShape(display, QStringLiteral("^Zorbel long screenshot mask$")).isEmpty(),
                              qPrintable(zorbel.log()), 15000);
    QTest::qWait(1500); // first frame, strip, the window takes the keyboard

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
    QTRY_VERIFY2_WITH_TIMEOUT(view.top() == view.maxTop(), qPrintable(longShotLog(zorbel)), 30000);
    QTest::qWait(1000); // the last frames at the end of the page
    if (edit) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+5")});
        QTRY_VERIFY2_WITH_TIMEOUT(!run(display, QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^Image Edit")})
                                       .trimmed()
                                       .isEmpty(),
                                  qPrintable(longShotLog(zorbel)), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(boundingShape(display, QStringLiteral("^Zorbel long screenshot mask$")).isEmpty(),
                                 10000);
        QVERIFY(savedPngs(desktop).isEmpty());
        QVERIFY(zorbel.isRunning());
        return;
    }
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+s")});
    QTRY_COMPARE_WITH_TIMEOUT(savedPngs(desktop).size(), 1, 15000);
    QTest::qWait(300);
    const QImage saved = QImage(desktop + QLatin1Char('/') + savedPngs(desktop).constFirst())
                             .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), page.size());
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        saved.save(artifacts + (composited ? QStringLiteral("/longshot-e2e-composited.png")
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
    if (composited)
        QVERIFY(compositor.stop([] { return ZorHasCompositor(); }));
}

QTEST_MAIN(TestLongShotX11)
#include "test_longshot_x11.moc"
