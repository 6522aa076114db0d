#include "zorartifactpng.h"

#include <QFile>

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace {

bool writePng(const QImage &pixels, bool alpha, FILE *file)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(pixels.width()), png_uint_32(pixels.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    // QImage's 32-bit pixels lie in memory as B, G, R, A (or unused).
    png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < pixels.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool zorSaveArtifactPng(const QImage &image, const QString &path)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the rows are handed over as B, G, R, A bytes");
    if (image.isNull())
        return false;
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QByteArray name = QFile::encodeName(path);
    FILE *file = std::fopen(name.constData(), "wb");
    if (!file)
        return false;
    const bool written = writePng(pixels, alpha, file);
    if (std::fclose(file) != 0 || !written) {
        std::remove(name.constData());
        return false;
    }
    return true;
}
