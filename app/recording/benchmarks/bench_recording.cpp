// The two recorders against ffmpeg's x11grab on a private 1920x1080 display
// whose content moves every frame (a child process paints it):
//  - 10 s at 30 fps through the quick recorder (H.264) and the multi-track
//    screen track (FFV1), with ffmpeg recording the same 10 s with libx264
//    (same preset, quality and keyframe interval) and with FFV1; printed:
//    frames kept, dropped frames, CPU milliseconds per frame;
//  - unthrottled: 150 frames captured and encoded as fast as they go, ours
//    and ffmpeg's in turn three times, the medians in frames per second.
//  - our grab alone, the part of our CPU per frame that is not encoding.
//  - GIF export (also alone with --gif): a decoded clip into our GIF encoder,
//    and a screen-like recording folder through the playback exporter as
//    the user exports it, each against ffmpeg's palettegen/paletteuse.
// Run it pinned to two cores: taskset -c 6,7 build/benchmarks/bench_recording

#include "quickscreenrecorder.h"
#include "zorasyncencoder.h"
#include "zormultitrackrecorder.h"
#include "zorplaybackexporter.h"
#include "zorplaybacksession.h"
#include "zorplaybacktrackmanager.h"
#include "zorprivatexvfb.h"
#include "zorrecordfolder.h"
#include "zorscreenmanager.h"
#include "zorscreenstreamer.h"
#include "zorvideodecoder.h"
#include "zorvideoencoder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kFps = 30;
constexpr int kSeconds = 10;
constexpr int kQuality = 100;
constexpr int kUnthrottledFrames = 150;
constexpr int kUnthrottledRounds = 3;
const QRect kArea(0, 0, 1920, 1080);

int x264Crf() { return qRound(35.0 - kQuality * 0.17); }
int keyInterval() { return qMax(4 * kFps, 60); }

double cpuMs(int who)
{
    rusage usage = {};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Stripes that move every frame over the whole screen.
class MovingContent : public QWidget
{
public:
    MovingContent()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(kArea);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
        m_timer.start(1000 / kFps);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        for (int x = -200; x < width(); x += 100)
            p.fillRect(x + m_step * 7 % 200, 0, 50, height(), QColor::fromHsv((x / 100 * 40 + m_step) % 360, 200, 230));
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 48));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_step));
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

int frameCount(const QString &path, bool ffv1)
{
    if (ffv1) {
        ffv1Decoder decoder(path);
        return decoder.isValid() ? decoder.getFrameCount() : -1;
    }
    h264Decoder decoder(path, H264DecodeParams());
    return decoder.isValid() ? decoder.getFrameCount() : -1;
}

struct Result
{
    int frames = 0;
    int dropped = 0;
    double cpuPerFrame = 0;
};

// Sleeps in the event loop until `clock` has run `ms` past `from`: a wait
// that spins would count as the recorder's CPU time, and a coarse timer may
// end a 10 s wait half a second early or late.
void waitUntil(const QElapsedTimer &clock, qint64 from, qint64 ms)
{
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (clock.elapsed() - from >= ms)
            loop.quit();
    });
    poll.start(2);
    loop.exec();
}

void waitMs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    waitUntil(clock, 0, ms);
}

Result quickRecorder(const QString &dir)
{
    // The recorder reads the bench's clock, so it stops at exactly kSeconds
    // of recording time.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QuickScreenRecorder recorder(nullptr, [clock] { return clock->elapsed(); });
    QuickScreenRecorder::Config config;
    config.outputDir = dir;
    config.fps = kFps;
    config.quality = kQuality;
    config.includeCursor = false;
    recorder.setConfig(config);
    recorder.setRecordArea(kArea);
    const double cpu0 = cpuMs(RUSAGE_SELF);
    const qint64 start = clock->elapsed();
    recorder.startRecording();
    waitUntil(*clock, start, kSeconds * 1000);
    recorder.stopRecording();
    const double cpu = cpuMs(RUSAGE_SELF) - cpu0;
    Result r;
    r.frames = frameCount(dir + "/Screen/screen_record.mp4", false);
    r.dropped = recorder.droppedFrames();
    r.cpuPerFrame = cpu / qMax(1, r.frames);
    return r;
}

