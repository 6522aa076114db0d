// The finder against a real application over AT-SPI2: a Qt window in
// another process, with Qt's accessibility bridge switched on.
#include "uielementfinder.h"
#include "uielementfinderthreadwarp.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "zorprivatesessionbus.h"


class TestUiElementFinderLive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void findsPushButton();
    void workerReportsPushButton();

private:
    QProcess m_app;
    QRect m_button;
};

void TestUiElementFinderLive::initTestCase()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    env.insert("QT_QPA_PLATFORM", "xcb");
    m_app.setProcessEnvironment(env);
    m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_app.start(QCoreApplication::applicationDirPath() + "/atspi_testapp", QStringList());
    QVERIFY(m_app.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(m_app.canReadLine(), 10000);
    const QList<QByteArray> parts = m_app.readLine().trimmed().split(' ');
    QCOMPARE(parts.size(), 5);
    QCOMPARE(parts.at(0), QByteArray("READY"));
    m_button = QRect(parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(), parts.at(4).toInt());
}

void TestUiElementFinderLive::cleanupTestCase()
{
    m_app.terminate();
    m_app.waitForFinished(5000);
}

void TestUiElementFinderLive::findsPushButton()
{
    const QPoint inside = m_button.center();
    QRect found;
    // The application registers with the accessibility bus shortly after it
    // shows its window; each try takes a fresh window snapshot.
    QTRY_VERIFY_WITH_TIMEOUT((found = UiElementFinder(UiElementFinderParams()).WinGetWinRectByPoint(inside.x(), inside.y()))
                                 == m_button,
                             15000);
    UiElementFinder finder{UiElementFinderParams()};
    QCOMPARE(finder.WinGetWinRectByPoint(inside.x(), inside.y()), m_button);
    QCOMPARE(finder.GetWinTitle(inside), QString("Finder probe"));
    // The enclosing element of the button is the window's content.
    const QRect parent = finder.WinGetParantWinRect(inside.x(), inside.y());
    QVERIFY(parent.contains(m_button) && parent != m_button);
    UiElementFinderParams onlyWindow;
    onlyWindow.onlyWindow = true;
    QVERIFY(UiElementFinder(onlyWindow).WinGetWinRectByPoint(inside.x(), inside.y()).contains(parent));
}

void TestUiElementFinderLive::workerReportsPushButton()
{
    UiElementFinderParams params;
    params.origin = QPoint(100, 50);
    params.initialPoint = m_button.center() - params.origin;
    auto *worker = new UiElementFinderThreadWarp(params);
    QSignalSpy spy(worker, &UiElementFinderThreadWarp::sigNewRectDetected);
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.first().at(0).toRect(), m_button.translated(-params.origin));
    QRect first;
    QVERIFY(worker->getFirstRect(&first));
    QCOMPARE(first, m_button.translated(-params.origin));
    QCOMPARE(worker->GetWinTitle(m_button.center()), QString("Finder probe"));
    QPointer<UiElementFinderThreadWarp> guard(worker);
    worker->StopAndDeleteLater();
    QTRY_VERIFY(guard.isNull());
}

// In a D-Bus session of its own (see zorprivatesessionbus.h).
int main(int argc, char **argv)
{
    if (!zorEnterPrivateSessionBus(argc, argv))
        return 1;
    QApplication app(argc, argv);
    TestUiElementFinderLive test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_uielementfinder_live.moc"
