#include "zormodeltensor.h"

#include <QDebug>

namespace {

// The element count a shape asks for, or -1 after warning about a bad dimension.
qint64 expectedElements(const QVector<qint64> &shape)
{
    qint64 product = 1;
    for (qint64 dim : shape) {
        if (dim <= 0) {
            qWarning() << "[ZorModelTensor::addData] Invalid shape dimension:" << dim;
            return -1;
        }
        product *= dim;
    }
    return product;
}

bool acceptsData(const QVector<qint64> &shape, qint64 size)
{
    const qint64 expected = expectedElements(shape);
    if (expected < 0)
        return false;
    if (expected != size) {
        qWarning() << "[ZorModelTensor::addData] Data size does not match shape. Expected element count:"
                   << expected << "but got:" << size;
        return false;
    }
    return true;
}

} // namespace

void ZorModelTensor::addData(const QVector<qint64> &shape, const QVector<float> &data)
{
    if (!acceptsData(shape, data.size()))
        return;
    shapes.append(shape);
    floatData.append(data);
    int64Data.append(QVector<qint64>());
    uint8Data.append(QVector<quint8>());
    elementTypes.append(Float);
    ++count;
}

void ZorModelTensor::addData(const QVector<qint64> &shape, const QVector<qint64> &data)
{
    if (!acceptsData(shape, data.size()))
        return;
    shapes.append(shape);
    floatData.append(QVector<float>());
    int64Data.append(data);
    uint8Data.append(QVector<quint8>());
    elementTypes.append(Int64);
    ++count;
}

void ZorModelTensor::addData(const QVector<qint64> &shape, const QVector<quint8> &data)
{
    if (!acceptsData(shape, data.size()))
        return;
    shapes.append(shape);
    floatData.append(QVector<float>());
    int64Data.append(QVector<qint64>());
    uint8Data.append(data);
    elementTypes.append(UInt8);
    ++count;
}

void ZorModelTensor::getFloatData(qint64 index, QVector<qint64> &shape, QVector<float> &data) const
{
    if (index < 0 || index >= count || index >= shapes.size()) {
        shape.clear();
        data.clear();
        return;
    }
    shape = shapes.at(index);
    const bool isFloat = index >= elementTypes.size() || elementTypes.at(index) == Float;
    data = isFloat && index < floatData.size() ? floatData.at(index) : QVector<float>();
}

void ZorModelTensor::getInt64Data(qint64 index, QVector<qint64> &shape, QVector<qint64> &data) const
{
    if (index < 0 || index >= count || index >= shapes.size()) {
        shape.clear();
        data.clear();
        return;
    }
    shape = shapes.at(index);
    const bool isInt64 = index < elementTypes.size() && elementTypes.at(index) == Int64;
    data = isInt64 && index < int64Data.size() ? int64Data.at(index) : QVector<qint64>();
}

void ZorModelTensor::getUInt8Data(qint64 index, QVector<qint64> &shape, QVector<quint8> &data) const
{
    if (index < 0 || index >= count || index >= shapes.size()) {
        shape.clear();
        data.clear();
        return;
    }
    shape = shapes.at(index);
    const bool isUInt8 = index < elementTypes.size() && elementTypes.at(index) == UInt8;
    data = isUInt8 && index < uint8Data.size() ? uint8Data.at(index) : QVector<quint8>();
}

qint64 ZorModelTensor::byteSize() const
{
    qint64 bytes = 0;
    for (const auto &buffer : floatData)
        bytes += buffer.size() * qint64(sizeof(float));
    for (const auto &buffer : int64Data)
        bytes += buffer.size() * qint64(sizeof(qint64));
    for (const auto &buffer : uint8Data)
        bytes += buffer.size();
    return bytes;
}
