#include "screencaptureprotection.h"
#include "zorwindowlist.h"
#include "zorforeignwindows_x11.h"
#include "zorfreshwindowid_x11.h"
#include "zortestwindow.h"
#include "zorxcb_x11.h"
#include "zortesttime.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

const WinRect *findTitle(const QList<WinRect> &list, const QString &title)
{
    for (const WinRect &w : list) {
        if (w.title == title)
            return &w;
    }
    return nullptr;
}

// A managed window of "another application": its _NET_WM_PID names init.
struct ForeignWindow
{
    ZorXcbConnection connection;
    xcb_window_t window = XCB_WINDOW_NONE;

    explicit ForeignWindow(bool fullScreen)
    {
        xcb_connection_t *c = connection.get();
        window = zorFreshWindowId(c);
        const uint32_t background = 0x00ff00;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection.root(), 0, 0, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &background);
        const std::vector<xcb_atom_t> atoms =
            zorInternAtoms(c, {"_NET_WM_PID", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_NAME", "UTF8_STRING"});
        const uint32_t pid = 1;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms[0], XCB_ATOM_CARDINAL, 32, 1, &pid);
        if (fullScreen)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms[1], XCB_ATOM_ATOM, 32, 1, &atoms[2]);
        const char wmClass[] = "other\0Other";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof(wmClass), wmClass);
        const QByteArray title("Foreign");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms[3], atoms[4], 8, title.size(), title.constData());
        xcb_map_window(c, window);
        xcb_flush(c);
    }
    ~ForeignWindow()
    {
        xcb_destroy_window(connection.get(), window);
        xcb_flush(connection.get());
    }
};

} // namespace

class TestZorWindowList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void systemWindowsGoLast_data();
    void systemWindowsGoLast();
    void listsWindowWithDetails();
    void listsManyWindowsAsSet();
    void cacheLastsTwoHundredMs();
    void excludedViewsAreLeftOut();
    void notRecordWindowsAreLeftOut();
    void aboveWindowsHaveTheirLayer();
    void windowUnderPoint();
    void activeWindowRect();
    void fullScreenWindowOfAnotherApplication();
    void pixelColour();

private:
    QList<WinRect> freshList(QVector<quint64> excluded = {})
    {
        m_now += 1000;
        return GrapScreenWindows(excluded);
    }
    qint64 m_now = 100000;
};

void TestZorWindowList::initTestCase()
{
    QCoreApplication::setApplicationName("Zorbel");
    zorSetWindowListClock([this] { return m_now; });
}

void TestZorWindowList::cleanupTestCase()
{
    zorSetWindowListClock(nullptr);
}

void TestZorWindowList::systemWindowsGoLast_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("dock and centre last, in order")
        << QStringList{"Notification Center", "a", "Dock", "b"} << QStringList{"a", "b", "Notification Center", "Dock"};
    QTest::newRow("similar names keep their place") << QStringList{"dock", "Dock ", "a"} << QStringList{"dock", "Dock ", "a"};
    QTest::newRow("nothing to move") << QStringList{"a", "b"} << QStringList{"a", "b"};
}

void TestZorWindowList::systemWindowsGoLast()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, expected);
    QList<WinRect> list;
    for (const QString &t : titles)
        list << WinRect{0, 1, t, QString(), QRect()};
    zorMoveSystemWindowsLast(list);
    QStringList result;
    for (const WinRect &w : list)
        result << w.title;
    QCOMPARE(result, expected);
}

void TestZorWindowList::listsWindowWithDetails()
{
    auto window = zorShowTestWindow("Window list probé", QRect(200, 150, 300, 200));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const WinRect *found = nullptr;
    QList<WinRect> list;
    ZOR_TRY_VERIFY((list = freshList(), found = findTitle(list, "Window list probé")) != nullptr
                && found->rect == window->frameGeometry());
    QCOMPARE(found->pid, int(getpid()));
    QCOMPARE(found->ownerName, QString("Zorbel"));
    QCOMPARE(found->layer, 0);
    QVERIFY(found->rect.contains(window->geometry()));
    // Front to back: the newest window is on top.
    QCOMPARE(list.first().title, QString("Window list probé"));
}

