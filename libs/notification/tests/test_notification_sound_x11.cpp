// The corner notification is heard: the chime reaches the session's sound
// server, recorded from the null sink's monitor.

#include "zornotification.h"
#include "zornullsinkrecorder.h"
#include "zortesttime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>


class TestNotificationSound : public QObject
{
    Q_OBJECT
private slots:
    void chimeIsRecorded();
};

void TestNotificationSound::chimeIsRecorded()
{
    ZOR_REQUIRE_SOUND_SERVER();
    ZorNullSinkRecorder recorder;
    QVERIFY(recorder.start());
    // Recording: the monitor has begun to give its silence.
    ZOR_TRY_VERIFY((recorder.peak(), recorder.bytes() > 0));

    // The window is made before timing, so only the sound is measured.
    ZorNotificationWindow window;
    QElapsedTimer clock;
    clock.start();
    playNotificationSound();
    const qint64 soundCall = clock.elapsed();
    QVERIFY2(soundCall < 100, qPrintable(QString("playing waited %1 ms").arg(soundCall)));
    ZorNotificationParams params;
    params.message = "Listen";
    ZorNotificationShow(params);

    int peak = 0;
    QElapsedTimer listening;
    listening.start();
    while (listening.elapsed() < zorTestCeiling(4000) && peak < 3000) {
        QTest::qWait(100);
        peak = recorder.peak();
    }
    ZorNotificationClear();
    QVERIFY2(peak >= 3000, qPrintable(QString("peak %1 in %2 bytes").arg(peak).arg(recorder.bytes())));
}

QTEST_MAIN(TestNotificationSound)
#include "test_notification_sound_x11.moc"
