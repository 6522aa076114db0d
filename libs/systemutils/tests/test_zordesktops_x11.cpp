// EWMH desktops on the test display, with openbox asked for four desktops.

#include "zordesktops.h"

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"
#include "zortesttime.h"

#include <QWidget>
#include <QWindow>
#include <QtTest>

class TestZorDesktopsX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsDesktops();
    void movesWindowAndReadsBack_data();
    void movesWindowAndReadsBack();
    void invalidInput_data();
    void invalidInput();
    void allDesktopsEndsWithMove();
    void popupFollowsOwner();

private:
    uint32_t windowDesktop(QWidget *w)
    {
        const QVector<uint32_t> v = zorGetCardinals(m_conn.get(), xcb_window_t(w->winId()), zorInternAtom(m_conn.get(), "_NET_WM_DESKTOP"));
        return v.isEmpty() ? 0xDEAD : v.front();
    }
    ZorXcbConnection m_conn;
    uint32_t m_desktopsBefore = 1;
};

void TestZorDesktopsX11::initTestCase()
{
    m_desktopsBefore = uint32_t(GetMacVirtualDesktops().size());
    zorSendRootMessage(m_conn.get(), m_conn.root(), m_conn.root(), zorInternAtom(m_conn.get(), "_NET_NUMBER_OF_DESKTOPS"),
                       {4, 0, 0, 0, 0});
    xcb_flush(m_conn.get());
    ZOR_TRY_COMPARE(GetMacVirtualDesktops().size(), 4);
}

void TestZorDesktopsX11::cleanupTestCase()
{
    zorSendRootMessage(m_conn.get(), m_conn.root(), m_conn.root(), zorInternAtom(m_conn.get(), "_NET_NUMBER_OF_DESKTOPS"),
                       {m_desktopsBefore, 0, 0, 0, 0});
    xcb_flush(m_conn.get());
    ZOR_TRY_COMPARE(uint32_t(GetMacVirtualDesktops().size()), m_desktopsBefore);
}

void TestZorDesktopsX11::listsDesktops()
{
    const QList<MacVirtualDesktop> desktops = GetMacVirtualDesktops();
    QCOMPARE(desktops.first().id, quint64(1));
    QCOMPARE(desktops.last().id, quint64(4));
    QVERIFY(!desktops.first().isFullScreen);
    QVERIFY(desktops.first().name.isEmpty());
    QCOMPARE(GetMacActiveDesktopId(), quint64(1));
}

void TestZorDesktopsX11::movesWindowAndReadsBack_data()
{
    QTest::addColumn<bool>("shownFirst");
    QTest::newRow("managed window") << true;
    QTest::newRow("window not shown yet") << false;
}

void TestZorDesktopsX11::movesWindowAndReadsBack()
{
    QFETCH(bool, shownFirst);
    QWidget pin;
    pin.setGeometry(100, 100, 100, 100);
    if (shownFirst) {
        pin.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pin));
    }
    QVERIFY(SetMacWindowOnDesktop(&pin, 3));
    if (!shownFirst)
        pin.show();
    ZOR_TRY_COMPARE(windowDesktop(&pin), uint32_t(2));
}

void TestZorDesktopsX11::invalidInput_data()
{
    QTest::addColumn<QList<quint64>>("handles");
    QTest::addColumn<quint64>("desktop");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no windows") << QList<quint64>{} << quint64(2)
                                << "[PinWindowMacUtils::SetMacWindowsOnDesktop] Invalid windows or desktop ID";
    QTest::newRow("desktop 0") << QList<quint64>{1} << quint64(0)
                               << "[PinWindowMacUtils::SetMacWindowsOnDesktop] Invalid windows or desktop ID";
    QTest::newRow("unknown handle") << QList<quint64>{12345} << quint64(2)
                                    << "[PinWindowMacUtils::SetMacWindowsOnDesktop] Native window is unavailable";
    QTest::newRow("no such desktop") << QList<quint64>{1} << quint64(9)
                                     << "[PinWindowMacUtils::SetMacWindowsOnDesktop] Spaces APIs are unavailable";
}

void TestZorDesktopsX11::invalidInput()
{
    QFETCH(QList<quint64>, handles);
    QFETCH(quint64, desktop);
    QFETCH(QString, warning);
    QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
    QVERIFY(!SetMacWindowsOnDesktop(handles, desktop));
}

void TestZorDesktopsX11::allDesktopsEndsWithMove()
{
    QWidget pin;
    pin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pin));
    SetWindowOnAllDesktops(&pin, true);
    ZOR_TRY_COMPARE(windowDesktop(&pin), 0xFFFFFFFFu);
    QVERIFY(SetMacWindowsOnDesktop({quint64(pin.winId())}, 2));
    ZOR_TRY_COMPARE(windowDesktop(&pin), 1u);
    QTest::ignoreMessage(QtWarningMsg, "[PinWindowMacUtils::SetMacWindowOnDesktop] Window is null");
    QVERIFY(!SetMacWindowOnDesktop(nullptr, 2));
}

void TestZorDesktopsX11::popupFollowsOwner()
{
    QWidget owner, popup;
    SetMacPopupWindowOwner(&popup, &popup);
    SetMacPopupWindowOwner(&popup, nullptr);
    QVERIFY(!popup.windowHandle() || !popup.windowHandle()->transientParent());
    SetMacPopupWindowOwner(&popup, &owner);
    QCOMPARE(popup.windowHandle()->transientParent(), owner.windowHandle());
}

QTEST_MAIN(TestZorDesktopsX11)
#include "test_zordesktops_x11.moc"
