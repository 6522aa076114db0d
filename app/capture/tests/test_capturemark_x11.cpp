// Annotating a capture end to end, as a user drives the running Zorbel:
// the hot key, a drag for the selection, Shift+1 for the Geometry tool, a
// drag inside the selection, and Return. The clipboard must hold the
// selection's pixels with a 12-pixel outline in the shared annotation
// colour; undone, the rectangle must be gone from the copy. The bar under
// the selection holds the tools; Space hides it. The tool column editor,
// opened from a tool button's drop-down, shows above the capture and takes
// keys and drags; the capture takes the mouse and keys again once it is
// closed. Every step waits for what the screen shows, not for a time.
#include "zorprocesspause.h"
#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QElapsedTimer>
#include <QtTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <memory>

using namespace ZorCaptureDesktop;

namespace {

const QRgb kOutline = qRgb(216, 74, 47);
const QRect kSelection(QPoint(100, 120), QPoint(499, 399));
const QPoint kShapeFrom(160, 180);
const QPoint kShapeTo(400, 330);

// Pixels of the outline colour along the row through the shape's middle,
// near its left edge, in the copied picture.
int outlinePixelsAtLeftEdge(const QImage &copied)
{
    const int y = (kShapeFrom.y() + kShapeTo.y()) / 2 - kSelection.top();
    const int edge = kShapeFrom.x() - kSelection.left();
    int count = 0;
    for (int x = edge - 14; x <= edge + 14; ++x) {
        if (x >= 0 && x < copied.width() && copied.pixel(x, y) == kOutline)
            ++count;
    }
    return count;
}

// Whether a pixel is one of the bar's background: equal to its left
// neighbour where the desktop's pattern (and its dimmed form) changes from
// one pixel to the next, and not the black of a window not painted yet.
bool barBackground(const QImage &screen, int x, int y)
{
    return screen.pixel(x, y) == screen.pixel(x - 1, y) && qGray(screen.pixel(x, y)) > 0;
}

// The bar under the selection: a run of its background.
bool barUnderSelection(const QImage &screen)
{
    const int y = kSelection.bottom() + 36;
    int run = 1;
    for (int x = kSelection.left() + 1; x < kSelection.left() + 200; ++x) {
        run = barBackground(screen, x, y) ? run + 1 : 1;
        if (run >= 12)
            return true;
    }
    return false;
}

// Pixels of the outline colour on the screen along a row clear of the
// shape's handles.
int outlinePixelsOnScreen(const QImage &screen)
{
    const int y = kShapeFrom.y() + 40;
    int count = 0;
    for (int x = kShapeFrom.x() - 14; x <= kShapeFrom.x() + 14; ++x)
        count += screen.pixel(x, y) == kOutline ? 1 : 0;
    return count;
}

// The bar's extent: the longest run of its background along a row above
// its buttons. (-1, -1) while no bar shows.
QPair<int, int> barExtent(const QImage &screen)
{
    const int y = kSelection.bottom() + 21;
    QPair<int, int> longest(-1, -1);
    int run = 1;
    for (int x = 1; x < screen.width(); ++x) {
        run = barBackground(screen, x, y) ? run + 1 : 1;
        if (run >= 6 && run - 1 > longest.second - longest.first)
            longest = qMakePair(x - run + 1, x);
    }
    return longest;
}

// The pointer away from the selection and the bar, where the capture shows
// no cursor magnifier; true once the magnifier's window is gone. A busy
// program takes the move late: a screen read before then still shows the
// magnifier where the drag left it. Where it stood goes to `magnifierWas`:
// the capture paints over it only after its window went.
[[nodiscard]] bool parkPointer(const QByteArray &display, const PatternWindow &pattern,
                               QList<QRect> *magnifierWas = nullptr)
{
    if (magnifierWas)
        *magnifierWas = pattern.markedWindows();
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("40")});
    // A program stalled as the pointer went may keep the magnifier up until
    // the pointer moves again: the user's hand moves it by a pixel.
    QElapsedTimer sinceMove;
    sinceMove.start();
    int nudges = 0;
    return zorWaitFor(
        [&] {
            if (pattern.markedWindows().isEmpty())
                return true;
            if (sinceMove.elapsed() > zorTestCeiling(1000)) {
                run(display, QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(1200 + (++nudges % 2)), QStringLiteral("40")});
                sinceMove.restart();
            }
            return false;
        },
        15000, QStringLiteral("the cursor magnifier gone with the pointer off the selection"));
}

