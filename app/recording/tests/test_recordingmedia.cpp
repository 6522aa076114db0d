// The recording media of the program: the amplified audio player's sample
// arithmetic and file handling, the click and wheel effects, the export
// encoder, the speed processor and the hardware self-test.

#include "recordinghardwareaccelerationpolicy.h"
#include "zoramplifiedaudioplayer.h"
#include "zorasynch264exportencoder.h"
#include "zoraudiodsp.h"
#include "zoraudiospeedprocessor.h"
#include "zorlottie.h"
#include "zormouseeffects.h"
#include "zorvideodecoder.h"
#include "zorwavfile.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtMath>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

QAudioFormat pcmFormat(int bits, QAudioFormat::SampleType type, int channels = 2, int rate = 44100)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleSize(bits);
    format.setSampleType(type);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

QByteArray int16Samples(std::initializer_list<qint16> values)
{
    QByteArray bytes(int(values.size()) * 2, '\0');
    int i = 0;
    for (qint16 v : values)
        reinterpret_cast<qint16 *>(bytes.data())[i++] = v;
    return bytes;
}

QByteArray le32(quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    return QByteArray(raw, 4);
}

QByteArray wavChunk(const char *id, const QByteArray &payload)
{
    return QByteArray(id, 4) + le32(quint32(payload.size())) + payload + (payload.size() & 1 ? QByteArray(1, '\0') : QByteArray());
}

QByteArray fmtChunk(int tag, int bits, int size = 16)
{
    QByteArray fmt = ZorWavWriter::header(44100, 2, bits, false, 0).mid(20, 16);
    char raw[2];
    qToLittleEndian<quint16>(quint16(tag), raw);
    fmt.replace(0, 2, QByteArray(raw, 2));
    return wavChunk("fmt ", fmt.left(size));
}

