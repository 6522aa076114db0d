#pragma once

// Pixel buffers for the fast PNG codec's tests and benchmark.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdint>
#include <vector>

namespace FastPngTestImages {

enum class Content { Random, Flat, Gradient, Screenshot };

// A desktop-like picture: flat panels, a title bar, lines of text and a
// photo-like gradient corner, as screenshots usually look.
inline QImage screenshotLike(int width, int height, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(QColor(236, 239, 244));
    QPainter p(&image);
    p.fillRect(0, 0, width, qMax(1, height / 30), QColor(40, 44, 52));
    p.fillRect(width / 20, height / 10, width / 3, height * 7 / 10, Qt::white);
    p.setPen(QColor(30, 30, 30));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qMax(6, height / 60));
    p.setFont(font);
    const int lineHeight = font.pixelSize() + 4;
    int line = 0;
    for (int y = height / 10 + lineHeight; y < height * 8 / 10; y += lineHeight, ++line)
        p.drawText(width / 20 + 8, y,
                   QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog 0123456789").arg(line));
    QLinearGradient gradient(QPointF(width / 2, height / 2), QPointF(width, height));
    gradient.setColorAt(0, QColor(200, 60, 40, alpha ? 180 : 255));
    gradient.setColorAt(1, QColor(20, 90, 220, alpha ? 90 : 255));
    p.fillRect(width / 2, height / 2, width / 2, height / 2, gradient);
    p.end();
    return image;
}

// Tightly or loosely packed R,G,B(,A) bytes.
struct Pixels
{
    std::vector<std::uint8_t> bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 0;
    std::size_t stride = 0;

    const std::uint8_t *row(std::uint32_t y) const { return bytes.data() + y * stride; }
};

inline Pixels makePixels(Content content, std::uint32_t width, std::uint32_t height, std::uint32_t channels,
                         std::size_t padding = 0, quint32 seed = 1)
{
    Pixels px;
    px.width = width;
    px.height = height;
    px.channels = channels;
    px.stride = std::size_t(width) * channels + padding;
    px.bytes.assign(px.stride * height, 0xEE);
    QRandomGenerator random(seed);
    QImage shot;
    if (content == Content::Screenshot)
        shot = screenshotLike(int(width), int(height), channels == 4)
                   .convertToFormat(channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t *row = px.bytes.data() + y * px.stride;
        for (std::uint32_t x = 0; x < width; ++x) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                std::uint8_t v = 0;
                switch (content) {
                case Content::Random: v = std::uint8_t(random.generate()); break;
                case Content::Flat: v = std::uint8_t(40 + 70 * c); break;
                case Content::Gradient: v = std::uint8_t((x * (c + 1) + y * 3) & 0xFF); break;
                case Content::Screenshot: v = shot.constScanLine(int(y))[x * channels + c]; break;
                }
                row[x * channels + c] = v;
            }
        }
    }
    return px;
}

inline std::vector<std::uint8_t> packed(const Pixels &px)
{
    std::vector<std::uint8_t> out;
    const std::size_t rowBytes = std::size_t(px.width) * px.channels;
    out.reserve(rowBytes * px.height);
    for (std::uint32_t y = 0; y < px.height; ++y)
        out.insert(out.end(), px.row(y), px.row(y) + rowBytes);
    return out;
}

} // namespace FastPngTestImages
