// The long screenshot's message boxes on the real X server with its window
// manager: after failed matching, the box must be on the screen, clear of
// the preview strip (an override-redirect window, over every managed one)
// and stacked above it.

#include "syntheticpageport.h"

#include "zorsettings.h"

#include "longshotwindow.h"
#include "zorbelicon.h"
#include "zordialoganswer.h"
#include "zorlocalstorage.h"
#include "zorlongshottestpage.h"
#include "zortesttime.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <memory>

namespace {

constexpr int kWidth = 300;

const QImage &page()
{
    static const QImage rendered = ZorLongShotTestPage::renderPage(kWidth, 4000, 11);
    return rendered;
}

// The child of the root window that holds window (its frame, when a
// window manager framed it), and its place in the stacking order of the
// root's children, bottom first; -1 when not found.
int stackingPlace(xcb_connection_t *c, xcb_window_t window)
{
    xcb_window_t root = XCB_NONE;
    xcb_window_t current = window;
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr);
        if (!tree)
            return -1;
        root = tree->root;
        const xcb_window_t parent = tree->parent;
        free(tree);
        if (parent == root || parent == XCB_NONE)
            break;
        current = parent;
    }
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return -1;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    int place = -1;
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (children[i] == current)
            place = i;
    }
    free(tree);
    return place;
}

bool stackedAbove(const QWidget *upper, const QWidget *lower)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const int up = stackingPlace(c, xcb_window_t(upper->winId()));
    const int down = stackingPlace(c, xcb_window_t(lower->winId()));
    xcb_disconnect(c);
    return up >= 0 && down >= 0 && up > down;
}

} // namespace

class TestLongShotBoxX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void matchFailedBoxClearsTheStrip_data();
    void matchFailedBoxClearsTheStrip();
    void stripCoversOnlyItsPicture();

private:
    void tickAt(LongShotWindow *window, int top)
    {
        state.top = top;
        window->onTimeOut();
    }

    SyntheticPagePort::State state;
    std::unique_ptr<QTemporaryDir> store;
};

void TestLongShotBoxX11::initTestCase()
{
    store = std::make_unique<QTemporaryDir>();
    LocalStorage.init(QDir(store->path()).filePath(QStringLiteral("LocalStorage.data")));
    ZorbelIcon::Init();
    gSet.screenshotAfterLongShotInitAction = 0;
    LocalStorage.set(QStringLiteral("LongShot.MatchFailWarningNoAsk"), false);
}

void TestLongShotBoxX11::matchFailedBoxClearsTheStrip_data()
{
    QTest::addColumn<QRect>("shot");
    QTest::newRow("middle of the screen") << QRect(470, 150, kWidth, 500);
    QTest::newRow("right edge") << QRect(1280 - kWidth - 10, 120, kWidth, 560);
    QTest::newRow("left edge") << QRect(10, 100, kWidth, 600);
    QTest::newRow("full height") << QRect(420, 10, kWidth, 780);
}

// The box after 3 s of failed matching: on the screen, clear of the strip
// (an override-redirect window, over every managed one) and stacked above
// it, so that its text and button can be seen.
void TestLongShotBoxX11::matchFailedBoxClearsTheStrip()
{
    QFETCH(QRect, shot);
    state = SyntheticPagePort::State();
    state.page = page();
    QPointer<LongShotWindow> window = new LongShotWindow(shot, std::make_unique<SyntheticPagePort>(&state));
    window->show();
    window->startStop();
    tickAt(window, 100);
    QVERIFY(window->getImagePreview());
    QVERIFY(QTest::qWaitForWindowExposed(window->getImagePreview()));

    QRect box;
    QRect strip;
    bool above = false;
    QImage screenShot;
    bool shown = false;
    zorAnswerNextDialog([&](QDialog *dialog) {
        shown = QTest::qWaitForWindowExposed(dialog, zorTestCeiling(kZorTestWaitMs));
        // Read once the box is placed clear of the strip and stacked above
        // it, or as it is at the ceiling.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        static_cast<void>(QTest::qWaitFor(
            [&] {
                box = dialog->frameGeometry();
                strip = window->getImagePreview()->shownGeometry();
                above = stackedAbove(dialog, window->getImagePreview());
                return !box.intersects(strip) && screen.contains(box) && above;
            },
            zorTestCeiling(kZorTestWaitMs)));
        screenShot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        dialog->accept();
    });
    const qint64 start = state.now;
    // A dark picture matches no place of the light page.
    state.fixedFrame = QImage(kWidth, shot.height(), QImage::Format_RGB32);
    state.fixedFrame.fill(QColor(40, 40, 40));
    window->onTimeOut();
    state.now = start + 3000;
    window->onTimeOut();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(shown, 8000);
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString artifact = QStringLiteral("longshot-match-failed-%1.png").arg(name);
    QVERIFY(screenShot.save(ZorLongShotTestPage::artifactPath(artifact)));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(!box.intersects(strip), qPrintable(QStringLiteral("box %1,%2 %3x%4 over the strip %5,%6 %7x%8")
                                                    .arg(box.x())
                                                    .arg(box.y())
                                                    .arg(box.width())
                                                    .arg(box.height())
                                                    .arg(strip.x())
                                                    .arg(strip.y())
                                                    .arg(strip.width())
                                                    .arg(strip.height())));
    QVERIFY2(screen.contains(box), qPrintable(QStringLiteral("box %1,%2 %3x%4 off the screen")
                                                  .arg(box.x())
                                                  .arg(box.y())
                                                  .arg(box.width())
                                                  .arg(box.height())));
    QVERIFY(above);
    delete window;
}

// The strip's window spans the screen's height; the X server must know it
// only where it paints, or it hides and blocks what lies in its column
// (the bar below a tall rectangle, a box).
void TestLongShotBoxX11::stripCoversOnlyItsPicture()
{
    state = SyntheticPagePort::State();
    state.page = page();
    QPointer<LongShotWindow> window =
        new LongShotWindow(QRect(470, 150, kWidth, 400), std::make_unique<SyntheticPagePort>(&state));
    window->show();
    window->startStop();
    tickAt(window, 100);
    LongImagePreview *strip = window->getImagePreview();
    QVERIFY(strip);
    QVERIFY(QTest::qWaitForWindowExposed(strip));
    // The shape as the X server knows it.
    const auto serverShape = [strip] {
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        QRegion shape;
        xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
            c, xcb_shape_get_rectangles(c, xcb_window_t(strip->winId()), XCB_SHAPE_SK_BOUNDING), nullptr);
        if (reply) {
            const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(reply);
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
                shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
            free(reply);
        }
        xcb_disconnect(c);
        return shape;
    };
    const QRect shown = strip->shownGeometry().translated(-strip->geometry().topLeft());
    QVERIFY(strip->height() > shown.height());
    ZOR_TRY_COMPARE(serverShape(), QRegion(shown));
    // 400 rows of the rectangle show, with their border, beside it.
    QVERIFY(shown.height() < 420);
    delete window;
}

QTEST_MAIN(TestLongShotBoxX11)
#include "test_longshot_box_x11.moc"
