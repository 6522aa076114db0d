// Focus, click-through and stacking of our windows on the test display.

#include "zorwindowfocus.h"
#include "zorwindowlevel.h"

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QWidget>
#include <QtTest>

namespace {

class Target : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

class TestZorWindowFocusX11 : public QObject
{
    Q_OBJECT
private slots:
    void clicksPassThroughIgnoringWindow();
    void restoreOrderStacksListOrder();
    void activateTopmostSkipsHidden();
    void restoreActiveWindowOnce();
    void markedTextIsDiscardedNotCommitted();
    void panelHidesWhileInactiveGetsLevel();

private:
    int stackIndex(QWidget *w) { return zorClientStacking(m_conn.get(), m_conn.root()).indexOf(xcb_window_t(w->winId())); }
    void click(QPoint pos)
    {
        zorFakeMotion(m_conn.get(), m_conn.root(), pos);
        zorFakeButton(m_conn.get(), 1, true);
        zorFakeButton(m_conn.get(), 1, false);
        xcb_flush(m_conn.get());
    }
    ZorXcbConnection m_conn;
};

void TestZorWindowFocusX11::clicksPassThroughIgnoringWindow()
{
    Target below, above;
    below.setGeometry(300, 300, 200, 200);
    above.setGeometry(300, 300, 200, 200);
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    above.show();
    QVERIFY(QTest::qWaitForWindowExposed(&above));
    QTRY_VERIFY(stackIndex(&above) > stackIndex(&below));
    const QPoint middle = below.geometry().center();

    SetWindowIgnoreMouse(&above, true);
    click(middle);
    QTRY_COMPARE(below.presses, 1);
    QCOMPARE(above.presses, 0);

    SetWindowIgnoreMouse(&above, false);
    // The click raised the window below; put the other back on top.
    RestoreCandidateWindowZOrder({quint64(above.winId()), quint64(below.winId())});
    QTRY_VERIFY(stackIndex(&above) > stackIndex(&below));
    click(middle);
    QTRY_COMPARE(above.presses, 1);
    QCOMPARE(below.presses, 1);
}

void TestZorWindowFocusX11::restoreOrderStacksListOrder()
{
    QWidget a, b, c, hidden;
    int x = 50;
    for (QWidget *w : {&a, &b, &c}) {
        w->setGeometry(x, 50, 150, 150);
        x += 40;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    hidden.winId();
    RestoreCandidateWindowZOrder({quint64(a.winId()), quint64(hidden.winId()), quint64(b.winId()), quint64(c.winId())});
    QTRY_VERIFY(stackIndex(&a) > stackIndex(&b) && stackIndex(&b) > stackIndex(&c));
    QTRY_VERIFY(a.isActiveWindow());
    QCOMPARE(GetCandidateWindowZOrder({quint64(c.winId()), quint64(a.winId()), quint64(b.winId())}),
             (QList<quint64>{quint64(a.winId()), quint64(b.winId()), quint64(c.winId())}));
}

void TestZorWindowFocusX11::activateTopmostSkipsHidden()
{
    QVERIFY(!ActivateTopmostCandidateWindow({}));
    QWidget first, second, third;
    for (QWidget *w : {&third, &second, &first}) {
        w->setGeometry(400, 100, 150, 150);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    QTRY_VERIFY(stackIndex(&first) > stackIndex(&second) && stackIndex(&second) > stackIndex(&third));
    first.hide();
    QTRY_VERIFY(first.isActiveWindow() == false && stackIndex(&first) < 0);
    QVERIFY(ActivateTopmostCandidateWindow({quint64(first.winId()), quint64(third.winId()), quint64(second.winId())}));
    QTRY_VERIFY(second.isActiveWindow());
    QVERIFY(!ActivateWindowInForeground(&first));
}

void TestZorWindowFocusX11::restoreActiveWindowOnce()
{
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+700+500"),
                                             QStringLiteral("focus test")});
    QVERIFY(other.waitForStarted());
    const auto activePid = [this] {
        const auto active = zorActiveWindow(m_conn.get(), m_conn.root());
        return active ? zorWindowPid(m_conn.get(), *active) : 0;
    };
    QTRY_COMPARE(activePid(), other.processId());
    SaveActiveWindow();

    QWidget own;
    own.show();
    own.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&own));
    RestoreActiveWindow();
    QTRY_COMPARE(activePid(), other.processId());

    own.activateWindow();
    QTRY_COMPARE(activePid(), QCoreApplication::applicationPid());
    RestoreActiveWindow(); // nothing remembered any more
    QCoreApplication::processEvents();
    QCOMPARE(activePid(), QCoreApplication::applicationPid());
    other.kill();
    other.waitForFinished();
}

void TestZorWindowFocusX11::markedTextIsDiscardedNotCommitted()
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
    edit.setText(QStringLiteral("ab"));
    QVERIFY(!HasMacInputMethodMarkedText(nullptr));
    QInputMethodEvent compose(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(&edit, &compose);
    QVERIFY(HasMacInputMethodMarkedText(nullptr));
    QVERIFY(HasMacInputMethodMarkedText(&edit));
    DiscardMacInputMethodSession(nullptr);
    QVERIFY(!HasMacInputMethodMarkedText(nullptr));
    QCOMPARE(edit.text(), QStringLiteral("ab"));
}

void TestZorWindowFocusX11::panelHidesWhileInactiveGetsLevel()
{
    QWidget plain;
    plain.show();
    SetPanelHidesOnDeactivate(&plain, true);
    QCOMPARE(GetWindowLevel(&plain), 25);
    QWidget panel(nullptr, Qt::Tool);
    panel.show();
    SetPanelHidesOnDeactivate(&panel, false);
    QCOMPARE(GetWindowLevel(&panel), 3);
}

QTEST_MAIN(TestZorWindowFocusX11)
#include "test_zorwindowfocus_x11.moc"
