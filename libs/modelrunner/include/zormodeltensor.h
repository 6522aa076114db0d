#pragma once

// One set of tensors: all inputs of one model run, or all its outputs.

#include "zormodelrunner_export.h"

#include <QMetaType>
#include <QVector>

struct ZORMODELRUNNER_EXPORT ZorModelTensor
{
    // ONNX element type numbers; no other type is carried.
    enum ElementType { Float = 1, UInt8 = 2, Int64 = 7 };

    QVector<QVector<qint64>> shapes;
    QVector<QVector<float>> floatData;
    QVector<QVector<qint64>> int64Data;
    QVector<QVector<quint8>> uint8Data;
    QVector<int> elementTypes;
    qint64 count = 0;

    // Appends one tensor; a shape with a non-positive dimension or a buffer of
    // the wrong size is rejected with a warning and leaves the set unchanged.
    void addData(const QVector<qint64> &shape, const QVector<float> &data);
    void addData(const QVector<qint64> &shape, const QVector<qint64> &data);
    void addData(const QVector<qint64> &shape, const QVector<quint8> &data);

    // Share (not copy) tensor `index` out; an index out of range, or a tensor
    // of the other element type, gives empty buffers.
    void getFloatData(qint64 index, QVector<qint64> &shape, QVector<float> &data) const;
    void getInt64Data(qint64 index, QVector<qint64> &shape, QVector<qint64> &data) const;
    void getUInt8Data(qint64 index, QVector<qint64> &shape, QVector<quint8> &data) const;

    qint64 byteSize() const;
};

Q_DECLARE_METATYPE(ZorModelTensor)