Result multiTrack(const QString &dir)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    ZorMultiTrackRecorder recorder(nullptr, [clock] { return clock->elapsed(); });
    RecordConfig config;
    config.folder = dir;
    config.frameRate = kFps;
    config.recordMouse = false;
    recorder.setRecordConfig(config);
    recorder.setRecordArea(kArea);
    const double cpu0 = cpuMs(RUSAGE_SELF);
    const qint64 start = clock->elapsed();
    recorder.startRecording();
    waitUntil(*clock, start, kSeconds * 1000);
    recorder.stopRecording();
    const double cpu = cpuMs(RUSAGE_SELF) - cpu0;
    QVector<int> map;
    QString error;
    ZorFrameIndexes::read(dir + "/Screen/frame_indexes.dat", &map, &error);
    Result r;
    r.frames = map.size();
    const int stored = frameCount(dir + "/Screen/screen_record.mkv", true);
    r.dropped = map.size() - stored; // logical frames that repeat an earlier picture
    QStringList repeats;
    for (int i = 1; i < map.size(); ++i) {
        if (map[i] == map[i - 1])
            repeats << QString::number(i);
    }
    if (!repeats.isEmpty())
        std::printf("multi-track repeats at logical frames %s\n", qPrintable(repeats.join(QLatin1Char(' '))));
    r.cpuPerFrame = cpu / qMax(1, stored);
    return r;
}

// Our capture path alone, as fast as it goes: frames per second and CPU
// milliseconds per frame (the encoders' share is the rest).
void grabOnly()
{
    std::unique_ptr<ZorScreenStreamer> streamer(ZorScreenManager::instance()->createScreenStreamer(kArea, false));
    QImage frame;
    streamer->captureTo(frame);
    const double cpu0 = cpuMs(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < kUnthrottledFrames; ++i)
        streamer->captureTo(frame);
    const double cpu = cpuMs(RUSAGE_SELF) - cpu0;
    std::printf("%-26s %6.1f fps               CPU %6.2f ms/frame\n", "our grab alone", kUnthrottledFrames * 1000.0 / wall.elapsed(),
                cpu / kUnthrottledFrames);
}

QStringList codecArgs(bool ffv1)
{
    if (ffv1)
        return {"-c:v", "ffv1", "-level", "3", "-slices", "4", "-slicecrc", "1", "-g", "1", "-threads", "4"};
    // As ours: the same minimum keyframe distance, and the colour conversion
    // with swscale's bilinear filter.
    return {"-c:v", "libx264", "-preset", "veryfast", "-crf", QString::number(x264Crf()), "-g",
            QString::number(keyInterval()), "-keyint_min", QString::number(keyInterval()), "-pix_fmt", "yuv420p",
            "-sws_flags", "bilinear", "-threads", "4"};
}

// ffmpeg grabbing the display; frames 0 means for kSeconds at kFps.
Result ffmpegGrab(const QByteArray &display, bool ffv1, const QString &out, int frames, double *wallMs)
{
    QStringList args{"-v", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-framerate",
                     QString::number(frames ? 1000 : kFps), "-video_size", "1920x1080", "-i", QString::fromLatin1(display)};
    // Grabbed as fast as it goes, but stamped at kFps as ours are: the
    // encoder's rate control sees the same frame rate on both sides.
    if (frames)
        args << "-vf" << QStringLiteral("setpts=N/(%1*TB)").arg(kFps) << "-fps_mode" << "passthrough";
    args << codecArgs(ffv1);
    if (frames)
        args << "-frames:v" << QString::number(frames);
    else
        args << "-t" << QString::number(kSeconds);
    args << out;
    const double cpu0 = cpuMs(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start("ffmpeg", args);
    ffmpeg.waitForFinished(-1);
    *wallMs = wall.elapsed();
    Result r;
    r.frames = frameCount(out, ffv1);
    r.cpuPerFrame = (cpuMs(RUSAGE_CHILDREN) - cpu0) / qMax(1, r.frames);
    return r;
}

struct Speed
{
    double fps = 0;
    double cpuPerFrame = 0;
};

// Our capture and encoding as fast as they go.
Speed ourUnthrottled(bool ffv1, const QString &out)
{
    const double cpu0 = cpuMs(RUSAGE_SELF);
    std::unique_ptr<ZorScreenStreamer> streamer(ZorScreenManager::instance()->createScreenStreamer(kArea, false));
    QImage frame;
    QElapsedTimer wall;
    wall.start();
    if (ffv1) {
        ffv1Encoder::Params params;
        params.frameSize = kArea.size();
        params.outputPath = out;
        params.fps = kFps;
        ffv1Encoder encoder(params);
        for (int i = 0; i < kUnthrottledFrames; ++i) {
            streamer->captureTo(frame);
            encoder.addFrame(quint64(i), frame);
        }
        encoder.close();
    } else {
        ZorAsyncEncoder::Params params;
        params.frameSize = kArea.size();
        params.outputPath = out;
        params.fps = kFps;
        params.quality = kQuality;
        params.maxKeyInterval = params.minKeyInterval = keyInterval();
        params.fragmented = true;
        ZorAsyncEncoder encoder(params);
        for (int i = 0; i < kUnthrottledFrames; ++i) {
            streamer->captureTo(frame);
            while (encoder.addFrame(i, frame) == -1)
                QThread::msleep(1);
        }
        encoder.waitForClosed();
    }
    return {kUnthrottledFrames * 1000.0 / wall.elapsed(), (cpuMs(RUSAGE_SELF) - cpu0) / kUnthrottledFrames};
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// A clip of moving colours, 800x520 at 25 fps: the GIF export's picture.
// Encoded on one thread, so that every run and machine exports the same
// clip: with x264's threads the sizes moved by 3 % (1.25x to 1.26x).
bool writeGifClip(const QString &clip)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=800x520:rate=25", "-t", "10",
                            "-c:v", "libx264", "-threads", "1", "-pix_fmt", "yuv420p", clip});
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitCode() == 0;
}