void TestZorWindowList::listsManyWindowsAsSet()
{
    QVector<ZorForeignWindowSpec> specs;
    for (int i = 0; i < 50; ++i) {
        ZorForeignWindowSpec spec;
        spec.title = QStringLiteral("Batch window %1 \u00e9\u4e2d").arg(i);
        spec.className = "BatchApp" + QByteArray::number(i);
        spec.pid = uint32_t(4000 + i);
        spec.geometry = QRect(10 + (i % 10) * 120, 10 + (i / 10) * 150, 90 + i, 60 + i % 7);
        spec.above = i % 7 == 3;
        if (i % 7 == 5)
            spec.windowType = "_NET_WM_WINDOW_TYPE_NOTIFICATION";
        else if (i % 7 == 6)
            spec.windowType = "_NET_WM_WINDOW_TYPE_DOCK";
        specs << spec;
    }
    ZorForeignWindows windows(specs);
    QVERIFY(windows.isValid());
    ZOR_TRY_VERIFY(windows.allManaged());
    QList<WinRect> list;
    ZOR_TRY_VERIFY((list = freshList()).size() >= 50
                && std::all_of(specs.begin(), specs.end(), [&](const ZorForeignWindowSpec &spec) {
                       const WinRect *found = findTitle(list, spec.title);
                       return found && found->rect.topLeft() == spec.geometry.topLeft();
                   }));
    for (int i = 0; i < specs.size(); ++i) {
        const ZorForeignWindowSpec &spec = specs.at(i);
        const WinRect *found = findTitle(list, spec.title);
        QVERIFY2(found, qPrintable(spec.title));
        QCOMPARE(found->ownerName, QString::fromLatin1(spec.className));
        QCOMPARE(found->pid, int(spec.pid));
        const int layer = spec.windowType.endsWith("NOTIFICATION") ? ZorWindowLayer::Notification
                          : spec.windowType.endsWith("DOCK")       ? ZorWindowLayer::Dock
                          : spec.above                             ? ZorWindowLayer::Above
                                                                   : ZorWindowLayer::Normal;
        QCOMPARE(found->layer, layer);
        // The frame the window manager drew, its top-left where the window was asked to go.
        QCOMPARE(found->rect, windows.frameOf(windows.windows().at(i)));
        QCOMPARE(found->rect.topLeft(), spec.geometry.topLeft());
        QVERIFY(found->rect.width() >= spec.geometry.width() && found->rect.height() >= spec.geometry.height());
    }
    // Front to back: ordinary windows come after all those kept above them.
    const auto firstNormal = std::find_if(list.begin(), list.end(),
                                          [](const WinRect &w) { return w.layer == ZorWindowLayer::Normal; });
    QVERIFY(std::none_of(firstNormal, list.end(), [](const WinRect &w) { return w.layer == ZorWindowLayer::Above; }));
    QVERIFY(firstNormal != list.begin());
}

void TestZorWindowList::cacheLastsTwoHundredMs()
{
    const QList<WinRect> first = freshList();
    QVERIFY(GrapScreenWindows({}).isSharedWith(first));
    m_now += 199;
    QVERIFY(GrapScreenWindows({}).isSharedWith(first));
    QVERIFY(!GrapScreenWindows({12345}).isSharedWith(first));
    const QList<WinRect> other = GrapScreenWindows({12345});
    m_now += 200;
    QVERIFY(!GrapScreenWindows({12345}).isSharedWith(other));
}

void TestZorWindowList::excludedViewsAreLeftOut()
{
    auto window = zorShowTestWindow("Excluded probe", QRect(100, 100, 200, 100));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ZOR_TRY_VERIFY(findTitle(freshList(), "Excluded probe"));
    QVERIFY(!findTitle(freshList({quint64(window->winId())}), "Excluded probe"));
}

