// Window and element snapping end to end on the test session's display
// (openbox): a running Zorbel proposes the window under the pointer, never its
// own capture window, and a click takes the proposed window's frame; in element
// mode it proposes an accessible application's push button. The capture's
// own magnifier is never proposed, not even where it stood a moment ago.
#include "uielementfinder.h"
#include "zorcapturedesktop_x11.h"
#include "zorforeignwindows_x11.h"
#include "zorprivatesessionbus.h"
#include "zortesttime.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace ZorCaptureDesktop;

namespace {

ZorForeignWindowSpec spec(const QString &title, const QByteArray &className, uint32_t pid, const QRect &geometry)
{
    ZorForeignWindowSpec s;
    s.title = title;
    s.className = className;
    s.pid = pid;
    s.geometry = geometry;
    return s;
}

// Where a video's picture of the desktop lies, by brightness (a video keeps
// every pixel's brightness, its colours only at half resolution): the shift
// of at most two pixels that best lines up the edges of the client area.
QPoint offsetFromDesktop(const QImage &video, const QImage &desktop, const QRect &client)
{
    const auto brightness = [](QRgb p) { return (77 * qRed(p) + 150 * qGreen(p) + 29 * qBlue(p)) >> 8; };
    const auto distance = [&](const QPoint &shift) {
        qint64 sum = 0;
        const auto add = [&](int x, int y) {
            if (desktop.valid(x, y) && video.valid(x + shift.x(), y + shift.y()))
                sum += qAbs(brightness(video.pixel(x + shift.x(), y + shift.y())) - brightness(desktop.pixel(x, y)));
            else
                sum += 255;
        };
        for (int y = client.top() + 8; y < client.bottom() - 8; ++y) {
            for (int d = -3; d <= 3; ++d) {
                add(client.left() + d, y);
                add(client.right() + d, y);
            }
        }
        for (int x = client.left() + 8; x < client.right() - 8; ++x) {
            for (int d = -3; d <= 3; ++d) {
                add(x, client.top() + d);
                add(x, client.bottom() + d);
            }
        }
        return sum;
    };
    QPoint best;
    qint64 bestDistance = -1;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const qint64 d = distance(QPoint(dx, dy));
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = QPoint(dx, dy);
            }
        }
    }
    return best;
}

// The magnifier beside the pointer: the one shown window our own grabs and
// window lists are told to leave out (_ZORBEL_WINDOW_NOT_RECORD); null when
// none shows.
QRect magnifierOn(xcb_connection_t *c)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    static const char name[] = "_ZORBEL_WINDOW_NOT_RECORD";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(sizeof(name) - 1), name), nullptr), &std::free);
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE || !tree)
        return QRect();
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr), &std::free);
        Reply<xcb_get_property_reply_t> marked(
            xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], atom->atom, XCB_ATOM_ANY, 0, 1), nullptr),
            &std::free);
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr),
                                                 &std::free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && marked && marked->type != XCB_ATOM_NONE
            && geometry && geometry->width > 40)
            return QRect(geometry->x, geometry->y, geometry->width, geometry->height);
    }
    return QRect();
}

// True once each window has the window manager's frame round it, placed
// where its client area was asked for (`clients`, in order).
bool framedAround(const ZorForeignWindows &windows, const QList<QRect> &clients)
{
    for (int i = 0; i < clients.size(); ++i) {
        const QRect frame = windows.frameOf(windows.windows().value(i));
        if (frame.topLeft() != clients.at(i).topLeft() || frame.width() <= clients.at(i).width()
            || frame.height() <= clients.at(i).height())
            return false;
    }
    return true;
}

} // namespace

class TestCaptureSnapX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clickTakesWindowUnderPointer();
    void copyIsTheWindowsDevicePixels_data();
    void copyIsTheWindowsDevicePixels();
    void elementModeTakesPushButton_data();
    void elementModeTakesPushButton();
    void onlyTheProposedWindowHasALabel();
    void magnifierIsNeverProposed_data();
    void magnifierIsNeverProposed();