// Ours: the clip decoded and encoded as a GIF at its size and frame rate;
// ffmpeg's: the command line a user would run. Wall milliseconds and bytes.
QPair<double, qint64> ourGif(const QString &clip, const QString &out)
{
    QElapsedTimer wall;
    wall.start();
    h264Decoder decoder(clip, h264Decoder::PreferH264DecodeParams(false));
    zorGifEncoder encoder({decoder.frameSize(), out, 25, 80, QString()});
    for (int k = 0; k < decoder.getFrameCount(); ++k)
        encoder.addFrame(quint64(k), decoder.decodeFrame(k));
    encoder.close();
    return {double(wall.elapsed()), QFileInfo(out).size()};
}

QPair<double, qint64> ffmpegGif(const QString &clip, const QString &out)
{
    QElapsedTimer wall;
    wall.start();
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-i", clip, "-vf", "split[a][b];[a]palettegen[p];[b][p]paletteuse", out});
    ffmpeg.waitForFinished(-1);
    return {double(wall.elapsed()), QFileInfo(out).size()};
}

void gifExport(const QTemporaryDir &dir)
{
    const QString clip = dir.filePath("gif-clip.mp4");
    if (!writeGifClip(clip)) {
        std::printf("GIF export: the clip could not be made\n");
        return;
    }
    QVector<double> ours, theirs;
    qint64 ourBytes = 0, theirBytes = 0;
    for (int round = 0; round < kUnthrottledRounds; ++round) {
        const auto mine = ourGif(clip, dir.filePath("ours.gif"));
        const auto ffmpeg = ffmpegGif(clip, dir.filePath("ffmpeg.gif"));
        ours << mine.first;
        theirs << ffmpeg.first;
        ourBytes = mine.second;
        theirBytes = ffmpeg.second;
    }
    // The size target is above the screen-like export's: this pattern changes
    // its colours twice in 10 s, so ours starts 24 scene palettes (at frames
    // 7, 80-104 and 180-203) and every frame after the first scene stores its
    // changed rectangle without transparency (FFmpeg's encoder marks
    // unchanged pixels wrongly under a frame's own palette, see
    // zorgifencoder.cpp). Measured on the one-thread clip: 12,641,553
    // bytes, 1.24x ffmpeg's 10,216,121; the same encoder held to one palette
    // for the whole clip writes 10,897,514 bytes, 1.07x. The 0.17 between is
    // what the scene palettes cost here.
    std::printf("GIF export, 10 s 800x520 at 25 fps: ours %.0f ms %lld bytes   ffmpeg palettegen %.0f ms %lld bytes   "
                "time ratio %.2f (target <= 1.5)   size ratio %.2f (target <= 1.25, scene palettes)\n",
                median(ours), static_cast<long long>(ourBytes), median(theirs), static_cast<long long>(theirBytes),
                median(ours) / qMax(1.0, median(theirs)), double(ourBytes) / qMax<qint64>(1, theirBytes));
}

