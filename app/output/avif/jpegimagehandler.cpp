#include "jpegimagehandler.h"

#include <QDebug>
#include <QIODevice>
#include <QImage>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QVariant>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <jpeglib.h>
}

namespace {

struct ErrorJump
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    qWarning().noquote() << "[JpegImageHandler::write]" << text;
    std::longjmp(reinterpret_cast<ErrorJump *>(info->err)->jump, 1);
}

// Everything the encoder holds, released on every way out.
struct Compression
{
    jpeg_compress_struct info{};
    ErrorJump error{};
    unsigned char *output = nullptr;
    unsigned long outputSize = 0;
    ~Compression()
    {
        jpeg_destroy_compress(&info);
        std::free(output);
    }
};

bool isGrey(const QImage &image)
{
    return image.format() == QImage::Format_Grayscale8
        || (image.depth() <= 8 && image.isGrayscale() && !image.hasAlphaChannel());
}

} // namespace

QImageIOPlugin *JpegImageHandler::QtJpegPlugin()
{
    static QImageIOPlugin *const plugin = [] {
        QPluginLoader loader(QLibraryInfo::location(QLibraryInfo::PluginsPath)
                             + QStringLiteral("/imageformats/libqjpeg.so"));
        auto *found = qobject_cast<QImageIOPlugin *>(loader.instance());
        if (!found)
            qWarning().noquote() << "[JpegImageHandler] Qt's JPEG plug-in is missing:" << loader.errorString();
        return found;
    }();
    return plugin;
}

QImageIOHandler *JpegImageHandler::reader() const
{
    if (!m_reader && device() && QtJpegPlugin()) {
        m_reader.reset(QtJpegPlugin()->create(device(), format().isEmpty() ? QByteArray("jpeg") : format()));
        if (m_reader)
            m_reader->setOption(Quality, m_quality);
    }
    return m_reader.get();
}

bool JpegImageHandler::canRead() const
{
    QImageIOHandler *handler = reader();
    return handler && handler->canRead();
}

bool JpegImageHandler::read(QImage *image)
{
    QImageIOHandler *handler = reader();
    return handler && handler->read(image);
}

bool JpegImageHandler::write(const QImage &image)
{
    if (!device() || image.isNull())
        return false;
    const bool grey = isGrey(image);
    // JPEG has no alpha: translucent pixels are blended on black, as Qt's writer does.
    const QImage source = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (source.isNull())
        return false;
    Compression c;
    c.info.err = jpeg_std_error(&c.error.manager);
    c.error.manager.error_exit = onError;
    if (setjmp(c.error.jump))
        return false;
    jpeg_create_compress(&c.info);
    jpeg_mem_dest(&c.info, &c.output, &c.outputSize);
    c.info.image_width = JDIMENSION(source.width());
    c.info.image_height = JDIMENSION(source.height());
    c.info.input_components = grey ? 1 : 3;
    c.info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c.info);
    jpeg_set_quality(&c.info, m_quality, TRUE);
    c.info.optimize_coding = TRUE;
    const int dpiX = qRound(image.dotsPerMeterX() * 0.0254);
    const int dpiY = qRound(image.dotsPerMeterY() * 0.0254);
    if (dpiX > 0 && dpiY > 0 && dpiX <= 0xFFFF && dpiY <= 0xFFFF) {
        c.info.density_unit = 1; // dots per inch
        c.info.X_density = UINT16(dpiX);
        c.info.Y_density = UINT16(dpiY);
    }
    if (!grey && m_quality >= kFullChromaQuality)
        for (int i = 0; i < c.info.num_components; ++i) {
            c.info.comp_info[i].h_samp_factor = 1;
            c.info.comp_info[i].v_samp_factor = 1;
        }
    jpeg_start_compress(&c.info, TRUE);
    while (c.info.next_scanline < c.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(source.constScanLine(int(c.info.next_scanline)));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    const qint64 size = qint64(c.outputSize);
    return device()->write(reinterpret_cast<const char *>(c.output), size) == size;
}

QVariant JpegImageHandler::option(ImageOption option) const
{
    if (option == Quality)
        return m_quality;
    QImageIOHandler *handler = reader();
    return handler ? handler->option(option) : QVariant();
}

void JpegImageHandler::setOption(ImageOption option, const QVariant &value)
{
    if (QImageIOHandler *handler = reader())
        handler->setOption(option, value);
    if (option != Quality)
        return;
    bool ok = false;
    const int quality = value.toInt(&ok);
    if (!ok)
        return;
    // Qt's meaning: a negative quality is the default one.
    m_quality = quality < 0 ? kDefaultQuality : qMin(quality, 100);
}

bool JpegImageHandler::supportsOption(ImageOption option) const
{
    if (option == Quality)
        return true;
    QImageIOHandler *handler = reader();
    return handler && handler->supportsOption(option);
}
