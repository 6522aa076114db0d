#include "zorstreamtypes.h"

#include <QDataStream>
#include <QGraphicsPathItem>
#include <QIODevice>
#include <QList>
#include <QRect>
#include <QUrl>

namespace {

// Whether the bytes left could hold count elements of at least minBytes
// each; a device of unknown length is read element by element instead.
bool countFits(QDataStream &stream, quint32 count, qint64 minBytes)
{
    const QIODevice *device = stream.device();
    if (!device || device->isSequential())
        return true;
    return static_cast<qint64>(count) * minBytes <= device->bytesAvailable();
}

// Count, then elements, read one at a time: a damaged count can neither
// reserve memory nor leave a half-read container behind.
template <typename Container, typename ReadOne>
void readCounted(QDataStream &stream, Container &container, qint64 minElementBytes, ReadOne readOne)
{
    const QDataStream::Status before = stream.status();
    if (!stream.device() || !stream.device()->isTransactionStarted())
        stream.resetStatus();
    container.clear();
    quint32 count = 0;
    stream >> count;
    if (stream.status() == QDataStream::Ok && !countFits(stream, count, minElementBytes))
        stream.setStatus(QDataStream::ReadCorruptData);
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        if (!readOne(stream, container))
            container.clear();
    }
    if (stream.status() != QDataStream::Ok)
        container.clear();
    if (before != QDataStream::Ok) {
        stream.resetStatus();
        stream.setStatus(before);
    }
}

template <typename Container> void readSequence(QDataStream &stream, Container &container, qint64 minElementBytes)
{
    readCounted(stream, container, minElementBytes, [](QDataStream &in, Container &out) {
        typename Container::value_type value{};
        in >> value;
        if (in.status() != QDataStream::Ok)
            return false;
        out.append(value);
        return true;
    });
}

template <typename Container> void saveSequence(QDataStream &stream, const void *data)
{
    const auto &container = *static_cast<const Container *>(data);
    stream << quint32(container.size());
    for (const auto &value : container)
        stream << value;
}

template <typename Container, int MinBytes> void loadSequence(QDataStream &stream, void *data)
{
    readSequence(stream, *static_cast<Container *>(data), MinBytes);
}

template <typename Container, int MinBytes> void registerSequence(const char *name)
{
    const int id = qRegisterMetaType<Container>(name);
    QMetaType::registerStreamOperators(id, &saveSequence<Container>, &loadSequence<Container, MinBytes>);
}

// Smallest stream forms: a QPointF at single precision, a QUrl or
// QByteArray as a bare length, a QRect as four integers, a float at single
// precision, an OcrTextResult as version, points, null text and score.
constexpr int kMinPointF = 8;
constexpr int kMinLength = 4;
constexpr int kMinRect = 16;
constexpr int kMinFloat = 4;
constexpr int kMinOcrTextResult = 4 + 4 * 8 + 4 + 4;
constexpr int kMinMapEntry = 8;

template <typename T> QByteArray encode(const T &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

template <typename T> T decode(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    T value{};
    stream >> value;
    return value;
}

} // namespace

ColorMatrix ColorMatrix::operator*(const ColorMatrix &other) const
{
    ColorMatrix product;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += other.m[row * 4 + k] * m[k * 4 + column];
            product.m[row * 4 + column] = sum;
        }
    return product;
}

ColorMatrix ColorMatrix::brightness(float amount)
{
    const float f = 1.0f + amount;
    return ColorMatrix{{f, 0, 0, 0, 0, f, 0, 0, 0, 0, f, 0, 0, 0, 0, 1}};
}

ColorMatrix ColorMatrix::grayscale()
{
    const float r = 0.299f;
    const float g = 0.587f;
    const float b = 0.114f;
    return ColorMatrix{{r, g, b, 0, r, g, b, 0, r, g, b, 0, 0, 0, 0, 1}};
}

ColorMatrix ColorMatrix::invert()
{
    return ColorMatrix{{-1, 0, 0, 1, 0, -1, 0, 1, 0, 0, -1, 1, 0, 0, 0, 1}};
}

