// Without an accessibility bus the finder answers window rectangles.
#include "uielementfinder.h"
#include "zorpermissions.h"
#include "zortesttime.h"

#include <QWidget>
#include <QtTest>

class TestUiElementFinderNoBus : public QObject
{
    Q_OBJECT
private slots:
    void answersWindowRectangles();
};

void TestUiElementFinderNoBus::answersWindowRectangles()
{
    QVERIFY(!zorAccessibilityBusAvailable());
    QWidget window;
    window.setWindowTitle("No bus probe");
    window.setGeometry(300, 300, 200, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QRect found;
    ZOR_TRY_COMPARE((found = UiElementFinder(UiElementFinderParams()).WinGetWinRectByPoint(400, 360)), window.frameGeometry());
    QTest::ignoreMessage(QtWarningMsg, "[UiElementFinder::DirectGetRect] Failed to reach the accessibility desktop");
    QCOMPARE(UiElementFinder::DirectGetRect(QPoint(5, 5), false), QRect());
}

int main(int argc, char **argv)
{
    // Before anything opens the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zorbel-no-bus");
    qunsetenv("AT_SPI_BUS_ADDRESS");
    QApplication app(argc, argv);
    TestUiElementFinderNoBus test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_uielementfinder_nobus.moc"
