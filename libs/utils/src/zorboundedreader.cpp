#include "zorboundedreader.h"

#include <QDateTime>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLine>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTransform>
#include <QUuid>
#include <QVector>
#include <QtEndian>

#include <cmath>
#include <initializer_list>

namespace {

// Deeper nesting than any record of ours; keeps hostile input off the stack.
constexpr int kMaxDepth = 32;
constexpr quint32 kRefusedType = 0xffffffff;

// Streams older than Qt 5 number some types differently (as QVariant::load maps them).
quint32 qt5TypeId(quint32 typeId, int version)
{
    if (version >= QDataStream::Qt_5_0)
        return typeId;
    if (typeId == 127 || (typeId >= 75 && typeId <= 86))
        return kRefusedType;   // user types, size policy and the types Qt 5 renumbered
    if (typeId >= 128)
        return typeId - 97;
    return typeId;
}

} // namespace

namespace ZorBoundedReader {

class Reader
{
public:
    Reader(const QByteArray &bytes, int version) : m_bytes(bytes), m_stream(m_bytes) { m_stream.setVersion(version); }

    bool usableVersion() const { return m_stream.version() >= QDataStream::Qt_4_0; }

    // A date, a time and how they count: local time, UTC or a fixed offset.
    // A named time zone would stream its name, which the sizes here do not
    // bound; it is refused.
    bool dateTime(QVariant &out)
    {
        // The day is a 32-bit number before Qt 5.0's stream, 64-bit since;
        // then the time of day and the kind of time.
        const qint64 head = m_stream.version() >= QDataStream::Qt_5_0 ? 13 : 9;
        char bytes[13];
        if (m_stream.device()->peek(bytes, head) != head)
            return false;
        const int spec = bytes[head - 1];
        // Before Qt 5.2's stream, local time is written as -1 ("not known
        // whether daylight saving applies") and no offsets exist.
        const bool older = m_stream.version() < QDataStream::Qt_5_2;
        const int lowest = older ? -1 : 0;
        const int highest = older ? int(Qt::UTC) : int(Qt::OffsetFromUTC);
        if (spec < lowest || spec > highest)
            return false;
        if (spec == Qt::OffsetFromUTC && left() < head + 4)
            return false;
        return fixed<QDateTime>(out);
    }

    bool variant(QVariant &out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        quint32 typeId = 0;
        m_stream >> typeId;
        qint8 isNull = 0;
        if (m_stream.version() >= QDataStream::Qt_4_2)
            m_stream >> isNull;
        if (!ok())
            return false;
        typeId = qt5TypeId(typeId, m_stream.version());
        QVariant value;
        if (!valueOf(typeId, value, depth) || !ok())
            return false;
        out = isNull && value.isValid() ? QVariant(QVariant::Type(value.userType())) : value;
        return true;
    }

    template <typename Map>
    bool variantMap(Map &out, int depth)
    {
        quint32 n = 0;
        if (!count(n, kMinStringBytes + minVariantBytes()))
            return false;
        for (quint32 i = 0; i < n; ++i) {
            QString key;
            QVariant value;
            if (!string(key) || !variant(value, depth + 1))
                return false;
            out.insert(key, value);
        }
        return true;
    }

    bool variantList(QVariantList &out, int depth)
    {
        quint32 n = 0;
        if (!count(n, minVariantBytes()))
            return false;
        for (quint32 i = 0; i < n; ++i) {
            QVariant value;
            if (!variant(value, depth + 1))
                return false;
            out.append(value);
        }
        return true;
    }

    bool ok() const { return m_stream.status() == QDataStream::Ok; }
    QDataStream &stream() { return m_stream; }
    qint64 left() { return m_stream.device()->bytesAvailable(); }

    bool count(quint32 &n, qint64 minBytesEach)
    {
        m_stream >> n;
        return ok() && qint64(n) * minBytesEach <= left();
    }

