// Real encoders and decoders on small files: what goes in comes back out.

#include "zorapngdecoder.h"
#include "zorapngwriter.h"
#include "zorhostilegif.h"
#include "zorimagedecode.h"
#include "zortestmemoryceiling.h"
#include "zorasyncencoder.h"
#include "zorlogcapture.h"
#include "zoraudiotracks.h"
#include "zorvideodecoder.h"
#include "zorvideoencoder.h"
#include "zorwavfile.h"
#include "zorcalltime.h"
#include "zortesttime.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include <memory>

#include <zlib.h>

namespace {

const QSize kSize(160, 120);
constexpr int kFrames = 30;

QColor frameColour(int k)
{
    return QColor::fromHsv((k * 12) % 360, 200, 220);
}

// A flat colour per frame, with a white bar whose position also tells k.
QImage frameImage(int k, const QSize &size = kSize)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(frameColour(k));
    for (int y = 0; y < 8; ++y)
        for (int x = k * 5; x < k * 5 + 5 && x < size.width(); ++x)
            image.setPixel(x, size.height() - 1 - y, qRgb(255, 255, 255));
    return image;
}

// Mean distance per channel over the flat part of the frame.
double colourError(const QImage &decoded, int k)
{
    const QColor want = frameColour(k);
    double sum = 0;
    int n = 0;
    for (int y = 4; y < decoded.height() - 16; y += 3) {
        for (int x = 4; x < decoded.width() - 4; x += 3) {
            const QColor got = decoded.pixelColor(x, y);
            sum += qAbs(got.red() - want.red()) + qAbs(got.green() - want.green()) + qAbs(got.blue() - want.blue());
            n += 3;
        }
    }
    return sum / n;
}

bool sameRgb(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff))
                return false;
    return true;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void writeTone(const QString &path, double hz, double seconds, int rate = 44100)
{
    ZorWavWriter writer;
    QVERIFY(writer.open(path, rate, 1, 16));
    QByteArray bytes;
    const int n = int(seconds * rate);
    bytes.resize(n * 2);
    auto *samples = reinterpret_cast<qint16 *>(bytes.data());
    for (int i = 0; i < n; ++i)
        samples[i] = qint16(12000 * qSin(2 * M_PI * hz * i / rate));
    QVERIFY(writer.write(bytes));
    QVERIFY(writer.close());
}

double goertzel(const QVector<float> &x, int begin, int end, double hz, int rate)
{
    const double w = 2 * M_PI * hz / rate;
    const double c = 2 * qCos(w);
    double s1 = 0, s2 = 0;
    for (int i = begin; i < end; ++i) {
        const double s = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return qSqrt(qMax(0.0, power)) / qMax(1, end - begin);
}

// The first audio stream as mono float at 48 kHz, through the ffmpeg tool.
QVector<float> decodeAudioTrack(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                            QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-ac"),
                                            QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("48000"),
                                            QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-")});
    ffmpeg.waitForFinished(zorTestCeiling(60000));
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    QVector<float> samples(bytes.size() / 4);
    memcpy(samples.data(), bytes.constData(), size_t(samples.size()) * 4);
    return samples;
}

double probeDuration(const QString &path, const QString &stream = QStringLiteral("format"))
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            stream + QStringLiteral("=duration"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), path});
    probe.waitForFinished(zorTestCeiling(30000));
    return QString::fromLatin1(probe.readAllStandardOutput()).split(QLatin1Char('\n')).first().trimmed().toDouble();
}

std::unique_ptr<ZorVideoDecoder> openDecoder(const QString &path)
{
    if (path.endsWith(QLatin1String(".mkv")))
        return std::make_unique<ffv1Decoder>(path);
    return std::make_unique<h264Decoder>(path, h264Decoder::PreferH264DecodeParams(false));
}

void writeH264(const QString &path, int frames, bool fragmented, const QSize &size = kSize)
{
    ZorAsyncEncoder::Params params;
    params.frameSize = size;
    params.outputPath = path;
    params.fps = 10;
    params.quality = 90;
    params.maxKeyInterval = params.minKeyInterval = 5;
    params.fragmented = fragmented;
    ZorAsyncEncoder encoder(params);
    QVERIFY(encoder.isValid());
    for (int k = 0; k < frames; ++k) {
        while (encoder.addFrame(k, frameImage(k, size)) < 0)
            QThread::msleep(1);
    }
    encoder.waitForClosed();
    QVERIFY(encoder.isClosed());
    QVERIFY(!encoder.hasFailed());
}

// A screen that mostly stays: a smooth background under lines of many colours, and
// a line that grows by one step a frame, as text being typed.
QImage screenLikeImage(int k)
{
    QImage image(QSize(320, 240), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Far more colours than a GIF palette holds.
    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(40 + x / 3, 60 + y / 4, 120 + (x + y) / 8);
    }
    for (int line = 0; line < 12; ++line)
        painter.fillRect(20, 20 + line * 16, 120 + line * 10, 6, QColor::fromHsv(line * 30, 180, 230));
    painter.fillRect(20, 200, 6 + k * 6, 12, QColor(20, 40, 160));
    return image;
}

double meanDistance(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}