private:
    // Opens a capture with the pointer at the path's first point, follows the
    // path, clicks and copies; the proposal before the click is rendered.
    QImage captureByClick(const QByteArray &display, const QList<QPoint> &path, const QRect &proposal,
                          const QString &renderName);
    // The same up to the click; false when no capture opened.
    // The path's last point proposes `proposal`, in device pixels.
    bool proposeAndClick(const QByteArray &display, const QList<QPoint> &path, const QRect &proposal,
                         const QString &renderName, bool click = true);
    // The capture's border of a proposal shows round the rectangle.
    bool proposalShown(const QRect &proposal) const;
    // After a click on a proposal: the screen has changed and holds still.
    void waitUntilTheClickShows();
    // Rests the pointer in the window, then clicks at once where the
    // magnifier stands; false when no capture opened or no magnifier showed.
    bool proposeAndClickAfter(const QByteArray &display, const QPoint &rest, const QRect &window);
    QImage directCopy(const QByteArray &display, RunningZorbel &zorbel, const QPoint &pointer, const QString &script,
                      const QString &renderName);
    // The same with the pointer in the middle of `area` up to the click, then
    // a quick recording (G) of the selection into video, started and stopped
    // by the capture key; its first frame.
    QImage recordingByClick(const QByteArray &display, const QRect &area, const QString &renderName,
                            const QString &video);
    // The same up to the click, then a long screenshot (L) of the selection,
    // quick-saved at once into folder.
    QImage longShotByClick(const QByteArray &display, const QRect &area, const QString &renderName,
                           const QString &folder);

    // Counts the capture windows only, not the magnifier beside the pointer.
    void verifyOneCaptureWindowWasShown();

    PatternWindow *mOverlays = nullptr;
    QList<QRect> mOverlaysBeforeClick;
    QImage mScreenBeforeClick;
};

QImage TestCaptureSnapX11::captureByClick(const QByteArray &display, const QList<QPoint> &path,
                                          const QRect &proposal, const QString &renderName)
{
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
                                             QStringLiteral("printf old | DISPLAY=%1 xclip -selection clipboard -i")
                                                 .arg(QString::fromLatin1(display))});
    if (!proposeAndClick(display, path, proposal, renderName))
        return QImage();
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});

    const QImage copied = waitForClipboardPng(display);
    if (!waitFor([this] { return mOverlays->overlayWindows().isEmpty(); }, 5000))
        qWarning() << "the capture window stayed after the copy";
    return copied.convertToFormat(QImage::Format_RGB32);
}

QImage TestCaptureSnapX11::longShotByClick(const QByteArray &display, const QRect &area, const QString &renderName,
                                           const QString &folder)
{
    if (!proposeAndClick(display, {area.center()}, area, renderName))
        return QImage();
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("l")});
    // The quick save keeps the window while it has no first grab yet, and
    // the key reaches it only once it has the keyboard: it is pressed again
    // until the picture is saved, whole.
    QImage image;
    const auto saved = [&] {
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
        if (!files.isEmpty())
            image = QImage(QDir(folder).filePath(files.constFirst()));
        return !image.isNull();
    };
    QElapsedTimer saving;
    saving.start();
    while (!saved() && saving.elapsed() < zorTestCeiling(30000)) {
        run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+s")});
        if (waitFor(saved, 1000))
            break;
    }
    if (image.isNull())
        return QImage();
    image = image.convertToFormat(QImage::Format_RGB32);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        image.save(QDir(artifacts).filePath(QStringLiteral("saved_") + renderName));
    return image;
}

QImage TestCaptureSnapX11::recordingByClick(const QByteArray &display, const QRect &area, const QString &renderName,
                                            const QString &video)
{
    if (!proposeAndClick(display, {area.center()}, area, renderName))
        return QImage();
    // The recording frame's border, just left of the area: in the theme's
    // blue once the frame is open, red once it records.
    const auto borderShows = [&](const std::function<bool(const QColor &)> &colour) {
        for (int x = area.left() - 6; x < area.left(); ++x) {
            if (colour(QColor(mOverlays->rootPixel(QPoint(x, area.center().y())))))
                return true;
        }
        return false;
    };
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("g")});
    if (!waitFor([&] { return borderShows([](const QColor &c) { return c.blue() > 180 && c.red() < 120; }); }, 15000))
        return QImage();
    // The pointer, drawn into the recording, stays out of the area.
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("780")});
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    if (!waitFor([&] { return borderShows([](const QColor &c) { return c.red() > 200 && c.green() < 100 && c.blue() < 100; }); },
                 15000))
        return QImage();
    // A recording lasts a moment, as a user's does; its first frame is what
    // is looked at.
    zorTestPause(500);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+1")});
    // The video's first frame once the file is written out far enough to
    // give one.
    const QString picture = QFileInfo(video).absolutePath() + QStringLiteral("/first.png");
    QImage image;
    waitFor(
        [&] {
            if (QFileInfo(video).size() <= 0)
                return false;
            QFile::remove(picture);
            QProcess::execute(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-y"),
                                                         QStringLiteral("-i"), video, QStringLiteral("-frames:v"),
                                                         QStringLiteral("1"), picture});
            image = QImage(picture);
            return !image.isNull();
        },
        30000);
    image = image.convertToFormat(QImage::Format_RGB32);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!image.isNull() && !artifacts.isEmpty() && QDir().mkpath(artifacts))
        image.save(QDir(artifacts).filePath(QStringLiteral("recorded_") + renderName));
    return image;
}

