#include "zorplaybackexporter.h"

#include "zoraudiospeedprocessor.h"
#include "zoraudiotracks.h"
#include "zorasynch264exportencoder.h"
#include "zorfilemodes.h"
#include "zorfileutils.h"
#include "zorlogsanitizer.h"
#include "zorplaybackscreentrack.h"
#include "zorplaybacktrackmanager.h"
#include "zorplaybackvoicetrack.h"
#include "zorrecordfolder.h"
#include "zorrecordvoicetrack.h"
#include "zorvideoencoder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

// The application's Temp folder, where work files of one export live.
QString workRoot()
{
    const QString root = QFileInfo(getTempFileName(QStringLiteral("export"))).absolutePath();
    QDir().mkpath(root);
    return root;
}

// Moves a finished file over the target in one step; across file systems
// through a copy beside the target first.
bool moveIntoPlace(const QString &source, const QString &target)
{
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    const QString beside = target + QStringLiteral(".zorpart");
    QFile::remove(beside);
    if (!QFile::copy(source, beside))
        return false;
    if (std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(beside);
        return false;
    }
    QFile::remove(source);
    return true;
}

} // namespace

ZorPlaybackExporter::ZorPlaybackExporter(const ExportParams &params) : mParams(params)
{
}

bool ZorPlaybackExporter::fail(const QString &error)
{
    mError = error;
    qWarning().noquote() << "[ZorPlaybackExportDialog]" << error;
    return false;
}

int ZorPlaybackExporter::webpQuality(int quality)
{
    if (quality < 36)
        return 70;
    return quality < 66 ? 85 : 100;
}

ZorPlaybackExporter::Plan ZorPlaybackExporter::plan(const ExportParams &params, int totalFrames, qint64 durationMs,
                                                    int sourceFps)
{
    Plan p;
    p.effectiveFps = qMax(1, params.fps);
    if (params.format == 1)
        p.effectiveFps = qMin(p.effectiveFps, 50);
    const qint64 last = qMax(0, totalFrames - 1);
    p.endFrame = int(last);
    double rate = sourceFps;
    if (rate <= 0)
        rate = durationMs > 0 ? totalFrames * 1000.0 / durationMs : p.effectiveFps;
    // The time the export covers: the frames it holds, both ends included,
    // each for one frame's time. The whole recording holds the stop's frame,
    // which starts at the recording's end; a range from 0 to the duration is
    // the whole recording. Counted as the range's span instead, the export
    // was one frame short, and spreading the frames over it dropped one in
    // the middle.
    if (params.rangeStartMs >= 0 && params.rangeEndMs >= 0 && durationMs > 0) {
        p.startFrame = int(qBound<qint64>(0, last * params.rangeStartMs / durationMs, last));
        p.endFrame = int(qBound<qint64>(0, last * params.rangeEndMs / durationMs, last));
    }
    const double seconds = (p.endFrame - p.startFrame + 1) / rate;
    const double speed = params.speed > 0 ? params.speed : 1.0;
    p.outputFrames = qMax(1, int(std::lround(seconds * p.effectiveFps / speed)));
    return p;
}

int ZorPlaybackExporter::sourceFrame(const Plan &plan, int u)
{
    const int width = qMax(0, plan.endFrame - plan.startFrame);
    int offset = 0;
    if (plan.outputFrames >= 2)
        offset = int(std::round(double(u) * width / (plan.outputFrames - 1)));
    return plan.startFrame + qBound(0, offset, width);
}

QVector<int> ZorPlaybackExporter::firstShowings(const QVector<int> &storedOfFrame, int start, int end)
{
    QVector<int> frames;
    int shown = -1;
    for (int f = qMax(0, start); f <= end && f < storedOfFrame.size(); ++f) {
        if (f == start || storedOfFrame.at(f) != shown)
            frames.append(f);
        shown = storedOfFrame.at(f);
    }
    return frames;
}

