// Our encoders and decoders against the ffmpeg tool on the same frames:
// 10 s of a rendered 1920x1080 page scrolling, encoded with the quick
// recorder's H.264 settings and as FFV1, then decoded frame by frame with
// decodeFrame. ffmpeg gets the same raw frames on a pipe and the same codec
// settings, and decodes to BGRA (what decodeFrame returns) into a null sink.
// Prints frames per second of both and our share of ffmpeg's.

#include "zorasyncencoder.h"
#include "zorvideodecoder.h"
#include "zorvideoencoder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 24;
constexpr int kFrames = 10 * kFps;
constexpr int kScrollPerFrame = 12;

// A page of headings, text lines and pictures, taller than the scroll.
QImage renderPage()
{
    QImage page(kWidth, kHeight + kFrames * kScrollPerFrame, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0xfa, 0xfa, 0xfa));
    QPainter p(&page);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont body(QStringLiteral("DejaVu Sans"), 13);
    QFont heading(QStringLiteral("DejaVu Sans"), 22, QFont::Bold);
    int y = 40;
    int section = 0;
    while (y < page.height()) {
        p.setFont(heading);
        p.setPen(QColor(0x20, 0x30, 0x50));
        p.drawText(200, y, QStringLiteral("Section %1: recording the screen").arg(++section));
        y += 50;
        p.setFont(body);
        p.setPen(QColor(0x33, 0x33, 0x33));
        for (int line = 0; line < 14 && y < page.height(); ++line, y += 26)
            p.drawText(200, y, QStringLiteral("Line %1 of section %2: the quick brown fox jumps over the lazy dog, "
                                              "0123456789 and some more words to fill the width of a column.")
                                   .arg(line).arg(section));
        if (section % 2 == 0) {
            QLinearGradient gradient(200, y, 1000, y + 260);
            gradient.setColorAt(0, QColor::fromHsv((section * 40) % 360, 160, 230));
            gradient.setColorAt(1, QColor::fromHsv((section * 40 + 120) % 360, 160, 180));
            p.fillRect(200, y, 800, 260, gradient);
            y += 300;
        }
        y += 30;
    }
    return page;
}

QImage frameAt(const QImage &page, int k)
{
    // A deep copy, as a screen grab would be.
    return page.copy(0, k * kScrollPerFrame, kWidth, kHeight);
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

double ffmpegEncode(const QImage &page, const QStringList &codecArgs, const QString &out)
{
    QStringList args = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                        QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("bgra"),
                        QStringLiteral("-s"), QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), QStringLiteral("-r"),
                        QString::number(kFps), QStringLiteral("-i"), QStringLiteral("-")};
    args << codecArgs << out;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return timed([&] {
        ffmpeg.start(QStringLiteral("ffmpeg"), args);
        ffmpeg.waitForStarted();
        for (int k = 0; k < kFrames; ++k) {
            const QImage frame = frameAt(page, k);
            ffmpeg.write(reinterpret_cast<const char *>(frame.constBits()), frame.sizeInBytes());
            while (ffmpeg.bytesToWrite() > 0)
                ffmpeg.waitForBytesWritten(-1);
        }
        ffmpeg.closeWriteChannel();
        ffmpeg.waitForFinished(-1);
    });
}

double ffmpegDecode(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return timed([&] {
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                                QStringLiteral("-pix_fmt"), QStringLiteral("bgra"), QStringLiteral("-f"),
                                                QStringLiteral("null"), QStringLiteral("-")});
        ffmpeg.waitForFinished(-1);
    });
}

double ourDecode(ZorVideoDecoder &decoder, int *decoded)
{
    *decoded = 0;
    return timed([&] {
        for (int k = 0; k < decoder.getFrameCount(); ++k)
            *decoded += !decoder.decodeFrame(k).isNull();
    });
}

