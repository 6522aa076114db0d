// A pin made from a snapped window, with the real program at pixel ratios 1,
// 1.5 and 2: it shows every device pixel of its picture on the device pixel
// it was copied from, neither shifted nor resampled, and again after a
// restart. The window stands on device pixels no ratio divides.
#include "pine2ex11.h"
#include "zorcapturedesktop_x11.h"
#include "zorforeignwindows_x11.h"
#include "zortesttime.h"
#include "zorwindowbackground_x11.h"

#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

// Distinct in every pixel from its neighbours, and unlike the desktop's.
QRgb windowColourAt(int x, int y)
{
    return qRgb((x * 7 + 128) % 256, (y * 5 + 64) % 256, (x * 3 + y * 11) % 256);
}

// Gives the window a background of windowColourAt in its own coordinates,
// which the server paints again whenever the window is exposed.
bool paintPattern(xcb_connection_t *c, xcb_window_t window, const QSize &size)
{
    QImage pattern(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            pattern.setPixel(x, y, windowColourAt(x, y));
    }
    return zorSetWindowBackground(c, window, pattern);
}

// The window's own area (inside its frame) on the root.
QRect clientRect(xcb_connection_t *c, xcb_window_t window)
{
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr),
        &std::free);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr),
                                             &std::free);
    if (!origin || !geometry)
        return QRect();
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// Where the screen differs from the source inside `area`: the first pixel
// that differs and how many do; empty when every pixel is the source's.
QString differences(const QImage &screen, const QImage &source, const QRect &area)
{
    int count = 0;
    QPoint first;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((screen.pixel(x, y) & 0xffffff) != (source.pixel(x, y) & 0xffffff) && count++ == 0)
                first = QPoint(x, y);
        }
    }
    if (count == 0)
        return QString();
    // The shift that would explain it, when one does.
    QString shift = QStringLiteral("none");
    for (int dy = -2; dy <= 2 && shift == QLatin1String("none"); ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QRect inner = area.adjusted(3, 3, -3, -3);
            bool same = true;
            for (int y = inner.top(); y <= inner.bottom() && same; y += 7) {
                for (int x = inner.left(); x <= inner.right() && same; x += 5)
                    same = (screen.pixel(x + dx, y + dy) & 0xffffff) == (source.pixel(x, y) & 0xffffff);
            }
            if (same) {
                shift = QStringLiteral("%1,%2").arg(dx).arg(dy);
                break;
            }
        }
    }
    return QStringLiteral("%1 of %2 pixels differ, the first at %3,%4 (screen %5, source %6); shown shifted by %7")
        .arg(count)
        .arg(area.width() * area.height())
        .arg(first.x())
        .arg(first.y())
        .arg(screen.pixel(first) & 0xffffff, 6, 16, QLatin1Char('0'))
        .arg(source.pixel(first) & 0xffffff, 6, 16, QLatin1Char('0'))
        .arg(shift);
}

ZorForeignWindowSpec spec(const QString &title, const QByteArray &className, const QRect &geometry)
{
    ZorForeignWindowSpec s;
    s.title = title;
    s.className = className;
    s.pid = 4242;
    s.geometry = geometry;
    return s;
}

} // namespace

class TestPinPlaceE2eX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pinShowsTheSourcesDevicePixels_data();
    void pinShowsTheSourcesDevicePixels();
};

void TestPinPlaceE2eX11::pinShowsTheSourcesDevicePixels_data()
{
    QTest::addColumn<QString>("ratio");
    // The frame's device pixels on the root; the session's screen is 1280x800.
    QTest::addColumn<QPoint>("frameTopLeft");
    QTest::newRow("ratio 1") << QStringLiteral("1") << QPoint(161, 121);
    QTest::newRow("ratio 2, even") << QStringLiteral("2") << QPoint(160, 120);
    QTest::newRow("ratio 2, odd") << QStringLiteral("2") << QPoint(161, 121);
    QTest::newRow("ratio 1.5, odd") << QStringLiteral("1.5") << QPoint(301, 80);
    QTest::newRow("ratio 1.5, odd lower") << QStringLiteral("1.5") << QPoint(301, 121);
}