// A script's capture without interface, copied.
QImage TestCaptureSnapX11::directCopy(const QByteArray &display, RunningZorbel &zorbel, const QPoint &pointer,
                                      const QString &script, const QString &renderName)
{
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
                                             QStringLiteral("printf old | DISPLAY=%1 xclip -selection clipboard -i")
                                                 .arg(QString::fromLatin1(display))});
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())});
    if (!zorbel.secondStart({QStringLiteral("-r"), script}))
        return QImage();
    const QImage copied = waitForClipboardPng(display).convertToFormat(QImage::Format_RGB32);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!copied.isNull() && !artifacts.isEmpty() && QDir().mkpath(artifacts))
        copied.save(QDir(artifacts).filePath(QStringLiteral("copied_") + renderName));
    return copied;
}

bool TestCaptureSnapX11::proposeAndClick(const QByteArray &display, const QList<QPoint> &path,
                                         const QRect &proposal, const QString &renderName, bool click)
{
    const QPoint start = path.first();
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y())});
    if (openCaptureByHotKey(display, *mOverlays, 1).isEmpty() || settledRootImage(*mOverlays).isNull())
        return false;
    for (const QPoint &p : path) {
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        if (settledRootImage(*mOverlays).isNull())
            return false;
    }
    // The answer for the last point, the switching animation and its paint:
    // the proposal's border round the rectangle, and the screen held still.
    if (!waitFor([&] { return proposalShown(proposal); }, 15000)) {
        qWarning() << "no proposal shown at" << proposal;
        return false;
    }
    if (settledRootImage(*mOverlays).isNull())
        return false;
    mScreenBeforeClick = mOverlays->rootImage();
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        mScreenBeforeClick.save(QDir(artifacts).filePath(renderName));
    mOverlaysBeforeClick = mOverlays->overlayWindows();
    if (!click)
        return true;
    run(display, QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    waitUntilTheClickShows();
    return true;
}

bool TestCaptureSnapX11::proposalShown(const QRect &proposal) const
{
    // Within a few pixels out of `edge`, the capture's blue.
    const auto borderOut = [this](const QPoint &edge, const QPoint &out) {
        for (int step = 1; step <= 3; ++step) {
            const QColor seen(mOverlays->rootPixel(edge + out * step));
            if (seen.blue() > 200 && seen.red() < 100 && seen.green() > 100 && seen.green() < 170)
                return true;
        }
        return false;
    };
    const xcb_screen_t *root = xcb_setup_roots_iterator(xcb_get_setup(mOverlays->connection())).data;
    const QRect screen(0, 0, root->width_in_pixels, root->height_in_pixels);
    // Each edge on the screen shows it at one place at least, looked for
    // every 8 pixels: the magnifier beside the pointer and the key tips may
    // cover the rest of it.
    const auto along = [&](const QPoint &from, const QPoint &to, const QPoint &out) {
        const int length = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
        for (int at = 4; at < length - 3; at += 8) {
            const QPoint edge = from + (to - from) * at / std::max(length, 1);
            if (screen.contains(edge + out * 3) && borderOut(edge, out))
                return true;
        }
        return !screen.contains(from + out * 3) && !screen.contains(to + out * 3);
    };
    return along(proposal.topLeft(), proposal.bottomLeft(), QPoint(-1, 0))
           && along(proposal.topRight(), proposal.bottomRight(), QPoint(1, 0))
           && along(proposal.topLeft(), proposal.topRight(), QPoint(0, -1))
           && along(proposal.bottomLeft(), proposal.bottomRight(), QPoint(0, 1));
}

void TestCaptureSnapX11::waitUntilTheClickShows()
{
    // The click takes the proposal: the capture's bar comes under it.
    if (!waitFor([this] { return mOverlays->rootImage() != mScreenBeforeClick; }, 5000))
        qWarning() << "the screen did not change at the click";
    settledRootImage(*mOverlays);
}

