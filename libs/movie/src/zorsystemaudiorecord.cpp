#include "zorsystemaudiorecord.h"

#include "zorsoundsources.h"

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"
#include "zorwavfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <mutex>

// libpulse is loaded with the first sound recorded (libs/movie/CMakeLists.txt).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(pulse);

namespace {

QString pulseMissing()
{
    return ZorMissingLibrary::missingMessage({&ZOR_LAZY_LIBRARY(pulse)},
                                             QCoreApplication::translate("ZorSystemAudioRecord", "Recording sound"),
                                             QStringLiteral("PulseAudio"));
}

using SteadyClock = std::chrono::steady_clock;

// Microseconds of the monotonic clock, the one frame grabs are timed on.
qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch()).count();
}

// What the reading thread and the recorder share. The thread holds its own
// reference, so a thread that outlives a stop (a server that stopped
// answering) still finds it.
//
// Every block the server hands over is placed on the monotonic clock by
// StreamClock. The recording's start, pauses and stop are moments of that
// clock, so a sample lands in the file at the recording time it sounded,
// whatever the server's buffering.
struct CaptureState
{
    QString path;
    QByteArray device;

    std::mutex mutex;
    bool answered = false;
    bool ok = false;
    QString error;
    qint64 openedUs = 0;
    qint64 startUs = std::numeric_limits<qint64>::max(); // nothing is kept before the start
    qint64 firstUs = std::numeric_limits<qint64>::max(); // when the first sample received sounded
    QVector<QPair<qint64, qint64>> pauses; // [from, to) in µs; to = max while paused
    qint64 stopUs = -1;
    std::atomic<bool> abandon{false}; // the recorder gave up: end at the next read

    void answer(bool success, const QString &text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        answered = true;
        ok = success;
        error = text;
    }

    // Recorded time before the moment, in µs; -1 outside the recorded stretches.
    qint64 recordedAtLocked(qint64 us) const
    {
        if (us < startUs || (stopUs >= 0 && us >= stopUs))
            return -1;
        qint64 paused = 0;
        for (const auto &p : pauses) {
            if (us >= p.first && us < p.second)
                return -1;
            if (us >= p.second)
                paused += p.second - p.first;
        }
        return us - startUs - paused;
    }

    // The recorded time from the start to the stop, in µs; -1 before both are set.
    qint64 recordedLengthLocked() const
    {
        if (stopUs < 0 || startUs == std::numeric_limits<qint64>::max())
            return -1;
        qint64 paused = 0;
        for (const auto &p : pauses)
            paused += qMax<qint64>(0, qMin(p.second, stopUs) - qMax(p.first, startUs));
        return qMax<qint64>(0, stopUs - startUs - paused);
    }
};

// The sample clock of the stream on the monotonic clock. The samples are
// counted: a block is read no sooner than its last sample was taken, so the
// block that comes soonest places the count (those that came later had
// waited). The count's start follows such blocks down at once and rises
// only slowly, as a sound card that runs slow needs; so the jitter of the
// reads moves no sample. The stream's latency is no clock for that: after
// the server has idled it reports hundreds of milliseconds that were never
// waiting, shrinking over a second. It only tells how far ahead of the
// sound a monitor's sink hands over its samples: what it places later than
// the count is added, and a change of it only once it is large and lasts.
class StreamClock
{
public:
    explicit StreamClock(int rate) : m_rate(rate) {}

    // The time of the block's first sample. `readUs` is when the block was
    // read; `soundedUs` when the latency says its first sample sounded, -1
    // without a reading.
    qint64 place(qint64 readUs, qint64 soundedUs, qint64 frames)
    {
        const qint64 first = m_frames;
        m_frames += frames;
        const qint64 startUs = readUs - framesUs(m_frames);
        m_startUs = m_frames == frames ? startUs : qMin(m_startUs + framesUs(frames) / kRiseDivisor, startUs);
        const qint64 counted = m_startUs + framesUs(first);
        if (soundedUs >= 0)
            followAhead(qMax<qint64>(0, soundedUs - counted));
        return counted + m_aheadUs;
    }

private:
    qint64 framesUs(qint64 frames) const { return frames * 1000000 / m_rate; }