QImage barStrip(const QImage &screen)
{
    return screen.copy(QRect(0, kSelection.bottom() + 10, screen.width(), 60));
}

void key(const QByteArray &display, const QString &name)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

// Viewable override-redirect windows that show something, bottom to top
// (not the input-only strips xfwm4 keeps along the screen's edges).
QList<QPair<xcb_window_t, QRect>> bypassingWindows(xcb_connection_t *conn)
{
    QList<QPair<xcb_window_t, QRect>> windows;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, screen->root), nullptr),
                                       &std::free);
    if (!tree)
        return windows;
    xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, children[i]), nullptr), &std::free);
        if (!attributes || !attributes->override_redirect || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(conn, xcb_get_geometry(conn, children[i]), nullptr),
                                                 &std::free);
        if (geometry)
            windows.append(qMakePair(children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height)));
    }
    return windows;
}

// The bounding box of what changed between two screens above a row, but
// for the `ignored` areas; null when less than a small list's worth changed.
QRect changedAbove(const QImage &before, const QImage &now, int bottom, const QList<QRect> &ignored = {})
{
    QRect box;
    int changed = 0;
    for (int y = 0; y < bottom; ++y) {
        for (int x = 0; x < now.width(); ++x) {
            const auto inIgnored = [&] {
                return std::any_of(ignored.begin(), ignored.end(), [&](const QRect &area) { return area.contains(x, y); });
            };
            if (before.pixel(x, y) != now.pixel(x, y) && !inIgnored()) {
                box |= QRect(x, y, 1, 1);
                ++changed;
            }
        }
    }
    return changed > 2000 ? box : QRect();
}

// The root's children bottom to top.
QList<xcb_window_t> stackingOrder(xcb_connection_t *conn)
{
    QList<xcb_window_t> order;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, screen->root), nullptr),
                                       &std::free);
    if (!tree)
        return order;
    xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        order.append(children[i]);
    return order;
}

// The root's child that holds a window: its frame, or itself when unframed.
xcb_window_t topLevelOf(xcb_connection_t *conn, xcb_window_t window)
{
    for (xcb_window_t w = window; w != XCB_WINDOW_NONE;) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, w), nullptr), &std::free);
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == tree->root)
            return w;
        w = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

const QString kEditorTitle = QStringLiteral("Edit Annotation Toolbar Configuration");

// The editor's (or another window's, by title) window and where it is on
// the screen, once it is mapped.
bool findEditor(const QByteArray &display, xcb_connection_t *conn, xcb_window_t *window, QRect *geometry,
                const QString &title = kEditorTitle)
{
    const QByteArray ids = run(display, QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                title});
    const QList<QByteArray> lines = ids.trimmed().split('\n');
    if (lines.isEmpty() || lines.first().isEmpty())
        return false;
    *window = xcb_window_t(lines.first().trimmed().toULong());
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(conn, xcb_translate_coordinates(conn, *window, screen->root, 0, 0), nullptr),
        &std::free);
    Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(conn, xcb_get_geometry(conn, *window), nullptr),
                                         &std::free);
    if (!origin || !size)
        return false;
    *geometry = QRect(origin->dst_x, origin->dst_y, size->width, size->height);
    return geometry->width() > 0;
}

// A capture with a finished selection and its bar on the screen; what went
// wrong otherwise.
QString openCaptureWithSelection(const QByteArray &display, PatternWindow &pattern)
{
    if (openCaptureByHotKey(display, pattern, 1).isEmpty())
        return QStringLiteral("no capture window");
    // The capture takes input once it has painted: the desktop shows dimmed,
    // neither as it was nor black.
    const QPoint outside(kSelection.left() - 40, kSelection.top() - 40);
    const QRgb original = PatternWindow::colourAt(outside.x(), outside.y());
    const auto dimmed = [&] {
        const QRgb shown = pattern.rootImage().pixel(outside);
        return qGray(shown) > 0 && qGray(shown) < qGray(original);
    };
    QElapsedTimer timer;
    timer.start();
    while (!dimmed() && timer.elapsed() < zorTestCeiling(15000))
        waitWithEvents(50);
    if (!dimmed())
        return QStringLiteral("the capture never painted");
    dragWithMouse(display, kSelection.topLeft(), kSelection.bottomRight());
    timer.restart();
    while (!barUnderSelection(pattern.rootImage()) && timer.elapsed() < zorTestCeiling(15000))
        waitWithEvents(50);
    if (barUnderSelection(pattern.rootImage()))
        return QString();
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    pattern.rootImage().save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_no_bar.png")));
    return QStringLiteral("no bar under the selection");
}

