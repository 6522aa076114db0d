// The image-format plug-in that carries the AVIF handler. It is loaded from
// the program's own plug-in folder, which start-up puts before Qt's, so it
// answers "avif" ahead of any system plug-in for the same format.

#include "avifimagehandler.h"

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
        if (format.isEmpty() && device && device->isOpen() && device->isReadable()
            && AvifImageHandler::CanRead(device))
            return CanRead;
        return {};
    }

    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override
    {
        if (format != "avif" && !(format.isEmpty() && device && AvifImageHandler::CanRead(device)))
            return nullptr;
        auto *handler = new AvifImageHandler;
        handler->setDevice(device);
        handler->setFormat("avif");
        return handler;
    }
};

#include "zorimageformatsplugin.moc"
