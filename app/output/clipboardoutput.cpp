#include "clipboardoutput.h"

#include "zorimageoutput.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QMimeData>

bool ClipSetPixmap(const QPixmap &pixmap, const ClipMetaData *metaData, const QString &format)
{
    if (pixmap.isNull()) {
        qWarning() << "[ClipboardUtils::ClipSetImageQtFormat] Cannot copy an empty image";
        return false;
    }
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    auto *mimeData = new QMimeData;
    SetClipMetaDataToMimeData(mimeData, metaData);
    mimeData->setImageData(image);
    if (!format.isEmpty() && format.compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        qWarning().noquote() << "[ClipboardUtils::ClipSetPixmap] Unknown image format" << format << "- copying PNG";
    QString error;
    const QByteArray png = EncodeImageOutput(image, "png", 100, false, &error);
    if (!png.isEmpty())
        mimeData->setData(QStringLiteral("image/png"), png);
    else
        qWarning().noquote() << "[ClipboardUtils::ClipSetPixmap] PNG encoding failed; copying image data only";
    QGuiApplication::clipboard()->setMimeData(mimeData, QClipboard::Clipboard);
    return true;
}

bool ClipSetText(const QString &text)
{
    auto *mimeData = new QMimeData;
    mimeData->setText(text);
    QGuiApplication::clipboard()->setMimeData(mimeData, QClipboard::Clipboard);
    return true;
}

QString NormalizePathForClipboard(const QString &path)
{
    return path;
}
