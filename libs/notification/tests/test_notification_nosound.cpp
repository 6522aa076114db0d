// Without a sound server the chime is skipped: one warning, no waiting.

#include "zorlogcapture.h"
#include "zornotification.h"
#include "zortesttime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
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
    // The calls themselves, not the pauses between them, are timed.
    qint64 playing = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        playNotificationSound();
        playing += clock.elapsed();
        // A pause: a second warning would come within it.
        zorTestPause(300);
    }
    QVERIFY2(playing < 2100, qPrintable(QString::number(playing)));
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
