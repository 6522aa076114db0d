// A 1 kHz tone through the real player into the session's null sink,
// recorded back from its monitor: twice the gain is twice as loud, and
// unclipped. The tone is measured at its own frequency, so whatever else the
// sink carries meanwhile (another test's sound, a program's) does not count.

#include "zoramplifiedaudioplayer.h"
#include "zortesttime.h"
#include "zortesttone.h"
#include "zorwavfile.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include <algorithm>

namespace {

constexpr int kRate = 44100;
constexpr double kToneHz = 1000;
// 10 ms: ten whole periods of the tone, so a block measures it exactly.
constexpr int kBlock = 441;

struct Loudness
{
    // The tone's amplitude (0..1) in the middle of the blocks it sounds in.
    double tone = 0;
    int peak = 0;
    int toneBlocks = 0;
};

// Plays the file at the gain while parec records the monitor.
Loudness playAndRecord(const QString &wav, double gain, const QString &raw)
{
    QProcess parec;
    parec.setStandardOutputFile(raw);
    parec.start(QStringLiteral("parec"), {QStringLiteral("--device=test_null.monitor"), QStringLiteral("--format=s16le"),
                                          QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                                          QStringLiteral("--latency-msec=20")});
    if (!parec.waitForStarted(zorTestCeiling(5000)))
        return {};
    // Recording before the tone starts.
    if (!QTest::qWaitFor([&raw] { return QFileInfo(raw).size() > 0; }, zorTestCeiling(kZorTestWaitMs)))
        return {};
    ZorAmplifiedAudioPlayer player;
    player.setGain(gain);
    if (!player.load(wav))
        return {};
    player.play();
    // Most of the 2 s tone, then the sink's last milliseconds reach the monitor.
    zorTestPause(1800);
    player.stop();
    zorTestPause(200);
    // Stopped by its own pid.
    parec.terminate();
    parec.waitForFinished(zorTestCeiling(5000));
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QVector<float> samples = ZorTestTone::firstChannel(file.readAll(), 1);
    Loudness loud;
    QVector<double> amplitudes;
    for (int start = 0; start + kBlock <= samples.size(); start += kBlock) {
        const QVector<float> block = samples.mid(start, kBlock);
        for (float x : block)
            loud.peak = qMax(loud.peak, qAbs(int(x * 32768)));
        const double amplitude = 2 * qSqrt(ZorTestTone::goertzel(block, kToneHz, kRate));
        if (amplitude > 0.02)
            amplitudes.append(amplitude);
    }
    // The median: blocks the tone starts or stops in, or the player missed
    // a moment of under load, are the few low ones.
    loud.toneBlocks = amplitudes.size();
    if (!amplitudes.isEmpty()) {
        std::nth_element(amplitudes.begin(), amplitudes.begin() + amplitudes.size() / 2, amplitudes.end());
        loud.tone = amplitudes.at(amplitudes.size() / 2);
    }
    return loud;
}

} // namespace

class TestRecordingMediaSound : public QObject
{
    Q_OBJECT

private slots:
    void gainTwoIsLouderAndUnclipped_data()
    {
        QTest::addColumn<bool>("otherSound");
        QTest::newRow("alone") << false;
        // A 440 Hz sound at a third of the tone's level plays into the same
        // sink throughout.
        QTest::newRow("beside another sound") << true;
    }

    void gainTwoIsLouderAndUnclipped()
    {
        QFETCH(bool, otherSound);
        if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
            QSKIP("parec is not installed");
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("tone.wav"));
        QByteArray samples(kRate * 2 * 2, '\0');
        auto *s = reinterpret_cast<qint16 *>(samples.data());
        for (int i = 0; i < kRate * 2; ++i)
            s[i] = qint16(32767 * 0.3 * qSin(2 * M_PI * kToneHz * i / kRate));
        ZorWavWriter writer;
        QVERIFY(writer.open(wav, kRate, 1, 16) && writer.write(samples) && writer.close());

        QProcess other;
        const auto stopOther = qScopeGuard([&other] {
            // Stopped by its own pid.
            other.kill();
            other.waitForFinished(zorTestCeiling(5000));
        });
        if (otherSound) {
            const QString otherWav = dir.filePath(QStringLiteral("other.wav"));
            QVERIFY(ZorTestTone::writeToneWav(otherWav, 440, 30, kRate, 1, 0.1));
            QVERIFY(ZorTestTone::startPlaying(other, otherWav));
        }

        const Loudness one = playAndRecord(wav, 1.0, dir.filePath(QStringLiteral("one.raw")));
        const Loudness two = playAndRecord(wav, 2.0, dir.filePath(QStringLiteral("two.raw")));
        const QString measured = QStringLiteral("tone at gain 1: %1 (%2 blocks, peak %3), at gain 2: %4 (%5 blocks, peak %6)")
                                     .arg(one.tone).arg(one.toneBlocks).arg(one.peak)
                                     .arg(two.tone).arg(two.toneBlocks).arg(two.peak);
        qInfo().noquote() << measured;
        QVERIFY2(one.tone > 0.2, qPrintable(QStringLiteral("the tone did not reach the null sink: ") + measured));
        // 0.6 of full scale needs no limiting: twice the amplitude, and
        // nowhere near the rail.
        QVERIFY2(two.tone > one.tone * 1.9 && two.tone < one.tone * 2.1, qPrintable(measured));
        QVERIFY2(two.peak < 32000, qPrintable(measured));
    }
};

QTEST_MAIN(TestRecordingMediaSound)
#include "test_recordingmedia_sound.moc"
