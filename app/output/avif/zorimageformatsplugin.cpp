// The image-format plug-in that carries the AVIF handler and the JPEG
// writer. It is loaded from the program's own plug-in folder, which start-up
// puts before Qt's, so it answers "avif", and the writing of "jpeg", ahead
// of any system plug-in for the same format.

#include "avifimagehandler.h"
#include "jpegimagehandler.h"

#include <QImageIOPlugin>

class ZorImageFormatsPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "zorimageformats.json")
public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override
    {
        if (format == "avif")
            return CanRead | CanWrite;
        QImageIOPlugin *qtJpeg = JpegImageHandler::QtJpegPlugin();
        if (format == "jpeg" || format == "jpg")
            return CanWrite | (qtJpeg ? qtJpeg->capabilities(device, format) & CanRead : Capabilities());
        if (format.isEmpty() && qtJpeg && (qtJpeg->capabilities(device, format) & CanRead))
            return CanRead;
        if (format.isEmpty() && device && device->isOpen() && device->isReadable()
            && AvifImageHandler::CanRead(device))
            return CanRead;
        return {};
    }

    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override
    {
        if (format == "jpeg" || format == "jpg"
            || (format.isEmpty() && device && !AvifImageHandler::CanRead(device) && JpegImageHandler::QtJpegPlugin()
                && (JpegImageHandler::QtJpegPlugin()->capabilities(device, format) & CanRead))) {
            auto *handler = new JpegImageHandler;
            handler->setDevice(device);
            handler->setFormat(format.isEmpty() ? QByteArray("jpeg") : format);
            return handler;
        }
        if (format != "avif" && !(format.isEmpty() && device && AvifImageHandler::CanRead(device)))
            return nullptr;
        auto *handler = new AvifImageHandler;
        handler->setDevice(device);
        handler->setFormat("avif");
        return handler;
    }
};

#include "zorimageformatsplugin.moc"