void TestZorWindowList::notRecordWindowsAreLeftOut()
{
    auto hidden = zorShowTestWindow("Not recorded", QRect(100, 100, 200, 100));
    auto normal = zorShowTestWindow("Recorded", QRect(400, 100, 200, 100));
    QVERIFY(QTest::qWaitForWindowExposed(hidden.get()) && QTest::qWaitForWindowExposed(normal.get()));
    SetWindowNotRecord(hidden.get(), true);
    QVERIFY(GetWindowIsNotRecord(hidden->winId()));
    QVERIFY(!GetWindowIsNotRecord(normal->winId()));
    QVERIFY(!GetWindowIsNotRecord(0));
    ZOR_TRY_VERIFY(findTitle(freshList(), "Recorded"));
    QVERIFY(!findTitle(freshList(), "Not recorded"));
    SetWindowNotRecord(hidden.get(), false);
    QVERIFY(!GetWindowIsNotRecord(hidden->winId()));
    QVERIFY(findTitle(freshList(), "Not recorded"));
    SetWindowNotRecord(nullptr, true); // ignored
}

void TestZorWindowList::aboveWindowsHaveTheirLayer()
{
    auto window = zorShowTestWindow("Above probe", QRect(100, 100, 200, 100), Qt::blue, Qt::Window | Qt::WindowStaysOnTopHint);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const WinRect *found = nullptr;
    QList<WinRect> list;
    ZOR_TRY_VERIFY((list = freshList(), found = findTitle(list, "Above probe")) && found->layer == ZorWindowLayer::Above);
}

void TestZorWindowList::windowUnderPoint()
{
    auto window = zorShowTestWindow("Point probe", QRect(600, 400, 200, 100));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ZOR_TRY_COMPARE(getWindowRectUnderPoint(QPoint(700, 450)), window->frameGeometry());
    const QRect frame = window->frameGeometry();
    QCOMPARE(getWindowRectUnderPoint(frame.bottomRight()), frame);
    // Threads share the one connection and still get whole answers.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                if (getWindowRectUnderPoint(QPoint(700, 450)) != frame)
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
}

void TestZorWindowList::activeWindowRect()
{
    ForeignWindow foreign(false);
    auto window = zorShowTestWindow("Active probe", QRect(300, 300, 200, 100));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ZOR_TRY_VERIFY(window->isActiveWindow());
    // Our own window counts only when it is a tracked one; otherwise the
    // front window of another application answers.
    const WinRect *other = nullptr;
    QList<WinRect> list;
    ZOR_TRY_VERIFY((list = freshList(), other = findTitle(list, "Foreign")) != nullptr);
    ZOR_TRY_COMPARE(getActiveWindowRect(), other->rect);
    window->setProperty("ZorApplicationWindowManager.TrackedWindow", true);
    ZOR_TRY_COMPARE(getActiveWindowRect(), window->frameGeometry());
}

void TestZorWindowList::fullScreenWindowOfAnotherApplication()
{
    const QRect screen(0, 0, 1280, 800);
    auto own = zorShowTestWindow("Own full screen", screen);
    own->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(own.get()));
    ZOR_TRY_COMPARE(own->geometry(), screen);
    QVERIFY(!HasFullScreenWindowOnScreen(screen, {}));
    QVERIFY(!HasFullScreenWindowOnScreen(QRect(), {}));
    own.reset();
    {
        ForeignWindow foreign(true);
        ZOR_TRY_VERIFY(HasFullScreenWindowOnScreen(screen, {}));
        QVERIFY(HasFullScreenWindowOnScreen(screen.adjusted(1, 1, -1, -1), {}));
        QVERIFY(!HasFullScreenWindowOnScreen(QRect(0, 0, 1280, 900), {}));
    }
    ZOR_TRY_VERIFY(!HasFullScreenWindowOnScreen(screen, {}));
}

void TestZorWindowList::pixelColour()
{
    auto window = zorShowTestWindow("Colour probe", QRect(500, 500, 100, 100), QColor(10, 200, 30),
                                    Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ZOR_TRY_COMPARE(GetScreenDevicePixelColor(QPoint(550, 550)), QColor(10, 200, 30));
    ScreenCaptureProtection::instance()->setSuspended(ScreenCaptureProtection::ScreenLocked, true);
    QVERIFY(!GetScreenDevicePixelColor(QPoint(550, 550)).isValid());
    ScreenCaptureProtection::instance()->setSuspended(ScreenCaptureProtection::ScreenLocked, false);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(ScreenCaptureProtection::instance()->isAvailable(), 15000);
    QCOMPARE(GetScreenDevicePixelColor(QPoint(550, 550)), QColor(10, 200, 30));
}

QTEST_MAIN(TestZorWindowList)
#include "test_zorwindowlist.moc"
