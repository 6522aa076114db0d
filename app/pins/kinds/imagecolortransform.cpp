#include "imagecolortransform.h"

#include <algorithm>
#include <cmath>

void ImageColorTransform(QImage &image, const ColorMatrix &matrix)
{
    if (image.isNull() || matrix == ColorMatrix())
        return;
    const double ratio = image.devicePixelRatio();
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    const auto &m = matrix.m;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const float in[4] = {float(qRed(line[x])), float(qGreen(line[x])), float(qBlue(line[x])),
                                 float(qAlpha(line[x]))};
            float out[4];
            for (int row = 0; row < 4; ++row)
                out[row] = m[row * 4] * in[0] + m[row * 4 + 1] * in[1] + m[row * 4 + 2] * in[2] + m[row * 4 + 3] * in[3];
            const int alpha = std::clamp(int(std::lround(out[3])), 0, 255);
            auto channel = [alpha](float value) { return std::clamp(int(std::lround(value)), 0, alpha); };
            line[x] = qRgba(channel(out[0]), channel(out[1]), channel(out[2]), alpha);
        }
    }
}
