#include "quickscreenrecorder.h"

#include "quickframegrabber.h"
#include "zorasyncencoder.h"
#include "zoraudiotracks.h"
#include "zorffmpeglibraries.h"
#include "zorfileutils.h"
#include "zorlogsanitizer.h"
#include "zormemoryutils.h"
#include "zorrecordfolder.h"
#include "zorrecordvoicetrack.h"
#include "zorsavefile.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"
#include "zorscreenstreamer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>

using ZorLogSanitizer::SafePathForLog;

namespace {

// How long a stop waits for the encoder to take the last frame.
constexpr int kFinalFrameWaitMs = 3000;

QScreen *screenOf(const QRect &area)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    QScreen *screen = QGuiApplication::screenAt(area.center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

qreal devicePixelRatioOf(const QRect &area)
{
    QScreen *screen = screenOf(area);
    return screen ? screen->devicePixelRatio() : 1.0;
}

qreal pixelRatioOf(const QRect &area)
{
    QScreen *screen = screenOf(area);
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

// Whether the folder lies strictly inside the application's Temp folder:
// only such a folder is emptied before a recording.
bool insideTempFolder(const QString &dir)
{
    const QString temp = QDir::cleanPath(QFileInfo(getAppDataPath(TempDir)).absoluteFilePath());
    const QString path = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    return path.startsWith(temp + QLatin1Char('/'));
}

bool copyFileWithProgress(const QString &from, const QString &to, const std::function<void(int, const QString &)> &progress)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning() << "[QuickScreenRecorder::copyFileWithProgress] Failed to open input file:" << SafePathForLog(from);
        return false;
    }
    // Written beside the target and renamed over it when complete.
    ZorSaveFile out(to);
    if (!ZorOpenSaveFile(out)) {
        qWarning() << "[QuickScreenRecorder::copyFileWithProgress] Failed to open output file:" << SafePathForLog(to);
        return false;
    }
    const QString text = QCoreApplication::translate("ScreenRecordWindow", "Copying video");
    progress(0, text);
    const qint64 size = in.size();
    qint64 copied = 0;
    constexpr qint64 kBlock = 4194304;
    while (!in.atEnd()) {
        const QByteArray block = in.read(kBlock);
        if (block.isEmpty()) {
            qWarning() << "[QuickScreenRecorder::copyFileWithProgress] Failed to read input file:" << SafePathForLog(from);
            return false;
        }
        if (out.write(block) != block.size()) {
            qWarning() << "[QuickScreenRecorder::copyFileWithProgress] Failed to write output file:" << SafePathForLog(to);
            return false;
        }
        copied += block.size();
        progress(size < 1 ? 100 : int(qBound<qint64>(0, copied * 100 / size, 100)), text);
    }
    QString reason;
    if (!ZorCommitSaveFile(out, &reason)) {
        qWarning() << "[QuickScreenRecorder::copyFileWithProgress] Failed to write output file:" << SafePathForLog(to)
                   << reason;
        return false;
    }
    progress(100, text);
    return true;
}

} // namespace

