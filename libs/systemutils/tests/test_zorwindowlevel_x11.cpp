// Window levels on the test display.

#include "zorwindowlevel.h"
#include "zorwindowlevel_p.h"

#include "zorprocesspause.h"

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"
#include "zortesttime.h"

#include <QColorDialog>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace {

std::unique_ptr<QWidget> shownWindow(QRect geometry)
{
    auto w = std::make_unique<QWidget>();
    w->setGeometry(geometry);
    w->show();
    return w;
}

// A capture and its toolbar with their levels, stacked by them. Neither
// takes the keyboard: a raise that activated one would make it a window the
// user works in, which is lifted over the others.
std::unique_ptr<QWidget> shownFocuslessWindow(QRect geometry)
{
    auto w = std::make_unique<QWidget>();
    w->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setGeometry(geometry);
    w->show();
    return w;
}

struct LeveledPair {
    std::unique_ptr<QWidget> capture = shownFocuslessWindow({100, 100, 300, 300});
    std::unique_ptr<QWidget> toolbar = shownFocuslessWindow({150, 150, 300, 300});
};

// The window manager answers slowly on a loaded machine.
constexpr int kWindowManagerTimeoutMs = 15000;

} // namespace

class TestZorWindowLevelX11 : public QObject
{
    Q_OBJECT
private slots:
    void levelTable_data();
    void levelTable();
    void hiddenDialogGetsItsLevelAsItShows();
    void loweringGivesLevelZero();
    void raisedWindowAsksToStayAbove();
    void higherLevelStaysAboveAfterWindowManagerRaise();
    void slowWindowManagerIsAskedOnceAndSettles();
    void toggleAtPoint();
    void topmostMeansLevelAboveZero_data();
    void topmostMeansLevelAboveZero();
    void autoRaisedColorDialogStartsMonitor();
    void monitorSurvivesDestroyedKnownWindow();
    void activatedDialogRisesToNotificationLevel();

private:
    bool hasAboveState(QWidget *w);
    bool captureAboveToolbar(const LeveledPair &pair);
    bool settledOrder(const LeveledPair &pair);
    void showLeveledPair(LeveledPair &pair);
    void askToRaise(QWidget *w);
    ZorXcbConnection m_conn;
};

