// The capture history end to end: a running Zorbel captures a foreign
// window, the window moves, and a later capture steps back to the earlier
// screenshot (Comma) or to its area over today's screen (R); the tray's
// "Clear record" then empties both histories.
#include "zorcapturedesktop_x11.h"
#include "zorfreshwindowid_x11.h"
#include "zortesttime.h"

#include <QtTest>

#include <sys/stat.h>

using namespace ZorCaptureDesktop;

namespace {

const QRgb kWindowColour = qRgb(0xe0, 0x30, 0x90);

// A small window of one colour, not the program's: narrow enough that the
// desktop helpers do not take it for a capture window.
class ForeignWindow
{
public:
    explicit ForeignWindow(xcb_connection_t *conn) : m_conn(conn) {}

    void show(const QRect &rect)
    {
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_window = zorFreshWindowId(m_conn);
        const uint32_t values[] = {kWindowColour & 0xffffff, 1};
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_conn, m_window);
        sync();
    }

    void moveTo(const QPoint &pos)
    {
        const uint32_t values[] = {uint32_t(pos.x()), uint32_t(pos.y())};
        xcb_configure_window(m_conn, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        sync();
    }

private:
    void sync()
    {
        Reply<xcb_get_input_focus_reply_t> done(
            xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr), &std::free);
    }

    xcb_connection_t *m_conn;
    xcb_window_t m_window = XCB_NONE;
};

// The desktop's pixels in `area` with the window at `window`.
QImage desktopPixels(const QRect &area, const QRect &window)
{
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QPoint p = area.topLeft() + QPoint(x, y);
            image.setPixel(x, y, window.contains(p) ? kWindowColour : PatternWindow::colourAt(p.x(), p.y()));
        }
    }
    return image;
}

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

void saveArtifact(const QImage &image, const QString &name)
{
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    image.save(QDir(artifacts).filePath(name));
}

} // namespace

class TestCaptureHistoryX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void earlierScreenshotAndArea();

private:
    // Opens a capture, presses the keys once it has painted and copies.
    QImage captureWithKeys(const QByteArray &display, PatternWindow &pattern, const QStringList &keys,
                           const QPoint &shownInside, QRgb expectedInside);
};

QImage TestCaptureHistoryX11::captureWithKeys(const QByteArray &display, PatternWindow &pattern,
                                              const QStringList &keys, const QPoint &shownInside,
                                              QRgb expectedInside)
{
    putOldTextOnClipboard(display);
    if (openCaptureByHotKey(display, pattern, 1).isEmpty())
        return QImage();
    const QPoint outside(20, 20);
    if (!waitFor([&] { return pattern.rootPixel(outside) != PatternWindow::colourAt(outside.x(), outside.y()); },
                 10000))
        return QImage();
    for (const QString &key : keys)
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    // The stepped-to selection shows its own pixels before the copy.
    if (!waitFor([&] { return (pattern.rootPixel(shownInside) & 0xffffff) == (expectedInside & 0xffffff); }, 10000))
        return QImage();
    // The rest of the screen repaints too.
    saveArtifact(settledRootImage(pattern), QStringLiteral("capture_history_x11_%1.png").arg(keys.join(QLatin1Char('_'))));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QImage copied = waitForClipboardPng(display);
    waitFor([&] { return pattern.overlayWindows().isEmpty(); }, 5000);
    return copied.convertToFormat(QImage::Format_RGB32);
}