// Colour bars that slide sideways with a hue that turns, and a soft
// gradient under them: content that moves every frame.
QImage movingBars(int k)
{
    QImage image = screenLikeImage(0);
    // A player window on the screen: SMPTE-like bars sliding sideways over
    // a moving gradient.
    for (int y = 40; y < 200; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 100; x < 300; ++x) {
            const int bar = ((x + k * 9) / 25) % 7;
            static const QRgb bars[] = {qRgb(192, 192, 192), qRgb(192, 192, 0), qRgb(0, 192, 192), qRgb(0, 192, 0),
                                        qRgb(192, 0, 192), qRgb(192, 0, 0), qRgb(0, 0, 192)};
            row[x] = y < 150 ? bars[bar] : qRgb((x * 2 + k * 8) % 256, (y * 3) % 256, (k * 5) % 256);
        }
    }
    return image;
}

double psnr(const QImage &a, const QImage &b)
{
    double squared = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                squared += double(d) * d;
        }
    }
    const double mean = squared / (3.0 * a.width() * a.height());
    return mean <= 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// Per image of a GIF file: the size of the colour table it is drawn with
// and the highest colour index its pixels use (LZW decoded); empty when the
// file is not one a reader can walk.
struct GifImageIndices
{
    int tableSize = 0;
    int highestIndex = -1;
};

QVector<GifImageIndices> gifIndices(const QByteArray &gif)
{
    QVector<GifImageIndices> images;
    if (gif.size() < 13 || !gif.startsWith("GIF8"))
        return {};
    const auto byte = [&gif](int i) { return i < gif.size() ? int(uchar(gif.at(i))) : -1; };
    int globalSize = (byte(10) & 0x80) ? 2 << (byte(10) & 7) : 0;
    int at = 13 + 3 * globalSize;
    while (at < gif.size()) {
        const int kind = byte(at);
        if (kind == 0x3B)
            return images;
        if (kind == 0x21) {
            at += 2;
            while (byte(at) > 0)
                at += byte(at) + 1;
            ++at;
            continue;
        }
        if (kind != 0x2C)
            return {};
        const int flags = byte(at + 9);
        GifImageIndices image;
        image.tableSize = (flags & 0x80) ? 2 << (flags & 7) : globalSize;
        at += 10 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
        const int minimum = byte(at++);
        QByteArray data;
        while (byte(at) > 0) {
            data += gif.mid(at + 1, byte(at));
            at += byte(at) + 1;
        }
        ++at;
        // LZW: codes grow from minimum + 1 bits; clear and end codes follow
        // the table's colours.
        const int clear = 1 << minimum;
        int width = minimum + 1;
        int next = clear + 2;
        QVector<int> prefix(4096, -1);
        QVector<int> suffix(4096, 0);
        QVector<int> first(4096, 0);
        for (int c = 0; c < clear; ++c) {
            suffix[c] = c;
            first[c] = c;
        }
        int previous = -1;
        qint64 bits = 0;
        int held = 0;
        for (int i = 0; i <= data.size();) {
            while (held < width && i < data.size()) {
                bits |= qint64(uchar(data.at(i++))) << held;
                held += 8;
            }
            if (held < width)
                break;
            const int code = int(bits & ((1 << width) - 1));
            bits >>= width;
            held -= width;
            if (code == clear) {
                width = minimum + 1;
                next = clear + 2;
                previous = -1;
                continue;
            }
            if (code == clear + 1)
                break;
            int walk = code < next ? code : previous;
            if (code > next || walk < 0)
                return {};
            if (previous >= 0 && next < 4096) {
                prefix[next] = previous;
                suffix[next] = code < next ? first[code] : first[previous];
                first[next] = first[previous];
                ++next;
                if (next == (1 << width) && width < 12)
                    ++width;
            }
            for (walk = code; walk >= 0; walk = prefix[walk])
                image.highestIndex = std::max(image.highestIndex, suffix[walk]);
            previous = code;
        }
        images << image;
    }
    return images;
}
} // namespace

class TestAvCodec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(mDir.isValid()); }

    // Run first, before any test has used a codec: linking this library
    // loads none of FFmpeg's, so a program that links it starts without them.
    void codecLibrariesWaitForFirstUse()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray text = maps.readAll();
        for (const char *library : {"/libavutil.so", "/libavcodec.so", "/libavformat.so", "/libavfilter.so",
                                    "/libswscale.so", "/libswresample.so"})
            QVERIFY2(!text.contains(library), library);
    }

    void roundTrip_data();
    void roundTrip();
    void fragmentedFileIsRecoverableEarly();
    void losslessFileIsRecoverableEarly();
    void oddSizeIsPaddedToEven();
    void animatedFormatsHoldEveryFrame_data();
    void animatedFormatsHoldEveryFrame();
    void gifStoresOnlyWhatChanges_data();
    void gifStoresOnlyWhatChanges();
    void gifOfMovingContentKeepsItsColours();
    void pngSequenceIsNumbered();
    void apngFramesDelaysAndLoops_data();
    void apngFramesDelaysAndLoops();
    void stillPngIsNoApng();
    void hostileAnimationStaysWithinBudget_data();
    void hostileAnimationStaysWithinBudget();
    void asyncEncoderRefusesWhenFull();
    void cutFragmentedMp4IsRepaired();
    void fragmentsReachTheFileWhileEncoding();
    void repairRefusesWhatCannotPlay_data();
    void repairRefusesWhatCannotPlay();
    void mixCutsScalesAndSums();
    void mixFailsWithoutOutput_data();
    void mixFailsWithoutOutput();
    void wavBecomesMp3();
    void hardwareRequestFallsBackHonestly();
    void hardwareEncodersTriedInOrder();