QByteArray riff(const QByteArray &chunks)
{
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// Mono 16-bit sine.
QByteArray tone(double hz, double seconds, int rate, double amplitude = 0.4)
{
    const int n = int(seconds * rate);
    QByteArray bytes(n * 2, '\0');
    auto *s = reinterpret_cast<qint16 *>(bytes.data());
    for (int i = 0; i < n; ++i)
        s[i] = qint16(32767 * amplitude * qSin(2 * M_PI * hz * i / rate));
    return bytes;
}

bool writeWav(const QString &path, const QByteArray &samples, int rate, int channels, int bits = 16)
{
    ZorWavWriter writer;
    return writer.open(path, rate, channels, bits) && writer.write(samples) && writer.close();
}

double goertzel(const qint16 *x, int n, double hz, int rate)
{
    const double c = 2 * qCos(2 * M_PI * hz / rate);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        const double s = x[i] / 32768.0 + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return qSqrt(qMax(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / n;
}

// Takes what the player pushes; accepts `free` bytes per push.
class BufferSink final : public ZorAudioSink
{
public:
    QBuffer buffer;
    int free = 1 << 20;
    QAudio::State current = QAudio::IdleState;
    BufferSink() { buffer.open(QIODevice::WriteOnly); }
    QIODevice *start() override
    {
        current = QAudio::IdleState;
        return &buffer;
    }
    void stop() override { current = QAudio::StoppedState; }
    void suspend() override { current = QAudio::SuspendedState; }
    void resume() override { current = QAudio::ActiveState; }
    int bytesFree() const override { return free; }
    void setVolume(double) override {}
    QAudio::State state() const override { return current; }
    QAudio::Error error() const override { return QAudio::NoError; }
};

// What a fake encoder was given; outlives the encoder, which its owner deletes.
// Shut, it holds the fake worker at each frame until it opens again.
class Gate
{
public:
    void shut()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shut = true;
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_shut = false;
        }
        m_opened.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_opened.wait(lock, [this] { return !m_shut; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_shut = false;
};

struct FakeState
{
    Gate gate;
    std::atomic<int> taken{0};
    QList<quint64> encoded;
    int failAt = -1;
    bool hardware = true;
    std::atomic<bool> closed{false};
    bool writeGarbage = false;
};

class FakeEncoder final : public ZorVideoEncoder
{
public:
    FakeEncoder(std::shared_ptr<FakeState> state, const QString &path = QString())
        : mState(std::move(state))
        , mPath(path)
    {
    }
    bool isValid() const override { return true; }
    bool isUsingHardwareAcceleration() const override { return mState->hardware; }
    bool addFrame(quint64 index, const QImage &) override
    {
        ++mState->taken;
        mState->gate.pass();
        if (int(index) == mState->failAt)
            return false;
        mState->encoded << index;
        return true;
    }
    void close() override
    {
        mState->closed = true;
        if (mState->writeGarbage) {
            QFile file(mPath);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(4096, 'z'));
        }
    }

private:
    std::shared_ptr<FakeState> mState;
    QString mPath;
};

ZorAsyncH264ExportEncoder::EncoderFactory fakeFactory(const std::shared_ptr<FakeState> &state)
{
    return [state](const ZorAsyncH264ExportEncoder::Params &) { return std::make_unique<FakeEncoder>(state); };
}

RecordingHardwareAccelerationPolicy::EncoderFactory fakeHardware(const std::shared_ptr<FakeState> &state, QString *path)
{
    return [state, path](const h264Encoder::Params &params) {
        *path = params.outputPath;
        return std::make_unique<FakeEncoder>(state, params.outputPath);
    };
}

} // namespace

class TestRecordingMedia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(mDir.isValid()); }

    // Amplified audio player.
    void durationOfOneSecond();
    void parseTable_data();
    void parseTable();
    void gainBendsInsteadOfClipping();
    void gainRampsTowardsTheTarget();
    void gainAndRateLimits();
    void tempoChangeShortensChunks();
    void otherFormatsPlayUnchanged_data();
    void otherFormatsPlayUnchanged();
    void playWithoutFileReportsIt();
    void readAheadStaysBounded();

    // Click and wheel effects.
    void animationsMatchTheirTable_data();
    void animationsMatchTheirTable();
    void effectTiming_data();
    void effectTiming();
    void factoryRateScalesLength();
    void unknownKindsMakeNothing();
    void contactSheet();

    // Export encoder and speed processor.
    void queueLimitBelowOneIsOne();
    void finishDrainsTheQueue();
    void abortDropsTheQueue();
    void failedFrameEndsTheWorker();
    void speedOneCopies();
    void speedStretchesAndKeepsPitch();
    void speedRefusals_data();
    void speedRefusals();

    // Hardware self-test.
    void selfTestWithoutHardware();
    void selfTestRefusedFrame();
    void selfTestUndecodableFile();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    QTemporaryDir mDir;
};

QString TestRecordingMedia::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = mDir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

void TestRecordingMedia::durationOfOneSecond()
{
    const QString path = mDir.filePath(QStringLiteral("one.wav"));
    QVERIFY(writeWav(path, QByteArray(44100 * 4, '\0'), 44100, 2));
    ZorAmplifiedAudioPlayer player;
    player.setSinkFactory([](const QAudioFormat &, ZorAmplifiedAudioPlayer *) { return std::make_unique<BufferSink>(); });
    QSignalSpy durations(&player, &ZorAmplifiedAudioPlayer::durationChanged);
    QVERIFY(player.load(path));
    QCOMPARE(player.duration(), qint64(1000));
    QCOMPARE(durations.size(), 1);
    QCOMPARE(ZorAudioDsp::positionMs(44100 * 2, 1.0, 4, 44100, 250), qint64(750));
    QCOMPARE(ZorAudioDsp::positionMs(44100 * 2, 2.0, 4, 44100, 0), qint64(1000));
    QCOMPARE(ZorAudioDsp::positionMs(100, 1.0, 0, 44100, 40), qint64(40));
}

