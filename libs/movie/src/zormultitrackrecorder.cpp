#include "zormultitrackrecorder.h"

#include "zorffmpeglibraries.h"
#include "zorfilemodes.h"
#include "zorlogsanitizer.h"
#include "zorrecordinputtap_p.h"
#include "zorrecordfolder.h"
#include "zorrecordvoicetrack.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"
#include "zorscreenstreamer.h"
#include "zortrackappender_p.h"
#include "zorvideoencoder.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <sys/stat.h>

using ZorLogSanitizer::SafePathForLog;

namespace {

qreal devicePixelRatioOf(const QRect &area)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 1.0;
    QScreen *screen = QGuiApplication::screenAt(area.center());
    return screen ? screen->devicePixelRatio() : 1.0;
}

// Owner-only where the file system keeps modes (vfat keeps none).
bool makePrivateFolder(const QString &path)
{
    return QDir().mkpath(path) && ZorSetPathModeWhereHeld(path, 0700);
}

} // namespace

// What the capture thread and the recorder share, under one mutex.
struct ZorMultiTrackCapture
{
    std::mutex mutex;
    std::condition_variable changed;
    ZorMultiTrackRecorder::Clock clock;
    qint64 accumulatedMs = 0;
    qint64 stretchStart = -1; // -1: paused
    bool stop = false;
    std::atomic<int> handledFrames{0}; // logical frames written into the map
    QRect area;
    QRect deviceArea; // the device pixels the frames hold
    int fps = 30;

    // Written by the thread, read after it ended.
    int frameCount = 0;     // entries of the frame map
    int lastFrameIndex = -1; // the map's last entry
    QVector<ZorCursorDescription> cursors;
    QString error;

    qint64 recordingTimeLocked() const
    {
        return accumulatedMs + (stretchStart >= 0 ? clock() - stretchStart : 0);
    }
};

struct ZorMultiTrackRecorder::Private
{
    Clock clock;
    RecordConfig config;
    QRect area;
    QRect deviceArea;
    bool recording = false;
    bool paused = false;
    std::shared_ptr<ZorMultiTrackCapture> capture;
    QThread *thread = nullptr;
    std::unique_ptr<ZorRecordVoiceTrack> voice;
    std::unique_ptr<ZorRecordInputTap> input;
    // Clicks and keys go to their files every second while recording.
    QTimer inputFlush;
    ZorTrackAppender clicksFile;
    bool clicksWritten = false;
    ZorTrackAppender keysFile;
    ZorKeyMeta keysHeader;
    qint32 keysWritten = 0;
    qreal devicePixelRatio = 1.0;
    ZorRecordMetaWriter startMeta;

    void writeInput();
};

void ZorMultiTrackRecorder::Private::writeInput()
{
    if (!input)
        return;
    QVector<MouseTrackEvent> clicks = input->takeClicks();
    if (!clicks.isEmpty()) {
        for (MouseTrackEvent &click : clicks)
            click.timestamp = qint64(click.frame) * 1000 / qMax(1, config.frameRate);
        clicksFile.append(ZorMouseFiles::encodeEventChunk(false, clicks, !clicksWritten));
        clicksWritten = true;
    }
    const QVector<ZorKeyRecord> keys = input->takeKeys();
    if (!keys.isEmpty() && keysFile.append(ZorKeyMeta::encodeRecords(keys)))
        keysWritten += keys.size();
}

namespace {

// Captured frames on their way to the encoder thread, so capture and
// encoding overlap. The queue absorbs the encoder's slower first second and
// passing load; a capture that finds no room is left out and its logical
// frames repeat the last stored one, so the frame clock never waits for the
// encoder.
class ZorScreenFrameQueue
{
public:
    explicit ZorScreenFrameQueue(const QSize &frameSize) : m_limit(limitFor(frameSize)) {}

    // Half a second at 30 fps, less for frames so large that it would take
    // more than the memory budget.
    static size_t limitFor(const QSize &frameSize)
    {
        constexpr qint64 kBudgetBytes = qint64(160) << 20;
        const qint64 frameBytes = qMax<qint64>(1, qint64(frameSize.width()) * frameSize.height() * 4);
        return size_t(qBound<qint64>(3, kBudgetBytes / frameBytes, 16));
    }

