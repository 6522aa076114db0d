// A 10 s 1920x1080 30 fps recording (FFV1 screen, mouse, keyboard) exported
// to MP4 through the playback tracks, against ffmpeg re-encoding the same
// "Screen/screen_record.mkv" with the same libx264 settings (veryfast, the
// crf of quality 55, keyframes every 2 s, yuv420p, 4 threads). Printed:
// both wall times, their ratio and our peak RSS.
// Run it pinned to two cores: taskset -c 6,7 build/benchmarks/bench_playback_export

#include "zorplaybackexporter.h"
#include "zorplaybacksession.h"
#include "zorplaybacktrackmanager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString session = dir.filePath(QStringLiteral("session"));
    ZorPlaybackSession::Layout layout;
    layout.size = QSize(1920, 1080);
    layout.fps = 30;
    layout.storedFrames = 300;
    layout.voice = false;
    if (!ZorPlaybackSession::write(session, layout)) {
        std::fprintf(stderr, "cannot write the session\n");
        return 1;
    }

    ZorPlaybackTrackManager manager(session, false);
    ExportParams params;
    params.format = 0;
    params.fps = manager.fps();
    params.quality = 55;
    params.outputPath = dir.filePath(QStringLiteral("ours.mp4"));
    params.sessionDir = session;
    params.trackManager = &manager;
    QElapsedTimer ours;
    ours.start();
    ZorPlaybackExporter exporter(params);
    if (!exporter.generateVideoTrack({}, {}) || !exporter.finishOutput()) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(exporter.errorString()));
        return 1;
    }
    const double oursMs = ours.elapsed();

    const int crf = qRound(35.0 - 55 * 0.17);
    QProcess ffmpeg;
    QElapsedTimer theirs;
    theirs.start();
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-i", session + "/Screen/screen_record.mkv", "-c:v", "libx264", "-preset",
                  "veryfast", "-crf", QString::number(crf), "-g", "60", "-pix_fmt", "yuv420p", "-threads", "4",
                  dir.filePath(QStringLiteral("ffmpeg.mp4"))});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    const double ffmpegMs = theirs.elapsed();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("playback export MP4 (%d frames, 1920x1080): %8.0f ms\n", manager.totalFrames(), oursMs);
    std::printf("ffmpeg libx264 re-encode of the mkv:        %8.0f ms\n", ffmpegMs);
    std::printf("ratio ours/ffmpeg: %.2f (target <= 1.5)\n", oursMs / ffmpegMs);
    std::printf("peak RSS: %.0f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