void TestRecordingMedia::parseTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    const QByteArray data = wavChunk("data", QByteArray(400, '\0'));
    QTest::newRow("24-bit") << riff(fmtChunk(1, 24) + data) << "Unsupported bits per sample: 24";
    QTest::newRow("tag 6") << riff(fmtChunk(6, 8) + data) << "Unsupported audio format: 6";
    QTest::newRow("fmt 14") << riff(fmtChunk(1, 16, 14) + data) << "Invalid WAV file: fmt chunk too small";
    QTest::newRow("no data") << riff(fmtChunk(1, 16)) << "Invalid WAV file: missing fmt or data chunk";
    QTest::newRow("LIST first") << riff(wavChunk("LIST", QByteArray(10, 'i')) + fmtChunk(1, 16) + data) << QString();
    QTest::newRow("odd chunk") << riff(wavChunk("junk", QByteArray(5, 'j')) + fmtChunk(1, 16) + data) << QString();
    QTest::newRow("float") << riff(fmtChunk(3, 32) + data) << QString();
    QTest::newRow("extensible 16") << riff(fmtChunk(0xFFFE, 16) + data) << QString();
    QTest::newRow("not a WAV") << QByteArray("hello") << "Invalid WAV file: RIFF header not found";
}

void TestRecordingMedia::parseTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const QString path = writeFile(QStringLiteral("parse.wav"), bytes);
    ZorAmplifiedAudioPlayer player;
    player.setSinkFactory([](const QAudioFormat &, ZorAmplifiedAudioPlayer *) { return std::make_unique<BufferSink>(); });
    QSignalSpy errors(&player, &ZorAmplifiedAudioPlayer::errorOccurred);
    if (!error.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("[ZorAmplifiedAudioPlayer] ") + error));
    QCOMPARE(player.load(path), error.isEmpty());
    QCOMPARE(player.errorString(), error);
    QCOMPARE(errors.size(), error.isEmpty() ? 0 : 1);
    if (error.isEmpty())
        QCOMPARE(player.duration(), qint64(400 / player.format().bytesPerFrame() * 1000 / 44100));
}

void TestRecordingMedia::gainBendsInsteadOfClipping()
{
    const QString path = mDir.filePath(QStringLiteral("gain.wav"));
    QVERIFY(writeWav(path, QByteArray(4000, '\0'), 44100, 2));
    ZorAmplifiedAudioPlayer player;
    player.setSinkFactory([](const QAudioFormat &, ZorAmplifiedAudioPlayer *) { return std::make_unique<BufferSink>(); });
    player.setGain(2.0);
    QVERIFY(player.load(path));
    QCOMPARE(player.currentGain(), 2.0);
    const QByteArray out = player.processChunk(int16Samples({10000, 20000, -20000, 0}));
    const auto *s = reinterpret_cast<const qint16 *>(out.constData());
    QCOMPARE(s[0], qint16(20000));
    QCOMPARE(s[1], qint16(32767));
    QCOMPARE(s[2], qint16(-32767));
    QCOMPARE(s[3], qint16(0));
    QVERIFY(ZorAudioDsp::softLimit(1.2207f) < 1.0f);
    QVERIFY(ZorAudioDsp::softLimit(1.2207f) > 0.9999f);
    QCOMPARE(ZorAudioDsp::softLimit(0.5f), 0.5f);
    QCOMPARE(ZorAudioDsp::softLimit(-50.0f), -1.0f);
}

void TestRecordingMedia::gainRampsTowardsTheTarget()
{
    const QString path = mDir.filePath(QStringLiteral("ramp.wav"));
    QVERIFY(writeWav(path, QByteArray(4000, '\0'), 44100, 2));
    ZorAmplifiedAudioPlayer player;
    player.setSinkFactory([](const QAudioFormat &, ZorAmplifiedAudioPlayer *) { return std::make_unique<BufferSink>(); });
    QVERIFY(player.load(path));
    player.setGain(2.0);
    player.processChunk(int16Samples({1}));
    QVERIFY(qAbs(player.currentGain() - 1.95) < 1e-6);
    player.processChunk(int16Samples({1}));
    QVERIFY(qAbs(player.currentGain() - 1.9975) < 1e-6);
}

