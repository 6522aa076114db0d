// The desk bar end to end, as a user meets it: a fresh home's Zorbel over a
// pattern desktop, with and without a compositor. The ball sits 16 px from
// the right edge, vertically centred, and slides half off after 3 s; a click
// beside it reaches the window below; a click opens its menu, whose
// Screenshot gives a capture, and the picture copied with Return shows the
// desktop where the ball was; right click, Close, Hide for Today takes it
// away and the close is remembered.

#include "zorcapturedesktop_x11.h"
#include "zorcompositor.h"
#include "zorwmstacking_x11.h"
#include "zortestcompositor.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QtTest>

#include <xcb/xcb.h>

using namespace ZorCaptureDesktop;

namespace {

// The ball at ratio 1 on the test session's 1280x800 screen: a 104 px
// window whose 48 px square stands 16 px from the right edge.
constexpr int kScreenWidth = 1280;
constexpr int kCentreY = 399;
const QPoint kBallCentre(1279 - 16 - 24, kCentreY);
// After the idle slide its centre lies on the right edge.
const QPoint kHiddenCentre(1279, kCentreY);

// The window the pointer is over at a point, as X finds it for a click.
quint64 windowUnderPointer(const QByteArray &display, const QPoint &p)
{
    const QString text = QString::fromLatin1(
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("sleep"),
             QStringLiteral("0.2"), QStringLiteral("getmouselocation"), QStringLiteral("--shell")}));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("WINDOW=")))
            return line.mid(7).toULongLong();
    }
    return 0;
}

void xdotool(const QByteArray &display, const QStringList &arguments)
{
    run(display, QStringLiteral("xdotool"), arguments);
}

void clickAt(const QByteArray &display, const QPoint &p, int button = 1)
{
    xdotool(display, {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                      QStringLiteral("click"), QString::number(button)});
}

bool isPattern(const QImage &screen, const QPoint &p)
{
    return (screen.pixel(p) & 0xffffff) == (PatternWindow::colourAt(p.x(), p.y()) & 0xffffff);
}

// Pixels of a picture of the desktop (its top-left at `origin`) that are not
// the pattern where the ball stands, whole or half slid off the edge.
int ballPixelsIn(const QImage &picture, const QPoint &origin)
{
    int pixels = 0;
    for (int y = kCentreY - 30; y <= kCentreY + 30; ++y) {
        for (int x = kScreenWidth - 80; x < kScreenWidth; ++x) {
            const QPoint inPicture = QPoint(x, y) - origin;
            if (picture.rect().contains(inPicture))
                pixels += (picture.pixel(inPicture) & 0xffffff) != (PatternWindow::colourAt(x, y) & 0xffffff);
        }
    }
    return pixels;
}

// The desk bar's windows: the program's visible windows of the ball's size.
QString ballWindow(const QByteArray &display, qint64 pid)
{
    const QStringList ids = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--pid"), QString::number(pid)}))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        if (windowGeometry(display, id).size() == QSize(104, 104))
            return id;
    }
    return QString();
}

// How many windows of the program are on the screen.
int visibleWindows(const QByteArray &display, qint64 pid)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(pid)}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        .size();
}

void saveArtifact(const QImage &screen, const QRect &area, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    screen.copy(area).save(QDir(folder).filePath(name));
}

QString findLocalStorage(const QString &home)
{
    QDirIterator it(home, {QStringLiteral("LocalStorage.data")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// The pattern as the desktop, the pointer away from the ball, a fresh
// program started and its ball on the screen.
bool startWithBallShown(const QByteArray &display, PatternWindow &pattern, RunningZorbel &zorbel,
                        const QMap<QString, QByteArray> &dataFiles = {})
{
    if (!pattern.show())
        return false;
    pattern.lowerToBottom();
    xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100")});
    return zorbel.start(display, dataFiles) && zorbel.waitUntilReady()
           && waitFor([&] { return !isPattern(pattern.rootImage(), kBallCentre); }, 10000);
}

// A second start runs the script `function(x,y,width,height)` over area.
bool openOverArea(RunningZorbel &zorbel, const QString &function, const QRect &area)
{
    return zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.%1(%2,%3,%4,%5)")
                                                         .arg(function)
                                                         .arg(area.x())
                                                         .arg(area.y())
                                                         .arg(area.width())
                                                         .arg(area.height())});
}

} // namespace