bool ZorPlaybackExporter::generateVideoTrack(const Progress &progress, const Cancelled &cancelled)
{
    ZorPlaybackTrackManager *manager = mParams.trackManager;
    if (!manager)
        return fail(QStringLiteral("Track manager is null"));
    if (mParams.outputPath.isEmpty())
        return fail(QStringLiteral("No output path"));
    manager->pause();
    const int remembered = manager->currentFrame();
    const QRect area = manager->recordArea();
    const QSize size(area.right() - area.left() + 1, area.bottom() - area.top() + 1);
    if (size.width() < 1 || size.height() < 1)
        return fail(QStringLiteral("Invalid playback area size"));
    if (manager->totalFrames() < 1)
        return fail(QStringLiteral("No frames to export"));

    mWorkDir = std::make_shared<ZorPrivateFolder>(workRoot() + QStringLiteral("/zor_export_XXXXXX"));
    if (!mWorkDir->isValid())
        return fail(QStringLiteral("Cannot create a work folder: ") + mWorkDir->errorString());
    static const char *const kNames[] = {"video.mp4", "video.gif", "frame.png", "video.webp"};
    if (mParams.format < 0 || mParams.format > 3)
        return fail(QStringLiteral("Unsupported export format ") + QString::number(mParams.format));
    mVideoFile = mWorkDir->filePath(QLatin1String(kNames[mParams.format]));

    const Plan p = plan(mParams, manager->totalFrames(), manager->duration(), manager->fps());
    if (p.effectiveFps != mParams.fps)
        qInfo() << "[ZorPlaybackExportDialog::generateVideoTrack] Adjusted export FPS"
                << "format=" << mParams.format << "requestedFps=" << mParams.fps << "effectiveFps=" << p.effectiveFps;

    std::unique_ptr<ZorVideoEncoder> encoder;
    std::unique_ptr<ZorAsyncH264ExportEncoder> async;
    ZorImageSequenceParams sequence;
    sequence.frameSize = size;
    sequence.outputPath = mVideoFile;
    sequence.fps = p.effectiveFps;
    sequence.quality = mParams.quality;
    if (mParams.format == 0 && mParams.useAsyncH264Encoder) {
        ZorAsyncH264ExportEncoder::Params params;
        params.size = size;
        params.outputPath = mVideoFile;
        params.fps = p.effectiveFps;
        params.quality = mParams.quality;
        params.queueLimit = 3;
        async = std::make_unique<ZorAsyncH264ExportEncoder>(params);
        if (!async->isReady())
            return fail(QStringLiteral("[ZorPlaybackExportDialog::generateVideoTrack] Failed to create async H264 encoder"));
    } else if (mParams.format == 0) {
        h264Encoder::Params params;
        params.frameSize = size;
        params.outputPath = mVideoFile;
        params.fps = p.effectiveFps;
        params.quality = mParams.quality;
        encoder = std::make_unique<h264Encoder>(params);
    } else if (mParams.format == 1) {
        encoder = std::make_unique<zorGifEncoder>(sequence);
    } else if (mParams.format == 2) {
        encoder = std::make_unique<pngEncoder>(sequence);
    } else {
        sequence.quality = webpQuality(mParams.quality);
        encoder = std::make_unique<webpEncoder>(sequence);
    }
    if (encoder && !encoder->isValid())
        return fail(QStringLiteral("[ZorPlaybackExportDialog::generateVideoTrack] Failed to create encoder"));

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    manager->setUseImageFrames(true);
    const auto restore = [&] {
        if (async)
            async->abort();
        manager->setUseImageFrames(false);
        manager->seekToFrame(remembered);
    };
    // At the recording's own rate a GIF holds each recorded frame once, at
    // its time on the timeline (a frame's time is its place in 1/fps).
    QVector<int> timelineFrames;
    const ZorPlaybackScreenTrack *screen = manager->screenTrack();
    const bool ownRate = p.effectiveFps == manager->fps() && qFuzzyCompare(mParams.speed > 0 ? mParams.speed : 1.0, 1.0);
    if (mParams.format == 1 && ownRate && screen)
        timelineFrames = firstShowings(screen->frameIndexes(), p.startFrame, p.endFrame);
    const int outputFrames = timelineFrames.isEmpty() ? p.outputFrames : timelineFrames.size();
    int shown = -1;
    for (int u = 0; u < outputFrames; ++u) {
        const int percent = int(qint64(u) * 90 / outputFrames);
        if (percent != shown && progress)
            progress(shown = percent);
        if (u % 8 == 0)
            QCoreApplication::processEvents();
        const int frame = timelineFrames.isEmpty() ? sourceFrame(p, u) : timelineFrames.at(u);
        const quint64 pts = timelineFrames.isEmpty() ? quint64(u) : quint64(frame - p.startFrame);
        manager->setFrameSilently(frame);
        QPainter painter(&image);
        manager->paintTracks(&painter);
        painter.end();
        if (async) {
            while (!async->addFrame(u, image)) {
                if ((cancelled && cancelled()) || async->hasFailed() || async->isFinished()) {
                    restore();
                    return fail(QStringLiteral("Export cancelled or the encoder failed"));
                }
                QCoreApplication::processEvents();
                QThread::msleep(1);
            }
        } else if (!encoder->addFrame(pts, image)) {
            restore();
            return fail(QStringLiteral("The encoder refused frame ") + QString::number(u));
        }
        if (cancelled && cancelled()) {
            restore();
            return fail(QStringLiteral("Export cancelled"));
        }
    }
    bool ok = true;
    if (async)
        ok = async->finish();
    else
        encoder->close();
    async.reset();
    encoder.reset();
    manager->setUseImageFrames(false);
    manager->seekToFrame(remembered);
    if (!ok)
        return fail(QStringLiteral("[ZorPlaybackExportDialog::generateVideoTrack] H264 encoding failed"));
    const QString check = mParams.format == 2 ? pngEncoder::framePath(mVideoFile, 1) : mVideoFile;
    const QFileInfo info(check);
    if (!info.exists())
        return fail(QStringLiteral("Output file does not exist: ") + ZorLogSanitizer::SafePathForLog(check));
    if (info.size() == 0)
        return fail(QStringLiteral("Output file is empty: ") + ZorLogSanitizer::SafePathForLog(check));
    return true;
}

