#pragma once

// Images from foreign data: clipboard or drop mime data, and web addresses.

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>

class QMimeData;
class QObject;

class MimeDataImageHelper
{
public:
    static constexpr qint64 kMaxDownloadBytes = 50 * 1024 * 1024;

    // The image the data carries (its image, else the first decodable image
    // format), null when there is none; tooLarge set when the picture is
    // over the cap of pictures from outside.
    static QImage ExtractImageFromMimeData(const QMimeData *mime, bool *tooLarge = nullptr);
    // Whether an encoded picture the data offers (another program's
    // clipboard or drop) is over the cap by its header. Qt decodes such a
    // picture without any limit when the data is asked for its image, so
    // ask only when this is false.
    static bool OffersImageOverCap(const QMimeData *mime);

    // Fetches an http(s) image anonymously and calls done once on context's
    // thread: the image, or a null image with the reason. Bodies over 50 MiB
    // and pictures over 100 megapixels (read from the header before the
    // pixels) are refused. Nothing is called once context is gone.
    using DownloadDone = std::function<void(const QImage &image, const QString &error)>;
    static void DownloadImageFromUrl(const QUrl &url, QObject *context, DownloadDone done, int timeoutMs = 10000);
};