// A screen as recordings mostly show it: windows of text that stay, one
// line being typed into and a blinking caret, over a desktop gradient.
QImage screenLikeFrame(const QSize &size, int k, int fps)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient desktop(0, 0, size.width(), size.height());
    desktop.setColorAt(0, QColor(40, 70, 120));
    desktop.setColorAt(1, QColor(120, 60, 110));
    p.fillRect(image.rect(), desktop);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    const QRect editor(40, 30, 480, 440);
    p.fillRect(editor, QColor(250, 250, 246));
    p.fillRect(editor.x(), editor.y(), editor.width(), 24, QColor(210, 214, 222));
    p.setPen(QColor(30, 30, 30));
    p.drawText(editor.adjusted(8, 4, 0, 0), QStringLiteral("notes.txt - Editor"));
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog, then types a little more. ");
    for (int line = 0; line < 20; ++line)
        p.drawText(editor.x() + 10, editor.y() + 44 + line * 19, text.mid(line % 7));
    const int typed = qMin(text.size(), k * 8 / fps);
    p.setPen(QColor(20, 40, 160));
    const int y = editor.y() + 44 + 20 * 19;
    p.drawText(editor.x() + 10, y, text.left(typed));
    if (k / (fps / 2) % 2 == 0) {
        const int x = editor.x() + 10 + p.fontMetrics().horizontalAdvance(text.left(typed));
        p.fillRect(x, y - 12, 2, 15, Qt::black);
    }
    const QRect side(560, 60, 200, 300);
    p.fillRect(side, QColor(236, 240, 245));
    for (int row = 0; row < 10; ++row) {
        p.setBrush(QColor::fromHsv(row * 36, 160, 220));
        p.setPen(Qt::NoPen);
        p.drawEllipse(side.x() + 12, side.y() + 14 + row * 28, 16, 16);
        p.setPen(QColor(50, 50, 50));
        p.drawText(side.x() + 36, side.y() + 27 + row * 28, QStringLiteral("Item %1").arg(row + 1));
    }
    return image;
}

// A recording folder of kGifSeconds whose screen is screenLikeFrame, without
// mouse and key tracks, so that the exported picture is the screen video's.
constexpr int kGifSeconds = 34;
constexpr int kGifFps = 25;
const QSize kGifSize(800, 520);

bool writeScreenLikeSession(const QString &folder)
{
    ZorPlaybackSession::Layout layout;
    layout.size = kGifSize;
    layout.fps = kGifFps;
    layout.storedFrames = 1;
    layout.map = QVector<int>(kGifSeconds * kGifFps, 0);
    layout.voice = false;
    layout.mouse = false;
    layout.keyboard = false;
    if (!ZorPlaybackSession::write(folder, layout))
        return false;
    // The picture of every frame, one stored frame each.
    ffv1Encoder::Params params;
    params.frameSize = kGifSize;
    params.outputPath = folder + ZorRecordFolder::kScreenDir + ZorRecordFolder::kScreenMkv;
    params.fps = kGifFps;
    ffv1Encoder encoder(params);
    QVector<int> map;
    for (int k = 0; k < kGifSeconds * kGifFps; ++k) {
        if (!encoder.addFrame(quint64(k), screenLikeFrame(kGifSize, k, kGifFps)))
            return false;
        map << k;
    }
    encoder.close();
    QString error;
    return ZorFrameIndexes::write(folder + ZorRecordFolder::kScreenDir + ZorRecordFolder::kFrameIndexesFile, map, &error);
}

QPair<double, qint64> ourPlaybackExport(const QString &session, const QString &out, int format)
{
    ZorPlaybackTrackManager manager(session, false);
    ExportParams params;
    params.format = format;
    params.fps = manager.fps();
    params.outputPath = out;
    params.sessionDir = session;
    params.trackManager = &manager;
    params.rangeStartMs = 0;
    params.rangeEndMs = int(manager.duration());
    QElapsedTimer wall;
    wall.start();
    ZorPlaybackExporter exporter(params);
    if (!exporter.generateVideoTrack({}, {}) || !exporter.finishOutput())
        std::printf("export failed: %s\n", qPrintable(exporter.errorString()));
    return {double(wall.elapsed()), QFileInfo(out).size()};
}