bool TestZorWindowLevelX11::hasAboveState(QWidget *w)
{
    const std::vector<xcb_atom_t> atoms = zorInternAtoms(m_conn.get(), {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"});
    return zorGetCardinals(m_conn.get(), xcb_window_t(w->winId()), atoms[0], XCB_ATOM_ATOM).contains(atoms[1]);
}

void TestZorWindowLevelX11::levelTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("level");
    QTest::newRow("default") << 0 << 25;
    QTest::newRow("eight") << 8 << 25;
    QTest::newRow("minus one") << -1 << 25;
    QTest::newRow("toolbar") << 1 << 26;
    QTest::newRow("dialog") << 2 << 103;
    QTest::newRow("screenshot") << 5 << 102;
    QTest::newRow("pin group") << 6 << 103;
    QTest::newRow("seven") << 7 << 26;
}

void TestZorWindowLevelX11::levelTable()
{
    QFETCH(int, type);
    QFETCH(int, level);
    QCOMPARE(ZorWinLevel(ZorWindowType(type)), level);
}

// A dialog not shown yet gets the level it asked for last as it shows, not
// before (its window is not made early) and not after (the window manager
// maps it in its layer); a shown one at once.
void TestZorWindowLevelX11::hiddenDialogGetsItsLevelAsItShows()
{
    QDialog dialog;
    QPointer<QPushButton> button = new QPushButton(QStringLiteral("Save"), &dialog);
    SetWindowTopmost(&dialog, true, ToolBar);
    SetWindowTopmost(&dialog, true, Dialog);
    QCoreApplication::processEvents();
    QCOMPARE(GetWindowLevel(&dialog), 0);
    QVERIFY(!dialog.testAttribute(Qt::WA_WState_Created));
    dialog.show();
    QCOMPARE(GetWindowLevel(&dialog), 103);
    ZOR_TRY_VERIFY(hasAboveState(&dialog));

    SetWindowTopmost(&dialog, true, ToolBar);
    QCOMPARE(GetWindowLevel(&dialog), 26);
    dialog.hide();
    SetWindowTopmost(&dialog, false, ToolBar);
    QCoreApplication::processEvents();
    QCOMPARE(GetWindowLevel(&dialog), 26);
    dialog.show();
    QCOMPARE(GetWindowLevel(&dialog), 0);
    QVERIFY(button);

    // A dialog destroyed before it shows is left alone.
    auto *gone = new QDialog;
    SetWindowTopmost(gone, true, Dialog);
    delete gone;
    QCoreApplication::processEvents();
}

void TestZorWindowLevelX11::loweringGivesLevelZero()
{
    auto w = shownWindow({10, 10, 100, 100});
    SetWindowTopmost(w.get(), true, ScreenShot);
    QCOMPARE(GetWindowLevel(w.get()), 102);
    SetWindowTopmost(w.get(), false, ScreenShot);
    QCOMPARE(GetWindowLevel(w.get()), 0);
    SetWindowTopmost(nullptr, true, ScreenShot);
}

void TestZorWindowLevelX11::raisedWindowAsksToStayAbove()
{
    auto w = shownWindow({20, 20, 100, 100});
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    SetWindowTopmost(w.get(), true, Default);
    ZOR_TRY_VERIFY(hasAboveState(w.get()));
    // Kept over hide and show.
    w->hide();
    const auto managed = [this, &w] {
        return zorClientStacking(m_conn.get(), m_conn.root()).contains(xcb_window_t(w->winId()));
    };
    ZOR_TRY_VERIFY(!managed());
    w->show();
    ZOR_TRY_VERIFY(managed());
    ZOR_TRY_VERIFY(hasAboveState(w.get()));
    SetWindowTopmost(w.get(), false, Default);
    ZOR_TRY_VERIFY(!hasAboveState(w.get()));
}

bool TestZorWindowLevelX11::captureAboveToolbar(const LeveledPair &pair)
{
    const QVector<xcb_window_t> stacking = zorClientStacking(m_conn.get(), m_conn.root());
    return stacking.indexOf(xcb_window_t(pair.capture->winId())) > stacking.indexOf(xcb_window_t(pair.toolbar->winId()));
}

// Restacking moves one window at a time, so a single look can land between
// two steps: the order counts once it holds across a pause.
bool TestZorWindowLevelX11::settledOrder(const LeveledPair &pair)
{
    if (!captureAboveToolbar(pair))
        return false;
    zorTestPause(200);
    return captureAboveToolbar(pair);
}

void TestZorWindowLevelX11::showLeveledPair(LeveledPair &pair)
{
    QVERIFY(QTest::qWaitForWindowExposed(pair.capture.get()));
    QVERIFY(QTest::qWaitForWindowExposed(pair.toolbar.get()));
    SetWindowTopmost(pair.capture.get(), true, ScreenShot);
    SetWindowTopmost(pair.toolbar.get(), true, ToolBar);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(settledOrder(pair), kWindowManagerTimeoutMs);
}

// Asks the window manager to raise a window over the others, as a click on
// it or its own program would.
void TestZorWindowLevelX11::askToRaise(QWidget *w)
{
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(m_conn.get(), xcb_window_t(w->winId()), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(m_conn.get());
}

void TestZorWindowLevelX11::higherLevelStaysAboveAfterWindowManagerRaise()
{
    LeveledPair pair;
    showLeveledPair(pair);
    if (QTest::currentTestFailed())
        return;
    const int before = zorLevelRestackCount();
    askToRaise(pair.toolbar.get());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(zorLevelRestackCount() > before, kWindowManagerTimeoutMs);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(settledOrder(pair), kWindowManagerTimeoutMs);
}

void TestZorWindowLevelX11::slowWindowManagerIsAskedOnceAndSettles()
{
    const pid_t windowManager = pid_t(qEnvironmentVariableIntValue("ZORBEL_TEST_WM_PID"));
    if (windowManager <= 0)
        QSKIP("The test session names no window manager process (ZORBEL_TEST_WM_PID)");
    LeveledPair pair;
    showLeveledPair(pair);
    if (QTest::currentTestFailed())
        return;
    const xcb_atom_t stackingAtom = zorInternAtom(m_conn.get(), "_NET_CLIENT_LIST_STACKING");
    int before = 0;
    {
        ProcessPause pause(windowManager);
        QVERIFY(pause.stopped());
        // The raise reaches the window manager, which has published its new
        // list (the toolbar on top) and then stalls before doing anything else.
        askToRaise(pair.toolbar.get());
        QVector<xcb_window_t> raised = zorClientStacking(m_conn.get(), m_conn.root());
        raised.removeAll(xcb_window_t(pair.toolbar->winId()));
        raised.append(xcb_window_t(pair.toolbar->winId()));
        before = zorLevelRestackCount();
        xcb_change_property(m_conn.get(), XCB_PROP_MODE_REPLACE, m_conn.root(), stackingAtom, XCB_ATOM_WINDOW, 32,
                            uint32_t(raised.size()), raised.constData());
        xcb_flush(m_conn.get());
        ZOR_TRY_VERIFY_WITH_TIMEOUT(zorLevelRestackCount() > before, kWindowManagerTimeoutMs);
        // Requests the window manager has not read yet are not sent again: a
        // pause in which no second one follows. Not on the time scale: it
        // stays inside the 1.5 s the keeper waits for an answer before it asks
        // again.
        QTest::qWait(400);
        QCOMPARE(zorLevelRestackCount(), before + 1);
    }
    // Once it runs again it works through its queue; the order then holds.
    ZOR_TRY_VERIFY_WITH_TIMEOUT(settledOrder(pair), kWindowManagerTimeoutMs);
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < zorTestCeiling(1000)) {
        QVERIFY2(captureAboveToolbar(pair), "the order came undone after it had settled");
        QTest::qWait(20);
    }
}

void TestZorWindowLevelX11::toggleAtPoint()
{
    auto pin = shownWindow({600, 300, 120, 80});
    QVERIFY(QTest::qWaitForWindowExposed(pin.get()));
    const QPoint inside = pin->frameGeometry().center();
    QVERIFY(toggleWindowTopmostAtPoint(inside));
    QCOMPARE(GetWindowLevel(pin.get()), 3);
    QVERIFY(!toggleWindowTopmostAtPoint(inside));
    QCOMPARE(GetWindowLevel(pin.get()), 0);
    QVERIFY(!toggleWindowTopmostAtPoint(QPoint(1270, 790)));
}

void TestZorWindowLevelX11::topmostMeansLevelAboveZero_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("topmost");
    QTest::newRow("floating") << 3 << true;
    QTest::newRow("status") << 25 << true;
    QTest::newRow("normal") << 0 << false;
}