    void followAhead(qint64 aheadUs)
    {
        if (!m_aheadKnown) {
            m_aheadKnown = true;
            m_aheadUs = aheadUs;
        } else if (qAbs(aheadUs - m_aheadUs) <= kJumpUs) {
            m_offBlocks = 0;
        } else if (++m_offBlocks >= kLastingBlocks) {
            m_offBlocks = 0;
            m_aheadUs = aheadUs;
        }
    }

    // At most 500 µs a second.
    static constexpr qint64 kRiseDivisor = 2000;
    static constexpr qint64 kJumpUs = 30000;
    static constexpr int kLastingBlocks = 10;
    int m_rate;
    qint64 m_frames = 0;
    qint64 m_startUs = 0;
    qint64 m_aheadUs = 0;
    bool m_aheadKnown = false;
    int m_offBlocks = 0;
};

// Samples into the file at the recording time they sounded: a block that
// arrives after a gap is preceded by silence, one that overlaps what was
// written loses its overlap, and the file ends with silence up to the stop
// when the samples stopped short of it.
class TimedWavSink
{
public:
    TimedWavSink(ZorWavWriter &writer, int rate, int frameBytes)
        : m_writer(writer), m_rate(rate), m_frameBytes(frameBytes)
    {
    }

    bool put(const CaptureState &state, const char *data, qint64 frames, qint64 firstUs, bool *done)
    {
        m_kept.clear();
        for (qint64 i = 0; i < frames; ++i) {
            const qint64 us = firstUs + i * 1000000 / m_rate;
            if (state.stopUs >= 0 && us >= state.stopUs) {
                *done = true;
                break;
            }
            const qint64 recorded = state.recordedAtLocked(us);
            if (recorded < 0)
                continue;
            const qint64 position = recorded * m_rate / 1000000;
            const qint64 written = m_written + m_kept.size() / m_frameBytes;
            if (position > written + kSlackFrames)
                m_kept.append(QByteArray(int((position - written) * m_frameBytes), '\0'));
            else if (position + kSlackFrames < written)
                continue;
            m_kept.append(data + i * m_frameBytes, m_frameBytes);
        }
        m_written += m_kept.size() / m_frameBytes;
        return m_kept.isEmpty() || m_writer.write(m_kept);
    }

    // Silence to the stop's recorded time: a server that idled may send
    // nothing of a short stretch, which still lasted.
    bool finish(const CaptureState &state)
    {
        const qint64 length = state.recordedLengthLocked();
        if (length < 0)
            return true;
        qint64 missing = length * m_rate / 1000000 - m_written;
        if (missing <= kSlackFrames)
            return true;
        // A second at a time, however long the stretch.
        const QByteArray second(m_rate * m_frameBytes, '\0');
        for (; missing > 0; missing -= m_rate) {
            const qint64 frames = qMin<qint64>(missing, m_rate);
            if (!m_writer.write(second.left(int(frames * m_frameBytes))))
                return false;
            m_written += frames;
        }
        return true;
    }

private:
    // Within 5 ms the samples follow each other as they came.
    static constexpr qint64 kSlackFrames = 240;
    ZorWavWriter &m_writer;
    int m_rate;
    int m_frameBytes;
    qint64 m_written = 0;
    QByteArray m_kept;
};