void TestCaptureSnapX11::verifyOneCaptureWindowWasShown()
{
    Reply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(mOverlays->connection(),
                               xcb_get_geometry(mOverlays->connection(),
                                                xcb_setup_roots_iterator(xcb_get_setup(mOverlays->connection())).data->root),
                               nullptr),
        &std::free);
    QVERIFY(root);
    QCOMPARE(mOverlaysBeforeClick.size(), 1);
    QVERIFY(mOverlaysBeforeClick.first().contains(QRect(0, 0, root->width, root->height)));
}

void TestCaptureSnapX11::clickTakesWindowUnderPointer()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    // Only used to see the capture window come and go.
    PatternWindow overlays(display);
    mOverlays = &overlays;

    ZorForeignWindows windows({spec(QStringLiteral("Left window"), "SnapLeft", 4242, QRect(60, 80, 300, 200)),
                               spec(QStringLiteral("Right window"), "SnapRight", 4343, QRect(500, 120, 260, 180))});
    QVERIFY(windows.isValid());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(windows.allManaged(), 15000);
    // Once the window manager's frames are round them.
    ZOR_TRY_VERIFY_WITH_TIMEOUT(framedAround(windows, {QRect(60, 80, 300, 200), QRect(500, 120, 260, 180)}), 15000);
    const QRect left = windows.frameOf(windows.windows().at(0));
    const QRect right = windows.frameOf(windows.windows().at(1));
    QVERIFY(left.contains(QPoint(200, 200)) && right.contains(QPoint(600, 220)));

    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));

    // The first proposal: the window under the pointer when the capture opens.
    // The capture window covering the screen is not what is proposed.
    QImage copied = captureByClick(display, {QPoint(200, 200)}, left, QStringLiteral("capture_snap_first_proposal.png"));
    if (copied.size() != left.size())
        qWarning().noquote() << zorbel.log();
    QCOMPARE(copied.size(), left.size());
    verifyOneCaptureWindowWasShown();
    // The client area inside the frame shows the window's background.
    QCOMPARE(copied.pixel(copied.width() / 2, copied.height() / 2) & 0xffffff, 0x3070b0u);

    // A later proposal follows the pointer from one window to the other.
    copied = captureByClick(display, {QPoint(200, 200), QPoint(600, 220)}, right,
                            QStringLiteral("capture_snap_followed_proposal.png"));
    if (copied.size() != right.size())
        qWarning().noquote() << zorbel.log();
    QCOMPARE(copied.size(), right.size());
    QCOMPARE(copied.pixel(copied.width() / 2, copied.height() / 2) & 0xffffff, 0x3070b0u);
    QVERIFY(zorbel.isRunning());
}