class TestDeskBarX11 : public QObject
{
    Q_OBJECT
private slots:
    void endToEnd_data();
    void endToEnd();
    void directWholeScreenCaptureLeavesTheBallOut();
    void repeatedWholeScreenCopiesHoldNoHole_data();
    void repeatedWholeScreenCopiesHoldNoHole();
    void longScreenshotLeavesTheBallOut_data();
    void longScreenshotLeavesTheBallOut();
    void recordingFrameLeavesTheBallOut();
    void staleReportOfItsPlaceDoesNotMoveTheBall();
    void liftedWindowComesAboveTheBall();
};

void TestDeskBarX11::endToEnd_data()
{
    QTest::addColumn<bool>("composited");
    QTest::newRow("no compositor") << false;
    QTest::newRow("xcompmgr") << true;
}

void TestDeskBarX11::endToEnd()
{
    QFETCH(bool, composited);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestCompositor compositor;
    if (composited)
        QVERIFY(compositor.start([] { return ZorHasCompositor(); }));
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startWithBallShown(display, pattern, zorbel), qPrintable(zorbel.log()));
    QImage screen = pattern.rootImage();
    saveArtifact(screen, QRect(1100, 300, 180, 200),
                 QStringLiteral("deskbar-e2e-ball%1.png").arg(composited ? "" : "-nocomp"));
    // 16 px from the right edge: the painted square (44 px in the 48 px
    // place) ends 18 px before the edge; the desktop shows right of it.
    QVERIFY(!isPattern(screen, QPoint(kScreenWidth - 1 - 18 - 2, kCentreY)));
    if (!composited)
        QVERIFY(isPattern(screen, QPoint(kScreenWidth - 1 - 18 + 4, kCentreY)));
    const QString ball = ballWindow(display, zorbel.processId());
    QVERIFY2(!ball.isEmpty(), "no ball window");
    QVERIFY(run(display, QStringLiteral("xprop"), {QStringLiteral("-id"), ball, QStringLiteral("_NET_WM_STATE")})
                .contains("_NET_WM_STATE_ABOVE"));
    QVERIFY(run(display, QStringLiteral("xprop"), {QStringLiteral("-id"), ball, QStringLiteral("_NET_WM_DESKTOP")})
                .contains("4294967295"));

    // Idle: it slides half off the right edge (not anywhere else).
    QVERIFY2(waitFor([&] {
                 const QImage now = pattern.rootImage();
                 return isPattern(now, kBallCentre - QPoint(12, 0)) && !isPattern(now, kHiddenCentre - QPoint(10, 0));
             }, 8000),
             qPrintable(zorbel.log()));

    // 10 px left of the painted half the pointer is over the window below
    // (clicks there reach it); on the ball it is over the ball.
    QCOMPARE(windowUnderPointer(display, kHiddenCentre - QPoint(22 + 10, 0)), quint64(pattern.window()));
    QVERIFY(windowUnderPointer(display, kHiddenCentre - QPoint(8, 0)) != quint64(pattern.window()));

    // A click on the ball opens its menu to the left.
    clickAt(display, kHiddenCentre - QPoint(8, 0));
    const QPoint menuPoint(1255 - 10 - 30, kCentreY);
    const bool menuShown = waitFor([&] { return !isPattern(pattern.rootImage(), menuPoint); }, 5000);
    saveArtifact(pattern.rootImage(), QRect(1050, 300, 230, 200),
                 QStringLiteral("deskbar-e2e-menu%1.png").arg(composited ? "" : "-nocomp"));
    QVERIFY2(menuShown, qPrintable(zorbel.log()));
    // Screenshot is the first of four 31 px items: the 180 px bar (20 px
    // shadow margin, 5 px padding) ends 10 px left of the half-hidden ball.
    const QPoint screenshotItem(1255 - 10 - 160 + 20 + 5 + 15, kCentreY);
    putOldTextOnClipboard(display);
    clickAt(display, screenshotItem);
    QVERIFY2(waitFor([&] { return !pattern.overlayWindows().isEmpty(); }, 10000), qPrintable(zorbel.log()));
    waitWithEvents(500);
    const QRect selection(QPoint(1100, 320), QPoint(1279, 480));
    dragWithMouse(display, selection.topLeft(), selection.bottomRight());
    waitWithEvents(400);
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    const QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    const QPoint inPicture = kHiddenCentre - QPoint(10, 0) - selection.topLeft();
    QVERIFY(copied.rect().contains(inPicture));
    QCOMPARE(copied.pixel(inPicture) & 0xffffff,
             PatternWindow::colourAt(kHiddenCentre.x() - 10, kCentreY) & 0xffffff);

    // The ball comes back; right click, Close, Hide for Today.
    QVERIFY2(waitFor([&] { return !isPattern(pattern.rootImage(), kHiddenCentre - QPoint(10, 0)); }, 8000),
             qPrintable(zorbel.log()));
    // Each menu is a window of the program's own: the keys go to it once
    // it is on the screen.
    const auto shownWindows = [&] { return visibleWindows(display, zorbel.processId()); };
    // Painted back is not yet where X sends a click: the ball's window is
    // mapped, framed and given its input shape in steps, and a click the
    // desktop's window takes opens nothing. The click waits until X finds
    // the ball under the pointer.
    const QPoint onBall = kHiddenCentre - QPoint(8, 0);
    quint64 underPointer = 0;
    QVERIFY2(waitFor([&] { return (underPointer = windowUnderPointer(display, onBall)) != quint64(pattern.window()); },
                     10000),
             qPrintable(QStringLiteral("the pointer over the ball is over the desktop's window %1").arg(underPointer)));
    const int before = shownWindows();
    clickAt(display, onBall, 3);
    QVERIFY2(waitFor([&] { return shownWindows() > before; }, 10000),
             qPrintable(QStringLiteral("no context menu: %1 windows shown, window %2 under the pointer\n%3")
                            .arg(shownWindows())
                            .arg(windowUnderPointer(display, onBall))
                            .arg(zorbel.log())));
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Right")});
    QVERIFY2(waitFor([&] { return shownWindows() > before + 1; }, 10000), "no Close menu");
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(waitFor([&] {
                 const QImage now = pattern.rootImage();
                 return isPattern(now, kHiddenCentre - QPoint(10, 0)) && isPattern(now, kBallCentre);
             }, 5000),
             qPrintable(zorbel.log()));
    QVERIFY2(waitFor([&] {
                 QFile file(findLocalStorage(zorbel.home()));
                 return file.open(QIODevice::ReadOnly) && file.readAll().contains("CloseUntil");
             }, 5000),
             qPrintable(zorbel.log()));
}