QString ZorPlaybackExporter::prepareForSpeed(const QString &source)
{
    if (qFuzzyCompare(mParams.speed, 1.0) || !mWorkDir)
        return source;
    const QString target = mWorkDir->filePath(QStringLiteral("speed_adjusted_%1_%2.wav")
                                                  .arg(mParams.speed, 0, 'f', 1)
                                                  .arg(QFileInfo(source).completeBaseName()));
    ZorAudioSpeedProcessor processor;
    if (processor.process(source, target, mParams.speed))
        return target;
    qWarning().noquote() << "[ZorPlaybackExportDialog] Audio kept at normal speed:" << processor.errorString();
    return source;
}

QList<AudioTrack> ZorPlaybackExporter::audioTracks()
{
    QList<AudioTrack> tracks;
    ZorPlaybackVoiceTrack *voice = mParams.trackManager ? mParams.trackManager->voiceTrack() : nullptr;
    if (!voice || (!voice->hasSystemAudio() && !voice->hasMicrophoneAudio()) || mParams.sessionDir.isEmpty())
        return tracks;
    const QString folder = mParams.sessionDir + ZorRecordFolder::kVoiceDir;
    if (!QFileInfo(folder).isDir())
        return tracks;
    const bool ranged = mParams.rangeStartMs >= 0 && mParams.rangeEndMs >= 0;
    // A stretched file runs on a time line shortened by the speed.
    const double scale = (qFuzzyCompare(mParams.speed, 1.0) || mParams.speed <= 0) ? 1.0 : 1.0 / mParams.speed;
    const auto add = [&](bool has, bool muted, double gain, const char *prefix) {
        if (!has || muted || gain <= 0)
            return;
        const QString file = findVoiceTrackFile(folder, QLatin1String(prefix));
        if (file.isEmpty() || !QFileInfo::exists(file))
            return;
        AudioTrack track;
        track.path = prepareForSpeed(file);
        track.startMs = ranged ? mParams.rangeStartMs * scale : -1.0;
        track.endMs = ranged ? mParams.rangeEndMs * scale : -1.0;
        track.gain = gain * voice->masterGain();
        tracks << track;
    };
    if (!voice->isMuted()) {
        add(voice->hasSystemAudio(), voice->isSystemAudioMuted(), voice->systemAudioGain(), "system_audio");
        add(voice->hasMicrophoneAudio(), voice->isMicrophoneMuted(), voice->microphoneGain(), "microphone");
    }
    return tracks;
}

bool ZorPlaybackExporter::finishOutput()
{
    if (mVideoFile.isEmpty())
        return fail(QStringLiteral("No video was rendered"));
    if (mParams.format == 2) {
        // Numbered frames: each moves beside the target's name.
        for (int n = 1;; ++n) {
            const QString frame = pngEncoder::framePath(mVideoFile, n);
            if (!QFileInfo::exists(frame))
                break;
            if (!moveIntoPlace(frame, pngEncoder::framePath(mParams.outputPath, n)))
                return fail(QStringLiteral("Failed to move the frames to the output folder"));
        }
        return true;
    }
    QString finished = mVideoFile;
    if (mParams.format == 0) {
        const QList<AudioTrack> tracks = audioTracks();
        if (!tracks.isEmpty()) {
            finished = mWorkDir->filePath(QStringLiteral("mixed.mp4"));
            if (!MixAudioVideoTracks(mVideoFile, tracks, finished))
                return fail(QStringLiteral("Failed to mix audio and video tracks"));
        }
    }
    if (!moveIntoPlace(finished, mParams.outputPath))
        return fail(QStringLiteral("Failed to copy video file to output path"));
    return true;
}
