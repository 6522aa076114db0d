#include "selectionrecord.h"

#include "zorstreamtypes.h"

#include <QBuffer>
#include <QDataStream>
#include <QVariantMap>

namespace {

const QString kRect = QStringLiteral("rect");
const QString kSelectPath = QStringLiteral("SelectPath");
const QString kSelectMode = QStringLiteral("SelectMode");
const QString kRoundRadius = QStringLiteral("RoundRadius");
const QString kFreePath = QStringLiteral("FreePath");

// Paths travel as the user type "QPainterPath", whose stream operators the
// program registers at start-up; a codec used before that (or in a test)
// registers them itself, once. Returns the type's id.
int pathTypeId()
{
    static const int id = [] {
        initQVariantUtils();
        return QMetaType::type("QPainterPath");
    }();
    return id;
}

QVariantMap readMap(QIODevice *device)
{
    pathTypeId();
    QVariantMap map;
    if (!device)
        return map;
    QDataStream stream(device);
    stream >> map;
    if (stream.status() != QDataStream::Ok)
        map.clear();
    return map;
}

} // namespace

namespace SelectionRecordCodec {

bool write(QIODevice *device, const SelectionRecord &record)
{
    if (!device || !device->isWritable())
        return false;
    QVariantMap map;
    map.insert(kRect, record.rect);
    map.insert(kRoundRadius, record.roundRadius);
    map.insert(kSelectMode, ZorMultiScreenShot::SelectModeName(record.selectMode));
    if (!record.regionPath.isEmpty()) {
        const QVariant path(pathTypeId(), &record.regionPath);
        map.insert(kSelectPath, path);
        // The same path again for readers of the older key.
        if (record.selectMode == ZorMultiScreenShot::SelectFree)
            map.insert(kFreePath, path);
    }
    // Qt 5.15's own form of a map, written out here because the build leaves
    // out Qt's deprecated parts, which turns QMap's stream order around:
    // the count, then the entries from the last key to the first.
    QDataStream stream(device);
    stream << quint32(map.size());
    for (auto it = map.constEnd(); it != map.constBegin();) {
        --it;
        stream << it.key() << it.value();
    }
    return stream.status() == QDataStream::Ok;
}

QByteArray toByteArray(const SelectionRecord &record)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(&buffer, record);
    return bytes;
}

std::optional<SelectionRecord> read(QIODevice *device)
{
    const QVariantMap map = readMap(device);
    if (!map.contains(kRect))
        return std::nullopt;
    SelectionRecord record;
    record.rect = map.value(kRect).toRectF();
    record.selectMode = ZorMultiScreenShot::SelectModeFromName(map.value(kSelectMode).toString());
    record.roundRadius = map.value(kRoundRadius, 0.0).toDouble();
    const QVariant path = map.contains(kSelectPath) ? map.value(kSelectPath) : map.value(kFreePath);
    if (path.userType() == pathTypeId())
        record.regionPath = *static_cast<const QPainterPath *>(path.constData());
    return record;
}

std::optional<SelectionRecord> fromByteArray(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(&buffer);
}

QRect rectFromByteArray(const QByteArray &bytes, double *radius)
{
    const std::optional<SelectionRecord> record = fromByteArray(bytes);
    if (!record)
        return QRect();
    if (radius)
        *radius = record->roundRadius;
    return record->rect.toRect();
}

} // namespace SelectionRecordCodec
