#include "zorocrlab_p.h"

#include <algorithm>
#include <cmath>

namespace ZorOcr {

namespace {

// Lab's f(t) for t in [0, 1], sampled finely enough that linear
// interpolation stays a thousandth of a level off.
constexpr int kCurveSteps = 4096;

struct LabTables
{
    // X/Xn, Y and Z/Zn contributions of each 8-bit channel value.
    float xyz[3][3][256];
    float curve[kCurveSteps + 2];

    LabTables()
    {
        static constexpr double rgbToXyz[3][3] = { { 0.412453, 0.357580, 0.180423 },
                                                   { 0.212671, 0.715160, 0.072169 },
                                                   { 0.019334, 0.119193, 0.950227 } };
        static constexpr double whitePoint[3] = { 0.950456, 1.0, 1.088754 };
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            for (int row = 0; row < 3; ++row)
                for (int channel = 0; channel < 3; ++channel)
                    xyz[row][channel][v] = float(rgbToXyz[row][channel] / whitePoint[row] * linear);
        }
        for (int i = 0; i <= kCurveSteps + 1; ++i) {
            const double t = double(i) / kCurveSteps;
            curve[i] = float(t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0);
        }
    }

    float f(float t) const
    {
        const float position = std::clamp(t, 0.0f, 1.0f) * kCurveSteps;
        const int index = std::min(int(position), kCurveSteps);
        const float fraction = position - float(index);
        return curve[index] + (curve[index + 1] - curve[index]) * fraction;
    }
};

const LabTables &labTables()
{
    static const LabTables tables;
    return tables;
}

std::uint8_t toLevel(float value)
{
    return std::uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

std::array<std::uint8_t, 3> labOfRgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const LabTables &t = labTables();
    float fx[3];
    for (int row = 0; row < 3; ++row)
        fx[row] = t.f(t.xyz[row][0][r] + t.xyz[row][1][g] + t.xyz[row][2][b]);
    const float lightness = 116.0f * fx[1] - 16.0f;
    return { toLevel(lightness * 2.55f), toLevel(500.0f * (fx[0] - fx[1]) + 128.0f),
             toLevel(200.0f * (fx[1] - fx[2]) + 128.0f) };
}

} // namespace ZorOcr
