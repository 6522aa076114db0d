#include "zorboundedreader.h"

#include <QColor>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QUuid>
#include <QtEndian>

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

class Reader
{
public:
    Reader(const QByteArray &bytes, int version) : m_stream(bytes) { m_stream.setVersion(version); }

    bool usableVersion() const { return m_stream.version() >= QDataStream::Qt_4_0; }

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

private:
    static constexpr qint64 kMinStringBytes = 4;

    qint64 left() { return m_stream.device()->bytesAvailable(); }
    qint64 minVariantBytes() const { return m_stream.version() >= QDataStream::Qt_4_2 ? 5 : 4; }

    bool count(quint32 &n, qint64 minBytesEach)
    {
        m_stream >> n;
        return ok() && qint64(n) * minBytesEach <= left();
    }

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

    bool string(QString &out)
    {
        if (!lengthFits(true))
            return false;
        m_stream >> out;
        return ok();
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
        case QMetaType::QRectF: return fixed<QRectF>(out);
        case QMetaType::QSize: return fixed<QSize>(out);
        case QMetaType::QSizeF: return fixed<QSizeF>(out);
        case QMetaType::QLine: return fixed<QLine>(out);
        case QMetaType::QLineF: return fixed<QLineF>(out);
        case QMetaType::QPoint: return fixed<QPoint>(out);
        case QMetaType::QPointF: return fixed<QPointF>(out);
        case QMetaType::QUuid: return fixed<QUuid>(out);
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
        default:
            return false;   // not a type our records hold
        }
    }

    QDataStream m_stream;
};

} // namespace

namespace ZorBoundedReader {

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