// Windows made on the pattern's connection: the pattern itself.
bool madeOn(xcb_connection_t *conn, xcb_window_t window)
{
    const xcb_setup_t *setup = xcb_get_setup(conn);
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

// The capture's windows: bypassing ones the size of a screen, not the
// pattern (made on this connection) nor the cursor magnifier.
QList<QPair<xcb_window_t, QRect>> captureWindowsOf(xcb_connection_t *conn, PatternWindow &pattern)
{
    QList<QPair<xcb_window_t, QRect>> windows = bypassingWindows(conn);
    const QList<QRect> overlays = pattern.overlayWindows();
    for (int i = windows.size() - 1; i >= 0; --i) {
        if (madeOn(conn, windows.at(i).first) || !overlays.contains(windows.at(i).second))
            windows.removeAt(i);
    }
    return windows;
}

// Whether `window`'s frame stacks above every capture window.
bool stackedAboveAll(xcb_connection_t *conn, xcb_window_t window, const QList<QPair<xcb_window_t, QRect>> &capture)
{
    const QList<xcb_window_t> order = stackingOrder(conn);
    const int at = order.indexOf(topLevelOf(conn, window));
    for (const auto &below : capture) {
        if (order.indexOf(below.first) > at)
            return false;
    }
    return at >= 0;
}

// The pattern as the desktop: below every other window, as a desktop's own
// windows are below the ones the window manager stacks.
bool showPatternAsDesktop(PatternWindow &pattern)
{
    if (!pattern.show())
        return false;
    xcb_connection_t *conn = pattern.connection();
    for (const auto &window : bypassingWindows(conn)) {
        if (madeOn(conn, window.first)) {
            const uint32_t below[] = {XCB_STACK_MODE_BELOW};
            xcb_configure_window(conn, window.first, XCB_CONFIG_WINDOW_STACK_MODE, below);
        }
    }
    xcb_flush(conn);
    return true;
}

int barWidth(const QImage &screen)
{
    const QPair<int, int> extent = barExtent(screen);
    return extent.second - extent.first;
}

// The running program with a capture, a finished selection and the bar;
// what went wrong otherwise.
QString startAndSelect(const QByteArray &display, PatternWindow &pattern, RunningZorbel &zorbel)
{
    if (!zorbel.start(display))
        return QStringLiteral("Zorbel did not start");
    // A hot key while the program still starts could come twice.
    if (!zorbel.waitUntilReady())
        return QStringLiteral("Zorbel never got ready\n") + zorbel.log();
    putOldTextOnClipboard(display);
    const QString failure = openCaptureWithSelection(display, pattern);
    return failure.isEmpty() ? failure : failure + QLatin1Char('\n') + zorbel.log(1500);
}

// Shift+1 picks the rectangle (its button shows checked), and a drag inside
// the selection draws one: at least `outline` pixels of its colour across
// its left edge. What went wrong otherwise.
QString drawRectangle(const QByteArray &display, PatternWindow &pattern, int outline = 11)
{
    const QImage before = barStrip(pattern.rootImage());
    key(display, QStringLiteral("shift+1"));
    QElapsedTimer timer;
    timer.start();
    while (barStrip(pattern.rootImage()) == before && timer.elapsed() < zorTestCeiling(10000))
        waitWithEvents(50);
    if (barStrip(pattern.rootImage()) == before)
        return QStringLiteral("Shift+1 changed nothing on the bar");
    dragWithMouse(display, kShapeFrom, kShapeTo);
    timer.restart();
    while (outlinePixelsOnScreen(pattern.rootImage()) < outline && timer.elapsed() < zorTestCeiling(10000))
        waitWithEvents(50);
    return outlinePixelsOnScreen(pattern.rootImage()) >= outline ? QString() : QStringLiteral("no rectangle drawn");
}

} // namespace

