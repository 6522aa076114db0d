#include "zoraudiodsp.h"

#include "zoraudiotracks.h"

#include <QtGlobal>

#include <cmath>
#include <vector>

namespace ZorAudioDsp {

namespace {

const std::vector<float> &hannWindow()
{
    static const std::vector<float> table = [] {
        std::vector<float> w(kWindowSize);
        for (int i = 0; i < kWindowSize; ++i)
            w[size_t(i)] = float(0.5 * (1.0 - std::cos(2.0 * M_PI * i / (kWindowSize - 1))));
        return w;
    }();
    return table;
}

bool isInt16(const QAudioFormat &f)
{
    return f.sampleType() == QAudioFormat::SignedInt && f.sampleSize() == 16;
}

bool isFloat(const QAudioFormat &f)
{
    return f.sampleType() == QAudioFormat::Float && f.sampleSize() == 32;
}

// Mono sum of one frame, for aligning grains.
template<typename Sample>
float frameSum(const Sample *in, int frame, int channels)
{
    float sum = 0;
    for (int c = 0; c < channels; ++c)
        sum += float(in[frame * channels + c]);
    return sum;
}

// The start near `nominal` whose first synthesis hop best matches the input
// that naturally follows the previous grain (waveform-similarity overlap-add).
template<typename Sample>
int alignedStart(const Sample *in, int channels, int n, int nominal, int natural, int search)
{
    int best = nominal;
    double bestScore = -1e300;
    const int first = qMax(0, nominal - search);
    const int last = qMin(n - kWindowSize, nominal + search);
    if (natural < 0 || natural + kSynthesisHop > n)
        return nominal;
    for (int start = first; start <= last; ++start) {
        double score = 0;
        for (int j = 0; j < kSynthesisHop; j += 2)
            score += double(frameSum(in, natural + j, channels)) * frameSum(in, start + j, channels);
        if (score > bestScore) {
            bestScore = score;
            best = start;
        }
    }
    return best;
}

template<typename Sample>
QByteArray stretch(const QByteArray &chunk, int channels, double rate, float low, float high, int search)
{
    const int frameBytes = channels * int(sizeof(Sample));
    const int n = chunk.size() / frameBytes;
    const int hop = analysisHop(rate);
    const int m = qMax(1, int(n / rate));
    QByteArray result(m * frameBytes, '\0');
    if (n < kWindowSize || m < kWindowSize)
        return result;
    const auto *in = reinterpret_cast<const Sample *>(chunk.constData());
    std::vector<float> out(size_t(m) * channels, 0.0f);
    std::vector<float> weight(size_t(m), 0.0f);
    const std::vector<float> &w = hannWindow();
    int previous = -1;
    for (int ip = 0, op = 0; ip <= n - kWindowSize && op + kWindowSize <= m; ip += hop, op += kSynthesisHop) {
        const int start = search > 0 && previous >= 0
                              ? alignedStart(in, channels, n, ip, previous + kSynthesisHop, search)
                              : ip;
        previous = start;
        for (int j = 0; j < kWindowSize; ++j) {
            for (int c = 0; c < channels; ++c)
                out[size_t(op + j) * channels + c] += float(in[(start + j) * channels + c]) * w[size_t(j)];
            weight[size_t(op + j)] += w[size_t(j)];
        }
    }
    auto *dst = reinterpret_cast<Sample *>(result.data());
    for (int f = 0; f < m; ++f) {
        const float d = weight[size_t(f)] > 0.01f ? weight[size_t(f)] : 1.0f;
        for (int c = 0; c < channels; ++c) {
            const float v = qBound(low, out[size_t(f) * channels + c] / d, high);
            dst[f * channels + c] = Sample(v);
        }
    }
    return result;
}

} // namespace

float softLimit(float x)
{
    return ZorSoftLimit(x);
}

double nextGain(double current, double target)
{
    // One minus the single-precision value of 0.05.
    return current + (target - current) * (1.0 - double(0.05f));
}

float window(int i)
{
    return hannWindow()[size_t(qBound(0, i, kWindowSize - 1))];
}

int analysisHop(double rate)
{
    return qMax(1, int(std::lround(kSynthesisHop * rate)));
}

bool isProcessable(const QAudioFormat &format)
{
    return isInt16(format) || isFloat(format);
}

QByteArray applyGain(const QByteArray &chunk, const QAudioFormat &format, double gain)
{
    QByteArray out = chunk;
    if (isInt16(format)) {
        auto *s = reinterpret_cast<qint16 *>(out.data());
        const int count = out.size() / 2;
        for (int i = 0; i < count; ++i) {
            float x = float(s[i]) / 32768.0f * float(gain);
            if (gain > 1.0)
                x = softLimit(x);
            s[i] = qint16(qBound(-32768.0f, x * 32768.0f, 32767.0f));
        }
    } else if (isFloat(format)) {
        auto *s = reinterpret_cast<float *>(out.data());
        const int count = out.size() / 4;
        for (int i = 0; i < count; ++i) {
            float x = s[i] * float(gain);
            if (gain > 1.0)
                x = softLimit(x);
            s[i] = qBound(-1.0f, x, 1.0f);
        }
    }
    return out;
}

QByteArray changeTempo(const QByteArray &chunk, const QAudioFormat &format, double rate, int alignSearch)
{
    const int channels = qMax(1, format.channelCount());
    if (isInt16(format))
        return stretch<qint16>(chunk, channels, rate, -32768.0f, 32767.0f, alignSearch);
    if (isFloat(format))
        return stretch<float>(chunk, channels, rate, -1.0f, 1.0f, alignSearch);
    return chunk;
}

qint64 positionMs(qint64 bytesWritten, double rate, int bytesPerFrame, int sampleRate, qint64 startMs)
{
    if (bytesPerFrame < 1 || sampleRate < 1)
        return startMs;
    return qint64(bytesWritten * rate) / bytesPerFrame * 1000 / sampleRate + startMs;
}

} // namespace ZorAudioDsp
