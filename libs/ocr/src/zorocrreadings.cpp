#include "zorocrreadings_p.h"

#include <QCborValue>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace ZorOcr {

namespace {

void addModelFile(QDataStream &stream, const QString &path)
{
    const QFileInfo file(path);
    stream << path << file.size() << file.lastModified().toMSecsSinceEpoch();
}

// A document as CBOR, numbers as single floats where that loses nothing
// (scores and positions are floats): a third of the document in memory, whose
// every number and string is an element of its own.
QByteArray packed(const QJsonDocument &document)
{
    const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return QCborValue::fromJsonValue(value).toCbor(QCborValue::UseFloat);
}

QJsonDocument unpacked(const QByteArray &bytes)
{
    const QJsonValue value = QCborValue::fromCbor(bytes).toJsonValue();
    return value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
}

} // namespace

QByteArray ZorOcrReadings::key(const cv::Mat &image, const ZorOcrParams &params, int mode)
{
    QByteArray header;
    {
        QDataStream stream(&header, QIODevice::WriteOnly);
        stream << mode << image.cols << image.rows << image.type() << params.lang;
        addModelFile(stream, params.detParams.modelPath);
        addModelFile(stream, params.recParams.modelPath);
        addModelFile(stream, params.paragraphParams.modelPath);
        const TextBoxParams &box = params.detParams.textBoxParams;
        stream << box.boxScoreThreshold << box.thinBoxAspectRatio << box.binaryThreshold << box.unclipRatio
               << box.minBoxSize << double(params.recParams.scoreThreshold) << params.recParams.keepFailedLines
               << double(params.paragraphParams.defaultClusteringThreshold) << params.paragraphParams.groupingEnabled
               << params.directionParams.minAspectRatio;
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(header);
    // Row by row: a view of a picture has padding after each row.
    const int rowBytes = int(image.cols * image.elemSize());
    for (int y = 0; y < image.rows; ++y)
        hash.addData(reinterpret_cast<const char *>(image.ptr(y)), rowBytes);
    return hash.result();
}

QJsonDocument ZorOcrReadings::find(const QByteArray &key)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).key == key) {
            m_entries.move(i, 0);
            return unpacked(m_entries.first().document);
        }
    }
    return QJsonDocument();
}

void ZorOcrReadings::keep(const QByteArray &key, const QJsonDocument &document)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).key == key) {
            m_entries.removeAt(i);
            break;
        }
    }
    m_entries.prepend({ key, packed(document) });
    while (m_entries.size() > kKept)
        m_entries.removeLast();
}

} // namespace ZorOcr