class TestCaptureMarkX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rectangleOnTheCopy_data();
    void rectangleOnTheCopy();
    void columnEditorAboveTheCapture_data();
    void columnEditorAboveTheCapture();
    void printDialogAboveTheCapture();
};

void TestCaptureMarkX11::rectangleOnTheCopy_data()
{
    // Each key after drawing, with what the screen shows once it acted:
    // the outline, and the bar under the selection.
    QTest::addColumn<QStringList>("keysAfterDrawing");
    QTest::addColumn<QList<bool>>("outlineAfterKey");
    QTest::addColumn<QList<bool>>("barAfterKey");
    QTest::addColumn<bool>("outlined");
    QTest::newRow("drawn") << QStringList() << QList<bool>() << QList<bool>() << true;
    QTest::newRow("undone") << QStringList{"ctrl+z"} << QList<bool>{false} << QList<bool>{true} << false;
    QTest::newRow("undone and redone") << QStringList{"ctrl+z", "ctrl+y"} << QList<bool>{false, true}
                                       << QList<bool>{true, true} << true;
    QTest::newRow("bar hidden by space") << QStringList{"space"} << QList<bool>{true} << QList<bool>{false} << true;
}

void TestCaptureMarkX11::rectangleOnTheCopy()
{
    QFETCH(QStringList, keysAfterDrawing);
    QFETCH(QList<bool>, outlineAfterKey);
    QFETCH(QList<bool>, barAfterKey);
    QFETCH(bool, outlined);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(showPatternAsDesktop(pattern));
    RunningZorbel zorbel;
    const QString failure = startAndSelect(display, pattern, zorbel);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The bar holds the seven tool columns and undo.
    if (!parkPointer(display, pattern))
        return;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(barWidth(pattern.rootImage()) > 300, 10000);
    const QString drawn = drawRectangle(display, pattern);
    QVERIFY2(drawn.isEmpty(), qPrintable(drawn));
    for (int i = 0; i < keysAfterDrawing.size(); ++i) {
        key(display, keysAfterDrawing.at(i));
        const bool outline = outlineAfterKey.at(i);
        const bool barShown = barAfterKey.at(i);
        ZOR_TRY_VERIFY_WITH_TIMEOUT((outlinePixelsOnScreen(pattern.rootImage()) >= 11) == outline
                                     && barUnderSelection(pattern.rootImage()) == barShown,
                                 10000);
    }
    const QImage shown = pattern.rootImage();
    key(display, QStringLiteral("Return"));

    QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    copied = copied.convertToFormat(QImage::Format_RGB32);
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    shown.save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_%1_screen.png").arg(tag)));
    copied.save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_%1_clipboard.png").arg(tag)));

    QCOMPARE(copied.size(), kSelection.size());
    const int band = outlinePixelsAtLeftEdge(copied);
    if (outlined)
        QVERIFY2(band >= 11 && band <= 13, qPrintable(QString::number(band)));
    else
        QCOMPARE(band, 0);
    // The inside of the rectangle and the selection outside it keep the desktop's pixels.
    for (const QPoint &point : {(kShapeFrom + kShapeTo) / 2, kSelection.topLeft() + QPoint(20, 20),
                                kSelection.bottomRight() - QPoint(20, 20)}) {
        const QPoint inCopy = point - kSelection.topLeft();
        QCOMPARE(copied.pixel(inCopy), PatternWindow::colourAt(point.x(), point.y()));
    }
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.overlayWindows().isEmpty(), 15000);
    QVERIFY(zorbel.isRunning());
}

void TestCaptureMarkX11::columnEditorAboveTheCapture_data()
{
    QTest::addColumn<bool>("stallAsThePointerParks");
    QTest::newRow("the program answers at once") << false;
    QTest::newRow("the program stalls as the pointer leaves the selection") << true;
}