private:
    QTemporaryDir mDir;
};

void TestAvCodec::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<int>("seeks");
    // Keyframes every 20 frames, every 5, and every frame.
    QTest::newRow("h264") << "h264" << 10.0 << 3;
    QTest::newRow("h264 async fragmented") << "async" << 10.0 << 4;
    QTest::newRow("ffv1") << "ffv1" << 0.0 << 4;
}

// A fragmented recording as the screen recorder writes it (keyframes every
// four seconds), killed three seconds in: what was recorded is in the file
// already, as complete fragments, before any keyframe after the first.
void TestAvCodec::fragmentedFileIsRecoverableEarly()
{
    const QString path = mDir.filePath(QStringLiteral("early.mp4"));
    ZorAsyncEncoder::Params params;
    params.frameSize = kSize;
    params.outputPath = path;
    params.fps = 30;
    params.quality = 90;
    params.maxKeyInterval = params.minKeyInterval = 4 * params.fps;
    params.fragmented = true;
    ZorAsyncEncoder encoder(params);
    QVERIFY(encoder.isValid());
    for (int k = 0; k < 3 * params.fps; ++k) {
        while (encoder.addFrame(k, frameImage(k)) < 0)
            QThread::msleep(1);
    }
    const auto fragments = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("moof")) : 0;
    };
    // The encoder's own lookahead holds a few frames back; the rest is in
    // fragments that a recovery keeps.
    QTRY_VERIFY_WITH_TIMEOUT(fragments() >= 2, 20000);
    encoder.waitForClosed();
    QVERIFY(!encoder.hasFailed());
}

// The lossless screen track of a multi-track recording, three seconds in:
// its frames are in the file as whole clusters before the recording ends, so
// a kill then leaves them to recover.
void TestAvCodec::losslessFileIsRecoverableEarly()
{
    const QString path = mDir.filePath(QStringLiteral("early.mkv"));
    ffv1Encoder encoder({kSize, path, 10});
    QVERIFY(encoder.isValid());
    for (int k = 0; k < 30; ++k)
        QVERIFY(encoder.addFrame(quint64(k), frameImage(k)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Matroska's cluster element.
    QVERIFY2(file.readAll().count(QByteArray("\x1f\x43\xb6\x75", 4)) >= 2,
             qPrintable(QStringLiteral("%1 bytes on disk").arg(file.size())));
    encoder.close();
}

void TestAvCodec::roundTrip()
{
    QFETCH(QString, kind);
    QFETCH(double, tolerance);
    QFETCH(int, seeks);
    const QString path = mDir.filePath(kind + (kind == QLatin1String("ffv1") ? QStringLiteral(".mkv") : QStringLiteral(".mp4")));
    if (kind == QLatin1String("h264")) {
        h264Encoder::Params params;
        params.frameSize = kSize;
        params.outputPath = path;
        params.fps = 10;
        params.quality = 90;
        h264Encoder encoder(params);
        QVERIFY(encoder.isValid());
        QVERIFY(!encoder.isUsingHardwareAcceleration());
        for (int k = 0; k < kFrames; ++k)
            QVERIFY(encoder.addFrame(quint64(k), frameImage(k)));
        encoder.close();
    } else if (kind == QLatin1String("async")) {
        writeH264(path, kFrames, true);
    } else {
        ffv1Encoder encoder({kSize, path, 10});
        QVERIFY(encoder.isValid());
        for (int k = 0; k < kFrames; ++k)
            QVERIFY(encoder.addFrame(quint64(k), frameImage(k)));
        encoder.close();
    }

    auto decoder = openDecoder(path);
    QVERIFY(decoder->isValid());
    QCOMPARE(decoder->getFrameCount(), kFrames);
    QCOMPARE(decoder->frameSize(), kSize);
    QCOMPARE(decoder->frameRate(), 10);
    QCOMPARE(probeDuration(path), 3.0);
    for (int k : {7, 2, 29, 0, 1, 2, 3}) {
        const QImage image = decoder->decodeFrame(k);
        QVERIFY2(!image.isNull(), qPrintable(QString::number(k)));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        if (tolerance == 0.0)
            QVERIFY2(sameRgb(image, frameImage(k)), qPrintable(QStringLiteral("frame %1").arg(k)));
        else
            QVERIFY2(colourError(image, k) < tolerance, qPrintable(QStringLiteral("frame %1: %2").arg(k).arg(colourError(image, k))));
        // The neighbours differ by 12 degrees of hue: a wrong frame shows.
        if (k > 0)
            QVERIFY(colourError(image, k) < colourError(image, k - 1));
    }
    // 2 and 0 lie behind, 29 beyond a keyframe; 7 too when a keyframe precedes
    // it. 1, 2, 3 after 0 run forward.
    QCOMPARE(decoder->seekCount(), seeks);
    QVERIFY(decoder->decodeFrame(kFrames).isNull());
    QVERIFY(decoder->decodeFrame(-1).isNull());
    decoder->close();
}

void TestAvCodec::oddSizeIsPaddedToEven()
{
    const QString path = mDir.filePath(QStringLiteral("odd.mp4"));
    h264Encoder encoder({false, QSize(161, 121), QImage::Format_ARGB32_Premultiplied, path, 10, 80, false});
    QVERIFY(encoder.isValid());
    QCOMPARE(encoder.encodedSize(), QSize(162, 122));
    for (int k = 0; k < 3; ++k)
        QVERIFY(encoder.addFrame(quint64(k), frameImage(k, QSize(161, 121))));
    encoder.close();
    h264Decoder decoder(path, H264DecodeParams());
    QCOMPARE(decoder.frameSize(), QSize(162, 122));
    QCOMPARE(decoder.getFrameCount(), 3);
}

void TestAvCodec::animatedFormatsHoldEveryFrame_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("gif") << "gif";
    QTest::newRow("webp") << "webp";
}

void TestAvCodec::animatedFormatsHoldEveryFrame()
{
    QFETCH(QString, suffix);
    const QString path = mDir.filePath(QStringLiteral("anim.") + suffix);
    const ZorImageSequenceParams params{kSize, path, 10, 80, QString()};
    std::unique_ptr<ZorVideoEncoder> encoder;
    if (suffix == QLatin1String("gif"))
        encoder = std::make_unique<zorGifEncoder>(params);
    else
        encoder = std::make_unique<webpEncoder>(params);
    QVERIFY(encoder->isValid());
    for (int k = 0; k < 10; ++k)
        QVERIFY(encoder->addFrame(quint64(k), frameImage(k * 3)));
    encoder->close();

    QImageReader reader(path);
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    QCOMPARE(reader.imageCount(), 10);
    for (int k = 0; k < 10; ++k) {
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(QStringLiteral("frame %1").arg(k)));
        QCOMPARE(image.size(), kSize);
        QVERIFY2(colourError(image.convertToFormat(QImage::Format_ARGB32), k * 3) < 14,
            qPrintable(QStringLiteral("frame %1").arg(k)));
        if (suffix == QLatin1String("gif"))
            QCOMPARE(reader.nextImageDelay(), 100);
    }
}

