// Without a sound server the chime is skipped: one warning, no waiting.

#include "zorlogcapture.h"
#include "zornotification.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

class TestNotificationNoSound : public QObject
{
    Q_OBJECT
private slots:
    void noServerWarnsOnce();
};

void TestNotificationNoSound::noServerWarnsOnce()
{
    ZorLogCapture log;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i) {
        playNotificationSound();
        QTest::qWait(300);
    }
    QVERIFY(clock.elapsed() < 3000);
    QCOMPARE(log.count("[playNotificationSound]"), 1);
}

int main(int argc, char **argv)
{
    // A server address where nothing listens.
    qputenv("PULSE_SERVER", "unix:/nonexistent/zorbel-no-pulse");
    QApplication app(argc, argv);
    TestNotificationNoSound test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_notification_nosound.moc"