void TestRecordingMedia::gainAndRateLimits()
{
    ZorAmplifiedAudioPlayer player;
    player.setGain(7);
    QCOMPARE(player.gain(), 5.0);
    player.setGain(-1);
    QCOMPARE(player.gain(), 0.0);
    player.setPlaybackRate(4);
    QCOMPARE(player.playbackRate(), 3.0);
    player.setPlaybackRate(0.1);
    QCOMPARE(player.playbackRate(), 0.1);
    player.setPlaybackRate(0.05);
    QCOMPARE(player.playbackRate(), 0.1);

    // Gain 0 plays silence.
    const QString path = mDir.filePath(QStringLiteral("silence.wav"));
    QVERIFY(writeWav(path, QByteArray(4000, '\x11'), 44100, 2));
    player.setSinkFactory([](const QAudioFormat &, ZorAmplifiedAudioPlayer *) { return std::make_unique<BufferSink>(); });
    QVERIFY(player.load(path));
    QCOMPARE(player.processChunk(int16Samples({1000, -1000})), QByteArray(4, '\0'));
}

void TestRecordingMedia::tempoChangeShortensChunks()
{
    const QAudioFormat format = pcmFormat(16, QAudioFormat::SignedInt);
    QCOMPARE(ZorAudioDsp::analysisHop(1.5), 384);
    QCOMPARE(ZorAudioDsp::analysisHop(0.1), 26);
    const QByteArray out = ZorAudioDsp::changeTempo(QByteArray(102400, '\x05'), format, 1.5);
    QCOMPARE(out.size() / 4, 17066);
    // Too short to hold one window: silence of the shortened length.
    QCOMPARE(ZorAudioDsp::changeTempo(QByteArray(4000, '\x05'), format, 1.5), QByteArray(666 * 4, '\0'));
    QVERIFY(qAbs(ZorAudioDsp::window(511) - 1.0f) < 1e-4f);
    QCOMPARE(ZorAudioDsp::window(0), 0.0f);
}

void TestRecordingMedia::otherFormatsPlayUnchanged_data()
{
    QTest::addColumn<int>("bits");
    QTest::newRow("8-bit") << 8;
    QTest::newRow("32-bit integer") << 32;
}

void TestRecordingMedia::otherFormatsPlayUnchanged()
{
    QFETCH(int, bits);
    const QString path = mDir.filePath(QStringLiteral("other.wav"));
    QVERIFY(writeWav(path, QByteArray(8000, '\x40'), 44100, 2, bits));
    ZorAmplifiedAudioPlayer player;
    player.setSinkFactory([](const QAudioFormat &, ZorAmplifiedAudioPlayer *) { return std::make_unique<BufferSink>(); });
    player.setGain(2.0);
    player.setPlaybackRate(2.0);
    QVERIFY(player.load(path));
    const QByteArray chunk(8000, '\x40');
    QCOMPARE(player.processChunk(chunk), chunk);
}

void TestRecordingMedia::playWithoutFileReportsIt()
{
    ZorAmplifiedAudioPlayer player;
    QSignalSpy errors(&player, &ZorAmplifiedAudioPlayer::errorOccurred);
    player.play();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("No audio source set"));
    QVERIFY(!player.isPlaying());
}