// On a busy machine the program can be told the ball stands at the screen's
// corner while the window manager has placed it beside the right edge (Qt
// read the place back before the frame was put there). The idle slide then
// starts from the ball's real place: it ends half off the right edge, not at
// the top-left corner.
void TestDeskBarX11::staleReportOfItsPlaceDoesNotMoveTheBall()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startWithBallShown(display, pattern, zorbel), qPrintable(zorbel.log()));
    const QString ball = ballWindow(display, zorbel.processId());
    QVERIFY2(!ball.isEmpty(), "no ball window");
    const QRect placed = windowGeometry(display, ball);
    xcb_configure_notify_event_t stale{};
    stale.response_type = XCB_CONFIGURE_NOTIFY;
    stale.event = stale.window = xcb_window_t(ball.toULong());
    stale.width = uint16_t(placed.width());
    stale.height = uint16_t(placed.height());
    xcb_send_event(pattern.connection(), false, stale.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&stale));
    xcb_flush(pattern.connection());
    QVERIFY2(waitFor([&] {
                 const QImage now = pattern.rootImage();
                 return isPattern(now, kBallCentre - QPoint(12, 0)) && !isPattern(now, kHiddenCentre - QPoint(10, 0));
             }, 8000),
             qPrintable(zorbel.log()));
    QCOMPARE(windowGeometry(display, ball).y(), placed.y());
}

