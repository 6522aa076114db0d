#include "clipmetadata.h"

#include <QJsonDocument>
#include <QMimeData>

const char kClipMetaDataMimeFormat[] = "ZorbelData";

QByteArray ClipMetaData::toJson() const
{
    QJsonObject object;
    if (hasPastePos())
        object.insert(QStringLiteral("pastePos"), QJsonObject{{QStringLiteral("x"), pastePos.x()}, {QStringLiteral("y"), pastePos.y()}});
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
    if (object.contains(QLatin1String("borderRadius")))
        data.borderRadius = object.value(QLatin1String("borderRadius")).toDouble();
    if (object.contains(QLatin1String("devicePixelRatio")))
        data.devicePixelRatio = object.value(QLatin1String("devicePixelRatio")).toDouble();
    if (object.contains(QLatin1String("winTitle")))
        data.winTitle = object.value(QLatin1String("winTitle")).toString();
    if (object.contains(QLatin1String("processName")))
        data.processName = object.value(QLatin1String("processName")).toString();
    if (object.contains(QLatin1String("borderParams")))
        data.borderParams = object.value(QLatin1String("borderParams")).toObject();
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
