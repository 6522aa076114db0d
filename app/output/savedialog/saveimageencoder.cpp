#include "saveimageencoder.h"

#include "zorimageoutput.h"
#include "zorpngio.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>

#include <exception>

namespace {

bool takesQuality(const QString &format)
{
    const QString lower = format.toLower();
    return lower == QLatin1String("jpg") || lower == QLatin1String("jpeg") || lower == QLatin1String("webp")
           || lower == QLatin1String("avif");
}

// Formats whose writers store the pixel density. Setting it on the others
// would only copy the whole picture for nothing (and slows WebP markedly).
bool storesDensity(const QString &format)
{
    const QString lower = format.toLower();
    return lower == QLatin1String("jpg") || lower == QLatin1String("jpeg") || lower == QLatin1String("bmp")
           || lower == QLatin1String("tif") || lower == QLatin1String("tiff");
}

} // namespace

QByteArray EncodeImageForSave(const QImage &image, const QString &format, int quality, const QSize &size,
                              QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return QByteArray();
    };
    if (image.isNull())
        return fail(ZorSaveImageEncoder::tr("Source image is empty"));
    QImage working = image;
    if (size.width() > 0 && size.height() > 0 && size != image.size())
        working = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
        QFApplyHiDpiSaveMetadata(working, image, false);
        if (!QFPngSaveTo(working, &buffer) || bytes.isEmpty())
            return fail(ZorSaveImageEncoder::tr("Failed to encode image: %1")
                            .arg(ZorSaveImageEncoder::tr("QFPng returned empty data")));
        return bytes;
    }
    if (storesDensity(format))
        QFApplyHiDpiSaveMetadata(working, image, true);
    // WebP and AVIF state the resolution in an EXIF block of their own.
    const int dots = ZorOutputDotsPerMetre(image);
    const bool webp = format.compare(QLatin1String("webp"), Qt::CaseInsensitive) == 0;
    if (dots > 0 && format.compare(QLatin1String("avif"), Qt::CaseInsensitive) == 0)
        working.setText(QStringLiteral("Zorbel.OutputExif"), QString::fromLatin1(BuildResolutionExif(dots).toBase64()));
    QImageWriter writer(&buffer, format.toLatin1());
    if (takesQuality(format))
        writer.setQuality(qBound(0, quality, 100));
    if (!writer.write(working) || bytes.isEmpty())
        return fail(ZorSaveImageEncoder::tr("Failed to encode image: %1").arg(writer.errorString()));
    buffer.close();
    if (webp && dots > 0 && !AddWebpExifChunk(bytes, BuildResolutionExif(dots)))
        return fail(ZorSaveImageEncoder::tr("Failed to encode image: %1")
                        .arg(QCoreApplication::translate("ImageOutputExif", "Failed to write image EXIF metadata.")));
    return bytes;
}

ZorSaveImageEncoder::ZorSaveImageEncoder(const QImage &image, QObject *parent)
    : QObject(parent), m_source(image), m_worker(new EncodeWorker(this))
{
    m_worker->start(QThread::InheritPriority);
}

ZorSaveImageEncoder::~ZorSaveImageEncoder()
{
    delete m_worker;
}

void ZorSaveImageEncoder::setParams(const Params &params)
{
    {
        QMutexLocker lock(&m_mutex);
        if (params != m_params) {
            m_params = params;
            m_dirty = true;
        }
    }
    m_worker->requestEncode();
}

ZorSaveImageEncoder::Params ZorSaveImageEncoder::params() const
{
    QMutexLocker lock(&m_mutex);
    return m_params;
}

QByteArray ZorSaveImageEncoder::encodedImageData() const
{
    QMutexLocker lock(&m_mutex);
    return m_encodedData;
}

QImage ZorSaveImageEncoder::encodedImage() const
{
    QMutexLocker lock(&m_mutex);
    return m_encodedImage;
}

QByteArray ZorSaveImageEncoder::encodedImageDataFor(const Params &params) const
{
    QMutexLocker lock(&m_mutex);
    return m_encodedParams == params ? m_encodedData : QByteArray();
}

void ZorSaveImageEncoder::encode()
{
    QImage source;
    Params params;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_dirty)
            return;
        source = m_source;
        params = m_params;
        m_dirty = false;
    }
    emit encodeStarted();
    try {
        QString error;
        const QByteArray bytes = EncodeImageForSave(source, params.format, params.quality, params.size, &error);
        if (bytes.isEmpty()) {
            emit encodeError(error);
            return;
        }
        QByteArray readable = bytes;
        QBuffer in(&readable);
        in.open(QIODevice::ReadOnly);
        QImage decoded = QImageReader(&in, params.format.toLatin1()).read();
        if (!decoded.isNull() && source.devicePixelRatio() > 1.0)
            decoded.setDevicePixelRatio(source.devicePixelRatio());
        {
            QMutexLocker lock(&m_mutex);
            m_encodedData = bytes;
            m_encodedImage = decoded;
            m_encodedParams = params;
        }
        emit encodeFinished(bytes, decoded);
    } catch (const std::exception &e) {
        emit encodeError(tr("Encoding error: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}