void TestPinPlaceE2eX11::pinShowsTheSourcesDevicePixels()
{
    QFETCH(QString, ratio);
    QFETCH(QPoint, frameTopLeft);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    pattern.lowerToBottom();

    // An odd size too, in the frame no ratio divides.
    ZorForeignWindows windows({spec(QStringLiteral("Patterned window"), "PinSource", QRect(frameTopLeft, QSize(603, 441)))});
    QVERIFY(windows.isValid());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(windows.allManaged(), 15000);
    const xcb_window_t source = windows.windows().first();
    ZOR_TRY_COMPARE_WITH_TIMEOUT(windows.frameOf(source).topLeft(), frameTopLeft, 15000);
    const QRect client = clientRect(pattern.connection(), source);
    QVERIFY(!client.isEmpty());
    QVERIFY(paintPattern(pattern.connection(), source, client.size()));
    const QImage before = settledRootImage(pattern).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(before.pixel(client.topLeft()) & 0xffffff, windowColourAt(0, 0) & 0xffffff);

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), ratio);
    QVERIFY(zorbel.start(display) && zorbel.waitUntilReady());
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(client.center().x()), QString::number(client.center().y())});
    QVERIFY(!openCaptureByHotKey(display, pattern, 1).isEmpty());
    // The proposal of the window under the pointer: the window as it was,
    // the desktop above it dimmed (away from the size label, the magnifier
    // and the tips).
    const QRect frame = windows.frameOf(source);
    const QPoint inWindow = client.topLeft() + QPoint(10, 10);
    const QPoint aboveWindow(frame.right() - 20, frame.top() - 20);
    const auto proposed = [&] {
        const QImage screen = pattern.rootImage().convertToFormat(QImage::Format_RGB32);
        return screen.pixel(inWindow) == before.pixel(inWindow) && screen.pixel(aboveWindow) != before.pixel(aboveWindow);
    };
    QVERIFY2(waitFor(proposed, 15000), "the window under the pointer is not proposed");
    run(display, QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    // Taken as the selection once the actions bar shows under it.
    QVERIFY2(waitFor([&] { return actionsBarShownBelow(pattern, frame); }, 15000), "no actions bar under the window");
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+t")});
    const QString pin = waitForPin(display);
    if (pin.isEmpty())
        qWarning().noquote() << zorbel.log();
    QVERIFY(!pin.isEmpty());

    // The source turns black, so what shows there is the pin's alone; the
    // pointer is away from it, so no mark of hovering covers it.
    const uint32_t black = 0;
    xcb_change_window_attributes(pattern.connection(), source, XCB_CW_BACK_PIXEL, &black);
    xcb_clear_area(pattern.connection(), 1, source, 0, 0, 0, 0);
    xcb_flush(pattern.connection());
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("760")});
    QVERIFY(!settledRootImage(pattern).isNull());
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[ ,.]+"), "_");
    QImage shown = pattern.rootImage().convertToFormat(QImage::Format_RGB32);
    saveArtifact(shown, client.adjusted(-40, -40, 40, 40), QStringLiteral("pin_place_%1.png").arg(tag));
    QString wrong = differences(shown, before, client);
    if (!wrong.isEmpty())
        qWarning().noquote() << zorbel.log();
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("the pin: ") + wrong));

    QVERIFY(!restartAndWaitForPin(display, zorbel).isEmpty());
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("760")});
    shown = settledRootImage(pattern).convertToFormat(QImage::Format_RGB32);
    saveArtifact(shown, client.adjusted(-40, -40, 40, 40), QStringLiteral("pin_place_%1_restored.png").arg(tag));
    wrong = differences(shown, before, client);
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("the restored pin: ") + wrong));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestPinPlaceE2eX11)
#include "test_pinplace_e2e_x11.moc"
