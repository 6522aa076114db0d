#include "clipmetadata.h"

#include "mimedataimagehelper.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDataStream>
#include <QImage>
#include <QJsonDocument>
#include <QMap>
#include <QMimeData>
#include <QUrl>

#include <cmath>

const char kClipMetaDataMimeFormat[] = "ZorbelData";

namespace {

// Metadata may come from another program: a ratio that cannot scale reads 1,
// a length that is not a number reads 0.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

double usableRatio(double value)
{
    return std::isfinite(value) && value > 0.0 ? value : 1.0;
}

QJsonObject saneBorderParams(QJsonObject params)
{
    const QString strength = QStringLiteral("strength");
    if (params.contains(strength) && params.value(strength).isDouble())
        params.insert(strength, finiteOrZero(params.value(strength).toDouble()));
    return params;
}

QMap<QString, QByteArray> &savedMimeData()
{
    static QMap<QString, QByteArray> saved;
    return saved;
}

} // namespace

QByteArray ClipMetaData::toJson() const
{
    QJsonObject object;
    if (hasPastePos())
        object.insert(QStringLiteral("pastePos"), QJsonObject{{QStringLiteral("x"), pastePos.x()}, {QStringLiteral("y"), pastePos.y()}});
    if (hasPasteDevicePos())
        object.insert(QStringLiteral("pasteDevicePos"),
                      QJsonObject{{QStringLiteral("x"), pasteDevicePos.x()}, {QStringLiteral("y"), pasteDevicePos.y()}});
    if (borderRadius != 0.0)
        object.insert(QStringLiteral("borderRadius"), borderRadius);
    if (!winTitle.isEmpty())
        object.insert(QStringLiteral("winTitle"), winTitle);
    if (!processName.isEmpty())
        object.insert(QStringLiteral("processName"), processName);
    if (devicePixelRatio != 1.0)
        object.insert(QStringLiteral("devicePixelRatio"), devicePixelRatio);
    if (!borderParams.isEmpty())
        object.insert(QStringLiteral("borderParams"), borderParams);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

ClipMetaData ClipMetaData::fromJson(const QByteArray &json)
{
    ClipMetaData data;
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    if (object.contains(QLatin1String("pastePos"))) {
        const QJsonObject pos = object.value(QLatin1String("pastePos")).toObject();
        data.pastePos = QPoint(pos.value(QLatin1String("x")).toInt(), pos.value(QLatin1String("y")).toInt());
    }
    const QJsonObject device = object.value(QLatin1String("pasteDevicePos")).toObject();
    if (device.value(QLatin1String("x")).isDouble() && device.value(QLatin1String("y")).isDouble())
        data.pasteDevicePos = QPoint(device.value(QLatin1String("x")).toInt(), device.value(QLatin1String("y")).toInt());
    if (object.contains(QLatin1String("borderRadius")))
        data.borderRadius = finiteOrZero(object.value(QLatin1String("borderRadius")).toDouble());
    if (object.contains(QLatin1String("devicePixelRatio")))
        data.devicePixelRatio = usableRatio(object.value(QLatin1String("devicePixelRatio")).toDouble());
    if (object.contains(QLatin1String("winTitle")))
        data.winTitle = object.value(QLatin1String("winTitle")).toString();
    if (object.contains(QLatin1String("processName")))
        data.processName = object.value(QLatin1String("processName")).toString();
    if (object.contains(QLatin1String("borderParams")))
        data.borderParams = saneBorderParams(object.value(QLatin1String("borderParams")).toObject());
    return data;
}

void SetClipMetaDataToMimeData(QMimeData *mimeData, const ClipMetaData *metaData)
{
    if (!mimeData)
        return;
    mimeData->setData(QString::fromLatin1(kClipMetaDataMimeFormat), metaData ? metaData->toJson() : QByteArray());
}

ClipMetaData GetClipMetaDataToMimeData(const QMimeData *mimeData)
{
    const QString format = QString::fromLatin1(kClipMetaDataMimeFormat);
    if (!mimeData || !mimeData->hasFormat(format))
        return ClipMetaData();
    const QByteArray bytes = mimeData->data(format);
    return bytes.isEmpty() ? ClipMetaData() : ClipMetaData::fromJson(bytes);
}

QByteArray CalcMimieDataHash(const QMimeData *mimeData)
{
    return GetMimeDataDigestSource(mimeData).digest();
}

MimeDataDigestSource GetMimeDataDigestSource(const QMimeData *mimeData)
{
    MimeDataDigestSource source;
    if (!mimeData)
        return source;
    if (mimeData->hasImage() && !MimeDataImageHelper::OffersImageOverCap(mimeData))
        source.image = qvariant_cast<QImage>(mimeData->imageData());
    if (mimeData->hasColor()) {
        QDataStream stream(&source.otherParts, QIODevice::WriteOnly);
        stream << qvariant_cast<QColor>(mimeData->colorData());
    }
    if (mimeData->hasHtml())
        source.otherParts += mimeData->html().toLocal8Bit();
    if (mimeData->hasText())
        source.otherParts += mimeData->text().toLocal8Bit();
    if (mimeData->hasUrls())
        for (const QUrl &url : mimeData->urls())
            source.otherParts += url.toString().toLocal8Bit();
    return source;
}

QByteArray MimeDataDigestSource::digest() const
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!image.isNull())
        hash.addData(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
    hash.addData(otherParts);
    return hash.result();
}

void SaveQMimeData(const QMimeData *mimeData)
{
    QMap<QString, QByteArray> &saved = savedMimeData();
    saved.clear();
    if (!mimeData)
        return;
    for (const QString &format : mimeData->formats())
        saved.insert(format, mimeData->data(format));
}

void LoadQMimeData(QMimeData *mimeData)
{
    if (!mimeData)
        return;
    const QMap<QString, QByteArray> &saved = savedMimeData();
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        mimeData->setData(it.key(), it.value());
}

void ShowQMimeDataInfo(const QMimeData *mimeData)
{
    if (!mimeData)
        return;
    for (const QString &format : mimeData->formats())
        (void)mimeData->data(format);
    (void)mimeData->hasColor();
    (void)mimeData->hasImage();
    (void)mimeData->hasHtml();
    (void)mimeData->hasText();
    (void)mimeData->hasUrls();
    (void)mimeData->urls();
}