void TestCaptureSnapX11::copyIsTheWindowsDevicePixels_data()
{
    QTest::addColumn<QString>("ratio");
    // Device pixels of the root; the session's screen is 1280x800.
    QTest::addColumn<QRect>("wantedFrame");
    // How the selection is finished: "copy" (Return), "long shot" (L, then
    // a quick save) or "recording" (G, a short quick recording); or no
    // capture window: "direct under pointer" / "direct active" / "direct
    // last region", a script's copy of the window under the pointer, of the
    // active window or of the region a click copied just before.
    QTest::addColumn<QString>("finish");
    const QRect even(84, 120, 606, 444);
    QTest::newRow("ratio 1") << QStringLiteral("1") << even << QStringLiteral("copy");
    QTest::newRow("ratio 1.5") << QStringLiteral("1.5") << even << QStringLiteral("copy");
    QTest::newRow("ratio 2") << QStringLiteral("2") << even << QStringLiteral("copy");
    // Edges no ratio divides: the copy is still exactly the window's.
    QTest::newRow("ratio 1.5, odd edges") << QStringLiteral("1.5") << QRect(301, 80, 603, 441) << QStringLiteral("copy");
    QTest::newRow("ratio 1.5, odd edges lower") << QStringLiteral("1.5") << QRect(301, 121, 603, 441) << QStringLiteral("copy");
    QTest::newRow("ratio 2, odd edges") << QStringLiteral("2") << QRect(161, 121, 603, 441) << QStringLiteral("copy");
    QTest::newRow("ratio 1.5, cut by the right edge") << QStringLiteral("1.5") << QRect(901, 121, 603, 441) << QStringLiteral("copy");
    // The long screenshot grabs the same device pixels.
    QTest::newRow("ratio 1, long shot") << QStringLiteral("1") << QRect(161, 121, 603, 441) << QStringLiteral("long shot");
    QTest::newRow("ratio 1.5, odd edges, long shot") << QStringLiteral("1.5") << QRect(301, 121, 603, 441) << QStringLiteral("long shot");
    QTest::newRow("ratio 2, odd edges, long shot") << QStringLiteral("2") << QRect(161, 121, 603, 441) << QStringLiteral("long shot");
    // A capture without interface of the window under the pointer, of the
    // active one or of the last region, as the presets take it: the same
    // device pixels.
    QTest::newRow("ratio 1, window under the pointer, direct") << QStringLiteral("1") << QRect(161, 121, 603, 441)
                                                               << QStringLiteral("direct under pointer");
    QTest::newRow("ratio 1.5, odd edges, window under the pointer, direct")
        << QStringLiteral("1.5") << QRect(301, 121, 603, 441) << QStringLiteral("direct under pointer");
    QTest::newRow("ratio 2, odd edges, active window, direct") << QStringLiteral("2") << QRect(161, 121, 603, 441)
                                                               << QStringLiteral("direct active");
    QTest::newRow("ratio 2, odd edges, window under the pointer, direct")
        << QStringLiteral("2") << QRect(161, 121, 603, 441) << QStringLiteral("direct under pointer");
    // The last capture's region taken again without interface.
    QTest::newRow("ratio 1.5, odd edges, last region, direct") << QStringLiteral("1.5") << QRect(301, 121, 603, 441)
                                                               << QStringLiteral("direct last region");
    QTest::newRow("ratio 2, odd edges, last region, direct") << QStringLiteral("2") << QRect(161, 121, 603, 441)
                                                             << QStringLiteral("direct last region");
    QTest::newRow("ratio 1.5, odd edges, last region, preset") << QStringLiteral("1.5") << QRect(301, 121, 603, 441)
                                                               << QStringLiteral("direct last region, preset");
    QTest::newRow("ratio 2, odd edges, last region, preset") << QStringLiteral("2") << QRect(161, 121, 603, 441)
                                                             << QStringLiteral("direct last region, preset");
    // The recording holds the same device pixels, grown to even sides.
    QTest::newRow("ratio 1.5, odd edges, recording") << QStringLiteral("1.5") << QRect(301, 121, 603, 441)
                                                      << QStringLiteral("recording");
    QTest::newRow("ratio 2, odd edges, recording") << QStringLiteral("2") << QRect(161, 121, 603, 441)
                                                    << QStringLiteral("recording");
}

