#include "zortablerecrequest.h"

#include <zornetwork.h>
#include <zorsplitimage.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ZorTableRecRequest {

QString sizeRefusal(const QSize &size)
{
    if (size.height() > kMaxHeight)
        return QCoreApplication::translate("ZorTableRecDialog",
                                           "The current image is over 30000 pixels high and cannot be recognized.");
    if (size.width() > kMaxWidth)
        return QCoreApplication::translate("ZorTableRecDialog",
                                           "The current image is over 8000 pixels wide and cannot be recognized.");
    return QString();
}

bool sentWhole(const QSize &size)
{
    return size.width() < kWholeWidthBelow && size.height() < kWholeHeightBelow;
}

int bandHeight(int width)
{
    if (width < 2000)
        return 5000;
    if (width < 5000)
        return 4000;
    return 3000;
}

QByteArray body(const QImage &image)
{
    QJsonObject object{{QStringLiteral("app_id"), QStringLiteral("zorbel")},
                       {QStringLiteral("version"), QStringLiteral("v2")}};
    if (sentWhole(image.size())) {
        object.insert(QStringLiteral("content"), ZorNetwork::imageToBase64(image));
    } else {
        QList<QImage> bands = SplitImage(image, int(ZorSplitDirection::Vertical), bandHeight(image.width()),
                                         kBandOverlap);
        if (bands.isEmpty())
            bands.append(image);
        QJsonArray contents;
        for (const QImage &band : bands) {
            const QString encoded = ZorNetwork::imageToBase64(band);
            if (!encoded.isEmpty())
                contents.append(encoded);
        }
        if (contents.isEmpty())
            return QByteArray();
        object.insert(QStringLiteral("contents"), contents);
    }
    return QJsonDocument(object).toJson();
}

QByteArray tableData(const QByteArray &replyBody)
{
    const QJsonDocument document = QJsonDocument::fromJson(replyBody);
    if (!document.isObject() || !document.object().contains(QStringLiteral("tableData")))
        return QByteArray();
    return QByteArray::fromBase64(document.object().value(QStringLiteral("tableData")).toString().toUtf8());
}

} // namespace ZorTableRecRequest
