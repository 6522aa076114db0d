// A 440 Hz tone through the real player into the session's null sink,
// recorded back from its monitor: twice the gain is louder, and unclipped.

#include "zoramplifiedaudioplayer.h"
#include "zorwavfile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

namespace {

struct Loudness
{
    double rms = 0;
    int peak = 0;
};

// Plays the file at the gain while parec records the monitor.
Loudness playAndRecord(const QString &wav, double gain, const QString &raw)
{
    QProcess parec;
    parec.setStandardOutputFile(raw);
    parec.start(QStringLiteral("parec"), {QStringLiteral("--device=test_null.monitor"), QStringLiteral("--format=s16le"),
                                          QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                                          QStringLiteral("--latency-msec=20")});
    if (!parec.waitForStarted(5000))
        return {};
    QTest::qWait(300);
    ZorAmplifiedAudioPlayer player;
    player.setGain(gain);
    if (!player.load(wav))
        return {};
    player.play();
    QTest::qWait(1800);
    player.stop();
    QTest::qWait(200);
    // Stopped by its own pid.
    parec.terminate();
    parec.waitForFinished(5000);
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto *s = reinterpret_cast<const qint16 *>(bytes.constData());
    const int n = bytes.size() / 2;
    // The mean is taken over the 10 ms blocks the tone sounds in, so the
    // silence before and after it (which varies with timing) does not count.
    Loudness loud;
    constexpr int kBlock = 441;
    double sum = 0;
    qint64 counted = 0;
    for (int start = 0; start + kBlock <= n; start += kBlock) {
        double blockSum = 0;
        for (int i = start; i < start + kBlock; ++i) {
            blockSum += double(s[i]) * s[i];
            loud.peak = qMax(loud.peak, qAbs(int(s[i])));
        }
        if (qSqrt(blockSum / kBlock) > 300) {
            sum += blockSum;
            counted += kBlock;
        }
    }
    loud.rms = counted > 0 ? qSqrt(sum / counted) : 0;
    return loud;
}

} // namespace

class TestRecordingMediaSound : public QObject
{
    Q_OBJECT

private slots:
    void gainTwoIsLouderAndUnclipped()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
            QSKIP("parec is not installed");
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("a440.wav"));
        const int rate = 44100;
        QByteArray samples(rate * 2 * 2, '\0');
        auto *s = reinterpret_cast<qint16 *>(samples.data());
        for (int i = 0; i < rate * 2; ++i)
            s[i] = qint16(32767 * 0.3 * qSin(2 * M_PI * 440 * i / rate));
        ZorWavWriter writer;
        QVERIFY(writer.open(wav, rate, 1, 16) && writer.write(samples) && writer.close());

        const Loudness one = playAndRecord(wav, 1.0, dir.filePath(QStringLiteral("one.raw")));
        const Loudness two = playAndRecord(wav, 2.0, dir.filePath(QStringLiteral("two.raw")));
        qInfo() << "rms at gain 1:" << one.rms << "peak" << one.peak << "at gain 2:" << two.rms << "peak" << two.peak;
        QVERIFY2(one.rms > 500, "nothing reached the null sink");
        QVERIFY(two.rms > one.rms * 1.8);
        // 0.6 of full scale needs no limiting: twice the peak, nowhere near the rail.
        QVERIFY(two.peak > one.peak * 1.9);
        QVERIFY(two.peak < 32000);
    }
};

QTEST_MAIN(TestRecordingMediaSound)
#include "test_recordingmedia_sound.moc"