// At every pixel ratio the window under the pointer is proposed where it is
// and a click copies exactly its pixels: the window list speaks the server's
// device pixels, the capture Qt's logical ones. A window cut by the screen's
// edge gives its part on the screen.
void TestCaptureSnapX11::copyIsTheWindowsDevicePixels()
{
    QFETCH(QString, ratio);
    QFETCH(QRect, wantedFrame);
    QFETCH(QString, finish);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow overlays(display);
    mOverlays = &overlays;

    // A probe far from the pointer tells the decoration's size.
    const QSize probeSize(100, 60);
    ZorForeignWindows probe({spec(QStringLiteral("Probe"), "SnapProbe", 4141, QRect(QPoint(1000, 600), probeSize))});
    QVERIFY(probe.isValid());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(probe.allManaged(), 15000);
    // Framed where it was asked to be (not a frame the window manager still
    // keeps for an earlier test's window), around the whole window: a busy
    // window manager shows its new frame at a size of its own first. The
    // same frame 100 ms apart.
    const auto framed = [&probe, &probeSize] {
        const QRect frame = probe.frameOf(probe.windows().first());
        if (frame.topLeft() != QPoint(1000, 600) || frame.width() <= probeSize.width()
            || frame.height() <= probeSize.height())
            return false;
        QTest::qWait(100);
        return probe.frameOf(probe.windows().first()) == frame;
    };
    ZOR_TRY_VERIFY_WITH_TIMEOUT(framed(), 15000);
    const QSize decoration = probe.frameOf(probe.windows().first()).size() - probeSize;
    ZorForeignWindows windows({spec(QStringLiteral("Scaled window"), "SnapScaled", 4242,
                                    QRect(wantedFrame.topLeft(), wantedFrame.size() - decoration))});
    QVERIFY(windows.isValid());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(windows.allManaged(), 15000);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(windows.frameOf(windows.windows().first()), wantedFrame, 15000);
    // The window manager's frame painted.
    const QImage desktop = settledRootImage(overlays).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!desktop.isNull(), "the screen kept changing after the window was framed");
    const QRect visible = wantedFrame.intersected(desktop.rect());

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), ratio);
    // Quick saves without a notification, for the long screenshot; quick
    // recordings without questions, countdown or sound.
    const QString video = zorbel.home() + QStringLiteral("/Videos/snap.mp4");
    const QByteArray settings = QStringLiteral(R"({
        "Save.QuickSave.showNotification": {"v": false, "t": 1700000000},
        "ZorMovie.record.countdown": {"v": 0, "t": 1700000000},
        "ZorMovie.record.systemAudio": {"v": false, "t": 1700000000},
        "Save.QuickRecording": {"v": "%1", "t": 1700000000},
        "Save.QuickRecording.enable": {"v": true, "t": 1700000000}})")
                                    .arg(video)
                                    .toUtf8();
    const QByteArray localStore = "[General]\n"
                                  "Recording.RecordMode=1\n"
                                  "Recording.QuickModeNoAskAgain=true\n"
                                  "Recording.StartRecordingNoAskAgain=true\n"
                                  "Recording.ScreenshotNoAskAgain=true\n";
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"), settings},
                                   {QStringLiteral("LocalStorage.data"), localStore}}));
    // The rows' scripts and hot keys go to a program that has started up.
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    const QString folder = zorbel.home() + QStringLiteral("/Desktop");
    QDir().mkpath(folder);
    const QString render =
        QStringLiteral("capture_snap_%1.png")
            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[ ,.]+"), "_"));
    // The encoder's frames have even sides: an odd side grows by one pixel.
    const QSize expectedSize = finish == QLatin1String("recording")
        ? QSize(visible.width() + visible.width() % 2, visible.height() + visible.height() % 2)
        : visible.size();
    // A script's capture without interface: of a special rectangle, or as
    // the preset takes the last region (its rectangle through the script).
    const auto special = [](const char *rectangle) {
        return QStringLiteral("zorbel.directScreenShotSpRect(ZorConst.%1, ShotAction.Copy)").arg(QLatin1String(rectangle));
    };
    const QMap<QString, QString> scripts{
        {QStringLiteral("direct under pointer"), special("SpRectWindowUnderMouse")},
        {QStringLiteral("direct active"), special("SpRectActiveWindow")},
        {QStringLiteral("direct last region"), special("SpRectLastShotRect")},
        {QStringLiteral("direct last region, preset"),
         QStringLiteral("shotRect=zorbel.getSpRect(ZorConst.SpRectLastShotRect)\nzorbel.directScreenShot(shotRect, "
                        "ShotAction.Copy)")}};
    const bool direct = scripts.contains(finish);
    if (direct)
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(windows.windows().first())});
    // The last region is the window's, taken by a capture first.
    const bool clicked = !direct || finish.startsWith(QLatin1String("direct last region"));
    QImage copied = finish == QLatin1String("long shot") ? longShotByClick(display, visible, render, folder)
        : finish == QLatin1String("recording")           ? recordingByClick(display, visible, render, video)
        : clicked                                        ? captureByClick(display, {visible.center()}, visible, render)
                                                         : QImage();
    if (direct)
        copied = directCopy(display, zorbel, visible.center(), scripts.value(finish), render);
    if (copied.size() != expectedSize)
        qWarning().noquote() << zorbel.log();
    // The proposal's label tells the window's device pixels.
    if (clicked)
        QCOMPARE(sizeLabelRect(mScreenBeforeClick, visible), visible);
    QCOMPARE(copied.size(), expectedSize);
    // The decoration changes with the focus the capture takes; the client
    // area's place in the copy is what shows the copy is the window's.
    const auto clientArea = [](const QImage &image) {
        QRect area;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xffffff) == 0x3070b0u)
                    area |= QRect(x, y, 1, 1);
            }
        }
        return area;
    };
    const QRect client = clientArea(desktop.copy(visible));
    QVERIFY(client.width() > 300 && client.height() > 380);
    if (finish == QLatin1String("recording"))
        QCOMPARE(offsetFromDesktop(copied, desktop.copy(QRect(visible.topLeft(), expectedSize)), client), QPoint(0, 0));
    else
        QCOMPARE(clientArea(copied), client);
    QVERIFY(zorbel.isRunning());
}