// A record stream of the server's, read on the calling thread.
class PulseRecordStream
{
public:
    ~PulseRecordStream()
    {
        if (m_stream) {
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
    }

    // Connects and waits until the stream records; false with the reason.
    bool open(const QByteArray &device, const pa_sample_spec &spec, const std::atomic<bool> &abandon, QString *error)
    {
        m_loop = pa_mainloop_new();
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Zorbel");
        if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return fail(error);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state) || abandon || pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
                return fail(error);
        }
        m_stream = pa_stream_new(m_context, "System audio", &spec, nullptr);
        if (!m_stream)
            return fail(error);
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(-1);
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(pa_usec_to_bytes(10000, &spec));
        const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                             PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_record(m_stream, device.constData(), &attr, flags) < 0)
            return fail(error);
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            if (state == PA_STREAM_READY)
                return true;
            if (!PA_STREAM_IS_GOOD(state) || abandon || pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
                return fail(error);
        }
    }

    // Waits for the next block; hands it over with the moment it was read
    // and the one its first sample sounded by the stream's latency (-1
    // without a reading). False when the server went away.
    bool read(const std::function<void(const char *, size_t, qint64, qint64)> &block)
    {
        for (;;) {
            const void *data = nullptr;
            size_t bytes = 0;
            if (pa_stream_peek(m_stream, &data, &bytes) < 0)
                return false;
            if (bytes == 0) {
                if (pa_mainloop_iterate(m_loop, 1, nullptr) < 0 || !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
                    return false;
                continue;
            }
            pa_usec_t latency = 0;
            int negative = 0;
            const qint64 now = nowUs();
            const bool timed = pa_stream_get_latency(m_stream, &latency, &negative) == 0;
            const qint64 sounded = !timed ? -1 : negative ? now + qint64(latency) : now - qint64(latency);
            // A hole (data lost on the server's side) comes as no data.
            block(static_cast<const char *>(data), data ? bytes : 0, now, sounded);
            pa_stream_drop(m_stream);
            return true;
        }
    }

private:
    bool fail(QString *error)
    {
        *error = QString::fromUtf8(pa_strerror(m_context ? pa_context_errno(m_context) : PA_ERR_INTERNAL));
        return false;
    }

    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
};

void captureLoop(const std::shared_ptr<CaptureState> &state)
{
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = ZorSystemAudioRecord::kSampleRate;
    spec.channels = ZorSystemAudioRecord::kChannels;
    PulseRecordStream stream;
    QString error;
    if (!stream.open(state->device, spec, state->abandon, &error)) {
        state->answer(false, error);
        return;
    }
    if (state->abandon) // the recorder gave up waiting
        return;
    ZorWavWriter writer;
    if (!writer.open(state->path, spec.rate, spec.channels, 16)) {
        state->answer(false, writer.errorString());
        return;
    }
    state->answer(true, QString());
    const int frameBytes = int(pa_frame_size(&spec));
    StreamClock clock(int(spec.rate));
    TimedWavSink sink(writer, int(spec.rate), frameBytes);
    bool done = false;
    bool written = true;
    while (!done && written && !state->abandon) {
        const bool read = stream.read([&](const char *data, size_t bytes, qint64 readUs, qint64 soundedUs) {
            const qint64 frames = qint64(bytes) / frameBytes;
            const qint64 at = clock.place(readUs, soundedUs, frames);
            std::lock_guard<std::mutex> lock(state->mutex);
            state->firstUs = qMin(state->firstUs, at);
            if (!data)
                return;
            written = sink.put(*state, data, frames, at, &done);
        });
        if (!read) {
            qWarning() << "[ZorSystemAudioRecord] Sound server read failed";
            break;
        }
        if (!written)
            qWarning() << "[ZorSystemAudioRecord] WAV write failed:" << writer.errorString();
    }
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (written && !sink.finish(*state))
            qWarning() << "[ZorSystemAudioRecord] WAV write failed:" << writer.errorString();
    }
    if (!writer.close())
        qWarning() << "[ZorSystemAudioRecord] WAV close failed:" << writer.errorString();
}

} // namespace

struct ZorSystemAudioRecord::Private
{
    QString outputPath;
    QByteArray device;
    QString error;
    bool recording = false;
    bool paused = false;
    std::shared_ptr<CaptureState> state;
    QThread *thread = nullptr;
    QElapsedTimer opening;
    QTimer openWatch; // until the server answers and the sound flows
    bool flowing = false;
    bool ending = false; // the end is set; the thread finishes the file
};

ZorSystemAudioRecord::ZorSystemAudioRecord(const QString &outputPath, QObject *parent, const QByteArray &device)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->outputPath = outputPath;
    d->device = device;
    d->openWatch.setInterval(5);
    connect(&d->openWatch, &QTimer::timeout, this, &ZorSystemAudioRecord::checkOpened);
}

ZorSystemAudioRecord::~ZorSystemAudioRecord()
{
    stopRecording();
}

