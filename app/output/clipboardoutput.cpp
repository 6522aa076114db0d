#include "clipboardoutput.h"

#include "clipfilecache.h"
#include "imagesave.h"
#include "picturemimedata.h"
#include "savenamereservations.h"
#include "threadworker.h"
#include "zorfileutils.h"
#include "zorimageoutput.h"
#include "zorlogsanitizer.h"
#include "zorpathformat.h"
#include "zorpngio.h"
#include "zorsavefile.h"
#include "zorsettings.h"
#include "zorshellintegration.h"

#include <QClipboard>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace {

quint64 gClipboardSequence = 0;

// Another program taking the clipboard over counts as a newer write.
void watchClipboardOwner()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    QClipboard *clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::changed, clipboard, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && QGuiApplication::platformName() == QLatin1String("xcb")
            && !clipboard->ownsClipboard())
            ++gClipboardSequence;
    });
}

void setClipboard(QMimeData *mimeData)
{
    watchClipboardOwner();
    ++gClipboardSequence;
    QGuiApplication::clipboard()->setMimeData(mimeData, QClipboard::Clipboard);
}

bool hasTranslucentPixel(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (row[x] < 0xFF000000u)
                return true;
    }
    return false;
}

QString mimeTypeOf(const QString &suffix)
{
    return suffix == QLatin1String("jpg") ? QStringLiteral("image/jpeg") : QLatin1String("image/") + suffix;
}

struct ClipFileResult {
    bool ok = false;
    QByteArray pngBytes;
    QByteArray jpegBytes;
};

// Worker thread: the file, and the bytes the clipboard carries besides it.
ClipFileResult writeClipboardFile(const QImage &image, const QString &path, int quality, bool writeExif,
                                  const QDateTime &stamp)
{
    ClipFileResult result;
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QByteArray format = suffix.toLatin1();
    const bool exif = writeExif && SupportsImageOutputExif(format);
    QString error;
    const QByteArray bytes = EncodeImageOutput(image, format, quality, exif, &error, stamp);
    result.ok = !bytes.isEmpty() && ZorWriteFileAtomically(path, bytes, &error);
    if (!result.ok) {
        qWarning().noquote() << "[ClipboardUtils::SaveClipboardImage] Failed to save clipboard image"
                             << ZorLogSanitizer::SafeTextForLog(error);
        return result;
    }
    if (suffix == QLatin1String("png"))
        result.pngBytes = bytes;
    else if (exif && mimeTypeOf(suffix) == QLatin1String("image/jpeg"))
        result.jpegBytes = bytes;
    return result;
}