void TestCaptureSnapX11::elementModeTakesPushButton_data()
{
    QTest::addColumn<QString>("ratio");
    QTest::newRow("ratio 1") << QStringLiteral("1");
    QTest::newRow("ratio 2") << QStringLiteral("2");
}

// In element mode ("Detection Elements" in the settings file) the pointer over
// a push button of an application on the accessibility bus proposes the
// button's own rectangle, and a click takes exactly that.
void TestCaptureSnapX11::elementModeTakesPushButton()
{
    QFETCH(QString, ratio);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow overlays(display);
    mOverlays = &overlays;

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The button on even pixels, which ratio 2 can select exactly.
    app.start(QStringLiteral(ATSPI_TESTAPP), {QStringLiteral("--align"), QStringLiteral("2")});
    QVERIFY(app.waitForStarted(zorTestCeiling(5000)));
    const auto stopApp = qScopeGuard([&app] {
        app.terminate();
        if (!app.waitForFinished(zorTestCeiling(5000)))
            app.kill();
    });
    ZOR_TRY_VERIFY_WITH_TIMEOUT(app.canReadLine(), 10000);
    const QList<QByteArray> parts = app.readLine().trimmed().split(' ');
    QCOMPARE(parts.size(), 5);
    QCOMPARE(parts.at(0), QByteArray("READY"));
    const QRect button(parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(), parts.at(4).toInt());
    // The application registers with the accessibility bus shortly after it
    // shows its window: the capture starts once the finder sees the button.
    ZOR_TRY_COMPARE_WITH_TIMEOUT(
        UiElementFinder(UiElementFinderParams()).WinGetWinRectByPoint(button.center().x(), button.center().y()),
        button, 15000);

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), ratio);
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"),
                                    QByteArray(R"({"Screenshot.UIDetection": {"v": 2, "t": 1700000000}})")}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    const QImage copied = captureByClick(display, {button.center() + QPoint(10, 0), button.center()}, button,
                                         QStringLiteral("capture_snap_push_button_ratio_%1.png").arg(ratio));
    if (copied.size() != button.size())
        qWarning().noquote() << zorbel.log();
    QCOMPARE(copied.size(), button.size());
    verifyOneCaptureWindowWasShown();

    // The copy's metadata places it where the button is, in the program's
    // logical coordinates, and names its window.
    const QJsonObject metadata =
        QJsonDocument::fromJson(run(display, QStringLiteral("xclip"),
                                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                     QStringLiteral("ZorbelData"), QStringLiteral("-o")}))
            .object();
    const QJsonObject pastePos = metadata.value(QStringLiteral("pastePos")).toObject();
    QCOMPARE(QPoint(pastePos.value(QStringLiteral("x")).toInt(-1), pastePos.value(QStringLiteral("y")).toInt(-1)),
             button.topLeft() / ratio.toDouble());
    QCOMPARE(metadata.value(QStringLiteral("winTitle")).toString(), QStringLiteral("Finder probe"));
    QVERIFY(zorbel.isRunning());
}

// The pointer over one window after another: the size label shows above the
// proposed window only, none is left behind above the windows passed.
void TestCaptureSnapX11::onlyTheProposedWindowHasALabel()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow overlays(display);
    mOverlays = &overlays;
    ZorForeignWindows windows({spec(QStringLiteral("First"), "LabelFirst", 4444, QRect(60, 100, 260, 160)),
                               spec(QStringLiteral("Second"), "LabelSecond", 4545, QRect(420, 140, 260, 160)),
                               spec(QStringLiteral("Third"), "LabelThird", 4646, QRect(780, 180, 260, 160))});
    QVERIFY(windows.isValid());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(windows.allManaged(), 15000);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(
        framedAround(windows, {QRect(60, 100, 260, 160), QRect(420, 140, 260, 160), QRect(780, 180, 260, 160)}), 15000);
    QList<QRect> frames;
    for (int i = 0; i < 3; ++i)
        frames << windows.frameOf(windows.windows().at(i));

    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(frames.at(0).center().x()),
         QString::number(frames.at(0).center().y())});
    QVERIFY2(!openCaptureByHotKey(display, overlays, 1).isEmpty(), qPrintable(zorbel.log()));
    // The label's light box stands just above a proposed window's frame.
    const auto labelAbove = [](const QImage &screen, const QRect &frame) {
        return qGray(screen.pixel(frame.left() + 4, frame.top() - 20)) > 200;
    };
    for (int step = 0; step < 3; ++step) {
        const QPoint centre = frames.at(step).center();
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
        QImage screen;
        QVERIFY2(waitFor([&] { return labelAbove(screen = overlays.rootImage(), frames.at(step)); }, 5000),
                 qPrintable(QStringLiteral("no label above window %1").arg(step)));
        // The label passed fades out with the switching animation: on a busy
        // machine its last paint comes late, a label left behind never goes.
        int leftAbove = -1;
        const bool cleared = waitFor([&] {
            screen = overlays.rootImage();
            leftAbove = -1;
            for (int other = 0; other < 3; ++other) {
                if (other != step && labelAbove(screen, frames.at(other)))
                    leftAbove = other;
            }
            return leftAbove < 0 && labelAbove(screen, frames.at(step));
        }, 5000);
        const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
        if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
            screen.save(QDir(artifacts).filePath(QStringLiteral("capture_snap_labels_%1.png").arg(step)));
        QVERIFY2(cleared, qPrintable(leftAbove < 0 ? QStringLiteral("over window %1, its label went").arg(step)
                                                   : QStringLiteral("over window %1, a label is left above window %2")
                                                         .arg(step)
                                                         .arg(leftAbove)));
    }
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(overlays.overlayWindows().isEmpty(), 15000);
    QVERIFY(zorbel.isRunning());
}

