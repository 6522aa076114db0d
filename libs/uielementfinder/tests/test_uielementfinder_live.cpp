// The finder against a real application over AT-SPI2: a Qt window in
// another process, with Qt's accessibility bridge switched on.
#include "uielementfinder.h"
#include "uielementfinderthreadwarp.h"
#include "zoratspiaccess.h"
#include "zorfocusutils.h"
#include "zorplatformhooks.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <thread>

#include "zorprivatesessionbus.h"
#include "zortesttime.h"


class TestUiElementFinderLive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void findsPushButton();
    void workerReportsPushButton();
    void finderAndFocusQueryShareOneLock();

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
    QVERIFY(m_app.waitForStarted(zorTestCeiling(5000)));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(m_app.canReadLine(), 10000);
    const QList<QByteArray> parts = m_app.readLine().trimmed().split(' ');
    QCOMPARE(parts.size(), 5);
    QCOMPARE(parts.at(0), QByteArray("READY"));
    m_button = QRect(parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(), parts.at(4).toInt());
}

void TestUiElementFinderLive::cleanupTestCase()
{
    m_app.terminate();
    m_app.waitForFinished(zorTestCeiling(5000));
}

void TestUiElementFinderLive::findsPushButton()
{
    const QPoint inside = m_button.center();
    QRect found;
    // The application registers with the accessibility bus shortly after it
    // shows its window; each try takes a fresh window snapshot.
    ZOR_TRY_VERIFY_WITH_TIMEOUT((found = UiElementFinder(UiElementFinderParams()).WinGetWinRectByPoint(inside.x(), inside.y()))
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
    QVERIFY(spy.wait(zorTestCeiling(10000)));
    QCOMPARE(spy.first().at(0).toRect(), m_button.translated(-params.origin));
    QRectF first;
    QVERIFY(worker->getFirstRect(&first));
    QCOMPARE(first, QRectF(m_button.translated(-params.origin)));
    QCOMPARE(worker->GetWinTitle(m_button.center()), QString("Finder probe"));
    QPointer<UiElementFinderThreadWarp> guard(worker);
    worker->StopAndDeleteLater();
    ZOR_TRY_VERIFY(guard.isNull());
}

// The element finder and the text focus query both use libatspi; from two
// threads at once each goes through the one AT-SPI lock and keeps its answer.
void TestUiElementFinderLive::finderAndFocusQueryShareOneLock()
{
    constexpr int kRounds = 20;
    const QPoint inside = m_button.center();
    // The probe's window is the active one once a query on this thread asks
    // it over AT-SPI.
    quint64 taken = ZorAtspiLock::takenOnThisThreadForTesting();
    bool focusAnswer = false;
    ZOR_TRY_VERIFY_WITH_TIMEOUT((focusAnswer = ZorFocusUtils::hasSystemInputFocus(),
                              ZorAtspiLock::takenOnThisThreadForTesting() > taken),
                             10000);

    std::atomic<int> finderHits{0};
    std::atomic<int> focusAgrees{0};
    quint64 finderTaken = 0;
    quint64 focusTaken = 0;
    std::thread finderThread([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (UiElementFinder(UiElementFinderParams()).WinGetWinRectByPoint(inside.x(), inside.y()) == m_button)
                ++finderHits;
        }
        finderTaken = ZorAtspiLock::takenOnThisThreadForTesting();
    });
    std::thread focusThread([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (ZorFocusUtils::hasSystemInputFocus() == focusAnswer)
                ++focusAgrees;
        }
        focusTaken = ZorAtspiLock::takenOnThisThreadForTesting();
    });
    finderThread.join();
    focusThread.join();
    QCOMPARE(finderHits.load(), kRounds);
    QCOMPARE(focusAgrees.load(), kRounds);
    QVERIFY(finderTaken >= quint64(kRounds));
    QVERIFY(focusTaken >= quint64(kRounds));
}

// In a D-Bus session of its own (see zorprivatesessionbus.h).
int main(int argc, char **argv)
{
    if (!zorEnterPrivateSessionBus(argc, argv))
        return 1;
    QApplication app(argc, argv);
    zorRegisterPlatformHooks();
    TestUiElementFinderLive test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_uielementfinder_live.moc"