QString QuickScreenRecorder::newestVoiceFile(const QString &voiceFolder, const QString &prefix)
{
    const QFileInfoList files =
        QDir(voiceFolder).entryInfoList({prefix + QStringLiteral("_*.wav")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

bool exportQuickRecordingDirectly(const QString &sessionDir, const QString &exportPath,
                                  const std::function<void(int, const QString &)> &progress)
{
    const QString video = sessionDir + ZorRecordFolder::kScreenDir + ZorRecordFolder::kScreenMp4;
    if (!QFileInfo::exists(video)) {
        qWarning() << "[QuickScreenRecorder::exportQuickRecordingDirectly] Input video not found:" << SafePathForLog(video);
        return false;
    }
    QList<AudioTrack> tracks;
    const QString voice = sessionDir + ZorRecordFolder::kVoiceDir;
    for (const char *prefix : {"system_audio", "microphone"}) {
        const QString file = QuickScreenRecorder::newestVoiceFile(voice, QLatin1String(prefix));
        if (!file.isEmpty()) {
            AudioTrack track;
            track.path = file;
            tracks << track;
        }
    }
    // An earlier file at the export path stays until the new one is complete.
    if (tracks.isEmpty())
        return copyFileWithProgress(video, exportPath, progress);
    const QString text = QCoreApplication::translate("ScreenRecordWindow", "Merging video and audio");
    return MixAudioVideoTracks(video, tracks, exportPath, [&](int value) { progress(qBound(0, value, 100), text); });
}

QuickScreenRecorder::QuickScreenRecorder(QObject *parent, Clock clock) : QObject(parent), m_clock(std::move(clock))
{
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setInterval(timerIntervalFor(m_config.fps));
    connect(&m_frameTimer, &QTimer::timeout, this, &QuickScreenRecorder::onFrameTimeout);
    m_stopPollTimer.setTimerType(Qt::PreciseTimer);
    m_stopPollTimer.setInterval(15);
    connect(&m_stopPollTimer, &QTimer::timeout, this, &QuickScreenRecorder::onStopPollTimeout);
}

QuickScreenRecorder::~QuickScreenRecorder()
{
    stopRecording();
}

int QuickScreenRecorder::timerIntervalFor(int fps)
{
    return qMax(1, 1000 / qMax(fps, 1));
}

int QuickScreenRecorder::droppedFrames() const
{
    return m_grabber ? m_grabber->droppedFrames() : m_droppedFrames;
}

int QuickScreenRecorder::timelineFrames() const
{
    return (m_grabber ? m_grabber->lastFrameIndex() : m_lastFrameIndex) + 1;
}

void QuickScreenRecorder::setConfig(const Config &config)
{
    m_config = config;
    if (m_config.fps <= 0)
        m_config.fps = 24;
}

void QuickScreenRecorder::setRecordArea(const QRect &area, const QRect &deviceArea)
{
    m_recordArea = area;
    m_recordDeviceArea = deviceArea.isNull() ? zorDeviceFromLogical(area) : deviceArea;
}

void QuickScreenRecorder::updateRecordArea(const QRect &area, const QRect &deviceArea)
{
    setRecordArea(area, deviceArea);
    if (m_grabber)
        m_grabber->setArea(m_recordDeviceArea);
}

bool QuickScreenRecorder::hasPipeline() const
{
    return m_encoder || m_grabber || m_voiceTrack;
}

qint64 QuickScreenRecorder::stretchElapsed() const
{
    return m_stretchStart < 0 ? 0 : m_clock() - m_stretchStart;
}

qint64 QuickScreenRecorder::recordingTime() const
{
    return m_accumulatedMs + (m_recording && !m_paused ? stretchElapsed() : 0);
}

bool QuickScreenRecorder::startRecording()
{
    if (m_recording && m_paused) {
        if (m_voiceTrack)
            m_voiceTrack->start();
        resumeCapture();
        return true;
    }
    if (m_recording || m_stopping)
        return false;
    if (m_recordArea.width() <= 0 || m_recordArea.height() <= 0) {
        emit recordingError(tr("Record area not set"));
        return false;
    }
    if (m_config.outputDir.isEmpty()) {
        emit recordingError(tr("Output directory not set"));
        return false;
    }
    const QString missing = ZorFfmpegLibraries::missingMessage(tr("Recording"));
    if (!missing.isEmpty()) {
        emit recordingError(missing);
        return false;
    }
    if (!createCapturePipeline()) {
        disposePipeline();
        emit recordingError(tr("Failed to initialize quick recorder"));
        return false;
    }
    // The sound begins now with the picture; an idle sound server's first
    // samples join later, in step, silence before them.
    if (m_voiceTrack)
        m_voiceTrack->start();
    beginCapture();
    return true;
}

void QuickScreenRecorder::resumeCapture()
{
    m_stretchStart = m_clock();
    m_frameTimer.start();
    m_paused = false;
    onFrameTimeout();
    emit recordingResumed();
}

void QuickScreenRecorder::beginCapture()
{
    m_lastFrameIndex = -1;
    m_droppedFrames = 0;
    m_finalFrameIndex = -1;
    m_accumulatedMs = 0;
    m_stretchStart = m_clock();
    m_stopDurationMs = 0;
    m_closeRequested = false;
    m_stopping = false;
    saveRecoveryMetadata();
    m_recording = true;
    m_paused = false;
    m_frameTimer.start();
    onFrameTimeout();
    qInfo() << "[QuickScreenRecorder::startRecording]"
            << "fps=" << m_config.fps << "includeCursor=" << m_config.includeCursor
            << "outputDir=" << SafePathForLog(m_config.outputDir);
    emit recordingStarted();
}

void QuickScreenRecorder::disposePipeline()
{
    m_startMeta.wait();
    m_grabber.reset();
    if (m_encoder)
        m_encoder->waitForClosed();
    m_encoder.reset();
    m_voiceTrack.reset();
}

bool QuickScreenRecorder::createCapturePipeline()
{
    disposePipeline();
    const QString dir = m_config.outputDir;
    // Only a working folder of our own is emptied; any other folder keeps
    // what it holds and the recording is written beside it.
    if (QFileInfo::exists(dir) && insideTempFolder(dir))
        removeTreeWithoutFollowingLinks(dir);
    if (!QDir().mkpath(dir + ZorRecordFolder::kScreenDir))
        return false;
    m_frameSize = m_recordDeviceArea.size();
    m_frame = QImage();

    ZorAsyncEncoder::Params params;
    params.frameSize = m_frameSize;
    params.imageFormat = QImage::Format_ARGB32_Premultiplied;
    params.outputPath = dir + ZorRecordFolder::kScreenDir + ZorRecordFolder::kScreenMp4;
    params.fps = qMax(m_config.fps, 1);
    params.quality = m_config.quality;
    params.hardwareAcceleration = m_config.hardwareAcceleration;
    params.bitRateKbps = 0;
    params.maxKeyInterval = qMax(4 * params.fps, 60);
    params.minKeyInterval = qMax(4 * params.fps, 60);
    params.threads = 4;
    params.fragmented = true;
    m_encoder = std::make_unique<ZorAsyncEncoder>(params);
    if (!m_encoder->isValid())
        return false;
    std::unique_ptr<ZorScreenStreamer> streamer(
        ZorScreenManager::instance()->createScreenStreamer(m_recordDeviceArea, m_config.includeCursor));
    m_grabber = std::make_unique<QuickFrameGrabber>(std::move(streamer), m_encoder.get(), m_frameSize, params.fps);

    if (m_config.recordSystemAudio || m_config.recordMicrophone) {
        const QString voice = dir + ZorRecordFolder::kVoiceDir;
        QDir().mkpath(voice);
        m_voiceTrack = std::make_unique<ZorRecordVoiceTrack>(m_recordArea, voice);
        m_voiceTrack->setSystemAudioEnabled(m_config.recordSystemAudio);
        m_voiceTrack->setMicrophoneEnabled(m_config.recordMicrophone);
        connect(m_voiceTrack.get(), &ZorRecordVoiceTrack::systemAudioFailed, this,
                &QuickScreenRecorder::systemAudioUnavailable);
    }
    m_frameTimer.setInterval(timerIntervalFor(m_config.fps));
    return true;
}

qint64 QuickScreenRecorder::frameIndexAt(qint64 ms) const
{
    return ms * qMax(m_config.fps, 1) / 1000;
}

// The clock is read here, on the GUI thread; the grab thread captures at
// once. The picture stands for the frame nearest to this moment: a timer
// that fires a little early would otherwise have it shown a whole frame
// after it was taken, and the picture would lag the sound.
void QuickScreenRecorder::onFrameTimeout()
{
    if (!m_encoder || !m_grabber)
        return;
    const qint64 ms = m_accumulatedMs + (m_paused ? 0 : stretchElapsed());
    m_grabber->request((ms * qMax(m_config.fps, 1) + 500) / 1000);
}

// The captures asked for so far are done and the grab thread has ended; its
// figures and last picture are the recorder's from now on.
void QuickScreenRecorder::finishGrabs()
{
    if (!m_grabber)
        return;
    m_grabber->finish();
    m_lastFrameIndex = m_grabber->lastFrameIndex();
    m_droppedFrames = m_grabber->droppedFrames();
    m_frame = m_grabber->lastFrame();
    m_grabber.reset();
}

void QuickScreenRecorder::pauseRecording()
{
    if (!m_recording || m_paused)
        return;
    m_accumulatedMs += stretchElapsed();
    m_stretchStart = -1;
    m_frameTimer.stop();
    if (m_voiceTrack)
        m_voiceTrack->pause();
    m_paused = true;
    emit recordingPaused();
}

// The recording time at a stop. Its frame number closes the timeline: the
// frames still waiting before it are skipped, and the newest picture is
// handed over under that number once the encoder has room.
qint64 QuickScreenRecorder::fixRecordingTime()
{
    if (m_recording && !m_paused)
        onFrameTimeout();
    const qint64 time = m_accumulatedMs + (m_recording && !m_paused ? stretchElapsed() : 0);
    finishGrabs();
    const qint64 last = frameIndexAt(time);
    if (m_encoder && !m_frame.isNull() && m_lastFrameIndex < last) {
        m_droppedFrames += int(last - m_lastFrameIndex - 1);
        m_lastFrameIndex = int(last);
        m_finalFrameIndex = int(last);
    }
    return time;
}

// True once the stop's last frame is with the encoder, or can never be.
bool QuickScreenRecorder::offerFinalFrame()
{
    if (m_finalFrameIndex < 0)
        return true;
    if (m_encoder && m_encoder->addFrame(m_finalFrameIndex, m_frame) == -1 && !m_encoder->hasFailed())
        return false;
    m_finalFrameIndex = -1;
    return true;
}

void QuickScreenRecorder::stopVoiceTrack(qint64 durationMs)
{
    m_frameTimer.stop();
    if (m_voiceTrack) {
        m_voiceTrack->stop(m_lastFrameIndex + 1, durationMs);
        m_voiceTrack.reset();
    }
}

void QuickScreenRecorder::logStop(qint64 elapsedMs) const
{
    qInfo() << "[QuickScreenRecorder::stopRecording]"
            << "elapsedMs=" << elapsedMs << "logicalFrames=" << m_lastFrameIndex + 1
            << "droppedFrames=" << m_droppedFrames << "fps=" << m_config.fps;
}

void QuickScreenRecorder::stopRecording()
{
    if (m_stopping) {
        while (m_stopping) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            QThread::msleep(5);
        }
        return;
    }
    if (!m_recording && !m_paused && !hasPipeline())
        return;
    const qint64 elapsed = fixRecordingTime();
    stopVoiceTrack(elapsed);
    QElapsedTimer wait;
    wait.start();
    while (!offerFinalFrame() && wait.elapsed() < kFinalFrameWaitMs)
        QThread::msleep(2);
    if (m_finalFrameIndex >= 0) {
        ++m_droppedFrames;
        m_finalFrameIndex = -1;
    }
    if (m_encoder)
        m_encoder->waitForClosed();
    m_startMeta.wait();
    m_grabber.reset();
    m_encoder.reset();
    // The grabber's frames and the encoder's buffers are gone.
    ScheduleMemoryPressureRelief();
    logStop(elapsed);
    m_frame = QImage();
    m_accumulatedMs = 0;
    m_stopDurationMs = 0;
    m_stretchStart = -1;
    m_recording = false;
    m_paused = false;
    emit recordingStopped();
}

void QuickScreenRecorder::stopRecordingAsync()
{
    if (m_stopping)
        return;
    if (!m_recording && !m_paused && !hasPipeline()) {
        emit recordingStopped();
        return;
    }
    m_stopDurationMs = fixRecordingTime();
    stopVoiceTrack(m_stopDurationMs);
    m_stopping = true;
    m_closeRequested = false;
    m_recording = false;
    m_paused = false;
    m_stretchStart = -1;
    emit stopProgressChanged(10);
    if (m_encoder) {
        m_stopPollTimer.start();
        return;
    }
    emit stopProgressChanged(100);
    finalizeStopRecording();
}

void QuickScreenRecorder::onStopPollTimeout()
{
    if (!m_encoder) {
        finalizeStopRecording();
        return;
    }
    if (!m_closeRequested) {
        emit stopProgressChanged(45);
        if (!offerFinalFrame() || !m_encoder->isAllWorkersIdle())
            return;
        m_encoder->requestClose();
        m_closeRequested = true;
        emit stopProgressChanged(80);
        return;
    }
    if (!m_encoder->isClosed()) {
        emit stopProgressChanged(90);
        return;
    }
    finalizeStopRecording();
}

void QuickScreenRecorder::finalizeStopRecording()
{
    const bool polled = m_stopPollTimer.isActive();
    m_stopPollTimer.stop();
    if (polled)
        emit stopProgressChanged(100);
    m_startMeta.wait();
    m_grabber.reset();
    m_encoder.reset();
    // The grabber's frames and the encoder's buffers are gone.
    ScheduleMemoryPressureRelief();
    logStop(m_stopDurationMs);
    m_frame = QImage();
    m_accumulatedMs = 0;
    m_stopDurationMs = 0;
    m_stopping = false;
    m_closeRequested = false;
    emit recordingStopped();
    if (!m_pendingExportPath.isEmpty())
        startExportAsync();
}

void QuickScreenRecorder::stopAndExportAsync(const QString &exportPath)
{
    m_pendingExportPath = exportPath;
    if (m_recording || m_paused || hasPipeline()) {
        if (!m_stopping)
            stopRecordingAsync();
        return;
    }
    if (!m_stopping)
        startExportAsync();
}

void QuickScreenRecorder::startExportAsync()
{
    const QString exportPath = m_pendingExportPath;
    m_pendingExportPath.clear();
    if (exportPath.isEmpty()) {
        emit exportFinished(false, QString());
        return;
    }
    const QString sessionDir = m_config.outputDir;
    QPointer<QuickScreenRecorder> self(this);
    auto progress = [self](int value, const QString &text) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, value, text] {
            if (self)
                emit self->exportProgressChanged(value, text);
        }, Qt::QueuedConnection);
    };
    QThread *thread = QThread::create([self, sessionDir, exportPath, progress] {
        const bool ok = exportQuickRecordingDirectly(sessionDir, exportPath, progress);
        ScheduleMemoryPressureRelief();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, ok, exportPath] {
            if (self)
                emit self->exportFinished(ok, exportPath);
        }, Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void QuickScreenRecorder::saveRecoveryMetadata()
{
    ZorRecordMeta meta;
    meta.version = QStringLiteral("1.0");
    meta.recordArea = m_recordArea;
    meta.fps = m_config.fps;
    meta.durationMs = 0;
    meta.pixelRatio = pixelRatioOf(m_recordArea);
    meta.devicePixelRatio = devicePixelRatioOf(m_recordArea);
    meta.screenTrack = true;
    meta.mouseTrack = false;
    meta.keyboardTrack = false;
    meta.systemAudio = m_config.recordSystemAudio;
    meta.microphoneAudio = m_config.recordMicrophone;
    m_startMeta.start(meta, m_config.outputDir, true);
}