void TestCaptureMarkX11::columnEditorAboveTheCapture()
{
    QFETCH(bool, stallAsThePointerParks);
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(showPatternAsDesktop(pattern));
    xcb_connection_t *conn = pattern.connection();
    RunningZorbel zorbel;
    const QString failure = startAndSelect(display, pattern, zorbel);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QList<QPair<xcb_window_t, QRect>> captureWindows = captureWindowsOf(conn, pattern);
    QVERIFY(!captureWindows.isEmpty());
    // A busy machine holds the program a while as the pointer goes: the
    // screen shows the magnifier where the drag left it until it runs again.
    std::unique_ptr<ProcessPause> stall;
    QObject stallTimer;
    if (stallAsThePointerParks) {
        stall = std::make_unique<ProcessPause>(pid_t(zorbel.processId()));
        QVERIFY(stall->stopped());
        QTimer::singleShot(zorTestCeiling(1500), &stallTimer, [&stall] { stall.reset(); });
    }
    QList<QRect> magnifierWas;
    if (!parkPointer(display, pattern, &magnifierWas))
        return;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(barWidth(pattern.rootImage()) > 300, 10000);
    const QPair<int, int> barBefore = barExtent(pattern.rootImage());
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);

    // A right click on the first tool button drops down its list above the
    // bar, inside the capture's own window; the button is found by clicking
    // along the bar until the list shows.
    const int barY = kSelection.bottom() + 36;
    const QImage closed = pattern.rootImage();
    closed.save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_bar.png")));
    QRect dropDown;
    for (int x = barBefore.first + 4; x < barBefore.first + 120 && dropDown.isNull(); x += 6) {
        run(display, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(x), QString::number(barY), QStringLiteral("click"),
             QStringLiteral("3")});
        QElapsedTimer timer;
        timer.start();
        while (dropDown.isNull() && timer.elapsed() < zorTestCeiling(800)) {
            const QImage now = pattern.rootImage();
            QVERIFY2(barUnderSelection(now), qPrintable(QStringLiteral("selection lost at x %1").arg(x)));
            dropDown = changedAbove(closed, now, barY - 22, magnifierWas);
            waitWithEvents(20);
        }
    }
    pattern.rootImage().save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_dropdown.png")));
    QVERIFY2(dropDown.width() > 60 && dropDown.height() > 40,
             qPrintable(QStringLiteral("list at %1,%2 %3x%4").arg(dropDown.x()).arg(dropDown.y())
                            .arg(dropDown.width()).arg(dropDown.height())));
    // The list's extent once its painting has settled.
    QElapsedTimer settle;
    settle.start();
    for (QRect previous; previous != dropDown && settle.elapsed() < zorTestCeiling(3000);) {
        previous = dropDown;
        waitWithEvents(50);
        dropDown = changedAbove(closed, pattern.rootImage(), barY - 22, magnifierWas);
    }

    // "Adjust" closes the list at its bottom right.
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(dropDown.right() - 30), QString::number(dropDown.bottom() - 14),
         QStringLiteral("click"), QStringLiteral("1")});
    xcb_window_t editor = XCB_WINDOW_NONE;
    QRect editorRect;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(findEditor(display, conn, &editor, &editorRect), 15000);

    // Its frame stacks above every capture window.
    const auto editorAboveCapture = [&] { return stackedAboveAll(conn, editor, captureWindows); };
    ZOR_TRY_VERIFY_WITH_TIMEOUT(editorAboveCapture(), 10000);
    // It has painted its columns over the capture.
    const QPoint firstColumn = editorRect.topLeft() + QPoint(56, 84);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pattern.rootImage().pixel(firstColumn)
                                 != PatternWindow::colourAt(firstColumn.x(), firstColumn.y()),
                             10000);
    pattern.rootImage().save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_editor.png")));

    // The one-tool column of the numbering badge (the fifth) goes into the
    // recycle area below the columns.
    const QPoint serial = editorRect.topLeft() + QPoint(56 + 4 * 72, 84);
    const QPoint recycle(editorRect.left() + editorRect.width() / 2, editorRect.bottom() - 70);
    QStringList drag{QStringLiteral("mousemove"), QString::number(serial.x()), QString::number(serial.y()),
                     QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int step = 1; step <= 8; ++step) {
        const QPoint at = serial + (recycle - serial) * step / 8;
        drag << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
             << QStringLiteral("sleep") << QStringLiteral("0.05");
    }
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    run(display, QStringLiteral("xdotool"), drag);

    // Escape from the keyboard reaches the editor, which closes.
    key(display, QStringLiteral("Escape"));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!findEditor(display, conn, &editor, &editorRect), 10000);

    // The bar lost the column; the capture is still open and has the keys
    // and the mouse: Shift+1 and a drag draw a rectangle that Return copies.
    if (!parkPointer(display, pattern))
        return;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(barWidth(pattern.rootImage()) < barBefore.second - barBefore.first - 20, 10000);
    pattern.rootImage().save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_after_editor.png")));
    const QString drawn = drawRectangle(display, pattern, 1);
    pattern.rootImage().save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_drawn_after_editor.png")));
    QVERIFY2(drawn.isEmpty(), qPrintable(drawn));
    key(display, QStringLiteral("Return"));
    const QImage copied = waitForClipboardPng(display);
    QVERIFY2(!copied.isNull(), qPrintable(zorbel.log()));
    copied.save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_after_editor_clipboard.png")));
    QCOMPARE(copied.size(), kSelection.size());
    const int band = outlinePixelsAtLeftEdge(copied.convertToFormat(QImage::Format_RGB32));
    QVERIFY2(band > 0, qPrintable(QString::number(band)));
    QVERIFY(zorbel.isRunning());
}