void TestAvCodec::gifStoresOnlyWhatChanges_data()
{
    QTest::addColumn<int>("scenes");
    QTest::newRow("one scene") << 1;
    QTest::newRow("two scenes") << 2;
}

// Frames that repeat most of the one before cost little: 25 frames of a
// screen with a growing line are not much larger than its first frame
// alone, and every frame reads back as it went in; so also when a second
// screen of other colours follows.
void TestAvCodec::gifStoresOnlyWhatChanges()
{
    QFETCH(int, scenes);
    constexpr int kCount = 25;
    const auto picture = [](int k) {
        const QImage image = screenLikeImage(k % kCount);
        return k < kCount ? image : image.rgbSwapped();
    };
    qint64 firsts = 0;
    for (int scene = 0; scene < scenes; ++scene) {
        const QString single = mDir.filePath(QStringLiteral("still%1.gif").arg(scene));
        zorGifEncoder encoder({QSize(320, 240), single, 10, 80, QString()});
        QVERIFY(encoder.addFrame(0, picture(scene * kCount)));
        encoder.close();
        firsts += QFileInfo(single).size();
    }
    const QString moving = mDir.filePath(QStringLiteral("screen.gif"));
    {
        zorGifEncoder encoder({QSize(320, 240), moving, 10, 80, QString()});
        for (int k = 0; k < scenes * kCount; ++k)
            QVERIFY(encoder.addFrame(quint64(k), picture(k)));
        encoder.close();
    }
    const qint64 all = QFileInfo(moving).size();
    QVERIFY2(firsts > 0 && all < 2 * firsts,
        qPrintable(QStringLiteral("%1 frames take %2 bytes, the first of each scene alone %3")
                       .arg(scenes * kCount).arg(all).arg(firsts)));
    QImageReader reader(moving);
    QCOMPARE(reader.imageCount(), scenes * kCount);
    for (int k = 0; k < scenes * kCount; ++k) {
        const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(reader.nextImageDelay(), 100);
        if (k % kCount == kCount - 1 && qEnvironmentVariableIsSet("ZORBEL_TEST_ARTIFACTS")) {
            QDir().mkpath(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS"));
            image.save(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS")
                       + QStringLiteral("/gif_scene%1_of%2_last.png").arg(k / kCount + 1).arg(scenes));
        }
        const double distance = meanDistance(image, picture(k).convertToFormat(QImage::Format_RGB32));
        QVERIFY2(distance < 4, qPrintable(QStringLiteral("frame %1 is %2 off").arg(k).arg(distance)));
    }
    // FFmpeg's reader agrees: every frame, each as it went in, 0.1 s apiece.
    QCOMPARE(probeDuration(moving), scenes * kCount / 10.0);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", moving, "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    QVERIFY(ffmpeg.waitForFinished(zorTestCeiling(60000)));
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    const int frameBytes = 320 * 240 * 4;
    QCOMPARE(raw.size(), scenes * kCount * frameBytes);
    for (int k = 0; k < scenes * kCount; ++k) {
        const QImage image(reinterpret_cast<const uchar *>(raw.constData()) + k * frameBytes, 320, 240,
                           QImage::Format_RGB32);
        const double distance = meanDistance(image, picture(k).convertToFormat(QImage::Format_RGB32));
        QVERIFY2(distance < 4, qPrintable(QStringLiteral("FFmpeg's frame %1 is %2 off").arg(k).arg(distance)));
    }
}

// Bars sliding and changing hue every frame: every image's pixels use
// colours of its own table, every frame FFmpeg reads back stays within
// 30 dB of what went in, and none is lost.
void TestAvCodec::gifOfMovingContentKeepsItsColours()
{
    constexpr int kCount = 40;
    const QString path = mDir.filePath(QStringLiteral("bars.gif"));
    {
        zorGifEncoder encoder({QSize(320, 240), path, 10, 80, QString()});
        for (int k = 0; k < kCount; ++k)
            QVERIFY(encoder.addFrame(quint64(k), movingBars(k)));
        encoder.close();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QVector<GifImageIndices> images = gifIndices(file.readAll());
    QCOMPARE(images.size(), kCount);
    int beyond = 0;
    for (const GifImageIndices &image : images)
        beyond += image.highestIndex >= image.tableSize ? 1 : 0;
    QVERIFY2(beyond == 0, qPrintable(QStringLiteral("%1 of %2 images use colours beyond their table").arg(beyond).arg(kCount)));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    QVERIFY(ffmpeg.waitForFinished(zorTestCeiling(60000)));
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    const int frameBytes = 320 * 240 * 4;
    QCOMPARE(raw.size() / frameBytes, kCount);
    QStringList poor;
    for (int k = 0; k < kCount; ++k) {
        const QImage image(reinterpret_cast<const uchar *>(raw.constData()) + k * frameBytes, 320, 240,
                           QImage::Format_RGB32);
        const double quality = psnr(image, movingBars(k).convertToFormat(QImage::Format_RGB32));
        if (quality < 30)
            poor << QStringLiteral("%1: %2 dB").arg(k).arg(quality, 0, 'f', 1);
        if (k == kCount - 1 && qEnvironmentVariableIsSet("ZORBEL_TEST_ARTIFACTS")) {
            QDir().mkpath(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS"));
            image.save(qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS") + QStringLiteral("/gif_moving_bars_last.png"));
        }
    }
    QVERIFY2(poor.isEmpty(), qPrintable(QStringLiteral("%1 frames below 30 dB: ").arg(poor.size()) + poor.join(", ")));
}

void TestAvCodec::pngSequenceIsNumbered()
{
    const QString path = mDir.filePath(QStringLiteral("seq/shot.png"));
    pngEncoder encoder({kSize, path, 10, 80, QString()});
    QVERIFY(encoder.isValid());
    for (int k = 0; k < 3; ++k)
        QVERIFY(encoder.addFrame(quint64(k), frameImage(k)));
    encoder.close();
    QCOMPARE(pngEncoder::framePath(path, 2), mDir.filePath(QStringLiteral("seq/shot_000002.png")));
    for (int n = 1; n <= 3; ++n)
        QVERIFY(sameRgb(QImage(pngEncoder::framePath(path, n)), frameImage(n - 1)));
    QVERIFY(!QFile::exists(pngEncoder::framePath(path, 4)));
}

void TestAvCodec::asyncEncoderRefusesWhenFull()
{
    ZorAsyncEncoder::Params params;
    params.frameSize = QSize(1280, 720);
    params.outputPath = mDir.filePath(QStringLiteral("pressure.mp4"));
    params.fps = 25;
    ZorAsyncEncoder encoder(params);
    QVERIFY(encoder.isValid());
    const QImage big = frameImage(1, params.frameSize);
    int refused = 0;
    int accepted = 0;
    for (int i = 0; i < 200 && refused == 0; ++i) {
        if (encoder.addFrame(accepted, big) < 0)
            ++refused;
        else
            ++accepted;
    }
    QCOMPARE(refused, 1);
    QVERIFY(accepted >= ZorAsyncEncoder::kQueueLimit);
    encoder.waitForClosed();
    QVERIFY(encoder.isAllWorkersIdle());
    QCOMPARE(encoder.addFrame(accepted, big), -1);
    h264Decoder decoder(params.outputPath, H264DecodeParams());
    QCOMPARE(decoder.getFrameCount(), accepted);
}

void TestAvCodec::cutFragmentedMp4IsRepaired()
{
    const QString whole = mDir.filePath(QStringLiteral("whole.mp4"));
    writeH264(whole, kFrames, true);
    QFile file(whole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Fragments start at keyframes, every 5 frames: cut inside the last mdat.
    const int lastMoof = bytes.lastIndexOf("moof");
    QVERIFY(lastMoof > 0);
    const QString cut = mDir.filePath(QStringLiteral("cut.mp4"));
    {
        QFile out(cut);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(lastMoof + 200));
    }
    const QByteArray before = fileHash(cut);
    const QString repaired = mDir.filePath(QStringLiteral("repaired.mp4"));
    QVERIFY(RecoverFragmentedMp4Tail(cut, repaired));
    QCOMPARE(fileHash(cut), before);
    h264Decoder decoder(repaired, H264DecodeParams());
    QVERIFY(decoder.isValid());
    QCOMPARE(decoder.getFrameCount(), kFrames - 5);
    for (int k : {0, 12, kFrames - 6})
        QVERIFY(colourError(decoder.decodeFrame(k), k) < 10);
}

// A recording cut short by a crash keeps what was finished: each fragment is
// on disk before the encoder closes, not held in the muxer's write buffer.
void TestAvCodec::fragmentsReachTheFileWhileEncoding()
{
    const QString path = mDir.filePath(QStringLiteral("open.mp4"));
    ZorAsyncEncoder::Params params;
    params.frameSize = kSize;
    params.outputPath = path;
    params.fps = 10;
    params.quality = 90;
    params.maxKeyInterval = params.minKeyInterval = 5;
    params.fragmented = true;
    ZorAsyncEncoder encoder(params);
    QVERIFY(encoder.isValid());
    // More frames than the encoder looks ahead, so that fragments are finished.
    for (int k = 0; k < 100; ++k) {
        while (encoder.addFrame(k, frameImage(k, kSize)) < 0)
            QThread::msleep(1);
    }
    const auto onDisk = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ZOR_TRY_VERIFY_WITH_TIMEOUT(onDisk().contains("moof"), 10000);
    QVERIFY(onDisk().contains("moov"));
    QVERIFY(!encoder.isClosed());
    encoder.waitForClosed();
    QVERIFY(!encoder.hasFailed());
}

void TestAvCodec::repairRefusesWhatCannotPlay_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray(5000, 'x');
    QTest::newRow("huge box size") << QByteArray::fromHex("7fffffff66747970") + QByteArray(100, '\0');
    QTest::newRow("ftyp only") << QByteArray::fromHex("0000001066747970") + QByteArray(8, 'a');
}

void TestAvCodec::repairRefusesWhatCannotPlay()
{
    QFETCH(QByteArray, content);
    const QString in = mDir.filePath(QStringLiteral("bad.mp4"));
    const QString out = mDir.filePath(QStringLiteral("bad_recovered.mp4"));
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    QVERIFY(!RecoverFragmentedMp4Tail(in, out));
    QVERIFY(!QFile::exists(out));
    QCOMPARE(QFileInfo(in).size(), qint64(content.size()));
}

void TestAvCodec::mixCutsScalesAndSums()
{
    const QString video = mDir.filePath(QStringLiteral("two_seconds.mp4"));
    writeH264(video, 20, false);
    const QString low = mDir.filePath(QStringLiteral("a440.wav"));
    const QString high = mDir.filePath(QStringLiteral("a880.wav"));
    writeTone(low, 440, 2.0, 44100);
    writeTone(high, 880, 2.0, 48000);
    const QString out = mDir.filePath(QStringLiteral("mixed.mp4"));
    QVector<int> progress;
    QVERIFY(MixAudioVideoTracks(video, {{low, 0, 500, 1500, 1.0}, {high, 0, 500, 1500, 1.0}}, out,
        [&progress](int p) { progress.append(p); }));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), 100);
    QVERIFY(!QFile::exists(out + QStringLiteral(".mixing.mp4")));
    h264Decoder decoder(out, H264DecodeParams());
    QCOMPARE(decoder.getFrameCount(), 20);
    const QVector<float> audio = decodeAudioTrack(out);
    QVERIFY2(qAbs(audio.size() - 48000) < 2048, qPrintable(QString::number(audio.size())));
    const int from = 4800, to = 43200;
    const double a440 = goertzel(audio, from, to, 440, 48000);
    const double a880 = goertzel(audio, from, to, 880, 48000);
    const double a660 = goertzel(audio, from, to, 660, 48000);
    QVERIFY2(a440 > 0.1 && a880 > 0.1, qPrintable(QStringLiteral("%1 %2").arg(a440).arg(a880)));
    QVERIFY(a660 < a440 / 20);

    const QString silent = mDir.filePath(QStringLiteral("silent.mp4"));
    QVERIFY(MixAudioVideoTracks(video, {{low, 0, -1, -1, 0.0}}, silent));
    const QVector<float> quiet = decodeAudioTrack(silent);
    QVERIFY(quiet.size() > 48000);
    float peak = 0;
    for (float s : quiet)
        peak = qMax(peak, qAbs(s));
    QVERIFY2(peak < 0.001f, qPrintable(QString::number(peak)));
}

void TestAvCodec::mixFailsWithoutOutput_data()
{
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("wav");
    QTest::newRow("missing wav") << "two_seconds.mp4" << "missing.wav";
    QTest::newRow("wav is not audio") << "two_seconds.mp4" << "notaudio.wav";
    QTest::newRow("missing video") << "nothing.mp4" << "a440.wav";
}

void TestAvCodec::mixFailsWithoutOutput()
{
    QFETCH(QString, video);
    QFETCH(QString, wav);
    {
        QFile junk(mDir.filePath(QStringLiteral("notaudio.wav")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("RIFF....WAVEjunkjunk");
    }
    if (!QFile::exists(mDir.filePath(QStringLiteral("two_seconds.mp4"))))
        writeH264(mDir.filePath(QStringLiteral("two_seconds.mp4")), 20, false);
    if (!QFile::exists(mDir.filePath(QStringLiteral("a440.wav"))))
        writeTone(mDir.filePath(QStringLiteral("a440.wav")), 440, 2.0);
    const QString out = mDir.filePath(QStringLiteral("never.mp4"));
    QVERIFY(!MixAudioVideoTracks(mDir.filePath(video), {{mDir.filePath(wav), 0, -1, -1, 1.0}}, out));
    QVERIFY(!QFile::exists(out));
    QVERIFY(!QFile::exists(out + QStringLiteral(".mixing.mp4")));
}

void TestAvCodec::wavBecomesMp3()
{
    const QString wav = mDir.filePath(QStringLiteral("tone.wav"));
    writeTone(wav, 440, 1.5, 44100);
    const QString mp3 = mDir.filePath(QStringLiteral("tone.mp3"));
    QString error;
    QVERIFY2(ZorAudioConverter::ConvertWavToMp3(wav, mp3, &error), qPrintable(error));
    QVERIFY(qAbs(probeDuration(mp3) - 1.5) < 0.1);
    QVERIFY(!ZorAudioConverter::ConvertWavToMp3(mDir.filePath(QStringLiteral("missing.wav")), mp3 + "x", &error));
    QVERIFY(error.startsWith(QLatin1String("Cannot read the WAV file")));
    QVERIFY(!QFile::exists(mp3 + "x"));
}

void TestAvCodec::hardwareRequestFallsBackHonestly()
{
    if (QDir(QStringLiteral("/dev/dri")).exists())
        QSKIP("a render node exists here");
    h264Encoder::Params params;
    params.hardwareAcceleration = true;
    params.frameSize = kSize;
    params.outputPath = mDir.filePath(QStringLiteral("hw.mp4"));
    h264Encoder encoder(params);
    QVERIFY(encoder.isValid());
    QVERIFY(!encoder.isUsingHardwareAcceleration());
    QVERIFY(h264Decoder::PreferH264DecodeParams(true).hwDevice.isEmpty());
    QCOMPARE(h264Decoder::PreferH264DecodeParams(true).decoderName, QStringLiteral("h264"));
}

void TestAvCodec::apngFramesDelaysAndLoops_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("plays");
    QTest::addColumn<int>("loops");
    QTest::newRow("two plays, png suffix") << "moving.png" << 2 << 1;
    QTest::newRow("forever, apng suffix") << "moving.apng" << 0 << -1;
}

void TestAvCodec::apngFramesDelaysAndLoops()
{
    QFETCH(QString, name);
    QFETCH(int, plays);
    QFETCH(int, loops);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    QList<QImage> frames;
    for (const QColor &colour : colours) {
        QImage frame(40, 30, QImage::Format_ARGB32);
        frame.fill(colour);
        frames << frame;
    }
    QVERIFY(ZorApngWriter::write(path, frames, {50, 120, 0}, plays));
    QVERIFY(ZorApngDecoder::isApng(path));
    ZorApngDecoder decoder(path);
    QVERIFY2(decoder.isValid(), qPrintable(decoder.lastError()));
    QCOMPARE(decoder.frameCount(), 3);
    QCOMPARE(decoder.loopCount(), loops);
    const QList<int> delays = {50, 120, 100}; // a zero delay shows for 100 ms
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 3; ++i) {
            QImage image;
            int delay = 0;
            int index = -1;
            QVERIFY2(decoder.readNextFrame(&image, &delay, &index), qPrintable(decoder.lastError()));
            QCOMPARE(index, i);
            QCOMPARE(delay, delays[i]);
            QCOMPARE(image.size(), QSize(40, 30));
            QCOMPARE(image.pixelColor(20, 15), colours[i]);
        }
        QImage image;
        int delay = 0;
        int index = -1;
        QVERIFY(!decoder.readNextFrame(&image, &delay, &index));
        decoder.reset();
    }
}