void TestRecordingMedia::readAheadStaysBounded()
{
    const QString path = mDir.filePath(QStringLiteral("long.wav"));
    QVERIFY(writeWav(path, tone(440, 10.0, 44100), 44100, 1));
    ZorAmplifiedAudioPlayer player;
    BufferSink *sink = nullptr;
    player.setSinkFactory([&sink](const QAudioFormat &, ZorAmplifiedAudioPlayer *) {
        auto made = std::make_unique<BufferSink>();
        sink = made.get();
        return made;
    });
    QVERIFY(player.load(path));
    sink->free = 8192;
    player.play();
    QVERIFY(player.isPlaying());
    QCOMPARE(player.readAheadBytes(), qint64(44100 * 2 * 2));
    QVERIFY(player.queuedBytes() <= player.readAheadBytes());
    QVERIFY(player.queuedBytes() > 0);
    // Seeking reads ahead from the new place only.
    player.setPosition(9000);
    QVERIFY(player.queuedBytes() <= 44100 * 2);
    QVERIFY(player.position() >= 9000 && player.position() < 9200);
    // Pushing everything that is left ends the file; the player stops at 0.
    sink->free = 1 << 22;
    QSignalSpy states(&player, &ZorAmplifiedAudioPlayer::stateChanged);
    for (int i = 0; i < 20 && player.position() < 10000; ++i)
        player.processAudioData();
    QCOMPARE(player.position(), qint64(10000));
    player.onAudioOutputStateChanged(QAudio::IdleState);
    QVERIFY(!player.isPlaying());
    QCOMPARE(player.position(), qint64(0));
    QCOMPARE(sink->buffer.size(), qint64(8192 + 44100 * 2)); // one push before the seek, the last second after
}

void TestRecordingMedia::animationsMatchTheirTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("frames");
    QTest::newRow("ripple") << "click_ripple" << QSize(512, 512) << 29.97 << 25;
    QTest::newRow("ray") << "click_ray" << QSize(510, 510) << 29.97 << 23;
    QTest::newRow("floral") << "click_floral" << QSize(512, 512) << 25.0 << 50;
    QTest::newRow("fireworks") << "click_fireworks" << QSize(1080, 1080) << 25.0 << 25;
    QTest::newRow("stars") << "click_starts" << QSize(300, 300) << 30.0 << 30;
    QTest::newRow("arrow") << "wheel_arrow" << QSize(500, 500) << 30.0 << 34;
}

void TestRecordingMedia::animationsMatchTheirTable()
{
    QFETCH(QString, name);
    QFETCH(QSize, canvas);
    QFETCH(double, rate);
    QFETCH(int, frames);
    delete createWheelEffect(30, 0); // registers the resource tree
    ZorLottie lottie(QStringLiteral(":/ZorScreenRecord/%1.json").arg(name));
    QVERIFY(lottie.isValid());
    QCOMPARE(lottie.size(), canvas);
    QVERIFY(qAbs(lottie.frameRate() - rate) < 1e-3);
    QCOMPARE(lottie.totalFrame(), quint64(frames));
    // Something is drawn a third of the way in.
    const QImage image = lottie.render(frames / 3.0f, QSize(128, 128));
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    QVERIFY2(painted > 50, qPrintable(QString::number(painted)));
}

void TestRecordingMedia::effectTiming_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("hold");
    QTest::newRow("none") << 0 << 0 << 0;
    QTest::newRow("ray") << 1 << 23 << 9;
    QTest::newRow("floral") << 2 << 60 << 1;
    QTest::newRow("fireworks") << 3 << 30 << 14;
    QTest::newRow("stars") << 4 << 30 << 9;
    QTest::newRow("ripple") << 5 << 25 << 12;
    QTest::newRow("conventional") << 6 << 12 << 4;
}

void TestRecordingMedia::effectTiming()
{
    QFETCH(int, kind);
    QFETCH(int, length);
    QFETCH(int, hold);
    std::unique_ptr<ZorMouseButtonLottie> effect(createClickEffect(30, kind));
    QVERIFY(effect);
    QCOMPARE(effect->frameRate, 30);
    QCOMPARE(effect->frameCount(), length);
    QCOMPARE(effect->holdFrame(), hold);
    std::unique_ptr<ZorMouseWheelLottie> arrow(createWheelEffect(30, 1));
    QCOMPARE(arrow->frameCount(), 34);
    std::unique_ptr<ZorMouseWheelLottie> none(createWheelEffect(30, 0));
    QCOMPARE(none->frameCount(), 0);
}