void TestZorWindowLevelX11::topmostMeansLevelAboveZero()
{
    QFETCH(int, level);
    QFETCH(bool, topmost);
    QWidget w;
    w.winId();
    zorApplyWindowLevel(w.windowHandle(), level);
    QCOMPARE(IsWindowsTopmost(&w, Default), topmost);
    QVERIFY(!IsWindowsTopmost(nullptr, Default));
    QWidget noNative;
    QVERIFY(!IsWindowsTopmost(&noNative, Default));
}

void TestZorWindowLevelX11::autoRaisedColorDialogStartsMonitor()
{
    setAutoDialogTopmost(true);
    QColorDialog colors;
    colors.setOption(QColorDialog::DontUseNativeDialog);
    colors.show();
    ZOR_TRY_COMPARE(GetWindowLevel(&colors), 103);
    QVERIFY(hasSetWindowLevelMonitor);

    QWidget later;
    later.show();
    ZOR_TRY_COMPARE(GetWindowLevel(&later), 103);

    colors.close();
    QWidget afterClose;
    afterClose.show();
    QVERIFY(QTest::qWaitForWindowExposed(&afterClose));
    QCoreApplication::processEvents();
    QCOMPARE(GetWindowLevel(&afterClose), 0);
    setAutoDialogTopmost(false);
}

void TestZorWindowLevelX11::monitorSurvivesDestroyedKnownWindow()
{
    auto known = std::make_unique<QWidget>();
    known->winId();
    setNewWindowLevelMonitor(true, 26);
    known.reset();
    QWidget fresh;
    fresh.show();
    ZOR_TRY_COMPARE(GetWindowLevel(&fresh), 26);
    setNewWindowLevelMonitor(false, 0);
}

// Also a dialog with widgets of its own: they are not taken for the filter
// that raises it, nor deleted when it goes.
void TestZorWindowLevelX11::activatedDialogRisesToNotificationLevel()
{
    QDialog dialog;
    QPointer<QPushButton> button = new QPushButton(QStringLiteral("OK"), &dialog);
    SetDialogFocusLevelNotification(&dialog, true);
    dialog.show();
    dialog.activateWindow();
    ZOR_TRY_COMPARE(GetWindowLevel(&dialog), 103);

    SetWindowTopmost(&dialog, false, Dialog);
    SetDialogFocusLevelNotification(&dialog, false);
    QVERIFY(button);
    QWidget other;
    other.show();
    other.activateWindow();
    ZOR_TRY_VERIFY(other.isActiveWindow());
    dialog.activateWindow();
    ZOR_TRY_VERIFY(dialog.isActiveWindow());
    QCOMPARE(GetWindowLevel(&dialog), 0);
}

QTEST_MAIN(TestZorWindowLevelX11)
#include "test_zorwindowlevel_x11.moc"
