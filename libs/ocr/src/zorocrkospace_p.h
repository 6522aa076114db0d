#pragma once

// Korean word spacing: a small sequence model predicts after which characters
// a space belongs; the line's text and per-character arrays are rebuilt.

#include "zorocr2_export.h"
#include "zorocrtypes.h"

#include "zormodeltensor.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

#include <memory>

namespace ZorOcr {

class ZOROCR2_EXPORT ZorOcrKoSpaceImpl
{
public:
    explicit ZorOcrKoSpaceImpl(const QByteArray &modelData);

    void processTextLine(TextLine *line);
    QVector<float> runModel(const QString &text);
    QVector<int> detectSpacePositions(const QString &text, const QVector<float> &probs) const;
    void adjustCharBoundaries(TextLine *line, const QVector<int> &positions) const;
    QString preprocessText(const QString &text) const;
    ZorModelTensor buildInputTensor(const QString &prepared) const;

    QByteArray modelData;
    QMap<QString, int> charIndex;
    bool initialized = false;

private:
    QVector<int> spacePositions(const QString &text);
};

class ZOROCR2_EXPORT ZorOcrKoSpace
{
public:
    explicit ZorOcrKoSpace(const QByteArray &modelData);
    ~ZorOcrKoSpace();

    void process(TextLine *line);

private:
    std::shared_ptr<ZorOcrKoSpaceImpl> d;
};

} // namespace ZorOcr
