// Window levels on the test display (openbox).

#include "zorwindowlevel.h"
#include "zorwindowlevel_p.h"

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"

#include <QColorDialog>
#include <QDialog>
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

} // namespace

class TestZorWindowLevelX11 : public QObject
{
    Q_OBJECT
private slots:
    void levelTable_data();
    void levelTable();
    void hiddenDialogIsRaisedAfterEventLoop();
    void loweringGivesLevelZero();
    void raisedWindowAsksToStayAbove();
    void higherLevelStaysAboveAfterWindowManagerRaise();
    void toggleAtPoint();
    void topmostMeansLevelAboveZero_data();
    void topmostMeansLevelAboveZero();
    void autoRaisedColorDialogStartsMonitor();
    void monitorSurvivesDestroyedKnownWindow();
    void activatedDialogRisesToNotificationLevel();

private:
    bool hasAboveState(QWidget *w);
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

void TestZorWindowLevelX11::hiddenDialogIsRaisedAfterEventLoop()
{
    QDialog dialog;
    SetWindowTopmost(&dialog, true, Dialog);
    QCOMPARE(GetWindowLevel(&dialog), 0);
    QTRY_COMPARE(GetWindowLevel(&dialog), 103);

    dialog.show();
    SetWindowTopmost(&dialog, true, ToolBar);
    QCOMPARE(GetWindowLevel(&dialog), 26);

    // A dialog destroyed before the deferred call runs is left alone.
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
    QTRY_VERIFY(hasAboveState(w.get()));
    // Kept over hide and show.
    w->hide();
    const auto managed = [this, &w] {
        return zorClientStacking(m_conn.get(), m_conn.root()).contains(xcb_window_t(w->winId()));
    };
    QTRY_VERIFY(!managed());
    w->show();
    QTRY_VERIFY(managed());
    QTRY_VERIFY(hasAboveState(w.get()));
    SetWindowTopmost(w.get(), false, Default);
    QTRY_VERIFY(!hasAboveState(w.get()));
}

void TestZorWindowLevelX11::higherLevelStaysAboveAfterWindowManagerRaise()
{
    // The window manager answers slowly on a loaded machine.
    constexpr int kWindowManagerTimeoutMs = 15000;
    auto capture = shownWindow({100, 100, 300, 300});
    auto toolbar = shownWindow({150, 150, 300, 300});
    QVERIFY(QTest::qWaitForWindowExposed(capture.get()));
    QVERIFY(QTest::qWaitForWindowExposed(toolbar.get()));
    SetWindowTopmost(capture.get(), true, ScreenShot);
    SetWindowTopmost(toolbar.get(), true, ToolBar);
    const auto order = [this, &capture, &toolbar] {
        const QVector<xcb_window_t> stacking = zorClientStacking(m_conn.get(), m_conn.root());
        return stacking.indexOf(xcb_window_t(capture->winId())) > stacking.indexOf(xcb_window_t(toolbar->winId()));
    };
    // Restacking moves one window at a time, so a single look can land
    // between two steps: the order counts once it holds across a pause.
    const auto settledOrder = [&order] {
        if (!order())
            return false;
        QTest::qWait(200);
        return order();
    };
    QTRY_VERIFY_WITH_TIMEOUT(settledOrder(), kWindowManagerTimeoutMs);

    // Someone asks the window manager to raise the toolbar over the capture.
    const int before = zorLevelRestackCount();
    zorSendRootMessage(m_conn.get(), m_conn.root(), xcb_window_t(toolbar->winId()),
                       zorInternAtom(m_conn.get(), "_NET_RESTACK_WINDOW"), {2, 0, XCB_STACK_MODE_ABOVE, 0, 0});
    xcb_flush(m_conn.get());
    QTRY_VERIFY_WITH_TIMEOUT(zorLevelRestackCount() > before, kWindowManagerTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(settledOrder(), kWindowManagerTimeoutMs);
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
    QTRY_COMPARE(GetWindowLevel(&colors), 103);
    QVERIFY(hasSetWindowLevelMonitor);

    QWidget later;
    later.show();
    QTRY_COMPARE(GetWindowLevel(&later), 103);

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
    QTRY_COMPARE(GetWindowLevel(&fresh), 26);
    setNewWindowLevelMonitor(false, 0);
}

void TestZorWindowLevelX11::activatedDialogRisesToNotificationLevel()
{
    QDialog dialog;
    SetDialogFocusLevelNotification(&dialog, true);
    dialog.show();
    dialog.activateWindow();
    QTRY_COMPARE(GetWindowLevel(&dialog), 103);

    SetWindowTopmost(&dialog, false, Dialog);
    SetDialogFocusLevelNotification(&dialog, false);
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    dialog.activateWindow();
    QTRY_VERIFY(dialog.isActiveWindow());
    QCOMPARE(GetWindowLevel(&dialog), 0);
}

QTEST_MAIN(TestZorWindowLevelX11)
#include "test_zorwindowlevel_x11.moc"
