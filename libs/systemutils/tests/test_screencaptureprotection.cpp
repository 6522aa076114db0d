#include "screencaptureprotection.h"
#include "zorlogcapture.h"
#include "zortesttime.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <thread>

class TestScreenCaptureProtection : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondBeginIsRefused();
    void finishTiming_data();
    void finishTiming();
    void suspensionReasons();
    void unchangedReasonDoesNothing();
    void coolDownNeverShortensBlock();
    void captureLogThrottle();
    void busyDoesNotMakeUnavailable();
    void finishWithoutBeginDoesNothing();
    void scopeFinishesOnce();

private:
    qint64 m_now = 0;
    ScreenCaptureProtection *m_guard = nullptr;
    QSignalSpy *m_interrupted = nullptr;
    ZorLogCapture *m_log = nullptr;
};

void TestScreenCaptureProtection::init()
{
    m_now = 1000;
    m_guard = new ScreenCaptureProtection(nullptr, [this] { return m_now; });
    m_interrupted = new QSignalSpy(m_guard, &ScreenCaptureProtection::sigCaptureInterrupted);
    m_log = new ZorLogCapture;
}

void TestScreenCaptureProtection::cleanup()
{
    delete m_log;
    delete m_interrupted;
    delete m_guard;
}

void TestScreenCaptureProtection::secondBeginIsRefused()
{
    QVERIFY(m_guard->tryBegin(ScreenCaptureProtection::Capture, "a"));
    QVERIFY(!m_guard->tryBegin(ScreenCaptureProtection::Capture, "b"));
    QVERIFY(!m_guard->tryBegin(ScreenCaptureProtection::PermissionCheck, "c"));
    m_guard->finish(true);
    QVERIFY(m_guard->tryBegin(ScreenCaptureProtection::Capture, "d"));
    m_guard->finish(true);
    QCOMPARE(m_interrupted->count(), 0);
}

void TestScreenCaptureProtection::finishTiming_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<bool>("blocks");
    QTest::addColumn<QString>("warning");
    QTest::newRow("fast success") << true << qint64(1999) << false << QString();
    QTest::newRow("slow success") << true << qint64(2000) << true << QString("success= true elapsedMs= 2000");
    QTest::newRow("immediate failure") << false << qint64(0) << true << QString("success= false elapsedMs= 0");
}

void TestScreenCaptureProtection::finishTiming()
{
    QFETCH(bool, success);
    QFETCH(qint64, elapsed);
    QFETCH(bool, blocks);
    QFETCH(QString, warning);

    QVERIFY(m_guard->tryBegin(ScreenCaptureProtection::Capture, "grab"));
    m_now += elapsed;
    m_guard->finish(success);
    QCOMPARE(m_interrupted->count(), blocks ? 1 : 0);
    QCOMPARE(m_guard->isAvailable(), !blocks);
    if (!blocks)
        return;
    QCOMPARE(m_log->count("Screen access suspended after failed or slow call source= grab " + warning), 1);
    m_now += 4999;
    QVERIFY(!m_guard->isAvailable());
    QVERIFY(!m_guard->tryBegin(ScreenCaptureProtection::Capture, "grab"));
    m_now += 1;
    QVERIFY(m_guard->isAvailable());
    QVERIFY(m_guard->tryBegin(ScreenCaptureProtection::Capture, "grab"));
    m_guard->finish(true);
}

void TestScreenCaptureProtection::suspensionReasons()
{
    m_guard->setSuspended(ScreenCaptureProtection::ScreenLocked, true);
    QCOMPARE(m_interrupted->count(), 1);
    QVERIFY(!m_guard->tryBegin(ScreenCaptureProtection::PermissionCheck, "p"));
    m_guard->setSuspended(ScreenCaptureProtection::SystemSleeping, true);
    m_guard->setSuspended(ScreenCaptureProtection::ScreenLocked, false);
    m_guard->setSuspended(ScreenCaptureProtection::SystemSleeping, false);
    QCOMPARE(m_interrupted->count(), 1);
    const QString prefix = "[ScreenCaptureProtection::setSuspended] Session state changed reasons= ";
    QCOMPARE(m_log->lines(),
             (QStringList{prefix + "2", prefix + "6", prefix + "4", prefix + "0"}));
    // The last reason clearing starts a 2000 ms cool-down.
    m_now += 1999;
    QVERIFY(!m_guard->isAvailable());
    m_now += 1;
    QVERIFY(m_guard->isAvailable());
}

