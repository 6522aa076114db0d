// System audio and microphone against the test session's sound server: a
// 440 Hz tone played into the null sink is found again in both recordings
// (the session's default source is the sink's monitor), beeps that begin
// after a start on the idle server land at the recording time they sounded,
// paused time is left out, and a missing server fails the start within its
// bound.

#include "zorflashbeep.h"
#include "zorrecordvoicetrack.h"
#include "zorsystemaudiorecord.h"
#include "zortesttone.h"
#include "zorwavfile.h"
#include "zorcalltime.h"
#include "zortesttime.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

namespace {

struct Recorded
{
    ZorWavInfo info;
    QVector<float> samples;
};

Recorded readWav(const QString &path)
{
    Recorded r;
    QString error;
    if (!ZorReadWavInfo(path, &r.info, &error))
        return r;
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    f.seek(r.info.dataOffset);
    r.samples = ZorTestTone::firstChannel(f.read(r.info.dataSize), r.info.channels);
    return r;
}

// The recorder's clock, in microseconds.
qint64 now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

class TestAudioCapture : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tone;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER") || !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"),
                 "run inside scripts/test-session.sh");
        m_tone = m_dir.filePath("tone.wav");
        QVERIFY(ZorTestTone::writeToneWav(m_tone, 440, 6));
    }

    // Nothing plays when the recording starts; once it flows, beeps begin.
    // Each is in the file at the time it sounded after the start, over a
    // hum without holes.
    void firstSoundOnAnIdleServerInStep()
    {
        const QString out = m_dir.filePath("system_audio_idle.wav");
        ZorSystemAudioRecord recorder(out);
        qint64 startUs = 0;
        connect(&recorder, &ZorSystemAudioRecord::flowing, this, [&startUs] { startUs = now(); });
        QSignalSpy flowing(&recorder, &ZorSystemAudioRecord::flowing);
        QVERIFY2(recorder.startRecording(), qPrintable(recorder.errorString()));
        QVERIFY(flowing.wait(zorTestCeiling(ZorSystemAudioRecord::kStartTimeoutMs)));
        // A buffer a busy machine does not run dry: that would be silence of its own.
        ZorFlashBeep source(QRect(0, 0, 10, 10), 200);
        QString error;
        QVERIFY2(source.start(&error), qPrintable(error));
        // Three beeps sounded whole and heard: the source has queued its fourth.
        ZOR_TRY_VERIFY(source.onsetsUs().size() >= 4);
        const qint64 stopUs = now();
        recorder.stopRecording();
        source.stop();

        const Recorded r = readWav(out);
        const QVector<double> beeps = ZorFlashBeepMeasure::beepOnsets(r.samples, r.info.sampleRate, 0);
        QVector<double> sounded;
        for (qint64 us : source.onsetsUs()) {
            if (us + ZorFlashBeep::kBeepMs * 1000 < stopUs)
                sounded << (us - startUs) / 1e6;
        }
        // Each beep with the one nearest to it in the file.
        QVector<double> offsets;
        QStringList text;
        for (double at : qAsConst(sounded)) {
            double nearest = -1;
            for (double beep : beeps) {
                if (nearest < 0 || qAbs(beep - at) < qAbs(nearest - at))
                    nearest = beep;
            }
            offsets << (nearest < 0 ? 1e9 : nearest - at);
            text << QStringLiteral("sounded %1 s, in the file %2 s").arg(at, 0, 'f', 3).arg(nearest, 0, 'f', 3);
        }
        const QString report = text.join(QStringLiteral("; ")) +
                               QStringLiteral("; %1 beeps in %2 s").arg(beeps.size()).arg(r.info.durationMs() / 1000.0);
        QVERIFY2(sounded.size() >= 3, qPrintable(report));
        for (double offset : qAsConst(offsets))
            QVERIFY2(qAbs(offset) <= 0.040, qPrintable(report));
        // Once heard, the hum goes on: no stretch of silence was let in.
        int silent = 0;
        int hole = -1;
        for (int i = qMax(0, int(ZorFlashBeepMeasure::firstSound(r.samples, r.info.sampleRate) * r.info.sampleRate));
             i < r.samples.size() && hole < 0; ++i) {
            silent = r.samples[i] == 0 ? silent + 1 : 0;
            if (silent >= r.info.sampleRate / 1000)
                hole = i;
        }
        QVERIFY2(hole < 0,
                 qPrintable(QStringLiteral("silence at %1 s; ").arg(double(hole) / r.info.sampleRate, 0, 'f', 3) + report));
    }

    void systemAudioHearsTheTone()
    {
        const QString out = m_dir.filePath("system_audio_a.wav");
        ZorSystemAudioRecord recorder(out);
        QSignalSpy flowing(&recorder, &ZorSystemAudioRecord::flowing);
        QVERIFY2(recorder.startRecording(), qPrintable(recorder.errorString()));
        QVERIFY(flowing.wait(zorTestCeiling(ZorSystemAudioRecord::kStartTimeoutMs)));
        QProcess player;
        QVERIFY(ZorTestTone::startPlaying(player, m_tone));
        // A pause: the tone is recorded a while, as a user records.
        zorTestPause(1500);
        recorder.stopRecording();
        player.kill();
        player.waitForFinished(zorTestCeiling(3000));
        const Recorded r = readWav(out);
        QCOMPARE(r.info.sampleRate, 48000);
        QCOMPARE(r.info.channels, 2);
        QCOMPARE(r.info.bitsPerSample, 16);
        QVERIFY2(r.samples.size() > 48000, qPrintable(QString::number(r.samples.size())));
        const double at440 = ZorTestTone::goertzel(r.samples, 440, 48000);
        const double at1000 = ZorTestTone::goertzel(r.samples, 1000, 48000);
        QVERIFY2(at440 > 100 * at1000 && at440 > 1e-4, qPrintable(QString("%1 %2").arg(at440).arg(at1000)));
    }

    // Record 1 s, pause 1 s, record 1 s, as a user's pauses (on the time
    // scale): the file holds the two recorded stretches as they were timed.
    void pausedTimeIsLeftOut()
    {
        const QString out = m_dir.filePath("system_audio_b.wav");
        ZorSystemAudioRecord recorder(out);
        QSignalSpy flowing(&recorder, &ZorSystemAudioRecord::flowing);
        QVERIFY(recorder.startRecording());
        QVERIFY(flowing.wait(zorTestCeiling(ZorSystemAudioRecord::kStartTimeoutMs)));
        QElapsedTimer stretch;
        stretch.start();
        zorTestPause(1000);
        recorder.pauseRecording();
        qint64 recorded = stretch.elapsed();
        QVERIFY(recorder.isPaused());
        zorTestPause(1000);
        recorder.resumeRecording();
        stretch.start();
        zorTestPause(1000);
        recorder.stopRecording();
        recorded += stretch.elapsed();
        const Recorded r = readWav(out);
        QVERIFY2(qAbs(r.info.durationMs() - recorded) <= 150,
                 qPrintable(QStringLiteral("%1 of %2").arg(r.info.durationMs()).arg(recorded)));
    }

    void noSoundServerFailsTheStart()
    {
        const QByteArray saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", QFile::encodeName("unix:" + m_dir.filePath("missing-socket")));
        const QString out = m_dir.filePath("system_audio_c.wav");
        ZorSystemAudioRecord recorder(out);
        QSignalSpy recorderFailed(&recorder, &ZorSystemAudioRecord::failed);
        ZorCallTime clock;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("System audio is not recorded"));
        // The caller goes on at once, waiting for nothing (the time blocked,
        // which a busy machine does not lengthen as it does the wall time);
        // the failure is told when it is known, within the start's time
        // limit and the handling after it.
        QVERIFY(recorder.startRecording());
        const ZorCallTime::Spent starting = clock.spent();
        QVERIFY2(starting.blockedMs < 100, qPrintable(QStringLiteral("the start ") + starting.text()));
        QVERIFY(recorderFailed.wait(zorTestCeiling(ZorSystemAudioRecord::kStartTimeoutMs + 500)));
        const ZorCallTime::Spent failing = clock.spent();
        QVERIFY2(failing.wallMs < ZorSystemAudioRecord::kStartTimeoutMs + zorTestCeiling(500),
                 qPrintable(QStringLiteral("the failure ") + failing.text()));
        QVERIFY(!recorder.isRecording());
        QVERIFY(!recorder.errorString().isEmpty());
        QVERIFY(!QFile::exists(out));

        // The voice track goes on without it and says so.
        ZorRecordVoiceTrack track(QRect(0, 0, 10, 10), m_dir.filePath("silent"));
        track.setSystemAudioEnabled(true);
        QSignalSpy failed(&track, &ZorRecordVoiceTrack::systemAudioFailed);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("System audio is not recorded"));
        track.start();
        QVERIFY(failed.wait(zorTestCeiling(ZorSystemAudioRecord::kStartTimeoutMs + 500)));
        QCOMPARE(failed.count(), 1);
        QVERIFY(track.isRecording());
        track.stop(0, 0);
        QVERIFY(!QFile::exists(track.systemAudioPath()));
        if (saved.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", saved);
    }

    // Two pauses: three segments joined into one file that holds the tone,
    // with no segment left behind.
    void microphoneSegmentsAreJoined()
    {
        const QString folder = m_dir.filePath("Voice");
        ZorRecordVoiceTrack track(QRect(0, 0, 10, 10), folder);
        track.setMicrophoneEnabled(true);
        QProcess player;
        QVERIFY(ZorTestTone::startPlaying(player, m_tone));
        // The recorded time: from each start's sound to the next pause.
        QElapsedTimer stretch;
        qint64 recorded = 0;
        for (int i = 0; i < 3; ++i) {
            QSignalSpy started(&track, &ZorRecordVoiceTrack::started);
            track.start();
            QVERIFY(started.count() == 1 || started.wait(zorTestCeiling(ZorSystemAudioRecord::kStartTimeoutMs)));
            stretch.start();
            // A pause: each segment is recorded a while, as a user records.
            zorTestPause(700);
            recorded += stretch.elapsed();
            if (i < 2)
                track.pause();
            QVERIFY(QFile::exists(ZorRecordVoiceTrack::segmentPath(track.microphonePath(), i)));
        }
        track.stop(0, 0);
        player.kill();
        player.waitForFinished(zorTestCeiling(3000));
        QVERIFY(!track.isRecording());
        QCOMPARE(QDir(folder).entryList({"*_part*.wav"}, QDir::Files), QStringList());
        const Recorded r = readWav(track.microphonePath());
        QCOMPARE(r.info.sampleRate, 48000);
        QCOMPARE(r.info.channels, 2);
        QVERIFY2(qAbs(r.info.durationMs() - recorded) <= 150,
                 qPrintable(QStringLiteral("%1 of %2").arg(r.info.durationMs()).arg(recorded)));
        const double at440 = ZorTestTone::goertzel(r.samples, 440, 48000);
        const double at1000 = ZorTestTone::goertzel(r.samples, 1000, 48000);
        QVERIFY2(at440 > 100 * at1000, qPrintable(QString("%1 %2").arg(at440).arg(at1000)));
        QCOMPARE(findVoiceTrackFile(folder, "microphone"), QFileInfo(track.microphonePath()).absoluteFilePath());
    }
};

QTEST_MAIN(TestAudioCapture)
#include "test_audiocapture.moc"