// Pixels of `area` on the screen that are still what `before` showed there,
// and those that are not what `window` (a frame, read on its own) paints
// there; what the two counts and the area are.
struct AreaShown
{
    int asBefore = 0;
    int notTheWindows = 0;
    int pixels = 0;
};

AreaShown compareArea(xcb_connection_t *conn, const QImage &before, const QImage &now, xcb_window_t window,
                      const QRect &windowRect, const QRect &area)
{
    AreaShown shown;
    const QRect inWindow = area.translated(-windowRect.topLeft());
    Reply<xcb_get_image_reply_t> own(
        xcb_get_image_reply(conn,
                            xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(inWindow.x()),
                                          int16_t(inWindow.y()), uint16_t(inWindow.width()),
                                          uint16_t(inWindow.height()), 0xffffffff),
                            nullptr),
        &std::free);
    if (!own || xcb_get_image_data_length(own.get()) < area.width() * area.height() * 4)
        return shown;
    const auto *ownPixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(own.get()));
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QRgb screen = now.pixel(area.x() + x, area.y() + y) & 0xffffff;
            shown.asBefore += screen == (before.pixel(area.x() + x, area.y() + y) & 0xffffff);
            shown.notTheWindows += screen != (ownPixels[y * area.width() + x] & 0xffffff);
            ++shown.pixels;
        }
    }
    return shown;
}

// The last of the clients in the window manager's stacking list.
xcb_window_t topClient(xcb_connection_t *conn)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    static const char name[] = "_NET_CLIENT_LIST_STACKING";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(sizeof(name) - 1), name), nullptr), &std::free);
    if (!atom)
        return XCB_WINDOW_NONE;
    Reply<xcb_get_property_reply_t> list(
        xcb_get_property_reply(conn, xcb_get_property(conn, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1024), nullptr),
        &std::free);
    const int count = list ? xcb_get_property_value_length(list.get()) / 4 : 0;
    return count > 0 ? static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()))[count - 1]
                     : xcb_window_t(XCB_WINDOW_NONE);
}

