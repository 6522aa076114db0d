// Without a sound server the chime is skipped: one warning, no waiting.

#include "zorcalltime.h"
#include "zorlogcapture.h"
#include "zornotification.h"
#include "zortesttime.h"

#include <QApplication>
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
    // The calls themselves, not the pauses between them, are timed: the
    // time they were blocked waiting for a server, which a busy machine does
    // not lengthen as it does the wall time.
    qint64 blocked = 0;
    QString figures;
    for (int i = 0; i < 3; ++i) {
        ZorCallTime clock;
        playNotificationSound();
        const ZorCallTime::Spent spent = clock.spent();
        blocked += spent.blockedMs;
        figures += spent.text() + QLatin1Char('\n');
        // A pause: a second warning would come within it.
        zorTestPause(300);
    }
    QVERIFY2(blocked < 2100, qPrintable(figures));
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