    bool hasRoom()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.size() < m_limit;
    }
    void push(const QImage &frame)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(frame);
        }
        m_changed.notify_one();
    }
    // Waits for a frame; false once closed and empty.
    bool pop(QImage *frame)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_frames.empty() || m_closed; });
        if (m_frames.empty())
            return false;
        *frame = std::move(m_frames.front());
        m_frames.pop_front();
        return true;
    }
    void close()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_one();
    }

private:
    const size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QImage> m_frames;
    bool m_closed = false;
};

// The encoder thread: stores the queued frames in order; false when one
// could not be stored (the frame map would point past the video).
bool encodeFrames(ZorScreenFrameQueue &queue, ffv1Encoder &encoder)
{
    bool ok = true;
    quint64 index = 0;
    QImage frame;
    while (queue.pop(&frame)) {
        if (ok && !encoder.addFrame(index++, frame))
            ok = false;
        frame = QImage(); // its buffer goes back to the grabber now
    }
    encoder.close();
    return ok;
}

// The frame map and the mouse moves, written a second of recording at a
// time, so a recording cut off keeps them up to its last second.
class ZorFrameTrackFiles
{
public:
    explicit ZorFrameTrackFiles(const RecordConfig &config)
        : m_screen(config.recordScreen)
        , m_mouse(config.recordMouse)
        , m_chunk(qMax(1, config.frameRate))
        , m_mapPath(config.folder + ZorRecordFolder::kScreenDir + ZorRecordFolder::kFrameIndexesFile)
    {
        if (m_screen)
            m_map.open(m_mapPath, ZorFrameIndexes::encodeHeader(ZorFrameIndexes::kOpenCount));
        if (m_mouse)
            m_moves.open(config.folder + ZorRecordFolder::kMouseDir + ZorRecordFolder::kMouseMovesFile,
                         ZorMouseFiles::kEventsHead);
    }

    void add(int index, const MouseTrackEvent *move)
    {
        m_pendingIndexes << index;
        m_lastIndex = index;
        if (move)
            m_pendingMoves << *move;
        if (m_pendingIndexes.size() >= m_chunk)
            write();
    }
    int count() const { return m_count; }
    int lastIndex() const { return m_lastIndex; }

    // Empty when every file is complete, else the first error.
    QString finish()
    {
        write();
        if (m_screen) {
            if (m_count > 0)
                m_map.finish(QByteArray(), ZorFrameIndexes::encodeHeader(m_count));
            else if (m_map.finish(QByteArray()))
                QFile::remove(m_mapPath);
        }
        if (m_mouse)
            m_moves.finish(ZorMouseFiles::kEventsTail);
        return m_map.failed() ? m_map.error() : m_moves.error();
    }

private:
    void write()
    {
        if (m_screen && !m_pendingIndexes.isEmpty())
            m_map.append(ZorFrameIndexes::encodeEntries(m_pendingIndexes));
        m_count += m_pendingIndexes.size();
        if (!m_pendingMoves.isEmpty()) {
            m_moves.append(ZorMouseFiles::encodeEventChunk(true, m_pendingMoves, !m_movesWritten));
            m_movesWritten = true;
        }
        m_pendingIndexes.clear();
        m_pendingMoves.clear();
    }

    const bool m_screen;
    const bool m_mouse;
    const int m_chunk;
    const QString m_mapPath;
    ZorTrackAppender m_map;
    ZorTrackAppender m_moves;
    QVector<int> m_pendingIndexes;
    QVector<MouseTrackEvent> m_pendingMoves;
    bool m_movesWritten = false;
    int m_count = 0;
    int m_lastIndex = -1;
};

