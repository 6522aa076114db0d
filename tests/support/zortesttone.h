#pragma once

// Tones for sound tests: a sine written as a 16-bit WAV file, played into
// the session's sound server by paplay, and the Goertzel measure that
// finds it again in recorded samples.

#include "zortesttime.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QVector>
#include <QtEndian>
#include <QtMath>

namespace ZorTestTone {

inline QByteArray wavHeader(int rate, int channels, quint32 dataSize)
{
    QByteArray h;
    QDataStream out(&h, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataSize);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(rate) << quint32(rate * channels * 2)
        << quint16(channels * 2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataSize;
    return h;
}

// The bytes of a canonical 16-bit PCM WAV file of a sine (frequency 0:
// silence).
inline QByteArray toneWav(double frequency, double seconds, int rate = 48000, int channels = 2, double amplitude = 0.5)
{
    const int frames = int(seconds * rate);
    QByteArray data(frames * channels * 2, '\0');
    auto *s = reinterpret_cast<qint16 *>(data.data());
    for (int i = 0; i < frames; ++i) {
        const auto v = qint16(amplitude * 32767 * std::sin(2 * M_PI * frequency * i / rate));
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = qToLittleEndian(v);
    }
    return wavHeader(rate, channels, quint32(data.size())) + data;
}

inline bool writeToneWav(const QString &path, double frequency, double seconds, int rate = 48000, int channels = 2,
                         double amplitude = 0.5)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(toneWav(frequency, seconds, rate, channels, amplitude)) > 0;
}

// Relative power of one frequency in mono samples (0..~0.25 for a full sine).
inline double goertzel(const QVector<float> &samples, double frequency, int rate)
{
    if (samples.isEmpty())
        return 0;
    const double w = 2 * M_PI * frequency / rate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float x : samples) {
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return power / (double(samples.size()) * samples.size());
}

// How many samples lie in short windows where the tone stands out over
// another frequency. A long Goertzel sum needs an unbroken phase: one
// dropout of the player under load cancels much of it, so a tone is looked
// for a window at a time.
inline int toneSamples(const QVector<float> &samples, double frequency, double other, int rate,
                       QString *profile = nullptr, int window = 4800)
{
    int heard = 0;
    for (int from = 0; from + window <= samples.size(); from += window) {
        const QVector<float> part = samples.mid(from, window);
        const double tone = goertzel(part, frequency, rate);
        const bool stands = tone > 0.01 && tone > 20 * goertzel(part, other, rate);
        heard += stands ? window : 0;
        if (profile)
            *profile += stands ? QLatin1Char('#') : (tone > 0.001 ? QLatin1Char('+') : QLatin1Char('.'));
    }
    return heard;
}

// The first channel of 16-bit interleaved PCM, scaled to -1..1.
inline QVector<float> firstChannel(const QByteArray &pcm, int channels)
{
    QVector<float> out;
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    const int frames = pcm.size() / (2 * channels);
    out.reserve(frames);
    for (int i = 0; i < frames; ++i)
        out << qFromLittleEndian(s[i * channels]) / 32768.0f;
    return out;
}

// Plays a file into the default sink; the caller waits and stops it by its pid.
inline bool startPlaying(QProcess &player, const QString &wav)
{
    player.start(QStringLiteral("paplay"), {wav});
    return player.waitForStarted(zorTestCeiling(5000));
}

} // namespace ZorTestTone