    bool string(QString &out)
    {
        if (!lengthFits(true))
            return false;
        m_stream >> out;
        return ok();
    }

    template <typename T>
    bool plain(T &value)
    {
        m_stream >> value;
        return ok();
    }

private:
    static constexpr qint64 kMinStringBytes = 4;

    qint64 minVariantBytes() const { return m_stream.version() >= QDataStream::Qt_4_2 ? 5 : 4; }

    // Whether the length prefix ahead fits the bytes left; Qt then reads it.
    bool lengthFits(bool utf16)
    {
        char raw[4];
        if (m_stream.device()->peek(raw, 4) != 4)
            return false;
        const quint32 length = m_stream.byteOrder() == QDataStream::BigEndian ? qFromBigEndian<quint32>(raw)
                                                                               : qFromLittleEndian<quint32>(raw);
        if (length == 0xffffffff)
            return true;   // the null form
        return !(utf16 && length % 2) && length <= left() - 4;
    }

    bool byteArray(QByteArray &out)
    {
        if (!lengthFits(false))
            return false;
        m_stream >> out;
        return ok();
    }

    bool stringList(QStringList &out)
    {
        quint32 n = 0;
        if (!count(n, kMinStringBytes))
            return false;
        for (quint32 i = 0; i < n; ++i) {
            QString text;
            if (!string(text))
                return false;
            out.append(text);
        }
        return true;
    }

    // Types whose stream form has a fixed size: Qt's reader is safe.
    template <typename T>
    bool fixed(QVariant &out)
    {
        T value;
        m_stream >> value;
        out = QVariant::fromValue(value);
        return ok();
    }

    // Positions and extents are finite: Qt reads NaN and infinity into them,
    // and a shape at NaN has no place on a canvas.
    template <typename T>
    bool geometry(QVariant &out, std::initializer_list<double (T::*)() const> parts)
    {
        if (!fixed<T>(out))
            return false;
        const T value = out.value<T>();
        for (const auto part : parts) {
            if (!std::isfinite((value.*part)()))
                return false;
        }
        return true;
    }

    template <typename T, typename Read>
    bool container(QVariant &out, Read read)
    {
        T value;
        if (!read(value))
            return false;
        out = QVariant(value);
        return true;
    }

    bool valueOf(quint32 typeId, QVariant &out, int depth)
    {
        switch (typeId) {
        case QMetaType::UnknownType:
            if (m_stream.version() < QDataStream::Qt_5_0) {
                QString ignored;   // older streams write an empty text for an invalid variant
                return string(ignored);
            }
            return true;
        case QMetaType::Bool: return fixed<bool>(out);
        case QMetaType::Int: return fixed<qint32>(out);
        case QMetaType::UInt: return fixed<quint32>(out);
        case QMetaType::LongLong: return fixed<qint64>(out);
        case QMetaType::ULongLong: return fixed<quint64>(out);
        case QMetaType::Double: return fixed<double>(out);
        case QMetaType::Float: return fixed<float>(out);
        case QMetaType::QChar: return fixed<QChar>(out);
        case QMetaType::QRect: return fixed<QRect>(out);
        case QMetaType::QRectF: return geometry<QRectF>(out, {&QRectF::x, &QRectF::y, &QRectF::width, &QRectF::height});
        case QMetaType::QSize: return fixed<QSize>(out);
        case QMetaType::QSizeF: return geometry<QSizeF>(out, {&QSizeF::width, &QSizeF::height});
        case QMetaType::QLine: return fixed<QLine>(out);
        case QMetaType::QLineF: return geometry<QLineF>(out, {&QLineF::x1, &QLineF::y1, &QLineF::x2, &QLineF::y2});
        case QMetaType::QPoint: return fixed<QPoint>(out);
        case QMetaType::QPointF: return geometry<QPointF>(out, {&QPointF::x, &QPointF::y});
        case QMetaType::QUuid: return fixed<QUuid>(out);
        case QMetaType::QDate: return fixed<QDate>(out);
        case QMetaType::QTime: return fixed<QTime>(out);
        case QMetaType::QDateTime: return dateTime(out);
        case QMetaType::QColor: return fixed<QColor>(out);
        case QMetaType::QString: return container<QString>(out, [this](QString &v) { return string(v); });
        case QMetaType::QByteArray: return container<QByteArray>(out, [this](QByteArray &v) { return byteArray(v); });
        case QMetaType::QStringList: return container<QStringList>(out, [this](QStringList &v) { return stringList(v); });
        case QMetaType::QVariantList:
            return container<QVariantList>(out, [this, depth](QVariantList &v) { return variantList(v, depth); });
        case QMetaType::QVariantMap:
            return container<QVariantMap>(out, [this, depth](QVariantMap &v) { return variantMap(v, depth); });
        case QMetaType::QVariantHash:
            return container<QVariantHash>(out, [this, depth](QVariantHash &v) { return variantMap(v, depth); });
        case QMetaType::QTransform: return transform(out);
        case QMetaType::QJsonObject: return json(out, true);
        case QMetaType::QJsonDocument: return json(out, false);
        case QMetaType::QPen: return delegated<QPen>(out, [this] { return penLayout(); });
        case QMetaType::QBrush: return delegated<QBrush>(out, [this] { return brushLayout(); });
        case QMetaType::QFont: return delegated<QFont>(out, [this] { return fontLayout(); });
        case QMetaType::User: return userType(out);
        default:
            return false;   // not a type our records hold
        }
    }