void report(const char *what, double ours, double theirs)
{
    const double ourFps = kFrames / ours;
    const double theirFps = kFrames / theirs;
    std::printf("%-18s ours %7.1f fps   ffmpeg %7.1f fps   ratio %.2f %s\n", what, ourFps, theirFps, ourFps / theirFps,
                ourFps / theirFps >= 0.8 ? "(within target 0.8)" : "(BELOW target 0.8)");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QImage page = renderPage();
    const QString ourMp4 = dir.filePath(QStringLiteral("ours.mp4"));
    const QString ourMkv = dir.filePath(QStringLiteral("ours.mkv"));

    // The quick recorder's settings: quality 100, keyframes every max(4 x fps, 60), 4 threads, fragmented.
    ZorAsyncEncoder::Params params;
    params.frameSize = QSize(kWidth, kHeight);
    params.outputPath = ourMp4;
    params.fps = kFps;
    params.quality = 100;
    params.maxKeyInterval = params.minKeyInterval = qMax(4 * kFps, 60);
    params.threads = 4;
    params.fragmented = true;
    const double ourH264 = timed([&] {
        ZorAsyncEncoder encoder(params);
        for (int k = 0; k < kFrames; ++k) {
            const QImage frame = frameAt(page, k);
            while (encoder.addFrame(k, frame) < 0)
                QThread::usleep(200);
        }
        encoder.waitForClosed();
    });
    const double ourFfv1 = timed([&] {
        ffv1Encoder encoder({QSize(kWidth, kHeight), ourMkv, kFps});
        for (int k = 0; k < kFrames; ++k)
            encoder.addFrame(quint64(k), frameAt(page, k));
        encoder.close();
    });
    const QString gop = QString::number(params.maxKeyInterval);
    const double theirH264 = ffmpegEncode(page,
        {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
         QStringLiteral("-crf"), QStringLiteral("18"), QStringLiteral("-g"), gop, QStringLiteral("-keyint_min"), gop,
         QStringLiteral("-threads"), QStringLiteral("4"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
         QStringLiteral("-movflags"), QStringLiteral("frag_keyframe+empty_moov+default_base_moof")},
        dir.filePath(QStringLiteral("ffmpeg.mp4")));
    const double theirFfv1 = ffmpegEncode(page,
        {QStringLiteral("-c:v"), QStringLiteral("ffv1"), QStringLiteral("-level"), QStringLiteral("3"),
         QStringLiteral("-slices"), QStringLiteral("4"), QStringLiteral("-slicecrc"), QStringLiteral("1"),
         QStringLiteral("-g"), QStringLiteral("1"), QStringLiteral("-pix_fmt"), QStringLiteral("bgr0")},
        dir.filePath(QStringLiteral("ffmpeg.mkv")));

    int decodedH264 = 0;
    int decodedFfv1 = 0;
    h264Decoder h264(ourMp4, H264DecodeParams());
    const double ourH264Decode = ourDecode(h264, &decodedH264);
    ffv1Decoder ffv1(ourMkv);
    const double ourFfv1Decode = ourDecode(ffv1, &decodedFfv1);
    const double theirH264Decode = ffmpegDecode(ourMp4);
    const double theirFfv1Decode = ffmpegDecode(ourMkv);

    std::printf("%d frames of %dx%d at %d fps; decoded %d (H.264) and %d (FFV1); files %.1f MB and %.1f MB\n", kFrames,
                kWidth, kHeight, kFps, decodedH264, decodedFfv1, QFileInfo(ourMp4).size() / 1e6,
                QFileInfo(ourMkv).size() / 1e6);
    report("H.264 encode", ourH264, theirH264);
    report("FFV1 encode", ourFfv1, theirFfv1);
    report("H.264 decode", ourH264Decode, theirH264Decode);
    report("FFV1 decode", ourFfv1Decode, theirFfv1Decode);
    return decodedH264 == kFrames && decodedFfv1 == kFrames ? 0 : 1;
}