// With a pin on screen the settings window the user opens is lifted; moved
// over the ball it covers the ball, which floats above the user's other
// programs but is no tool window the window manager keeps above the
// program's windows. The ball stays out of task bars and pagers.
void TestDeskBarX11::liftedWindowComesAboveTheBall()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startWithBallShown(display, pattern, zorbel), qPrintable(zorbel.log()));
    const QString ball = ballWindow(display, zorbel.processId());
    QVERIFY2(!ball.isEmpty(), "no ball window");
    // Task bars and pagers leave out utility windows and those marked so.
    const QByteArray state = run(display, QStringLiteral("xprop"),
                                 {QStringLiteral("-id"), ball, QStringLiteral("_NET_WM_STATE"),
                                  QStringLiteral("_NET_WM_WINDOW_TYPE")});
    QVERIFY2(state.contains("_NET_WM_STATE_ABOVE")
                 && (state.contains("_NET_WM_WINDOW_TYPE_UTILITY")
                     || (state.contains("_NET_WM_STATE_SKIP_TASKBAR") && state.contains("_NET_WM_STATE_SKIP_PAGER"))),
             state.constData());

    QTemporaryDir folder;
    QImage picture(240, 160, QImage::Format_RGB32);
    picture.fill(QColor(60, 60, 220));
    const QString file = folder.filePath(QStringLiteral("pin.png"));
    QVERIFY(picture.save(file));
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles(['%1'])").arg(file)}),
             qPrintable(zorbel.log()));
    waitWithEvents(1500);
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.openConfigurationWindow()")}),
             qPrintable(zorbel.log()));
    QString settings;
    QVERIFY2(waitFor(
                 [&] {
                     const QStringList found = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                                       {QStringLiteral("search"),
                                                                        QStringLiteral("--onlyvisible"),
                                                                        QStringLiteral("--name"),
                                                                        QStringLiteral("^Zorbel Configuration$")}))
                                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                     settings = found.isEmpty() ? QString() : found.first();
                     return !settings.isEmpty();
                 },
                 15000),
             qPrintable(zorbel.log()));
    // Over the ball, its right part off the screen.
    xdotool(display, {QStringLiteral("windowmove"), settings, QStringLiteral("760"), QStringLiteral("200")});
    waitWithEvents(1500);
    const QRect settingsRect = windowGeometry(display, settings);
    const QRect ballRect = windowGeometry(display, ball);
    QVERIFY2(settingsRect.contains(ballRect.center()),
             qPrintable(QStringLiteral("the settings window at %1,%2 %3x%4 is not over the ball at %5,%6")
                            .arg(settingsRect.x()).arg(settingsRect.y()).arg(settingsRect.width())
                            .arg(settingsRect.height()).arg(ballRect.center().x()).arg(ballRect.center().y())));
    const auto describe = [&] {
        const QVector<quint32> order = ZorWmStacking::stacking(pattern.connection());
        return QStringLiteral("%1: the settings window at %2 in the stacking, the ball at %3")
            .arg(QString::fromLatin1(qgetenv("ZORBEL_TEST_WM")))
            .arg(order.indexOf(settings.toUInt()))
            .arg(order.indexOf(ball.toUInt()));
    };
    const bool above = waitFor(
        [&] {
            const QVector<quint32> order = ZorWmStacking::stacking(pattern.connection());
            return order.indexOf(settings.toUInt()) > order.indexOf(ball.toUInt()) && order.indexOf(ball.toUInt()) >= 0;
        },
        5000);
    const QImage screen = pattern.rootImage();
    saveArtifact(screen, QRect(1000, 250, 280, 300), QStringLiteral("deskbar-under-lifted-window.png"));
    QVERIFY2(above, qPrintable(describe()));
    // Nothing of the ball shows over it: the screen shows the settings
    // window's own picture where the ball stands.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(pattern.connection())).data->root;
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(pattern.connection(),
                                        xcb_translate_coordinates(pattern.connection(), xcb_window_t(settings.toUInt()),
                                                                  root, 0, 0),
                                        nullptr),
        &std::free);
    QVERIFY(origin);
    const QPoint settingsOrigin(origin->dst_x, origin->dst_y);
    const QRect inSettings = (ballRect & QRect(0, 0, kScreenWidth, screen.height())).translated(-settingsOrigin);
    Reply<xcb_get_image_reply_t> own(
        xcb_get_image_reply(pattern.connection(),
                            xcb_get_image(pattern.connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(settings.toUInt()),
                                          int16_t(inSettings.x()), int16_t(inSettings.y()),
                                          uint16_t(inSettings.width()), uint16_t(inSettings.height()), 0xffffffff),
                            nullptr),
        &std::free);
    QVERIFY(own && xcb_get_image_data_length(own.get()) >= inSettings.width() * inSettings.height() * 4);
    const auto *pixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(own.get()));
    int differing = 0;
    for (int y = 0; y < inSettings.height(); ++y) {
        for (int x = 0; x < inSettings.width(); ++x) {
            const QPoint at = inSettings.topLeft() + settingsOrigin + QPoint(x, y);
            differing += (screen.pixel(at) & 0xffffff) != (pixels[y * inSettings.width() + x] & 0xffffff);
        }
    }
    QVERIFY2(differing * 50 < inSettings.width() * inSettings.height(),
             qPrintable(QStringLiteral("%1 of %2 pixels where the ball stands are not the settings window's")
                            .arg(differing)
                            .arg(inSettings.width() * inSettings.height())));
    QVERIFY(zorbel.isRunning());
}