void TestRecordingMedia::factoryRateScalesLength()
{
    std::unique_ptr<ZorMouseButtonLottie> floral(createClickEffect(150, 2));
    QCOMPARE(floral->frameCount(), 300);
    QCOMPARE(floral->holdFrame(), 6);
}

void TestRecordingMedia::unknownKindsMakeNothing()
{
    QVERIFY(!createClickEffect(30, 7));
    QVERIFY(!createClickEffect(30, -1));
    QVERIFY(!createWheelEffect(30, 2));
}

void TestRecordingMedia::contactSheet()
{
    // Rows: ray, floral, fireworks, stars, ripple, arrow; columns: moments.
    const int cell = 120;
    const int columns = 6;
    QImage sheet(cell * columns, cell * 6, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xf4, 0xf4, 0xf4));
    QPainter painter(&sheet);
    int row = 0;
    QVector<int> paintedPerRow;
    auto countPainted = [&](int r) {
        int n = 0;
        for (int y = r * cell; y < (r + 1) * cell; y += 2)
            for (int x = 0; x < sheet.width(); x += 2)
                n += sheet.pixel(x, y) != QColor(0xf4, 0xf4, 0xf4).rgb();
        return n;
    };
    for (int kind : {1, 2, 3, 4, 5}) {
        std::unique_ptr<ZorMouseButtonLottie> effect(createClickEffect(30, kind));
        for (int c = 0; c < columns; ++c) {
            const QRectF target(c * cell + 25, row * cell + 25, 70, 70);
            effect->paint(&painter, target, c % 2, effect->frameCount() * (c + 0.5) / columns);
        }
        paintedPerRow << countPainted(row);
        ++row;
    }
    std::unique_ptr<ZorMouseWheelLottie> arrow(createWheelEffect(30, 1));
    for (int c = 0; c < columns; ++c)
        arrow->paint(&painter, QRectF(c * cell + 10, row * cell + 10, 100, 100), c % 4, arrow->frameCount() * c / double(columns));
    paintedPerRow << countPainted(row);
    painter.end();
    for (int r = 0; r < paintedPerRow.size(); ++r)
        QVERIFY2(paintedPerRow[r] > 100, qPrintable(QStringLiteral("row %1").arg(r)));
    // The blue of the ripple row and the star yellow show up.
    auto hasColour = [&](int r, QColor want) {
        for (int y = r * cell; y < (r + 1) * cell; ++y)
            for (int x = 0; x < sheet.width(); ++x) {
                const QColor got = sheet.pixelColor(x, y);
                if (qAbs(got.red() - want.red()) < 12 && qAbs(got.green() - want.green()) < 12 && qAbs(got.blue() - want.blue()) < 12)
                    return true;
            }
        return false;
    };
    QVERIFY(hasColour(4, QColor(0x33, 0x88, 0xff)));
    QVERIFY(hasColour(3, QColor(0xff, 0xcc, 0x60)));
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(sheet.save(dir + QStringLiteral("/recording_click_effects.png")));
    }
}

void TestRecordingMedia::queueLimitBelowOneIsOne()
{
    auto state = std::make_shared<FakeState>();
    state->gate.shut();
    ZorAsyncH264ExportEncoder::Params params;
    params.queueLimit = 0;
    ZorAsyncH264ExportEncoder encoder(params, fakeFactory(state));
    QVERIFY(encoder.isReady());
    const QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    QVERIFY(encoder.addFrame(0, image));
    ZOR_TRY_COMPARE(state->taken.load(), 1);
    QVERIFY(encoder.addFrame(1, image));
    QVERIFY(!encoder.addFrame(2, image)); // refused at once, the worker is held
    state->gate.open();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(encoder.addFrame(2, image), 5000);
    QVERIFY(encoder.finish());
    QCOMPARE(state->encoded, QList<quint64>({0, 1, 2}));
    QVERIFY(state->closed);
    QVERIFY(!encoder.addFrame(3, image));
}