    // Compact JSON text in a byte array; an object type takes objects only.
    bool json(QVariant &out, bool object)
    {
        QByteArray text;
        if (!byteArray(text))
            return false;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError && !text.isEmpty())
            return false;
        if (!object) {
            out = QVariant::fromValue(doc);
            return true;
        }
        if (!doc.isObject() && !text.isEmpty())
            return false;
        out = QVariant::fromValue(doc.object());
        return true;
    }

    // Nine finite doubles; Qt takes any number, NaN included.
    bool transform(QVariant &out)
    {
        double m[9];
        for (double &value : m) {
            m_stream >> value;
            if (!ok() || !std::isfinite(value))
                return false;
        }
        out = QVariant::fromValue(QTransform(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]));
        return true;
    }

    bool skip(qint64 bytes)
    {
        if (bytes > left())
            return false;
        return m_stream.skipRawData(int(bytes)) == bytes;
    }

    // Walks a value's stream form with every count checked, then lets Qt
    // read exactly those bytes: its reader then cannot reach past them.
    template <typename T, typename Layout>
    bool delegated(QVariant &out, Layout layout)
    {
        const qint64 start = m_stream.device()->pos();
        if (!layout() || !ok())
            return false;
        const qint64 end = m_stream.device()->pos();
        QDataStream slice(m_bytes.mid(int(start), int(end - start)));
        slice.setVersion(m_stream.version());
        T value;
        slice >> value;
        if (slice.status() != QDataStream::Ok || !slice.atEnd())
            return false;
        out = QVariant::fromValue(value);
        return true;
    }

    static constexpr qint64 kColorBytes = 11;
    static constexpr qint64 kPointFBytes = 16;

    // Brushes with textures are refused: pictures have no place in our records.
    bool brushLayout()
    {
        if (m_stream.version() < QDataStream::Qt_5_0)
            return false;
        quint8 style = 0;
        if (!plain(style) || style == Qt::TexturePattern || !skip(kColorBytes))
            return false;
        if (style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern
            || style == Qt::ConicalGradientPattern) {
            qint32 type = 0;
            if (!plain(type) || !skip(3 * 4))   // spread, coordinate mode, interpolation
                return false;
            quint32 stops = 0;
            if (!count(stops, 8 + kColorBytes) || !skip(qint64(stops) * (8 + kColorBytes)))
                return false;
            const qint64 geometry = type == QGradient::LinearGradient ? 2 * kPointFBytes
                : type == QGradient::RadialGradient                  ? 2 * kPointFBytes + 8
                                                                      : kPointFBytes + 8;
            if (!skip(geometry))
                return false;
        }
        return skip(9 * 8);   // the brush transform
    }

    bool penLayout()
    {
        if (m_stream.version() < QDataStream::Qt_5_0)
            return false;
        // Style bits, cosmetic, width, brush, miter limit, dashes, dash offset, default width.
        if (!skip(2 + 1 + 8) || !brushLayout() || !skip(8))
            return false;
        quint32 dashes = 0;
        return count(dashes, 8) && skip(qint64(dashes) * 8) && skip(8 + 1);
    }

    bool fontLayout()
    {
        const int version = m_stream.version();
        if (version < QDataStream::Qt_5_4)
            return false;
        QString text;
        if (!string(text) || !string(text))   // family, style name
            return false;
        // Point and pixel size, style hint, strategy, a zero, weight, bits,
        // stretch, extended bits, letter and word spacing, hinting.
        if (!skip(8 + 4 + 1 + 2 + 1 + 1 + 1 + 2 + 1 + 4 + 4 + 1))
            return false;
        if (version >= QDataStream::Qt_5_6 && !skip(1))   // capitalisation
            return false;
        if (version >= QDataStream::Qt_5_13) {
            quint32 families = 0;
            if (!count(families, kMinStringBytes))
                return false;
            for (quint32 i = 0; i < families; ++i) {
                if (!string(text))
                    return false;
            }
        }
        return true;
    }

    // Registered types our records hold: painter paths, point lists and colour
    // matrices (read by their registered reader over exactly their bytes).
    bool userType(QVariant &out)
    {
        QByteArray name;
        if (!byteArray(name))
            return false;
        if (name.endsWith('\0'))
            name.chop(1);
        // Qt writes a type under its first name ("QVector<QPointF>"), while
        // aliases ("QPointFVec") resolve to the same id: compare ids.
        static const int pointListId = qMetaTypeId<QVector<QPointF>>();
        const int id = QMetaType::type(name.constData());
        if (id == QMetaType::UnknownType)
            return false;
        if (name == "QPainterPath") {
            QPainterPath path;
            if (!painterPath(path))
                return false;
            out = QVariant(id, &path);
            return true;
        }
        if (name == "ColorMatrix") {
            // The count 16, then sixteen floats at the stream's precision.
            const qint64 each = m_stream.floatingPointPrecision() == QDataStream::DoublePrecision ? 8 : 4;
            const qint64 start = m_stream.device()->pos();
            qint32 n = 0;
            if (!plain(n) || n != 16 || !skip(16 * each))
                return false;
            QDataStream slice(m_bytes.mid(int(start), int(4 + 16 * each)));
            slice.setVersion(m_stream.version());
            QVariant matrix(id, nullptr);
            if (!QMetaType::load(slice, id, matrix.data()) || slice.status() != QDataStream::Ok)
                return false;
            out = matrix;
            return true;
        }
        if (id == pointListId) {
            QVector<QPointF> points;
            if (!pointList(points))
                return false;
            out = QVariant(id, &points);
            return true;
        }
        return false;
    }

    bool painterPath(QPainterPath &path)
    {
        qint32 size = 0;
        if (!plain(size) || size < 0 || qint64(size) * (4 + 8 + 8) > left())
            return false;
        for (qint32 i = 0; i < size; ++i) {
            qint32 type = 0;
            double x = 0;
            double y = 0;
            m_stream >> type >> x >> y;
            if (!ok() || !std::isfinite(x) || !std::isfinite(y))
                return false;
            switch (type) {
            case QPainterPath::MoveToElement: path.moveTo(x, y); break;
            case QPainterPath::LineToElement: path.lineTo(x, y); break;
            case QPainterPath::CurveToElement: {
                // A curve is three elements: the control points, then the end.
                double c2x = 0, c2y = 0, ex = 0, ey = 0;
                qint32 t2 = 0, t3 = 0;
                if (i + 2 >= size)
                    return false;
                m_stream >> t2 >> c2x >> c2y >> t3 >> ex >> ey;
                if (!ok() || t2 != QPainterPath::CurveToDataElement || t3 != QPainterPath::CurveToDataElement)
                    return false;
                path.cubicTo(x, y, c2x, c2y, ex, ey);
                i += 2;
                break;
            }
            default: return false;
            }
        }
        if (size == 0)
            return true;
        // Qt writes the start of the last subpath before the fill rule.
        qint32 lastStart = 0;
        qint32 fillRule = 0;
        if (!plain(lastStart) || lastStart < 0 || lastStart >= size || !plain(fillRule)
            || (fillRule != Qt::OddEvenFill && fillRule != Qt::WindingFill))
            return false;
        path.setFillRule(Qt::FillRule(fillRule));
        return true;
    }

    bool pointList(QVector<QPointF> &points)
    {
        quint32 n = 0;
        if (!count(n, kPointFBytes))
            return false;
        points.reserve(int(n));
        for (quint32 i = 0; i < n; ++i) {
            QPointF point;
            m_stream >> point;
            if (!ok() || !std::isfinite(point.x()) || !std::isfinite(point.y()))
                return false;
            points.append(point);
        }
        return true;
    }

    QByteArray m_bytes;
    QDataStream m_stream;
};