void TestScreenCaptureProtection::unchangedReasonDoesNothing()
{
    m_guard->setSuspended(ScreenCaptureProtection::ScreenLocked, false);
    m_guard->setSuspended(ScreenCaptureProtection::SessionInactive, true);
    m_log->clear();
    m_guard->setSuspended(ScreenCaptureProtection::SessionInactive, true);
    m_guard->setSuspended(ScreenCaptureProtection::ScreenLocked, false);
    QCOMPARE(m_log->lines(), QStringList());
    QCOMPARE(m_interrupted->count(), 1);
}

void TestScreenCaptureProtection::coolDownNeverShortensBlock()
{
    QVERIFY(m_guard->tryBegin(ScreenCaptureProtection::Capture, "grab"));
    m_guard->finish(false); // blocked until now + 5000
    m_guard->setSuspended(ScreenCaptureProtection::ScreenLocked, true);
    m_now += 1000;
    m_guard->setSuspended(ScreenCaptureProtection::ScreenLocked, false); // cool-down to now + 2000
    m_now += 2500;
    QVERIFY(!m_guard->isAvailable());
    m_now += 1500;
    QVERIFY(m_guard->isAvailable());
}

void TestScreenCaptureProtection::captureLogThrottle()
{
    const auto capture = [this] {
        QVERIFY(m_guard->tryBegin(ScreenCaptureProtection::Capture, "grab"));
        m_guard->finish(true);
    };
    capture();
    QCOMPARE(m_log->count("Capture started source= grab"), 1);
    QCOMPARE(m_log->count("Capture finished source= grab elapsedMs= 0"), 1);
    m_now += 59999;
    capture();
    QCOMPARE(m_log->lines().size(), 2);
    m_now += 1;
    capture();
    QCOMPARE(m_log->count("Capture started"), 2);
    QCOMPARE(m_log->count("Capture finished"), 2);
    // Permission checks are always logged.
    QVERIFY(m_guard->tryBegin(ScreenCaptureProtection::PermissionCheck, "perm"));
    m_guard->finish(true);
    QVERIFY(m_guard->tryBegin(ScreenCaptureProtection::PermissionCheck, "perm"));
    m_guard->finish(true);
    QCOMPARE(m_log->count("Permission check started source= perm"), 2);
    QCOMPARE(m_log->count("Permission check finished source= perm elapsedMs= 0"), 2);
}

void TestScreenCaptureProtection::busyDoesNotMakeUnavailable()
{
    std::atomic<bool> begun{false};
    std::atomic<bool> release{false};
    std::thread other([&] {
        begun = m_guard->tryBegin(ScreenCaptureProtection::Capture, "other");
        while (!release)
            std::this_thread::yield();
        m_guard->finish(true);
    });
    ZOR_TRY_VERIFY(begun);
    QVERIFY(m_guard->isAvailable());
    QVERIFY(!m_guard->tryBegin(ScreenCaptureProtection::Capture, "mine"));
    release = true;
    other.join();
    QVERIFY(m_guard->tryBegin(ScreenCaptureProtection::Capture, "mine"));
    m_guard->finish(true);
}

void TestScreenCaptureProtection::finishWithoutBeginDoesNothing()
{
    m_guard->finish(false);
    QVERIFY(m_guard->isAvailable());
    QCOMPARE(m_interrupted->count(), 0);
    QVERIFY(m_guard->tryBegin(ScreenCaptureProtection::Capture, "grab"));
    m_guard->finish(true);
    m_guard->finish(false);
    QVERIFY(m_guard->isAvailable());
}

void TestScreenCaptureProtection::scopeFinishesOnce()
{
    {
        ZorCaptureScope scope(ScreenCaptureProtection::Capture, "scope", m_guard);
        QVERIFY(scope.granted());
        ZorCaptureScope refused(ScreenCaptureProtection::Capture, "refused", m_guard);
        QVERIFY(!refused.granted());
        // No success set: the scope reports a failure.
    }
    QCOMPARE(m_interrupted->count(), 1);
    QVERIFY(!m_guard->isAvailable());
}

QTEST_GUILESS_MAIN(TestScreenCaptureProtection)
#include "test_screencaptureprotection.moc"