// Ctrl+P in a capture: the print dialog is mapped above the capture's
// windows, and the user's click on its Cancel button reaches it (it closes;
// the capture stays for another action). Runs under openbox and under xfwm4
// with its compositor.
void TestCaptureMarkX11::printDialogAboveTheCapture()
{
    const QByteArray display = qgetenv("DISPLAY");
    QVERIFY(!display.isEmpty());
    PatternWindow pattern(display);
    QVERIFY(showPatternAsDesktop(pattern));
    xcb_connection_t *conn = pattern.connection();
    RunningZorbel zorbel;
    const QString failure = startAndSelect(display, pattern, zorbel);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QList<QPair<xcb_window_t, QRect>> captureWindows = captureWindowsOf(conn, pattern);
    QVERIFY(!captureWindows.isEmpty());
    if (!parkPointer(display, pattern))
        return;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(barWidth(pattern.rootImage()) > 300, 10000);

    // The pointer where the dialog will open; the magnifier beside it.
    run(display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("560"), QStringLiteral("330")});
    const QImage captureShown = settledRootImage(pattern);
    key(display, QStringLiteral("ctrl+p"));
    const QString title = QStringLiteral("^Print ScreenShot$");
    xcb_window_t dialog = XCB_WINDOW_NONE;
    QRect dialogRect;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(findEditor(display, conn, &dialog, &dialogRect, title), 15000);
    const auto dialogAboveCapture = [&] { return stackedAboveAll(conn, dialog, captureWindows); };
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    const bool above = QTest::qWaitFor(dialogAboveCapture, zorTestCeiling(10000));
    settledRootImage(pattern).save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_print_dialog.png")));
    QVERIFY2(above, "the print dialog is below the capture");

    // Nothing of the capture covers the dialog with its frame (title, move,
    // close), also with the pointer on its title: the magnifier is gone.
    const xcb_window_t frame = topLevelOf(conn, dialog);
    Reply<xcb_get_geometry_reply_t> frameGeometry(xcb_get_geometry_reply(conn, xcb_get_geometry(conn, frame), nullptr),
                                                  &std::free);
    QVERIFY(frameGeometry);
    const QRect frameRect(frameGeometry->x, frameGeometry->y, frameGeometry->width, frameGeometry->height);
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(frameRect.center().x()), QString::number(frameRect.top() + 8)});
    settledRootImage(pattern).save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_print_dialog_title.png")));
    const QList<xcb_window_t> order = stackingOrder(conn);
    QStringList covering;
    for (const auto &window : bypassingWindows(conn)) {
        const QRect over = window.second & frameRect;
        if (madeOn(conn, window.first) || over.isEmpty() || order.indexOf(window.first) < order.indexOf(frame))
            continue;
        covering << QStringLiteral("0x%1 %2x%3 at %4,%5 (%6 px of the dialog)")
                        .arg(window.first, 0, 16)
                        .arg(window.second.width())
                        .arg(window.second.height())
                        .arg(window.second.x())
                        .arg(window.second.y())
                        .arg(over.width() * over.height());
    }
    QVERIFY2(covering.isEmpty(), qPrintable(QStringLiteral("%1: over the dialog's frame %2x%3 at %4,%5: ")
                                                .arg(QString::fromLatin1(qgetenv("ZORBEL_TEST_WM")))
                                                .arg(frameRect.width())
                                                .arg(frameRect.height())
                                                .arg(frameRect.x())
                                                .arg(frameRect.y())
                                            + covering.join(QStringLiteral("; "))));

    // What the screen shows of the frame's title bar is the frame's own
    // picture, not the frozen capture nor the magnifier left over it.
    const QRect titleBar(frameRect.left(), frameRect.top(), frameRect.width(), dialogRect.top() - frameRect.top());
    QVERIFY2(titleBar.height() > 4, qPrintable(QStringLiteral("a title bar %1 px high").arg(titleBar.height())));
    AreaShown bar;
    const bool titleShown = QTest::qWaitFor([&] {
        bar = compareArea(conn, captureShown, pattern.rootImage(), frame, frameRect, titleBar);
        return bar.pixels > 0 && bar.asBefore * 50 < bar.pixels && bar.notTheWindows * 50 < bar.pixels;
    }, zorTestCeiling(kZorTestWaitMs));
    if (!titleShown)
        pattern.rootImage().save(QDir(artifacts).filePath(QStringLiteral("capture_mark_x11_print_dialog_covered.png")));
    QVERIFY2(titleShown,
             qPrintable(QStringLiteral("%1: of the %2 pixels of the dialog's title bar %3 are the capture's as "
                                       "before, %4 not the frame's")
                            .arg(QString::fromLatin1(qgetenv("ZORBEL_TEST_WM")))
                            .arg(bar.pixels)
                            .arg(bar.asBefore)
                            .arg(bar.notTheWindows)));
    // The window manager holds the dialog above every other window of ours.
    QCOMPARE(topClient(conn), dialog);

    // Cancel is the last button at the dialog's bottom right.
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(dialogRect.right() - 50),
         QString::number(dialogRect.bottom() - 24), QStringLiteral("click"), QStringLiteral("1")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!findEditor(display, conn, &dialog, &dialogRect, title), 15000);
    // The capture is still open for another action.
    QVERIFY(barUnderSelection(pattern.rootImage()));
}

QTEST_MAIN(TestCaptureMarkX11)
#include "test_capturemark_x11.moc"
