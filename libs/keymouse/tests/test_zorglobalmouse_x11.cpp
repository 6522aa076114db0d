// End to end on the test display: synthetic input through XTest reaches the
// global mouse through the real event tap, and a test window shows what the
// desktop let through.

#include "zorglobalmouse.h"
#include "zorkeymouseutils.h"

#include "xtestdesktop.h"
#include "zortesttime.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest>

#include <future>

namespace {

constexpr int kCtrlDrag = 0x04000000 | 0x80;

class PressCounter : public QWidget
{
public:
    int presses = 0;
    int releases = 0;
    QPoint lastPress;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        lastPress = event->globalPos();
    }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

} // namespace

class TestZorGlobalMouseX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void desktopInput_data();
    void desktopInput();
    void stalledGuiThreadNeverFreezesPointer();
    void pollWorkerSeesHeldCombination();
    void nudgeMovesCursorByOnePixel_data();
    void nudgeMovesCursorByOnePixel();

private:
    QPoint inWindow(int dx, int dy) const { return m_window->geometry().topLeft() + QPoint(dx, dy); }

    std::unique_ptr<XTestDesktop> m_desktop;
    std::unique_ptr<PressCounter> m_window;
    std::unique_ptr<ZorGloabalMouse> m_mouse;
};

void TestZorGlobalMouseX11::initTestCase()
{
    m_desktop = std::make_unique<XTestDesktop>();
    QVERIFY(m_desktop->isValid());
}

void TestZorGlobalMouseX11::init()
{
    m_window = std::make_unique<PressCounter>();
    m_window->setGeometry(200, 200, 300, 200);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_mouse = std::make_unique<ZorGloabalMouse>();
    m_mouse->onSettingChanged({kCtrlDrag});
    m_desktop->move(inWindow(10, 10));
    ZOR_TRY_COMPARE(QCursor::pos(), inWindow(10, 10));
}

void TestZorGlobalMouseX11::cleanup()
{
    m_desktop->control(false);
    m_mouse.reset();
    m_window.reset();
}

void TestZorGlobalMouseX11::desktopInput_data()
{
    QTest::addColumn<bool>("holdControl");
    QTest::addColumn<bool>("drag");
    QTest::addColumn<int>("drags");
    QTest::addColumn<int>("windowPresses");
    QTest::newRow("control drag is swallowed") << true << true << 1 << 0;
    QTest::newRow("control click is replayed") << true << false << 0 << 1;
    QTest::newRow("plain click reaches the window") << false << false << 0 << 1;
}

void TestZorGlobalMouseX11::desktopInput()
{
    QFETCH(bool, holdControl);
    QFETCH(bool, drag);
    QFETCH(int, drags);
    QFETCH(int, windowPresses);

    QSignalSpy start(m_mouse.get(), &ZorGloabalMouse::sigGlobalMouseDragStart);
    QSignalSpy move(m_mouse.get(), &ZorGloabalMouse::sigGlobalMouseDragMove);
    QSignalSpy release(m_mouse.get(), &ZorGloabalMouse::sigGlobalMouseDragRelease);
    const QPoint pressPos = inWindow(50, 60);
    const QPoint endPos = inWindow(120, 90);

    m_desktop->move(pressPos);
    if (holdControl) {
        m_desktop->control(true);
        ZOR_TRY_COMPARE(m_mouse->state(), 1);
    }
    m_desktop->button(true);
    if (holdControl)
        ZOR_TRY_COMPARE(m_mouse->state(), 2);
    if (drag) {
        m_desktop->move(endPos);
        ZOR_TRY_VERIFY(!move.isEmpty());
        ZOR_TRY_COMPARE(move.last()[1].toPoint(), endPos);
    }
    m_desktop->button(false);
    ZOR_TRY_COMPARE(release.count(), drags);
    ZOR_TRY_COMPARE(m_window->presses, windowPresses);
    ZOR_TRY_COMPARE(m_window->releases, windowPresses);
    QCOMPARE(start.count(), drags);
    if (drags) {
        QCOMPARE(start[0][0].toInt(), kCtrlDrag);
        QCOMPARE(start[0][1].toPoint(), pressPos);
        QCOMPARE(release[0][1].toPoint(), endPos);
    } else {
        QCOMPARE(m_window->lastPress, pressPos);
    }
    if (holdControl)
        m_desktop->control(false);
    ZOR_TRY_COMPARE(m_mouse->hookType(), int(ZorHookModifierKeys));
    // A plain click after the case: once it arrives, every earlier press the
    // window could have received has arrived too.
    const QPoint sentinel = inWindow(5, 5);
    m_desktop->move(sentinel);
    m_desktop->button(true);
    m_desktop->button(false);
    ZOR_TRY_COMPARE(m_window->lastPress, sentinel);
    QCOMPARE(m_window->presses, windowPresses + 1);
}

void TestZorGlobalMouseX11::stalledGuiThreadNeverFreezesPointer()
{
    m_desktop->move(inWindow(20, 20));
    m_desktop->control(true);
    ZOR_TRY_COMPARE(m_mouse->hookType(), ZorHookModifierKeys | ZorHookMouseButton | ZorHookMouseMove | ZorHookWheel);

    // The GUI thread blocks while another thread presses and moves: the
    // grab's press must be replayed so that the pointer keeps moving.
    const QPoint target = inWindow(150, 120);
    QTest::ignoreMessage(QtWarningMsg, "[ZorKeyMouseHook::answerFrozenPress] No answer in time, press replayed");
    XTestDesktop *desktop = m_desktop.get();
    auto moved = std::async(std::launch::async, [desktop, target] {
        desktop->button(true);
        desktop->move(target);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < zorTestCeiling(3000)) {
            if (desktop->pointer() == target)
                break;
        }
        const bool reached = desktop->pointer() == target;
        desktop->button(false);
        return reached;
    });
    QVERIFY(moved.get());
    ZOR_TRY_COMPARE(m_window->presses, 1);
}

void TestZorGlobalMouseX11::pollWorkerSeesHeldCombination()
{
    ZorModifierPollWorker worker;
    QSignalSpy enter(&worker, &ZorModifierPollWorker::sigModifierEnter);
    QSignalSpy leave(&worker, &ZorModifierPollWorker::sigModifierLeave);
    worker.start({kCtrlDrag});
    m_desktop->control(true);
    ZOR_TRY_COMPARE(enter.count(), 1);
    m_desktop->control(false);
    ZOR_TRY_COMPARE(leave.count(), 1);
    QCOMPARE(enter.count(), 1);
    worker.stop();
}

void TestZorGlobalMouseX11::nudgeMovesCursorByOnePixel_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("delta");
    QTest::newRow("A") << int(Qt::Key_A) << QPoint(-1, 0);
    QTest::newRow("right") << int(Qt::Key_Right) << QPoint(1, 0);
    QTest::newRow("W") << int(Qt::Key_W) << QPoint(0, -1);
    QTest::newRow("down") << int(Qt::Key_Down) << QPoint(0, 1);
    QTest::newRow("other key stays") << int(Qt::Key_Q) << QPoint(0, 0);
}

void TestZorGlobalMouseX11::nudgeMovesCursorByOnePixel()
{
    QFETCH(int, key);
    QFETCH(QPoint, delta);
    const QPoint start = inWindow(30, 30);
    m_desktop->move(start);
    ZOR_TRY_COMPARE(m_desktop->pointer(), start);
    AdjustMouseByKey(key);
    ZOR_TRY_COMPARE(m_desktop->pointer(), start + delta);
}

QTEST_MAIN(TestZorGlobalMouseX11)
#include "test_zorglobalmouse_x11.moc"
