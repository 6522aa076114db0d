#pragma once

// The sample arithmetic of the amplified audio player, as pure functions.

#include <QAudioFormat>
#include <QByteArray>

namespace ZorAudioDsp {

constexpr int kWindowSize = 1024;
constexpr int kSynthesisHop = 256;

// Bends samples above 0.95 (or below -0.95) into the last 0.05 with tanh.
float softLimit(float x);
// The gain applied to the next chunk: 95 % of the way to the target.
double nextGain(double current, double target);
// Applies gain (soft-limited above 1) to 16-bit signed or 32-bit float
// samples; other formats are returned unchanged.
QByteArray applyGain(const QByteArray &chunk, const QAudioFormat &format, double gain);
// Overlap-add tempo change with a 1024-frame Hann window: `rate` times as
// fast, pitch kept. Fewer than 1024 frames in or out give silence. With an
// alignSearch each grain may move that many frames to continue the previous
// one's waveform, so steady tones do not cancel out (slower; for files).
QByteArray changeTempo(const QByteArray &chunk, const QAudioFormat &format, double rate, int alignSearch = 0);
constexpr int kAlignSearch = 128;
int analysisHop(double rate);
// True for the formats gain and tempo apply to.
bool isProcessable(const QAudioFormat &format);
// Milliseconds of the file played once bytesWritten processed bytes were
// pushed at `rate`, counted from startMs.
qint64 positionMs(qint64 bytesWritten, double rate, int bytesPerFrame, int sampleRate, qint64 startMs);
// The Hann window value i of 1024.
float window(int i);

} // namespace ZorAudioDsp