// The road a user takes: a recording folder opened for playback and
// exported as GIF, against ffmpeg turning the folder's screen video into a
// GIF (the same picture but for the time label the export draws), and our
// WebP and MP4 exports of the same folder.
void gifPlaybackExport(const QTemporaryDir &dir)
{
    const QString session = dir.filePath("screen-like");
    if (!writeScreenLikeSession(session)) {
        std::printf("GIF playback export: the recording could not be made\n");
        return;
    }
    const QString mkv = session + ZorRecordFolder::kScreenDir + ZorRecordFolder::kScreenMkv;
    QVector<double> ours, theirs;
    qint64 ourBytes = 0, theirBytes = 0;
    for (int round = 0; round < kUnthrottledRounds; ++round) {
        const auto mine = ourPlaybackExport(session, dir.filePath("export.gif"), 1);
        const auto ffmpeg = ffmpegGif(mkv, dir.filePath("ffmpeg-screen.gif"));
        ours << mine.first;
        theirs << ffmpeg.first;
        ourBytes = mine.second;
        theirBytes = ffmpeg.second;
    }
    const auto webp = ourPlaybackExport(session, dir.filePath("export.webp"), 3);
    const auto mp4 = ourPlaybackExport(session, dir.filePath("export.mp4"), 0);
    std::printf("GIF playback export, %d s %dx%d at %d fps screen-like: ours %.0f ms %lld bytes   ffmpeg palettegen "
                "%.0f ms %lld bytes   time ratio %.2f (target <= 1.5)   size ratio %.2f (target <= 1.2)\n",
                kGifSeconds, kGifSize.width(), kGifSize.height(), kGifFps, median(ours),
                static_cast<long long>(ourBytes), median(theirs), static_cast<long long>(theirBytes),
                median(ours) / qMax(1.0, median(theirs)), double(ourBytes) / qMax<qint64>(1, theirBytes));
    std::printf("  same folder: our WebP export %.0f ms %lld bytes, our MP4 export %.0f ms %lld bytes\n", webp.first,
                static_cast<long long>(webp.second), mp4.first, static_cast<long long>(mp4.second));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--gif") == 0) {
        QApplication app(argc, argv);
        QTemporaryDir dir;
        gifExport(dir);
        gifPlaybackExport(dir);
        return 0;
    }
    if (argc > 1 && qstrcmp(argv[1], "--content") == 0) {
        QApplication app(argc, argv);
        MovingContent content;
        content.show();
        return app.exec();
    }
    ZorPrivateXvfb xvfb;
    if (!xvfb.start("1920x1080x24")) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", xvfb.display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QProcess content;
    content.start(QString::fromLocal8Bit(argv[0]), {"--content"});
    content.waitForStarted();
    QApplication app(argc, argv);
    waitMs(1500);
    QTemporaryDir dir;

    std::printf("10 s at %d fps on a moving 1920x1080 display\n", kFps);
    const Result quick = quickRecorder(dir.filePath("quick"));
    double wall = 0;
    const Result x264 = ffmpegGrab(xvfb.display, false, dir.filePath("ffmpeg.mp4"), 0, &wall);
    const Result track = multiTrack(dir.filePath("multi"));
    const Result ffv1 = ffmpegGrab(xvfb.display, true, dir.filePath("ffmpeg.mkv"), 0, &wall);
    std::printf("%-26s frames %4d dropped %3d  CPU %6.2f ms/frame\n", "quick recorder (H.264)", quick.frames,
                quick.dropped, quick.cpuPerFrame);
    std::printf("%-26s frames %4d               CPU %6.2f ms/frame   ours/ffmpeg %.2f\n", "ffmpeg x11grab libx264",
                x264.frames, x264.cpuPerFrame, quick.cpuPerFrame / x264.cpuPerFrame);
    std::printf("%-26s frames %4d repeated %3d CPU %6.2f ms/frame\n", "multi-track screen (FFV1)", track.frames,
                track.dropped, track.cpuPerFrame);
    std::printf("%-26s frames %4d               CPU %6.2f ms/frame   ours/ffmpeg %.2f\n", "ffmpeg x11grab FFV1",
                ffv1.frames, ffv1.cpuPerFrame, track.cpuPerFrame / ffv1.cpuPerFrame);

    std::printf("unthrottled, %d frames\n", kUnthrottledFrames);
    grabOnly();
    // Ours and ffmpeg's in turn, three times each: the medians, so that a
    // moment of load on the shared cores does not decide the ratio.
    for (bool useFfv1 : {false, true}) {
        QVector<double> ours, oursCpu, theirs, theirsCpu;
        for (int round = 0; round < kUnthrottledRounds; ++round) {
            const Speed speed = ourUnthrottled(useFfv1, dir.filePath(useFfv1 ? "fast.mkv" : "fast.mp4"));
            ours << speed.fps;
            oursCpu << speed.cpuPerFrame;
            const Result r = ffmpegGrab(xvfb.display, useFfv1, dir.filePath(useFfv1 ? "ffast.mkv" : "ffast.mp4"),
                                        kUnthrottledFrames, &wall);
            theirs << kUnthrottledFrames * 1000.0 / wall;
            theirsCpu << r.cpuPerFrame;
        }
        std::printf("%-8s ours %6.1f fps (CPU %5.2f ms/frame)   ffmpeg %6.1f fps (CPU %5.2f ms/frame)   ratio %.2f\n",
                    useFfv1 ? "FFV1" : "H.264", median(ours), median(oursCpu), median(theirs), median(theirsCpu),
                    median(ours) / median(theirs));
    }
    gifExport(dir);
    gifPlaybackExport(dir);
    content.kill();
    content.waitForFinished(3000);
    return 0;
}