// A capture without interface of the whole screen, as a script or preset
// takes it: the ball is off the screen for the grab, the picture shows the
// desktop where it was.
void TestDeskBarX11::directWholeScreenCaptureLeavesTheBallOut()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startWithBallShown(display, pattern, zorbel), qPrintable(zorbel.log()));
    putOldTextOnClipboard(display);
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"),
                                 QStringLiteral("zorbel.directScreenShotSpRect(ZorConst.SpRectScreenUnderMouse, "
                                                "ShotAction.Copy)")}),
             qPrintable(zorbel.log()));
    const QImage copied = waitForClipboardPng(display).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    QCOMPARE(copied.width(), kScreenWidth);
    saveArtifact(copied, QRect(1100, 300, 180, 200), QStringLiteral("deskbar-direct-capture.png"));
    QCOMPARE(ballPixelsIn(copied, QPoint(0, 0)), 0);
    // It comes back afterwards.
    QVERIFY2(waitFor([&] { return !isPattern(pattern.rootImage(), kHiddenCentre - QPoint(10, 0)); }, 10000),
             qPrintable(zorbel.log()));
}

void TestDeskBarX11::repeatedWholeScreenCopiesHoldNoHole_data()
{
    QTest::addColumn<bool>("composited");
    QTest::newRow("no compositor") << false;
    QTest::newRow("xcompmgr") << true;
}