namespace {

// The zlib stream of height rows of width transparent pixels (each row its
// filter byte, then zeros), made a row at a time: a huge canvas costs the
// test a few kilobytes.
QByteArray zeroRows(int width, int height)
{
    z_stream stream{};
    deflateInit(&stream, 9);
    const QByteArray row(1 + 4 * width, '\0');
    QByteArray out;
    QByteArray buffer(1 << 16, '\0');
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer.constData(), buffer.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// An animated PNG whose canvas is width x height and whose later frames
// are single pixels: small on disk, each frame a whole canvas once decoded.
bool writeHostileApng(const QString &path, int width, int height, int frames)
{
    using namespace ZorApngWriter;
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    out += chunk("IHDR", be32(quint32(width)) + be32(quint32(height)) + QByteArray("\x08\x06\x00\x00\x00", 5));
    out += chunk("acTL", be32(quint32(frames)) + be32(0));
    quint32 sequence = 0;
    const auto control = [&](int w, int h) {
        return chunk("fcTL", be32(sequence++) + be32(quint32(w)) + be32(quint32(h)) + be32(0) + be32(0) + be16(10)
                                 + be16(1000) + QByteArray(2, '\0'));
    };
    out += control(width, height);
    out += chunk("IDAT", zeroRows(width, height));
    const QByteArray pixel = zeroRows(1, 1);
    for (int i = 1; i < frames; ++i) {
        out += control(1, 1);
        out += chunk("fdAT", be32(sequence++) + pixel);
    }
    out += chunk("IEND", QByteArray());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

} // namespace

void TestAvCodec::hostileAnimationStaysWithinBudget_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QSize>("firstFrame"); // of a GIF: the frames' own size
    QTest::addColumn<bool>("accepted");
    const QSize whole;
    QTest::newRow("a canvas of 81 Mpx") << "png" << 9000 << 9000 << 2 << whole << false;
    QTest::newRow("200 frames of 16 Mpx") << "png" << 4096 << 4096 << 200 << whole << false;
    QTest::newRow("20 000 frames of 0.1 Mpx") << "png" << 320 << 320 << 20000 << whole << false;
    QTest::newRow("within the budget") << "png" << 1024 << 1024 << 40 << whole << true;
    QTest::newRow("gif: a logical screen of 100 Mpx, frames of 1x1") << "gif" << 10001 << 10000 << 2 << QSize(1, 1)
                                                                     << false;
    QTest::newRow("gif: 200 frames of 16 Mpx, each 1x1") << "gif" << 4096 << 4096 << 200 << QSize(1, 1) << false;
    QTest::newRow("gif: 20 000 frames of 0.1 Mpx") << "gif" << 320 << 320 << 20000 << QSize(320, 320) << false;
    QTest::newRow("gif: no screen, frames of 81 Mpx") << "gif" << 0 << 0 << 2 << QSize(9000, 9000) << false;
    QTest::newRow("gif: within the budget, first frame 1x1") << "gif" << 1024 << 1024 << 40 << QSize(1, 1) << true;
}

// The budget: a canvas of at most 16 Mpx, frames times canvas at most
// 1 Gpx. The start (the decoder and its first frame) takes under 2 s and
// the process's peak grows by less than 600 MiB; an animation over the
// budget is refused at once.
void TestAvCodec::hostileAnimationStaysWithinBudget()
{
    QFETCH(QString, format);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, frames);
    QFETCH(QSize, firstFrame);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.") + format);
    if (format == QLatin1String("gif")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ZorHostileGif::write(QSize(width, height), frames, firstFrame));
    } else {
        QVERIFY(writeHostileApng(path, width, height, frames));
    }
    QVERIFY(QFileInfo(path).size() < 2 * 1024 * 1024);
    zorTestResetPeakResident();
    const qint64 residentBefore = zorTestResidentKiB();
    ZorCallTime clock;
    QImage first;
    bool started = false;
    QString refusal;
    ZorApngDecoder decoder(path);
    if (format == QLatin1String("gif")) {
        // As the pin's player starts a GIF: the budget, then Qt's reader.
        QString why;
        started = ZorGifWithinAnimationBudget(path, &why) && !(first = QImageReader(path).read()).isNull();
        refusal = why;
    } else {
        int delay = 0;
        int index = -1;
        started = decoder.isValid() && decoder.readNextFrame(&first, &delay, &index);
        refusal = decoder.lastError();
    }
    const ZorCallTime::Spent spent = clock.spent();
    const qint64 grownMiB = (zorTestPeakResidentKiB() - residentBefore) / 1024;
    QVERIFY2(spent.workMs < 2000, qPrintable(QStringLiteral("the start ") + spent.text()));
    QVERIFY2(grownMiB < 600, qPrintable(QStringLiteral("the peak grew by %1 MiB").arg(grownMiB)));
    QCOMPARE(started, accepted);
    if (accepted)
        QCOMPARE(first.size(), QSize(width, height));
    else
        QVERIFY(!refusal.isEmpty());
}

