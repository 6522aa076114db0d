#include "selectionrecord.h"

#include "zorboundedreader.h"
#include "zorstreamtypes.h"

#include <QBuffer>
#include <QDataStream>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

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

// Reads a record's map from bytes that may be corrupt: every count is
// checked against the bytes left before anything is read or reserved. Plain
// values go through the bounded variant reader; a "QPainterPath" value is
// checked here and then read by Qt. Anything else makes the record unreadable.
class RecordReader
{
public:
    explicit RecordReader(const QByteArray &bytes) : m_bytes(bytes), m_stream(bytes) {}

    QVariantMap map()
    {
        QVariantMap result;
        quint32 n = 0;
        m_stream >> n;
        // An entry takes at least a key length, a type id and a null flag.
        if (m_stream.status() != QDataStream::Ok || n > quint64(left()) / 9)
            return {};
        for (quint32 i = 0; i < n; ++i) {
            QString key;
            QVariant value;
            if (!readKey(&key) || !readValue(&value))
                return {};
            result.insert(key, value);
        }
        return result;
    }

private:
    qint64 pos() const { return m_stream.device()->pos(); }
    qint64 left() const { return m_bytes.size() - pos(); }

    bool readKey(QString *key)
    {
        quint32 bytes = 0;
        m_stream >> bytes;
        if (m_stream.status() != QDataStream::Ok || bytes % 2 != 0 || bytes > quint64(left()))
            return false;
        key->resize(int(bytes / 2));
        for (QChar &c : *key) {
            quint16 unit = 0;
            m_stream >> unit;
            c = QChar(unit);
        }
        return m_stream.status() == QDataStream::Ok;
    }

    bool readValue(QVariant *value)
    {
        const qint64 start = pos();
        quint32 typeId = 0;
        qint8 isNull = 0;
        m_stream >> typeId >> isNull;
        if (m_stream.status() != QDataStream::Ok)
            return false;
        if (typeId == QMetaType::User)
            return readPath(value);
        // A plain value: it must read and stream back to exactly its bytes,
        // which also tells how many it took.
        const QByteArray rest = m_bytes.mid(int(start));
        if (!ZorBoundedReader::readVariant(rest, m_stream.version(), value))
            return false;
        QByteArray again;
        QDataStream writer(&again, QIODevice::WriteOnly);
        writer << *value;
        if (!rest.startsWith(again))
            return false;
        return m_stream.device()->seek(start + again.size());
    }

    bool readPath(QVariant *value)
    {
        QByteArray typeName;
        quint32 nameBytes = 0;
        m_stream >> nameBytes;
        if (m_stream.status() != QDataStream::Ok || nameBytes > 64 || nameBytes > quint64(left()))
            return false;
        typeName.resize(int(nameBytes));
        m_stream.readRawData(typeName.data(), int(nameBytes));
        if (typeName != QByteArrayLiteral("QPainterPath\0"))
            return false;
        const qint64 pathStart = pos();
        qint32 elements = 0;
        m_stream >> elements;
        // Each element is a type and two doubles; a start index and fill rule follow.
        if (m_stream.status() != QDataStream::Ok || elements < 0
            || (elements > 0 && quint64(elements) * 20 + 8 > quint64(left())))
            return false;
        if (!wellFormedPath(elements))
            return false;
        m_stream.device()->seek(pathStart);
        QPainterPath path;
        m_stream >> path;
        if (m_stream.status() != QDataStream::Ok)
            return false;
        *value = QVariant(pathTypeId(), &path);
        return true;
    }

    // Painting trusts a path's shape: it starts with a move, every curve
    // element has its two data elements, and the last subpath's start is
    // one of its elements.
    bool wellFormedPath(qint32 elements)
    {
        if (elements == 0)
            return true;
        int dataExpected = 0;
        for (qint32 i = 0; i < elements; ++i) {
            qint32 type = 0;
            double x = 0;
            double y = 0;
            m_stream >> type >> x >> y;
            const bool valid = i == 0 ? type == QPainterPath::MoveToElement
                               : dataExpected > 0 ? type == QPainterPath::CurveToDataElement
                                                  : type >= QPainterPath::MoveToElement && type <= QPainterPath::CurveToElement;
            if (!valid)
                return false;
            dataExpected = type == QPainterPath::CurveToElement ? 2 : std::max(dataExpected - 1, 0);
        }
        qint32 subpathStart = -1;
        qint32 fillRule = -1;
        m_stream >> subpathStart >> fillRule;
        return m_stream.status() == QDataStream::Ok && dataExpected == 0 && subpathStart >= 0
               && subpathStart < elements && (fillRule == Qt::OddEvenFill || fillRule == Qt::WindingFill);
    }

    const QByteArray m_bytes;
    QDataStream m_stream;
};

QVariantMap readMap(QIODevice *device)
{
    if (!device || !device->isReadable())
        return {};
    return RecordReader(device->readAll()).map();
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

namespace {

// Desktop coordinates stay far inside this; anything beyond (or NaN) comes
// from a damaged record and would overflow when rounded to whole pixels.
constexpr double kCoordinateLimit = 16777216.0;

bool isSaneCoordinate(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kCoordinateLimit;
}

bool isSaneRect(const QRectF &rect)
{
    return isSaneCoordinate(rect.x()) && isSaneCoordinate(rect.y()) && isSaneCoordinate(rect.width()) &&
           isSaneCoordinate(rect.height());
}

} // namespace

std::optional<SelectionRecord> read(QIODevice *device)
{
    const QVariantMap map = readMap(device);
    if (!map.contains(kRect))
        return std::nullopt;
    SelectionRecord record;
    record.rect = map.value(kRect).toRectF();
    if (!isSaneRect(record.rect))
        return std::nullopt;
    record.selectMode = ZorMultiScreenShot::SelectModeFromName(map.value(kSelectMode).toString());
    record.roundRadius = map.value(kRoundRadius, 0.0).toDouble();
    if (!isSaneCoordinate(record.roundRadius))
        record.roundRadius = 0.0;
    const QVariant path = map.contains(kSelectPath) ? map.value(kSelectPath) : map.value(kFreePath);
    if (path.userType() == pathTypeId()) {
        const QPainterPath &region = *static_cast<const QPainterPath *>(path.constData());
        // A region whose points lie off any desktop is no region.
        if (isSaneRect(region.controlPointRect()))
            record.regionPath = region;
    }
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