void captureLoop(const std::shared_ptr<ZorMultiTrackCapture> &state, const RecordConfig config, qreal ratio)
{
    const QString screenDir = config.folder + ZorRecordFolder::kScreenDir;
    const QString mouseDir = config.folder + ZorRecordFolder::kMouseDir;
    QRect area;
    QRect deviceArea;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        area = state->area;
        deviceArea = state->deviceArea;
    }
    const QSize frameSize = deviceArea.size();
    std::unique_ptr<ffv1Encoder> encoder;
    if (config.recordScreen) {
        ffv1Encoder::Params params;
        params.frameSize = frameSize;
        params.outputPath = screenDir + ZorRecordFolder::kScreenMkv;
        params.fps = config.frameRate;
        encoder = std::make_unique<ffv1Encoder>(params);
        if (!encoder->isValid()) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->error = QStringLiteral("The screen video cannot be written");
            return;
        }
    }
    ZorScreenFrameQueue queue(frameSize);
    std::atomic<bool> encoded{true};
    std::unique_ptr<QThread> encoding;
    if (encoder) {
        encoding.reset(QThread::create([&] { encoded = encodeFrames(queue, *encoder); }));
        encoding->setObjectName(QStringLiteral("ZorScreenEncode"));
        encoding->start();
    }
    std::unique_ptr<ZorScreenStreamer> streamer(
        ZorScreenManager::instance()->createScreenStreamer(deviceArea, !config.keepCursorOutOfVideo));
    QImage frame;
    int stored = -1;
    int lastLogical = -1;
    QHash<QString, bool> savedCursors;
    ZorFrameTrackFiles files(config);
    QVector<ZorCursorDescription> cursors;
    const int fps = qMax(1, config.frameRate);
    for (;;) {
        qint64 target = 0;
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            // Sleeps until the next logical frame is due, a pause ends or a stop comes.
            for (;;) {
                if (state->stop)
                    break;
                const qint64 t = state->recordingTimeLocked();
                target = t * fps / 1000;
                if (state->stretchStart >= 0 && target > lastLogical)
                    break;
                const qint64 dueIn = state->stretchStart < 0 ? 1000 : (lastLogical + 1) * 1000 / fps - t + 1;
                state->changed.wait_for(lock, std::chrono::milliseconds(qMax<qint64>(1, dueIn)));
            }
            if (state->stop)
                break;
            if (streamer->area() != state->deviceArea)
                streamer->updateArea(state->deviceArea);
            area = state->area;
        }
        if (encoder && queue.hasRoom()) {
            streamer->captureTo(frame);
            if (!frame.isNull()) {
                if (frame.size() != frameSize)
                    frame = frame.scaled(frameSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                queue.push(frame);
                frame = QImage();
                ++stored;
            }
        }
        if (encoder) {
            if (stored < 0) { // nothing to show yet: the first logical frame waits for a picture
                QThread::msleep(5);
                continue;
            }
        }
        ZorStreamCursor cursor;
        const bool haveCursor = config.recordMouse && streamer->readCursor(&cursor);
        if (haveCursor && !savedCursors.contains(cursor.hash)) {
            savedCursors.insert(cursor.hash, true);
            const QString name = cursor.hash + QStringLiteral(".png");
            cursor.image.save(mouseDir + ZorRecordFolder::kCursorImagesDir + QLatin1Char('/') + name);
            cursors << ZorCursorDescription{cursor.hash, name, 1.0, cursor.hotSpot};
            QString error;
            if (!ZorMouseFiles::writeCursors(mouseDir + ZorRecordFolder::kCursorFile, cursors, &error))
                qWarning() << "[ZorMultiTrackRecorder::captureLoop] cursor list not written:" << error;
        }
        for (qint64 i = lastLogical + 1; i <= target; ++i) {
            if (!config.recordMouse) {
                files.add(qMax(stored, 0), nullptr);
                continue;
            }
            MouseTrackEvent move;
            move.frame = int(i);
            move.action = haveCursor ? QStringLiteral("move") : QStringLiteral("hide");
            move.pos = haveCursor ? QPoint(qRound(cursor.position.x() / ratio), qRound(cursor.position.y() / ratio)) -
                                        area.topLeft()
                                  : QPoint(-1, -1);
            move.cursor = haveCursor ? cursor.hash : QString();
            move.timestamp = i * 1000 / fps;
            files.add(qMax(stored, 0), &move);
        }
        lastLogical = int(target);
        state->handledFrames = lastLogical + 1;
    }
    if (encoding) {
        queue.close();
        encoding->wait();
    }
    const QString filesError = files.finish();
    std::lock_guard<std::mutex> lock(state->mutex);
    if (!encoded)
        state->error = QStringLiteral("The screen video cannot be written");
    else if (!filesError.isEmpty())
        state->error = filesError;
    state->frameCount = files.count();
    state->lastFrameIndex = files.lastIndex();
    state->cursors = cursors;
}

} // namespace

ZorMultiTrackRecorder::ZorMultiTrackRecorder(QObject *parent, Clock clock)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->clock = std::move(clock);
    d->inputFlush.setInterval(1000);
    connect(&d->inputFlush, &QTimer::timeout, this, [this] { d->writeInput(); });
    if (!d->clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        d->clock = [timer] { return timer->elapsed(); };
    }
}

ZorMultiTrackRecorder::~ZorMultiTrackRecorder()
{
    stopRecording();
}