void TestCaptureSnapX11::magnifierIsNeverProposed_data()
{
    QTest::addColumn<int>("detection");
    QTest::newRow("elements") << 2;
    QTest::newRow("windows") << 1;
}

// The pointer rests in a window, then goes at once to where the magnifier
// stands beside it, before it steps aside: the window under the pointer is
// proposed and copied, not the magnifier or its coordinate label.
void TestCaptureSnapX11::magnifierIsNeverProposed()
{
    QFETCH(int, detection);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow overlays(display);
    mOverlays = &overlays;
    const QRect client(80, 80, 1000, 560);
    ZorForeignWindows windows({spec(QStringLiteral("Wide window"), "SnapWide", 4444, client)});
    QVERIFY(windows.isValid());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(windows.allManaged(), 15000);
    // Once the window manager's frame is round it.
    QRect frame;
    ZOR_TRY_VERIFY_WITH_TIMEOUT((frame = windows.frameOf(windows.windows().first())).height() > client.height(), 15000);

    RunningZorbel zorbel;
    QVERIFY(zorbel.start(display, {{QStringLiteral("Config/ZorbelConfig.json"),
                                    QStringLiteral(R"({"Screenshot.UIDetection": {"v": %1, "t": 1700000000}})")
                                        .arg(detection)
                                        .toUtf8()}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
                                             QStringLiteral("printf old | DISPLAY=%1 xclip -selection clipboard -i")
                                                 .arg(QString::fromLatin1(display))});
    QVERIFY2(proposeAndClickAfter(display, QPoint(300, 250), frame), qPrintable(zorbel.log(3000)));
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QImage copied = waitForClipboardPng(display).convertToFormat(QImage::Format_RGB32);
    if (copied.size() != frame.size())
        qWarning().noquote() << zorbel.log();
    QCOMPARE(copied.size(), frame.size());
    QVERIFY(zorbel.isRunning());
}

bool TestCaptureSnapX11::proposeAndClickAfter(const QByteArray &display, const QPoint &rest, const QRect &window)
{
    if (!proposeAndClick(display, {rest}, window, QStringLiteral("capture_snap_magnifier_rest.png"), false))
        return false;
    const QRect magnifier = magnifierOn(mOverlays->connection());
    if (!magnifier.isValid() || !window.contains(magnifier)) {
        qWarning() << "magnifier at" << magnifier << "window at" << window;
        return false;
    }
    // Straight into the magnifier's middle, and the click with no pause.
    const QPoint into = magnifier.center();
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(into.x()), QString::number(into.y()), QStringLiteral("click"),
         QStringLiteral("1")});
    waitUntilTheClickShows();
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        mOverlays->rootImage().save(QDir(artifacts).filePath(QStringLiteral("capture_snap_magnifier_clicked.png")));
    return true;
}

// In a D-Bus session of its own, so that the accessibility bus starts fresh
// (see zorprivatesessionbus.h).
int main(int argc, char **argv)
{
    if (!zorEnterPrivateSessionBus(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    TestCaptureSnapX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_capture_snap_x11.moc"
