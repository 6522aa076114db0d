#include "mimedataimagehelper.h"

#include "zorimagedecode.h"
#include "zorlogsanitizer.h"
#include "zornetwork.h"
#include "zornetworkreply.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <memory>

bool MimeDataImageHelper::OffersImageOverCap(const QMimeData *mime)
{
    if (!mime)
        return false;
    for (const QString &format : mime->formats()) {
        if (!format.startsWith(QLatin1String("image/")) && !format.contains(QLatin1String("\"PNG\"")))
            continue;
        // A GIF by its canvas: Qt's reader gives its first frame's size.
        const QSize size = ZorDecodedPictureSize(mime->data(format));
        if (size.isValid() && qint64(size.width()) * size.height() > kZorMaxDecodedPixels)
            return true;
    }
    return false;
}

QImage MimeDataImageHelper::ExtractImageFromMimeData(const QMimeData *mime, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    if (!mime)
        return QImage();
    if (OffersImageOverCap(mime)) {
        qWarning() << "[MimeDataImageHelper::ExtractImageFromMimeData] the offered image is too large";
        if (tooLarge)
            *tooLarge = true;
        return QImage();
    }
    if (mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull()) {
            qWarning() << "[MimeDataImageHelper::ExtractImageFromMimeData] image obtained from mimeData imageData";
            return image;
        }
    }
    static const char *const formats[] = {"public.tiff", "public.png", "image/tiff", "image/png",
                                          "image/jpeg",  "image/bmp",  "application/x-qt-image"};
    for (const char *format : formats) {
        const QString name = QString::fromLatin1(format);
        if (!mime->hasFormat(name))
            continue;
        const QByteArray bytes = mime->data(name);
        if (bytes.isEmpty())
            continue;
        bool over = false;
        const QImage image = ZorDecodeImageCapped(bytes, kZorMaxDecodedPixels, &over);
        if (over && tooLarge)
            *tooLarge = true;
        if (!image.isNull()) {
            qWarning().noquote() << "[MimeDataImageHelper::ExtractImageFromMimeData] image obtained from format:"
                                 << name;
            return image;
        }
    }
    return QImage();
}

void MimeDataImageHelper::DownloadImageFromUrl(const QUrl &url, QObject *context, DownloadDone done, int timeoutMs)
{
    QPointer<QObject> guard(context ? context : QCoreApplication::instance());
    auto finish = [guard, done](const QImage &image, const QString &error) {
        if (!guard || !done)
            return;
        QMetaObject::invokeMethod(guard.data(), [done, image, error] { done(image, error); }, Qt::QueuedConnection);
    };
    // Only web addresses: other text would name one of the client's own
    // service endpoints, and other schemes read local data.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qWarning() << "[MimeDataImageHelper::DownloadImageFromUrl] failed to create network request";
        finish(QImage(), QCoreApplication::translate("MimeDataImageHelper", "Only http and https links can be "
                                                                            "downloaded."));
        return;
    }
    ZorNetwork::GetParams params;
    params.endpoint = url.toString(QUrl::FullyEncoded);
    params.timeoutMs = timeoutMs;
    params.checkJsonError = false;
    params.followRedirects = true;
    params.maxResponseBytes = kMaxDownloadBytes;
    params.anonymous = true;
    QPointer<ZorNetworkReply> reply = ZorNetwork::instance()->get(params);
    if (!reply) {
        qWarning() << "[MimeDataImageHelper::DownloadImageFromUrl] failed to create network request";
        finish(QImage(), QCoreApplication::translate("MimeDataImageHelper", "The request could not be created."));
        return;
    }
    // One outcome: the first of reply, error and time-out.
    auto settled = std::make_shared<bool>(false);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(reply, &ZorNetworkReply::replyFinished, reply, [finish, settled](const QByteArray &bytes) {
        if (std::exchange(*settled, true))
            return;
        if (bytes.isEmpty()) {
            qWarning() << "[MimeDataImageHelper::DownloadImageFromUrl] downloaded data is empty";
            finish(QImage(), QCoreApplication::translate("MimeDataImageHelper", "The download is empty."));
            return;
        }
        // Decoded off the GUI thread; finish() checks the caller's context.
        ZorDecodeImageCappedInBackground(
            bytes, kZorMaxDecodedPixels, QCoreApplication::instance(), [finish](const QImage &image, bool tooLarge) {
                if (image.isNull())
                    qWarning() << "[MimeDataImageHelper::DownloadImageFromUrl] failed to decode image from downloaded "
                                  "data";
                finish(image, image.isNull()
                                  ? (tooLarge ? QCoreApplication::translate("MimeDataImageHelper", "The image is too large.")
                                              : QCoreApplication::translate("MimeDataImageHelper",
                                                                            "Failed to parse image data."))
                                  : QString());
            });
    });
    QObject::connect(reply, &ZorNetworkReply::replyError, reply, [finish, settled](const QString &error) {
        if (std::exchange(*settled, true))
            return;
        qWarning().noquote() << "[MimeDataImageHelper::DownloadImageFromUrl] download failed:"
                             << ZorLogSanitizer::SafeTextForLog(error);
        finish(QImage(), error);
    });
    QObject::connect(timer, &QTimer::timeout, reply, [finish, settled, reply] {
        if (std::exchange(*settled, true))
            return;
        const QString error = QStringLiteral("Request timeout");
        qWarning().noquote() << "[MimeDataImageHelper::DownloadImageFromUrl] download failed:"
                             << ZorLogSanitizer::SafeTextForLog(error);
        if (reply)
            reply->abortAndDeleteLater();
        finish(QImage(), error);
    });
    timer->start(timeoutMs);
}
