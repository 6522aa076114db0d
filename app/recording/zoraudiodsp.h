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
// fast, pitch kept. Fewer than 1024 frames in or out give silence.
QByteArray changeTempo(const QByteArray &chunk, const QAudioFormat &format, double rate);
int analysisHop(double rate);
// True for the formats gain and tempo apply to.
bool isProcessable(const QAudioFormat &format);
// The Hann window value i of 1024.
float window(int i);

} // namespace ZorAudioDsp