// The stream opens on the reading thread; the caller goes on at once.
bool ZorSystemAudioRecord::startRecording()
{
    if (d->recording)
        return false;
    const QString missing = pulseMissing();
    if (!missing.isEmpty()) {
        ZorMissingLibrary::tell(missing);
        d->error = missing;
        return false;
    }
    auto state = std::make_shared<CaptureState>();
    state->path = d->outputPath;
    state->device = d->device;
    state->openedUs = nowUs();
    QThread *thread = QThread::create([state] { captureLoop(state); });
    thread->setObjectName(QStringLiteral("ZorSystemAudio"));
    thread->start();
    d->state = state;
    d->thread = thread;
    d->error.clear();
    d->flowing = false;
    d->recording = true;
    d->paused = false;
    d->opening.start();
    d->openWatch.start();
    return true;
}

// Until the sound of the start's moment is at hand: a server that plays
// ahead hands over only what it plays from now on, and one that idles
// hands over its first block late. The wait is bounded; past it the file
// starts with silence.
void ZorSystemAudioRecord::checkOpened()
{
    if (!d->recording) {
        d->openWatch.stop();
        return;
    }
    bool answered = false;
    bool ok = false;
    qint64 soundAt = 0; // when the samples of the start's moment are at hand
    {
        std::lock_guard<std::mutex> lock(d->state->mutex);
        answered = d->state->answered;
        ok = d->state->ok;
        soundAt = qMin(d->state->firstUs, d->state->openedUs + qint64(kLeadInWaitMs) * 1000);
        d->error = !answered ? QStringLiteral("The sound server did not answer") : ok ? QString() : d->state->error;
        if (answered && ok && nowUs() >= soundAt && d->state->startUs == std::numeric_limits<qint64>::max())
            d->state->startUs = nowUs();
    }
    if (answered && ok) {
        if (nowUs() < soundAt)
            return;
        d->openWatch.stop();
        d->flowing = true;
        emit flowing();
        return;
    }
    if (!answered && d->opening.elapsed() < kStartTimeoutMs)
        return;
    d->openWatch.stop();
    qWarning() << "[ZorSystemAudioRecord::startRecording] System audio is not recorded:" << d->error;
    d->state->abandon = true;
    // A thread still waiting for the server ends on its own later.
    QThread *thread = d->thread;
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->isFinished())
        delete thread;
    d->thread = nullptr;
    d->state.reset();
    d->recording = false;
    d->paused = false;
    emit failed(d->error);
}

bool ZorSystemAudioRecord::isFlowing() const { return d->flowing; }

void ZorSystemAudioRecord::beginNow()
{
    if (!d->recording)
        return;
    std::lock_guard<std::mutex> lock(d->state->mutex);
    d->state->startUs = nowUs();
}

void ZorSystemAudioRecord::pauseRecording()
{
    if (!d->recording || d->paused)
        return;
    {
        std::lock_guard<std::mutex> lock(d->state->mutex);
        d->state->pauses.append({nowUs(), std::numeric_limits<qint64>::max()});
    }
    d->paused = true;
}

void ZorSystemAudioRecord::resumeRecording()
{
    if (!d->recording || !d->paused)
        return;
    {
        std::lock_guard<std::mutex> lock(d->state->mutex);
        d->state->pauses.last().second = nowUs();
    }
    d->paused = false;
}

void ZorSystemAudioRecord::endNow()
{
    if (!d->recording || d->ending)
        return;
    d->openWatch.stop();
    // The samples up to now may still be on their way.
    std::lock_guard<std::mutex> lock(d->state->mutex);
    d->state->stopUs = nowUs();
    d->ending = true;
}

void ZorSystemAudioRecord::stopRecording()
{
    if (!d->recording)
        return;
    endNow();
    d->ending = false;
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
    d->flowing = false;
}

QByteArray ZorSystemAudioRecord::defaultMicrophone()
{
    return zorSoundServerMicrophone(nullptr, 2000).source;
}

bool ZorSystemAudioRecord::isRecording() const { return d->recording; }
bool ZorSystemAudioRecord::isPaused() const { return d->paused; }
QString ZorSystemAudioRecord::outputPath() const { return d->outputPath; }
QString ZorSystemAudioRecord::errorString() const { return d->error; }