void startClipboardFileCopy(const QImage &image, const QByteArray &metaJson, const SaveNameHold &hold)
{
    const int quality = gSet.saveQuality;
    const bool writeExif = gSet.saveWriteExif;
    const QDateTime stamp = QDateTime::currentDateTime();
    const quint64 sequence = ++gClipboardSequence;
    ThreadWorker::globalInstance()->runCommonTask([image, metaJson, hold, quality, writeExif, stamp, sequence] {
        const QString path = *hold;
        const ClipFileResult result = writeClipboardFile(image, path, quality, writeExif, stamp);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [result, path, metaJson, sequence] {
                if (!result.ok)
                    return;
                if (sequence != gClipboardSequence) {
                    qInfo().noquote() << "[ClipboardUtils::SaveClipboardImage] A newer clipboard content stands; "
                                         "the copied file is not placed";
                    return;
                }
                watchClipboardOwner();
                // PNG bytes beside every format: GTK programs paste no other.
                SetImageFileToClipboard(path, result.pngBytes, metaJson, result.jpegBytes, true);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

QString ClipImageFileExtension(int copyImageFileFormat, const QImage &image)
{
    switch (copyImageFileFormat) {
    case -1:
        return QString();
    case 0:
        return QStringLiteral("png");
    case 1:
        return QStringLiteral("jpg");
    case 2:
        return QStringLiteral("webp");
    case 3:
        return QStringLiteral("bmp");
    case 7:
        return QStringLiteral("avif");
    case 4:
        return hasTranslucentPixel(image) ? QStringLiteral("png") : QString();
    default:
        qWarning() << "Unknown image format" << copyImageFileFormat;
        return QStringLiteral("png");
    }
}

QString ClipImageTempFileName(const QString &extension, QString *error)
{
    const QString tmpl = gSet.saveManualSave;
    const int dot = tmpl.lastIndexOf(QLatin1Char('.'));
    const QString named = (dot >= 0 ? tmpl.left(dot + 1) : tmpl + QLatin1Char('.')) + extension;
    QString parseError;
    const QString name = parseFormattedPath(named, {}, &parseError);
    if (!parseError.isEmpty() || name.isEmpty()) {
        if (error)
            *error = parseError;
        return QString();
    }
    return ClipFileCache::newFilePath(QFileInfo(name).fileName(), error);
}

quint64 ClipboardWriteSequence()
{
    return gClipboardSequence;
}

bool ClipSetImage(const QImage &image, const ClipMetaData *metaData, const QString &filePath)
{
    if (image.isNull()) {
        qWarning() << "[ClipboardUtils::ClipSetImageQtFormat] Cannot copy an empty image";
        return false;
    }
    const QString extension = filePath.isEmpty() ? ClipImageFileExtension(gSet.systemCopyImageFileFormat, image)
                                                 : QString();
    // The other picture targets are encoded from this image: they state the
    // same resolution as the PNG bytes.
    QImage stated = image;
    QFApplyHiDpiSaveMetadata(stated, image, true);
    auto *mimeData = new PictureMimeData(stated);
    SetClipMetaDataToMimeData(mimeData, metaData);
    EnsureMacPasteboardMimeRegistered();
    if (!filePath.isEmpty()) {
        mimeData->setUrls({QUrl::fromLocalFile(filePath)});
        setClipboard(mimeData);
        return true;
    }
    if (extension.isEmpty()) {
        QString error;
        const QByteArray png = EncodeImageOutput(image, "png", 100, false, &error);
        if (!png.isEmpty())
            mimeData->setData(QStringLiteral("image/png"), png);
        else
            qWarning().noquote() << "[ClipboardUtils::ClipSetImage] PNG encoding failed; copying image data only";
        setClipboard(mimeData);
        return true;
    }
    const QByteArray metaJson = mimeData->data(QString::fromLatin1(kClipMetaDataMimeFormat));
    delete mimeData;
    const QString tempName = ClipImageTempFileName(extension);
    if (tempName.isEmpty())
        return false;
    startClipboardFileCopy(image, metaJson, SaveNameReservations::reserveFree(tempName));
    return true;
}

bool ClipSetPixmap(const QPixmap &pixmap, const ClipMetaData *metaData, const QString &filePath)
{
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    return ClipSetImage(image, metaData, filePath);
}

bool ClipSetUrl(const QUrl &url)
{
    return ClipSetUrl(QList<QUrl>{url});
}

bool ClipSetUrl(const QList<QUrl> &urls)
{
    auto *mimeData = new QMimeData;
    mimeData->setUrls(urls);
    setClipboard(mimeData);
    return true;
}

bool ClipSetFile(const QString &path)
{
    return ClipSetFileList(QStringList{path});
}

bool ClipSetFileList(const QStringList &paths)
{
    if (paths.size() == 1 && QImageReader(paths.first()).canRead()) {
        // One picture: offered as "Copy image as file" offers it, the file
        // with its picture bytes.
        const QString path = paths.first();
        const QByteArray format = QImageReader::imageFormat(path).toLower();
        QByteArray bytes;
        QFile file(path);
        if ((format == "png" || format == "jpeg") && file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        watchClipboardOwner();
        ++gClipboardSequence;
        if (SetImageFileToClipboard(path, format == "png" ? bytes : QByteArray(), QByteArray(),
                                    format == "jpeg" ? bytes : QByteArray(), true))
            return true;
    }
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    setClipboard(NewFileListMimeData(urls));
    return true;
}

bool ClipSetText(const QString &text)
{
    auto *mimeData = new QMimeData;
    mimeData->setText(text);
    setClipboard(mimeData);
    return true;
}

bool ClipSetText(const QString &text, const QString &html)
{
    auto *mimeData = new QMimeData;
    mimeData->setText(text);
    mimeData->setHtml(html);
    setClipboard(mimeData);
    return true;
}

void EnsureMacPasteboardMimeRegistered() {}

void RunAfterSaveActions(const QString &path)
{
    const int flags = gSet.saveAfterSaveActions;
    if (path.isEmpty() || flags == 0)
        return;
    auto *mime = new QMimeData;
    if (flags & 1)
        mime->setUrls({QUrl::fromLocalFile(path)});
    if (flags & 2)
        mime->setText(NormalizePathForClipboard(path));
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

QString NormalizePathForClipboard(const QString &path)
{
    return path;
}