void ZorMultiTrackRecorder::setRecordConfig(const RecordConfig &config) { d->config = config; }
RecordConfig ZorMultiTrackRecorder::recordConfig() const { return d->config; }
void ZorMultiTrackRecorder::setRecordArea(const QRect &area, const QRect &deviceArea)
{
    d->area = area;
    d->deviceArea = deviceArea.isNull() ? zorDeviceFromLogical(area) : deviceArea;
}

bool ZorMultiTrackRecorder::isRecording() const { return d->recording; }
bool ZorMultiTrackRecorder::isPaused() const { return d->paused; }

void ZorMultiTrackRecorder::updateRecordArea(const QRect &area, const QRect &deviceArea)
{
    setRecordArea(area, deviceArea);
    if (!d->capture)
        return;
    std::lock_guard<std::mutex> lock(d->capture->mutex);
    d->capture->area = d->area;
    d->capture->deviceArea = d->deviceArea;
}

int ZorMultiTrackRecorder::logicalFrames() const
{
    return d->capture ? d->capture->handledFrames.load() : 0;
}

bool ZorMultiTrackRecorder::startRecording()
{
    if (d->recording && d->paused) {
        if (d->voice)
            d->voice->start();
        resumeCapture();
        return true;
    }
    if (d->recording)
        return false;
    const RecordConfig &config = d->config;
    QString error;
    if (d->area.width() <= 0 || d->area.height() <= 0)
        error = tr("Record area not set");
    else if (config.folder.isEmpty())
        error = tr("Output directory not set");
    else if (!ZorFfmpegLibraries::load())
        error = ZorFfmpegLibraries::missingMessage(tr("Recording"));
    else if (!makePrivateFolder(config.folder) || !makePrivateFolder(config.folder + ZorRecordFolder::kScreenDir) ||
             (config.recordMouse &&
              !makePrivateFolder(config.folder + ZorRecordFolder::kMouseDir + ZorRecordFolder::kCursorImagesDir)) ||
             (config.recordKeyboard && !makePrivateFolder(config.folder + ZorRecordFolder::kKeyboardDir)))
        error = tr("The recording folder cannot be created");
    if (!error.isEmpty()) {
        qWarning() << "[ZorMultiTrackRecorder::startRecording]" << error << SafePathForLog(config.folder);
        emit recordingError(error);
        return false;
    }
    d->devicePixelRatio = devicePixelRatioOf(d->area);
    ZorRecordMeta meta;
    meta.version = QStringLiteral("1.0");
    meta.recordArea = d->area;
    meta.fps = config.frameRate;
    meta.devicePixelRatio = d->devicePixelRatio;
    meta.screenTrack = config.recordScreen;
    meta.mouseTrack = config.recordMouse;
    meta.keyboardTrack = config.recordKeyboard;
    meta.systemAudio = config.recordSystemAudio;
    meta.microphoneAudio = config.recordMicrophone;
    // Written at start so an interrupted recording can be found again.
    d->startMeta.start(meta, config.folder, false);

    if (config.recordSystemAudio || config.recordMicrophone) {
        const QString voice = config.folder + ZorRecordFolder::kVoiceDir;
        makePrivateFolder(voice);
        d->voice = std::make_unique<ZorRecordVoiceTrack>(d->area, voice);
        d->voice->setSystemAudioEnabled(config.recordSystemAudio);
        d->voice->setMicrophoneEnabled(config.recordMicrophone);
        connect(d->voice.get(), &ZorRecordVoiceTrack::systemAudioFailed, this,
                &ZorMultiTrackRecorder::systemAudioUnavailable);
        // The sound begins now with the picture; an idle sound server's
        // first samples join later, in step, silence before them.
        d->voice->start();
    }
    beginCapture();
    return true;
}

void ZorMultiTrackRecorder::resumeCapture()
{
    {
        std::lock_guard<std::mutex> lock(d->capture->mutex);
        d->capture->stretchStart = d->clock();
    }
    d->capture->changed.notify_all();
    d->paused = false;
}