// Whole-screen copies one after another, the ball coming back after each
// and leaving again for the next: every copy shows the desktop where the
// ball stands, never the black of an area not yet painted again.
void TestDeskBarX11::repeatedWholeScreenCopiesHoldNoHole()
{
    QFETCH(bool, composited);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    ZorTestCompositor compositor;
    if (composited)
        QVERIFY(compositor.start([] { return ZorHasCompositor(); }));
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startWithBallShown(display, pattern, zorbel), qPrintable(zorbel.log()));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto ballShown = [&] {
        const QImage now = pattern.rootImage();
        return !isPattern(now, kBallCentre) || !isPattern(now, kHiddenCentre - QPoint(10, 0));
    };
    const auto whereIsTheBall = [&] {
        const QString id = ballWindow(display, zorbel.processId());
        const QRect at = id.isEmpty() ? QRect() : windowGeometry(display, id);
        QStringList bar;
        for (const QString &line : zorbel.log(-1).split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("[ZorDesktopBar]")))
                bar << line;
        return QStringLiteral("window '%1' at %2,%3\n%4").arg(id).arg(at.x()).arg(at.y()).arg(bar.join('\n'));
    };
    constexpr int kRounds = 6;
    constexpr int kCopiesPerRound = 4;
    QImage last;
    for (int round = 0; round < kRounds; ++round) {
        // On a loaded machine the program may take seconds to get back to it.
        QVERIFY2(waitFor(ballShown, 15000),
                 qPrintable(QStringLiteral("round %1: the ball did not come back (%2)")
                                .arg(round)
                                .arg(whereIsTheBall())));
        const QString stem = folder.filePath(QStringLiteral("copy-%1-").arg(round));
        QVERIFY2(zorbel.secondStart({QStringLiteral("-r"),
                                     QStringLiteral("for (var i = 0; i < %1; ++i) zorbel.directScreenShotAndSaveTo("
                                                    "zorbel.getSpRect(ZorConst.SpRectScreenUnderMouse), \"%2\" + i + "
                                                    "\".png\")")
                                         .arg(kCopiesPerRound)
                                         .arg(stem)}),
                 qPrintable(zorbel.log()));
        for (int copy = 0; copy < kCopiesPerRound; ++copy) {
            const QString file = stem + QString::number(copy) + QStringLiteral(".png");
            QImage copied;
            QVERIFY2(waitFor([&] { return !(copied = QImage(file)).isNull(); }, 10000),
                     qPrintable(file + QLatin1Char('\n') + zorbel.log()));
            copied = copied.convertToFormat(QImage::Format_RGB32);
            int black = 0;
            for (int y = kCentreY - 30; y <= kCentreY + 30; ++y) {
                for (int x = kScreenWidth - 80; x < kScreenWidth; ++x)
                    black += qGray(copied.pixel(x, y)) < 16 && qGray(PatternWindow::colourAt(x, y)) >= 16 ? 1 : 0;
            }
            const int foreign = ballPixelsIn(copied, QPoint(0, 0));
            if (foreign != 0)
                saveArtifact(copied, QRect(1100, 300, 180, 200),
                             QStringLiteral("deskbar-repeated-copy%1-%2-%3.png")
                                 .arg(composited ? "" : "-nocomp")
                                 .arg(round)
                                 .arg(copy));
            QVERIFY2(foreign == 0,
                     qPrintable(QStringLiteral("copy %1 of round %2: %3 pixels at the ball are not the desktop, %4 black")
                                    .arg(copy).arg(round).arg(foreign).arg(black)));
            last = copied;
        }
    }
    saveArtifact(last, QRect(1100, 300, 180, 200),
                 QStringLiteral("deskbar-repeated-copy%1.png").arg(composited ? "" : "-nocomp"));
}

void TestDeskBarX11::longScreenshotLeavesTheBallOut_data()
{
    QTest::addColumn<bool>("fromCapture");
    QTest::newRow("script") << false;
    QTest::newRow("capture, L key") << true;
}