void TestAvCodec::stillPngIsNoApng()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("still.png"));
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QVERIFY(image.save(path));
    QVERIFY(!ZorApngDecoder::isApng(path));
    QVERIFY(!ZorApngDecoder(path).isValid());
    QVERIFY(!ZorApngDecoder(dir.filePath(QStringLiteral("missing.png"))).isValid());
}

// No hardware here, so every hardware encoder fails to open: each is tried
// in turn, VAAPI, NVENC, QSV, V4L2 M2M, before the software encoder takes
// over and encodes.
void TestAvCodec::hardwareEncodersTriedInOrder()
{
    if (QDir(QStringLiteral("/dev/dri")).exists())
        QSKIP("a render node exists here");
    QStringList tried;
    {
        ZorLogCapture log;
        h264Encoder::Params params;
        params.hardwareAcceleration = true;
        params.frameSize = kSize;
        params.outputPath = mDir.filePath(QStringLiteral("hw-order.mp4"));
        h264Encoder encoder(params);
        QVERIFY(encoder.isValid());
        QVERIFY(!encoder.isUsingHardwareAcceleration());
        QVERIFY(encoder.addFrame(0, frameImage(0)));
        encoder.close();
        const QRegularExpression name(QStringLiteral("Hardware encoder \"?(h264_\\w+)\"? unavailable"));
        for (const QString &line : log.lines()) {
            const QRegularExpressionMatch m = name.match(line);
            if (m.hasMatch())
                tried << m.captured(1);
        }
    }
    QCOMPARE(tried, QStringList({"h264_vaapi", "h264_nvenc", "h264_qsv", "h264_v4l2m2m"}));
    QVERIFY(probeDuration(mDir.filePath(QStringLiteral("hw-order.mp4"))) > 0);
}

QTEST_GUILESS_MAIN(TestAvCodec)
#include "test_avcodec.moc"