QDataStream &operator<<(QDataStream &stream, const ColorMatrix &matrix)
{
    stream << qint32(16);
    for (float value : matrix.m)
        stream << value;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ColorMatrix &matrix)
{
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return stream;
    if (count != 16) {
        qCritical("ColorMatrix version error");
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    ColorMatrix read;
    for (float &value : read.m)
        stream >> value;
    if (stream.status() == QDataStream::Ok)
        matrix = read;
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const OcrTextResult &result)
{
    stream << qint32(0);
    for (const QPoint &point : result.points)
        stream << point;
    stream << result.text << result.score;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, OcrTextResult &result)
{
    qint32 version = 0;
    stream >> version;
    for (QPoint &point : result.points)
        stream >> point;
    stream >> result.text >> result.score;
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const QVector<OcrTextResult> &results)
{
    saveSequence<QVector<OcrTextResult>>(stream, &results);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, QVector<OcrTextResult> &results)
{
    readSequence(stream, results, kMinOcrTextResult);
    return stream;
}

void initQVariantUtils()
{
    // Items call this before they first stream; registering twice only warns.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qRegisterMetaType<QPainterPath>("QPainterPath");
    qRegisterMetaTypeStreamOperators<QPainterPath>("QPainterPath");
    registerSequence<QVector<QPointF>, kMinPointF>("QPointFVec");
    qRegisterMetaType<ColorMatrix>("ColorMatrix");
    qRegisterMetaTypeStreamOperators<ColorMatrix>("ColorMatrix");
    qRegisterMetaType<OcrTextResult>("OcrTextResult");
    qRegisterMetaTypeStreamOperators<OcrTextResult>("OcrTextResult");
    registerSequence<QVector<OcrTextResult>, kMinOcrTextResult>("OcrTextResults");
    registerSequence<QList<QUrl>, kMinLength>("QUrlList");
    registerSequence<QVector<QRect>, kMinRect>("QRectVec");
    registerSequence<QVector<float>, kMinFloat>("floatVec");
    registerSequence<QVector<QByteArray>, kMinLength>("QByteArrayVec");
    qRegisterMetaType<ImageBorderParams>("ImageBorderParams");
    // Variants holding these compare by value (undo history, change checks).
    QMetaType::registerEqualsComparator<ColorMatrix>();
    QMetaType::registerEqualsComparator<OcrTextResult>();
    QMetaType::registerEqualsComparator<QVector<OcrTextResult>>();
    qRegisterMetaTypeStreamOperators<ImageBorderParams>("ImageBorderParams");
}

QByteArray toByte(const QPainterPath &path) { return encode(path); }
QByteArray toByte(const QPen &pen) { return encode(pen); }
QByteArray toByte(const int &value) { return encode(qint32(value)); }
QByteArray toByte(const double &value) { return encode(value); }
QByteArray toByte(const QPointF &point) { return encode(point); }

QByteArray toByte(const QMap<QString, QByteArray> &map)
{
    // Qt's map form: the count, then the entries from the last key to the first.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << quint32(map.size());
    for (auto it = map.constEnd(); it != map.constBegin();) {
        --it;
        stream << it.key() << it.value();
    }
    return bytes;
}

QByteArray toByte(const QGraphicsPathItem *item)
{
    QMap<QString, QByteArray> map;
    map.insert(QStringLiteral("pen"), toByte(item->pen()));
    map.insert(QStringLiteral("path"), toByte(item->path()));
    return toByte(map);
}

QPainterPath byteToQPainterPath(const QByteArray &bytes) { return decode<QPainterPath>(bytes); }
QPen byteToQPen(const QByteArray &bytes) { return decode<QPen>(bytes); }
int byteToint(const QByteArray &bytes) { return decode<qint32>(bytes); }
double byteToqreal(const QByteArray &bytes) { return decode<double>(bytes); }
QPointF byteToQPointF(const QByteArray &bytes) { return decode<QPointF>(bytes); }

QMap<QString, QByteArray> byteToByteMap(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    QMap<QString, QByteArray> map;
    readCounted(stream, map, kMinMapEntry, [](QDataStream &in, QMap<QString, QByteArray> &out) {
        QString key;
        QByteArray value;
        in >> key >> value;
        if (in.status() != QDataStream::Ok)
            return false;
        out.insert(key, value);
        return true;
    });
    return map;
}

QGraphicsPathItem *byteToQGraphicsPathItem(QByteArray &bytes)
{
    const QMap<QString, QByteArray> map = byteToByteMap(bytes);
    auto *item = new QGraphicsPathItem;
    item->setPen(byteToQPen(map.value(QStringLiteral("pen"))));
    item->setPath(byteToQPainterPath(map.value(QStringLiteral("path"))));
    return item;
}