void ZorMultiTrackRecorder::beginCapture()
{
    const RecordConfig &config = d->config;
    d->capture = std::make_shared<ZorMultiTrackCapture>();
    d->capture->clock = d->clock;
    d->capture->area = d->area;
    d->capture->deviceArea = d->deviceArea;
    d->capture->fps = qMax(1, config.frameRate);
    d->capture->stretchStart = d->clock();
    auto state = d->capture;
    const qreal ratio = d->devicePixelRatio;
    if (config.recordMouse || config.recordKeyboard) {
        d->input = std::make_unique<ZorRecordInputTap>(
            config.recordMouse, config.recordKeyboard,
            [state] {
                std::lock_guard<std::mutex> lock(state->mutex);
                return state->stretchStart < 0 ? -1 : int(state->recordingTimeLocked() * state->fps / 1000);
            },
            [state] {
                std::lock_guard<std::mutex> lock(state->mutex);
                return state->area;
            });
        if (config.recordMouse) {
            d->clicksFile.open(config.folder + ZorRecordFolder::kMouseDir + ZorRecordFolder::kMouseClicksFile,
                               ZorMouseFiles::kEventsHead);
            d->clicksWritten = false;
        }
        if (config.recordKeyboard) {
            d->keysHeader = ZorKeyMeta();
            d->keysHeader.fps = qMax(1, config.frameRate);
            d->keysHeader.areaWidth = d->area.width();
            d->keysHeader.areaHeight = d->area.height();
            d->keysFile.open(config.folder + ZorRecordFolder::kKeyboardDir + ZorRecordFolder::kKeyMetaFile,
                             d->keysHeader.encodeHeader(true, 0));
            d->keysWritten = 0;
        }
        d->inputFlush.start();
    }
    d->thread = QThread::create([state, config, ratio] { captureLoop(state, config, ratio); });
    d->thread->setObjectName(QStringLiteral("ZorScreenTrack"));
    d->thread->start();
    d->recording = true;
    d->paused = false;
    emit recordingStarted();
}

void ZorMultiTrackRecorder::pauseRecording()
{
    if (!d->recording || d->paused)
        return;
    {
        std::lock_guard<std::mutex> lock(d->capture->mutex);
        d->capture->accumulatedMs += d->clock() - d->capture->stretchStart;
        d->capture->stretchStart = -1;
    }
    if (d->voice)
        d->voice->pause();
    d->paused = true;
}

void ZorMultiTrackRecorder::stopRecording()
{
    if (!d->recording)
        return;
    const RecordConfig &config = d->config;
    qint64 durationMs = 0;
    {
        std::lock_guard<std::mutex> lock(d->capture->mutex);
        durationMs = d->capture->recordingTimeLocked();
        d->capture->stop = true;
    }
    d->capture->changed.notify_all();
    d->inputFlush.stop();
    d->writeInput();
    d->input.reset();
    d->thread->wait();
    delete d->thread;
    d->thread = nullptr;
    if (d->voice) {
        d->voice->stop(0, durationMs);
        d->voice.reset();
    }
    d->startMeta.wait();
    QString error;
    ZorMultiTrackCapture &c = *d->capture;
    bool ok = c.error.isEmpty();
    if (!ok)
        error = c.error;
    if (config.recordMouse) {
        if (!d->clicksFile.finish(ZorMouseFiles::kEventsTail) && ok) {
            ok = false;
            error = d->clicksFile.error();
        }
        if (ok)
            ok = ZorMouseFiles::writeCursors(config.folder + ZorRecordFolder::kMouseDir + ZorRecordFolder::kCursorFile,
                                             c.cursors, &error);
    }
    if (config.recordKeyboard) {
        d->keysHeader.areaWidth = d->area.width();
        d->keysHeader.areaHeight = d->area.height();
        if (!d->keysFile.finish(QByteArray(), d->keysHeader.encodeHeader(false, d->keysWritten)) && ok) {
            ok = false;
            error = d->keysFile.error();
        }
    }
    ZorRecordMeta meta;
    meta.version = QStringLiteral("1.0");
    meta.recordArea = d->area;
    meta.fps = config.frameRate;
    meta.devicePixelRatio = d->devicePixelRatio;
    meta.durationMs = durationMs;
    meta.totalFrames = c.frameCount;
    meta.actualRecordedFrames = c.lastFrameIndex + 1;
    meta.screenTrack = config.recordScreen;
    meta.mouseTrack = config.recordMouse;
    meta.keyboardTrack = config.recordKeyboard;
    meta.systemAudio = config.recordSystemAudio;
    meta.microphoneAudio = config.recordMicrophone;
    if (ok)
        ok = meta.write(config.folder, false, &error);
    d->capture.reset();
    d->recording = false;
    d->paused = false;
    if (!ok) {
        qWarning() << "[ZorMultiTrackRecorder::stopRecording]" << error;
        emit recordingError(error);
    }
    emit recordingStopped();
}
