#include "automosaicstorage.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int kStateBytes = 33;

} // namespace

QByteArray serializeStates(const QVector<AutoMosaicState> &states)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << qint32(states.size());
    for (const AutoMosaicState &state : states)
        stream << state.rect.x() << state.rect.y() << state.rect.width() << state.rect.height() << state.enabled;
    return data;
}

QVector<AutoMosaicState> deserializeStates(const QByteArray &data)
{
    QVector<AutoMosaicState> states;
    if (data.isEmpty())
        return states;
    QDataStream stream(data);
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count <= 0)
        return states;
    // A stored or synced count is not trusted: no more than the bytes hold.
    const qint64 possible = (qint64(data.size()) - 4) / kStateBytes;
    states.reserve(int(std::min<qint64>(count, possible)));
    for (qint32 i = 0; i < count && i < possible; ++i) {
        double x = 0, y = 0, w = 0, h = 0;
        bool enabled = false;
        stream >> x >> y >> w >> h >> enabled;
        if (stream.status() != QDataStream::Ok)
            break;
        states.append(AutoMosaicState{QRectF(x, y, w, h), enabled, nullptr});
    }
    return states;
}

QByteArray serializeCachedObjects(const QVector<ZorMosaicObjects::CachedObject> &objects)
{
    QJsonArray array;
    for (const ZorMosaicObjects::CachedObject &object : objects) {
        QJsonArray geometry;
        for (const QPointF &point : object.originalGeometry)
            geometry.append(QJsonArray{point.x(), point.y()});
        array.append(QJsonObject{{QStringLiteral("x"), object.rect.x()},
                                 {QStringLiteral("y"), object.rect.y()},
                                 {QStringLiteral("w"), object.rect.width()},
                                 {QStringLiteral("h"), object.rect.height()},
                                 {QStringLiteral("type"), object.type},
                                 {QStringLiteral("id"), object.id},
                                 {QStringLiteral("text"), object.text},
                                 {QStringLiteral("originalGeometry"), geometry}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

namespace {

int readInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    return number == double(int(number)) ? int(number) : 0;
}

} // namespace

QVector<ZorMosaicObjects::CachedObject> deserializeCachedObjects(const QByteArray &data)
{
    QVector<ZorMosaicObjects::CachedObject> objects;
    if (data.isEmpty())
        return objects;
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isArray())
        return objects;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        ZorMosaicObjects::CachedObject cached;
        cached.rect = QRectF(object.value(QStringLiteral("x")).toDouble(), object.value(QStringLiteral("y")).toDouble(),
                             object.value(QStringLiteral("w")).toDouble(), object.value(QStringLiteral("h")).toDouble());
        cached.type = readInteger(object.value(QStringLiteral("type")));
        cached.id = readInteger(object.value(QStringLiteral("id")));
        cached.text = object.value(QStringLiteral("text")).toString();
        for (const QJsonValue &point : object.value(QStringLiteral("originalGeometry")).toArray()) {
            const QJsonArray pair = point.toArray();
            if (point.isArray() && pair.size() >= 2)
                cached.originalGeometry.append(QPointF(pair.at(0).toDouble(), pair.at(1).toDouble()));
        }
        objects.append(cached);
    }
    return objects;
}

QRectF normalizeStoredStateRect(const QRectF &rect, const QRectF &detectionRect, const QPointF &origin)
{
    if (!ZorMosaicObjects::hasArea(rect))
        return QRectF();
    if (!ZorMosaicObjects::hasArea(detectionRect))
        return rect;
    const QRectF area(0, 0, detectionRect.width(), detectionRect.height());
    const QRectF local = rect.intersected(area);
    if (ZorMosaicObjects::hasArea(local))
        return local;
    const QRectF moved = rect.translated(-origin).intersected(area);
    if (ZorMosaicObjects::hasArea(moved))
        return moved;
    return QRectF();
}

QJsonDocument convertQrCodeResultToLocalJson(const QJsonDocument &codes, const QRectF &editRect)
{
    if (codes.isEmpty() || !ZorMosaicObjects::hasArea(editRect))
        return QJsonDocument();
    const QJsonArray texts = codes.object().value(QStringLiteral("textList")).toArray();
    const QJsonArray positions = codes.object().value(QStringLiteral("posList")).toArray();
    if (texts.isEmpty() || positions.isEmpty())
        return QJsonDocument();
    QJsonArray keptTexts;
    QJsonArray keptPositions;
    for (int i = 0; i < std::min(texts.size(), positions.size()); ++i) {
        const QJsonArray numbers = positions.at(i).toArray();
        if (numbers.size() < 8)
            continue;
        QPolygonF corners;
        for (int c = 0; c < 4; ++c)
            corners.append(QPointF(numbers.at(2 * c).toDouble(), numbers.at(2 * c + 1).toDouble()));
        const QRectF box = corners.boundingRect();
        if (!ZorMosaicObjects::hasArea(box) || !editRect.contains(box))
            continue;
        QJsonArray local;
        for (const QPointF &corner : corners)
            local << corner.x() - editRect.x() << corner.y() - editRect.y();
        keptTexts.append(texts.at(i));
        keptPositions.append(local);
    }
    if (keptTexts.isEmpty())
        return QJsonDocument();
    return QJsonDocument(QJsonObject{{QStringLiteral("textList"), keptTexts}, {QStringLiteral("posList"), keptPositions}});
}