ZorBoundedStream::ZorBoundedStream(const QByteArray &bytes, int version)
    : d(new Reader(bytes, version))
{
}

ZorBoundedStream::~ZorBoundedStream() = default;

bool ZorBoundedStream::ok() const
{
    return d->usableVersion() && d->ok();
}

bool ZorBoundedStream::atEnd()
{
    return d->left() == 0;
}

// A failed read leaves the stream failed, so later reads fail as well.
static bool settle(Reader &reader, bool result)
{
    if (!result)
        reader.stream().setStatus(QDataStream::ReadCorruptData);
    return result;
}

bool ZorBoundedStream::readVariantMap(QVariantMap *out)
{
    QVariantMap map;
    if (!settle(*d, ok() && d->variantMap(map, 0)))
        return false;
    *out = map;
    return true;
}

bool ZorBoundedStream::readString(QString *out)
{
    return settle(*d, ok() && d->string(*out));
}

bool ZorBoundedStream::readCount(quint32 *n, qint64 minBytesEach)
{
    return settle(*d, ok() && d->count(*n, minBytesEach));
}

bool ZorBoundedStream::readInt32(qint32 *value)
{
    return settle(*d, ok() && d->plain(*value));
}

bool ZorBoundedStream::readInt64(qint64 *value)
{
    return settle(*d, ok() && d->plain(*value));
}

void writeVariantMap(QDataStream &stream, const QVariantMap &map)
{
    stream << quint32(map.size());
    for (auto it = map.constEnd(); it != map.constBegin();) {
        --it;
        stream << it.key() << it.value();
    }
}

QVariantMap readVariantMap(const QByteArray &bytes, int version)
{
    Reader reader(bytes, version);
    QVariantMap map;
    if (!reader.usableVersion() || !reader.variantMap(map, 0))
        return QVariantMap();
    return map;
}

QVariantList readVariantList(const QByteArray &bytes, int version)
{
    Reader reader(bytes, version);
    QVariantList list;
    if (!reader.usableVersion() || !reader.variantList(list, 0))
        return QVariantList();
    return list;
}

bool readVariant(const QByteArray &bytes, int version, QVariant *value)
{
    Reader reader(bytes, version);
    QVariant read;
    if (!reader.usableVersion() || !reader.variant(read, 0))
        return false;
    if (value)
        *value = read;
    return true;
}

} // namespace ZorBoundedReader