void TestRecordingMedia::finishDrainsTheQueue()
{
    ZorAsyncH264ExportEncoder::Params params;
    params.size = QSize(160, 120);
    params.outputPath = mDir.filePath(QStringLiteral("export.mp4"));
    params.fps = 10;
    ZorAsyncH264ExportEncoder encoder(params);
    QVERIFY(encoder.isReady());
    QImage image(params.size, QImage::Format_ARGB32_Premultiplied);
    for (int k = 0; k < 10; ++k) {
        image.fill(QColor::fromHsv(k * 30, 200, 200));
        // Taken once the worker has room for it.
        ZOR_TRY_VERIFY(encoder.addFrame(k, image) || encoder.hasFailed() || encoder.isFinished());
        QVERIFY(!encoder.hasFailed() && !encoder.isFinished());
    }
    QVERIFY(encoder.finish());
    QVERIFY(encoder.isFinished());
    h264Decoder decoder(params.outputPath, H264DecodeParams());
    QCOMPARE(decoder.getFrameCount(), 10);
}

void TestRecordingMedia::abortDropsTheQueue()
{
    auto state = std::make_shared<FakeState>();
    state->gate.shut();
    ZorAsyncH264ExportEncoder encoder({QSize(8, 8), 6, QString(), 10, 80, 3}, fakeFactory(state));
    const QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    QVERIFY(encoder.addFrame(0, image));
    ZOR_TRY_COMPARE(state->taken.load(), 1);
    QVERIFY(encoder.addFrame(1, image));
    QVERIFY(encoder.addFrame(2, image));
    std::thread aborting([&encoder] { encoder.abort(); });
    // A pause: the abort has dropped the queue by then, the worker held.
    zorTestPause(50);
    state->gate.open();
    aborting.join();
    QCOMPARE(state->encoded, QList<quint64>({0}));
    QVERIFY(state->closed);
    QVERIFY(!encoder.finish());
}

void TestRecordingMedia::failedFrameEndsTheWorker()
{
    auto state = std::make_shared<FakeState>();
    state->failAt = 1;
    ZorAsyncH264ExportEncoder encoder({QSize(8, 8), 6, QString(), 10, 80, 3}, fakeFactory(state));
    QTest::ignoreMessage(QtWarningMsg, "[ZorAsyncH264ExportEncoder::run] Failed to encode frame 1");
    const QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    QVERIFY(encoder.addFrame(0, image));
    QVERIFY(encoder.addFrame(1, image));
    ZOR_TRY_VERIFY(encoder.hasFailed());
    ZOR_TRY_VERIFY(encoder.isFinished());
    QVERIFY(!encoder.isReady());
    QVERIFY(!encoder.addFrame(2, image));
    QVERIFY(!encoder.finish());
    QVERIFY(state->closed);
    QCOMPARE(state->encoded, QList<quint64>({0}));
}

void TestRecordingMedia::speedOneCopies()
{
    const QString in = mDir.filePath(QStringLiteral("speed_in.wav"));
    QVERIFY(writeWav(in, tone(440, 1.0, 44100), 44100, 1));
    const QString out = writeFile(QStringLiteral("speed_out.wav"), "old contents");
    ZorAudioSpeedProcessor processor;
    QSignalSpy finished(&processor, &ZorAudioSpeedProcessor::processingFinished);
    QVERIFY(processor.process(in, out, 1.0));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(QFileInfo(out).size(), QFileInfo(in).size());
}