void TestCaptureHistoryX11::earlierScreenshotAndArea()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(pattern.show());
    ForeignWindow foreign(pattern.connection());
    const QRect oldPlace(200, 160, 90, 80);
    foreign.show(oldPlace);
    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));

    // Capture 1: around the window.
    const QRect area = oldPlace.adjusted(-30, -30, 30, 30);
    putOldTextOnClipboard(display);
    QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
    QVERIFY2(selectAreaInCapture(display, pattern, area), qPrintable(zorbel.log()));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QImage first = waitForClipboardPng(display).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(first, desktopPixels(area, oldPlace));
    QVERIFY(waitFor([&] { return pattern.overlayWindows().isEmpty(); }, 5000));

    const QRect newPlace(QPoint(520, 380), oldPlace.size());
    foreign.moveTo(newPlace.topLeft());

    // Comma: the earlier screenshot, the window at its old place.
    const QImage earlier = captureWithKeys(display, pattern, {QStringLiteral("comma")}, oldPlace.center(),
                                           kWindowColour);
    QVERIFY2(!earlier.isNull(), qPrintable(zorbel.log()));
    saveArtifact(earlier, QStringLiteral("capture_history_x11_comma_clipboard.png"));
    QCOMPARE(earlier, desktopPixels(area, oldPlace));

    // R: the same rectangle with today's contents.
    const QImage today = captureWithKeys(display, pattern, {QStringLiteral("r")}, oldPlace.center(),
                                         PatternWindow::colourAt(oldPlace.center().x(), oldPlace.center().y()));
    QVERIFY2(!today.isNull(), qPrintable(zorbel.log()));
    QCOMPARE(today, desktopPixels(area, newPlace));

    // Two screenshots kept (the unchanged one was not kept again), for the user alone.
    const QString folder = QDir(zorbel.home()).filePath(QStringLiteral("data/Zorbel/History/_ScreenshotRecord"));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList({QStringLiteral("*.his")}, QDir::Files).size(), 2, 15000);
    QCOMPARE(modeOf(folder), 0700);
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.his")}, QDir::Files))
        QCOMPARE(modeOf(QDir(folder).filePath(name)), 0600);
    const QString localStore = QDir(zorbel.home()).filePath(QStringLiteral("data/Zorbel/LocalStorage.data"));
    const auto keepsAreas = [&] {
        QFile file(localStore);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("HistoryShotRectDatas");
    };
    ZOR_TRY_VERIFY_WITH_TIMEOUT(keepsAreas(), 15000);

    // The tray's "Clear record": the dialog opens with both histories
    // checked, Return clears them and Return again closes the message.
    TrayHost tray;
    QVERIFY2(tray.start(), "trayer is missing: run scripts/install-deps.sh");
    pattern.lowerToBottom();
    QVERIFY(waitFor([&] { return trayHasOwner(pattern.connection()); }, 10000));
    // The icon may still move while the tray host lays it out: the click is
    // repeated until the menu shows (below and left of the icon).
    bool menuShown = false;
    for (int attempt = 0; attempt < 5 && !menuShown; ++attempt) {
        QPoint icon(-1, -1);
        QVERIFY(waitFor([&] { return (icon = findTrayIcon(pattern.rootImage())).x() >= 0; }, 10000));
        const QPoint inMenu = icon + QPoint(-150, 60);
        const QRgb beforeMenu = pattern.rootImage().pixel(inMenu);
        run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(icon.x()),
                                                 QString::number(icon.y()), QStringLiteral("click"),
                                                 QStringLiteral("3")});
        menuShown = waitFor([&] { return pattern.rootImage().pixel(inMenu) != beforeMenu; }, 3000);
    }
    QVERIFY2(menuShown, qPrintable(zorbel.log()));
    saveArtifact(settledRootImage(pattern), QStringLiteral("capture_history_x11_tray_menu.png"));
    // From the bottom: "Exit", "User Guide", "Configuration", "Clear record".
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120"), QStringLiteral("Up"),
         QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")});
    QString dialog;
    QVERIFY2(waitFor([&] {
                 dialog = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                   QStringLiteral("--name"), QStringLiteral("^Clear record data$")}))
                              .trimmed();
                 return !dialog.isEmpty();
             }, 10000),
             qPrintable(zorbel.log()));
    saveArtifact(settledRootImage(pattern), QStringLiteral("capture_history_x11_clear_dialog.png"));
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog.section(QLatin1Char('\n'), 0, 0)});
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(QDir(folder).entryList({QStringLiteral("*.his")}, QDir::Files).isEmpty(), 15000);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!keepsAreas(), 15000);
    saveArtifact(settledRootImage(pattern), QStringLiteral("capture_history_x11_cleared.png"));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY(zorbel.isRunning());
}

QTEST_GUILESS_MAIN(TestCaptureHistoryX11)
#include "test_capture_history_x11.moc"