// A long screenshot of an area holding the ball, opened by a script or by
// the L key on a capture's selection, and quick-saved at once: its first
// frame shows the desktop where the ball stands.
void TestDeskBarX11::longScreenshotLeavesTheBallOut()
{
    QFETCH(bool, fromCapture);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startWithBallShown(display, pattern, zorbel,
                                {{QStringLiteral("Config/ZorbelConfig.json"),
                                  QByteArray(R"({"Save.QuickSave.showNotification": {"v": false, "t": 1700000000}})")}}),
             qPrintable(zorbel.log()));
    const QString desktop = zorbel.home() + QStringLiteral("/Desktop");
    QDir().mkpath(desktop);
    const QRect area(kScreenWidth - 240, kCentreY - 120, 240, 240);
    if (fromCapture) {
        QVERIFY2(!openCaptureByHotKey(display, pattern, 1).isEmpty(), qPrintable(zorbel.log()));
        waitWithEvents(500);
        // The pointer stops at the screen's last column: the selection ends there.
        dragWithMouse(display, area.topLeft(), area.bottomRight());
        waitWithEvents(400);
        xdotool(display, {QStringLiteral("key"), QStringLiteral("l")});
    } else {
        QVERIFY2(openOverArea(zorbel, QStringLiteral("openLongScreenShot"), area), qPrintable(zorbel.log()));
    }
    waitWithEvents(2500); // the first frame, the window takes the keyboard
    const QImage shown = pattern.rootImage();
    const QString tag = fromCapture ? QStringLiteral("-capture") : QString();
    saveArtifact(shown, area.adjusted(-40, -40, 0, 40), QStringLiteral("deskbar-longshot%1-screen.png").arg(tag));
    xdotool(display, {QStringLiteral("key"), QStringLiteral("ctrl+shift+s")});
    QStringList saved;
    QVERIFY2(waitFor([&] { return !(saved = QDir(desktop).entryList({QStringLiteral("*.png")}, QDir::Files)).isEmpty(); },
                     15000),
             qPrintable(zorbel.log()));
    waitWithEvents(300);
    const QImage picture = QImage(QDir(desktop).filePath(saved.first())).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!picture.isNull(), qPrintable(saved.first()));
    saveArtifact(picture, picture.rect(), QStringLiteral("deskbar-longshot%1.png").arg(tag));
    QVERIFY2(qAbs(picture.width() - area.width()) <= 1, qPrintable(QString::number(picture.width())));
    QCOMPARE(ballPixelsIn(picture, area.topLeft()), 0);
    // Once the long screenshot has gone, the ball comes back.
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY2(waitFor([&] { return !isPattern(pattern.rootImage(), kHiddenCentre - QPoint(10, 0)); }, 10000),
             qPrintable(zorbel.log()));
    QVERIFY(zorbel.isRunning());
}

// The recording frame over an area holding the ball, opened as a script or
// the capture's record action opens it: while it is open the ball is off the
// screen (what the screen shows is what a recording holds), and comes back
// when it closes.
void TestDeskBarX11::recordingFrameLeavesTheBallOut()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    RunningZorbel zorbel;
    QVERIFY2(startWithBallShown(display, pattern, zorbel,
                                {{QStringLiteral("LocalStorage.data"),
                                  QByteArray("[General]\nRecording.RecordMode=1\nRecording.QuickModeNoAskAgain=true\n"
                                             "Recording.StartRecordingNoAskAgain=true\n")}}),
             qPrintable(zorbel.log()));
    const QRect area(kScreenWidth - 300, kCentreY - 150, 300, 300);
    QVERIFY2(openOverArea(zorbel, QStringLiteral("openGifScreenShot"), area), qPrintable(zorbel.log()));
    waitWithEvents(2500);
    const QImage shown = pattern.rootImage();
    saveArtifact(shown, area.adjusted(-40, -40, 0, 40), QStringLiteral("deskbar-recording-frame.png"));
    QCOMPARE(ballPixelsIn(shown, QPoint(0, 0)), 0);
    // The frame's bar under the area ends with Close and Rerecord: Close
    // (nothing recorded yet) closes the frame at once.
    QRect bar;
    const QStringList ids = QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--pid"), QString::number(zorbel.processId())}))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList seen;
    for (const QString &id : ids) {
        const QRect geometry = windowGeometry(display, id);
        seen << QStringLiteral("%1,%2 %3x%4").arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(geometry.height());
        if (geometry.height() < 80 && geometry.width() > 200 && geometry.top() >= area.bottom() - 10)
            bar = geometry;
    }
    QVERIFY2(bar.isValid(), qPrintable(seen.join(QLatin1Char(' '))));
    clickAt(display, QPoint(bar.right() - 50, bar.center().y()));
    QVERIFY2(waitFor([&] { return !isPattern(pattern.rootImage(), kHiddenCentre - QPoint(10, 0)); }, 10000),
             qPrintable(zorbel.log()));
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestDeskBarX11)
#include "test_deskbar_x11.moc"