void TestRecordingMedia::speedStretchesAndKeepsPitch()
{
    const QString in = mDir.filePath(QStringLiteral("stretch_in.wav"));
    QVERIFY(writeWav(in, tone(440, 3.0, 44100), 44100, 1));
    const QString out = mDir.filePath(QStringLiteral("stretch_out.wav"));
    ZorAudioSpeedProcessor processor;
    QSignalSpy finished(&processor, &ZorAudioSpeedProcessor::processingFinished);
    QVERIFY2(processor.process(in, out, 1.5), qPrintable(processor.errorString()));
    QCOMPARE(finished.size(), 1);
    ZorWavInfo info;
    QString error;
    QVERIFY(ZorReadWavInfo(out, &info, &error));
    QCOMPARE(info.durationMs(), qint64(2000));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    file.seek(info.dataOffset);
    const QByteArray data = file.read(info.dataSize);
    const auto *s = reinterpret_cast<const qint16 *>(data.constData());
    const int n = data.size() / 2;
    // Away from the edges the tone is still 440 Hz, not 660.
    const double at440 = goertzel(s + 4410, n - 8820, 440, 44100);
    const double at660 = goertzel(s + 4410, n - 8820, 660, 44100);
    QVERIFY2(at440 > 0.1 && at660 < at440 / 20, qPrintable(QStringLiteral("%1 %2").arg(at440).arg(at660)));
    QVERIFY(!QFile::exists(out + QStringLiteral(".part")));
}

void TestRecordingMedia::speedRefusals_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("emptyPath");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("emitted");
    QTest::newRow("zero") << 0.0 << false << "Invalid speed factor" << 0;
    QTest::newRow("negative") << -1.0 << false << "Invalid speed factor" << 0;
    QTest::newRow("empty path") << 1.5 << true << "Input or output path is empty" << 0;
}

void TestRecordingMedia::speedRefusals()
{
    QFETCH(double, speed);
    QFETCH(bool, emptyPath);
    QFETCH(QString, error);
    QFETCH(int, emitted);
    const QString out = mDir.filePath(QStringLiteral("refused.wav"));
    ZorAudioSpeedProcessor processor;
    QSignalSpy finished(&processor, &ZorAudioSpeedProcessor::processingFinished);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("[ZorAudioSpeedProcessor::process] ") + error));
    QVERIFY(!processor.process(emptyPath ? QString() : mDir.filePath(QStringLiteral("speed_in.wav")), out, speed));
    QCOMPARE(processor.errorString(), error);
    QCOMPARE(finished.size(), emitted);
    QVERIFY(!QFile::exists(out));
}

void TestRecordingMedia::selfTestWithoutHardware()
{
    if (QDir(QStringLiteral("/dev/dri")).exists())
        QSKIP("a render node exists here");
    QTest::ignoreMessage(QtWarningMsg, "[RecordingHardwareAccelerationPolicy::Test] Hardware encoder is unavailable");
    QVERIFY(!RecordingHardwareAccelerationPolicy::Test());
}

void TestRecordingMedia::selfTestRefusedFrame()
{
    QString path;
    auto refusing = std::make_shared<FakeState>();
    refusing->failAt = 0;
    QTest::ignoreMessage(QtWarningMsg, "[RecordingHardwareAccelerationPolicy::Test] Failed to encode test frame 0");
    QVERIFY(!RecordingHardwareAccelerationPolicy::Test(fakeHardware(refusing, &path)));
    QVERIFY(!path.isEmpty());
    QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));

    // Software encoding is no answer to a hardware question.
    auto software = std::make_shared<FakeState>();
    software->hardware = false;
    QTest::ignoreMessage(QtWarningMsg, "[RecordingHardwareAccelerationPolicy::Test] Hardware encoder is unavailable");
    QVERIFY(!RecordingHardwareAccelerationPolicy::Test(fakeHardware(software, &path)));
}

void TestRecordingMedia::selfTestUndecodableFile()
{
    QString path;
    auto garbage = std::make_shared<FakeState>();
    garbage->writeGarbage = true;
    QTest::ignoreMessage(QtWarningMsg, "[RecordingHardwareAccelerationPolicy::Test] Encoded test video is invalid");
    QVERIFY(!RecordingHardwareAccelerationPolicy::Test(fakeHardware(garbage, &path)));
    QCOMPARE(garbage->encoded.size(), 12);
    QVERIFY(garbage->closed);
    QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
}

QTEST_MAIN(TestRecordingMedia)
#include "test_recordingmedia.moc"
