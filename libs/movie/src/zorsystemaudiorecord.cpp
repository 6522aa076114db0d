#include "zorsystemaudiorecord.h"

#include "zorwavfile.h"

#include <QDebug>
#include <QThread>
#include <QVector>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <condition_variable>
#include <mutex>

namespace {

using SteadyClock = std::chrono::steady_clock;

qint64 msSince(SteadyClock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

// What the reading thread and the recorder share. The thread holds its own
// reference, so a thread that outlives a stop (a server that stopped
// answering) still finds it.
//
// The server hands monitor samples over in bursts as late as its sink's
// latency (up to about 2 s on an idle null sink), so samples are placed by
// their own time - sample k sounds k / rate after the stream opened - and
// pauses and the stop are moments on that time line, not the moments the
// samples happen to arrive.
struct CaptureState
{
    QString path;

    std::mutex mutex;
    std::condition_variable opened;
    bool answered = false;
    bool ok = false;
    QString error;
    SteadyClock::time_point openedAt;
    QVector<QPair<qint64, qint64>> pauses; // [from, to) in ms; to = max while paused
    qint64 stopAtMs = -1;
    std::atomic<bool> abandon{false}; // the recorder gave up: end at the next read

    void answer(bool success, const QString &text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        answered = true;
        ok = success;
        error = text;
        openedAt = SteadyClock::now();
        opened.notify_all();
    }

    bool isPausedAt(qint64 ms) const
    {
        for (const auto &p : pauses) {
            if (ms >= p.first && ms < p.second)
                return true;
        }
        return false;
    }
};

void captureLoop(const std::shared_ptr<CaptureState> &state)
{
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = ZorSystemAudioRecord::kSampleRate;
    spec.channels = ZorSystemAudioRecord::kChannels;
    const uint32_t fragment = uint32_t(pa_usec_to_bytes(10000, &spec));
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = fragment;
    int error = 0;
    pa_simple *stream = pa_simple_new(nullptr, "Zorbel", PA_STREAM_RECORD, "@DEFAULT_MONITOR@", "System audio", &spec,
                                      nullptr, &attr, &error);
    if (!stream) {
        state->answer(false, QString::fromUtf8(pa_strerror(error)));
        return;
    }
    if (state->abandon) { // the recorder gave up waiting
        pa_simple_free(stream);
        return;
    }
    ZorWavWriter writer;
    if (!writer.open(state->path, spec.rate, spec.channels, 16)) {
        pa_simple_free(stream);
        state->answer(false, writer.errorString());
        return;
    }
    state->answer(true, QString());
    const int frameBytes = int(pa_frame_size(&spec));
    QByteArray block(int(fragment), Qt::Uninitialized);
    QByteArray kept;
    qint64 frames = 0;
    bool done = false;
    while (!done && !state->abandon) {
        if (pa_simple_read(stream, block.data(), size_t(block.size()), &error) < 0) {
            qWarning() << "[ZorSystemAudioRecord] Sound server read failed:" << pa_strerror(error);
            break;
        }
        kept.clear();
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            for (int i = 0; i < block.size() / frameBytes; ++i, ++frames) {
                const qint64 ms = frames * 1000 / spec.rate;
                if (state->stopAtMs >= 0 && ms >= state->stopAtMs) {
                    done = true;
                    break;
                }
                if (!state->isPausedAt(ms))
                    kept.append(block.constData() + i * frameBytes, frameBytes);
            }
        }
        if (!kept.isEmpty() && !writer.write(kept)) {
            qWarning() << "[ZorSystemAudioRecord] WAV write failed:" << writer.errorString();
            break;
        }
    }
    pa_simple_free(stream);
    if (!writer.close())
        qWarning() << "[ZorSystemAudioRecord] WAV close failed:" << writer.errorString();
}

} // namespace

struct ZorSystemAudioRecord::Private
{
    QString outputPath;
    QString error;
    bool recording = false;
    bool paused = false;
    std::shared_ptr<CaptureState> state;
    QThread *thread = nullptr;
};

ZorSystemAudioRecord::ZorSystemAudioRecord(const QString &outputPath, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->outputPath = outputPath;
}

ZorSystemAudioRecord::~ZorSystemAudioRecord()
{
    stopRecording();
}

bool ZorSystemAudioRecord::startRecording()
{
    if (d->recording)
        return false;
    auto state = std::make_shared<CaptureState>();
    state->path = d->outputPath;
    QThread *thread = QThread::create([state] { captureLoop(state); });
    thread->setObjectName(QStringLiteral("ZorSystemAudio"));
    thread->start();
    bool answered = false;
    bool ok = false;
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        answered = state->opened.wait_for(lock, std::chrono::milliseconds(kStartTimeoutMs),
                                          [&] { return state->answered; });
        ok = answered && state->ok;
        d->error = !answered ? QStringLiteral("The sound server did not answer") : state->error;
    }
    if (!ok) {
        qWarning() << "[ZorSystemAudioRecord::startRecording] System audio is not recorded:" << d->error;
        state->abandon = true;
        // A thread still waiting for the server ends on its own later.
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->isFinished())
            delete thread;
        return false;
    }
    d->state = state;
    d->thread = thread;
    d->recording = true;
    d->paused = false;
    return true;
}

void ZorSystemAudioRecord::pauseRecording()
{
    if (!d->recording || d->paused)
        return;
    {
        std::lock_guard<std::mutex> lock(d->state->mutex);
        d->state->pauses.append({msSince(d->state->openedAt), std::numeric_limits<qint64>::max()});
    }
    d->paused = true;
}

void ZorSystemAudioRecord::resumeRecording()
{
    if (!d->recording || !d->paused)
        return;
    {
        std::lock_guard<std::mutex> lock(d->state->mutex);
        d->state->pauses.last().second = msSince(d->state->openedAt);
    }
    d->paused = false;
}

void ZorSystemAudioRecord::stopRecording()
{
    if (!d->recording)
        return;
    {
        // The samples up to now may still be on their way.
        std::lock_guard<std::mutex> lock(d->state->mutex);
        d->state->stopAtMs = msSince(d->state->openedAt);
    }
    if (d->thread->wait(kStopTimeoutMs)) {
        delete d->thread;
    } else {
        qWarning() << "[ZorSystemAudioRecord::stopRecording] The sound server did not answer within"
                   << kStopTimeoutMs << "ms; the file is finished when it does";
        d->state->abandon = true;
        QObject::connect(d->thread, &QThread::finished, d->thread, &QObject::deleteLater);
    }
    d->thread = nullptr;
    d->state.reset();
    d->recording = false;
    d->paused = false;
}

bool ZorSystemAudioRecord::isRecording() const { return d->recording; }
bool ZorSystemAudioRecord::isPaused() const { return d->paused; }
QString ZorSystemAudioRecord::outputPath() const { return d->outputPath; }
QString ZorSystemAudioRecord::errorString() const { return d->error; }
