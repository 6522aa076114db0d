// The corner notification is heard: the chime reaches the session's sound
// server, recorded from the null sink's monitor.

#include "zornotification.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtEndian>
#include <QtTest>

#include <cstdlib>

class TestNotificationSound : public QObject
{
    Q_OBJECT
private slots:
    void chimeIsRecorded();
};

void TestNotificationSound::chimeIsRecorded()
{
    QProcess info;
    info.start("pactl", {"info"});
    if (!info.waitForFinished(5000) || info.exitCode() != 0) {
        if (qEnvironmentVariableIsSet("ZORBEL_IN_TEST_SESSION"))
            QFAIL("the test session has no sound server");
        QSKIP("no sound server outside the test session");
    }

    QProcess recorder;
    recorder.start("parec", {"--device=test_null.monitor", "--raw", "--format=s16le", "--rate=44100",
                             "--channels=1", "--latency-msec=20"});
    QVERIFY(recorder.waitForStarted(5000));
    QByteArray pcm;
    const auto drain = [&] { pcm += recorder.readAllStandardOutput(); };
    connect(&recorder, &QProcess::readyReadStandardOutput, this, drain);
    QTest::qWait(300);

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
    while (listening.elapsed() < 4000 && peak < 3000) {
        QTest::qWait(100);
        drain();
        for (int i = 0; i + 1 < pcm.size(); i += 2)
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(pcm.constData() + i))));
    }
    recorder.kill();
    recorder.waitForFinished(3000);
    ZorNotificationClear();
    QVERIFY2(peak >= 3000, qPrintable(QString("peak %1 in %2 bytes").arg(peak).arg(pcm.size())));
}

QTEST_MAIN(TestNotificationSound)
#include "test_notification_sound_x11.moc"
