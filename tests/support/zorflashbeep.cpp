#include "zorflashbeep.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <chrono>

namespace {

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

struct ZorFlashBeep::Stream
{
    pa_simple *simple = nullptr;
    ~Stream()
    {
        if (simple)
            pa_simple_free(simple);
    }
};

ZorFlashBeep::ZorFlashBeep(const QRect &geometry, int bufferMs) : m_bufferMs(bufferMs)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setGeometry(geometry);
}

ZorFlashBeep::~ZorFlashBeep()
{
    stop();
}

bool ZorFlashBeep::start(QString *error)
{
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = kRate;
    spec.channels = 1;
    // A block sounds about the buffer's length after it is written.
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(m_bufferMs) * 1000, &spec));
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(pa_usec_to_bytes(5000, &spec));
    attr.fragsize = uint32_t(-1);
    int code = 0;
    m_stream = std::make_unique<Stream>();
    m_stream->simple =
        pa_simple_new(nullptr, "ZorFlashBeep", PA_STREAM_PLAYBACK, nullptr, "flash and beep", &spec, nullptr, &attr, &code);
    if (!m_stream->simple) {
        *error = QString::fromUtf8(pa_strerror(code));
        m_stream.reset();
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { play(); });
    return true;
}

void ZorFlashBeep::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_stream.reset();
}

void ZorFlashBeep::play()
{
    constexpr int kBlock = kRate / 200; // 5 ms
    const qint64 period = qint64(kRate) * kPeriodMs / 1000;
    const qint64 beep = qint64(kRate) * kBeepMs / 1000;
    QVector<qint16> block(kBlock);
    // The first beep comes half a period in, after the hum has begun.
    for (qint64 at = -period / 2; !m_stop; at += kBlock) {
        bool onset = false;
        for (int i = 0; i < kBlock; ++i) {
            const qint64 n = at + i;
            const qint64 inPeriod = ((n % period) + period) % period;
            const bool beeping = n >= 0 && inPeriod < beep;
            onset = onset || (n >= 0 && inPeriod == 0);
            const double t = double(n) / kRate;
            double v = kHumAmplitude * std::sin(2 * M_PI * 440 * t);
            if (beeping)
                v += kBeepAmplitude * std::sin(2 * M_PI * 1000 * double(inPeriod) / kRate);
            block[i] = qint16(v * 32767);
        }
        if (onset) {
            // The block's onset sample sounds once what is queued has played.
            int code = 0;
            const pa_usec_t latency = pa_simple_get_latency(m_stream->simple, &code);
            const qint64 inBlock = ((-at % period) + period) % period;
            const qint64 us = nowUs() + qint64(latency) + inBlock * 1000000 / kRate;
            QMetaObject::invokeMethod(this, [this, us] { flashAt(us); }, Qt::QueuedConnection);
        }
        int code = 0;
        if (pa_simple_write(m_stream->simple, block.constData(), size_t(block.size()) * 2, &code) < 0)
            return;
    }
}

void ZorFlashBeep::flashAt(qint64 us)
{
    m_onsetsUs << us;
    QTimer::singleShot(int(qMax<qint64>(0, (us - nowUs()) / 1000)), Qt::PreciseTimer, this, [this] {
        m_white = true;
        repaint();
        QTimer::singleShot(kBeepMs, this, [this] {
            m_white = false;
            repaint();
        });
    });
}

void ZorFlashBeep::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_white ? Qt::white : Qt::black);
}

namespace ZorFlashBeepMeasure {

QVector<double> flashOnsets(const QVector<QPair<double, double>> &frameBrightness)
{
    QVector<double> onsets;
    for (int i = 1; i < frameBrightness.size(); ++i) {
        if (frameBrightness[i - 1].second < 128 && frameBrightness[i].second >= 128)
            onsets << frameBrightness[i].first;
    }
    return onsets;
}

QVector<double> beepOnsets(const QVector<float> &samples, int rate, double startSeconds)
{
    // 1 kHz power in 5 ms windows every millisecond, from where the sound
    // begins (a recording may begin with silence).
    const int window = rate / 200;
    const int hop = rate / 1000;
    const double w = 2 * M_PI * 1000 / rate;
    const double coeff = 2 * std::cos(w);
    const double heard = firstSound(samples, rate);
    const int first = heard < 0 ? int(samples.size()) : int(heard * rate);
    QVector<double> power;
    for (int from = first; from + window <= samples.size(); from += hop) {
        double s1 = 0, s2 = 0;
        for (int i = from; i < from + window; ++i) {
            const double s0 = samples[i] + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        power << (s1 * s1 + s2 * s2 - coeff * s1 * s2);
    }
    double peak = 0;
    for (double p : qAsConst(power))
        peak = qMax(peak, p);
    QVector<double> onsets;
    // A beep already sounding where the sound begins is cut: where it is
    // first heard is no onset.
    const int quiet = 300; // windows, that is milliseconds
    int below = !power.isEmpty() && power.first() < peak / 2 ? quiet : 0;
    for (int i = 0; i < power.size(); ++i) {
        if (power[i] < peak / 2) {
            ++below;
            continue;
        }
        // Half the power: the window holds about 70 % of the beep.
        if (below >= quiet)
            onsets << startSeconds + double(first + i * hop + window * 3 / 10) / rate;
        below = 0;
    }
    return onsets;
}

double firstSound(const QVector<float> &samples, int rate)
{
    for (int i = 0; i < samples.size(); ++i) {
        if (qAbs(samples[i]) > ZorFlashBeep::kHumAmplitude / 2)
            return double(i) / rate;
    }
    return -1;
}

QVector<double> offsets(const QVector<double> &flashes, const QVector<double> &beeps)
{
    QVector<double> found;
    const double half = ZorFlashBeep::kPeriodMs / 2000.0;
    for (double flash : flashes) {
        double best = half;
        bool has = false;
        for (double beep : beeps) {
            if (qAbs(beep - flash) < qAbs(best)) {
                best = beep - flash;
                has = true;
            }
        }
        if (has)
            found << best;
    }
    return found;
}

} // namespace ZorFlashBeepMeasure
