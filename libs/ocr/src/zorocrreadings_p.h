#pragma once

// The documents of pictures the background runner read, by the picture's
// pixels and the request's parameters: a picture pinned twice, or pinned
// again after its pin closed, is read once.

#include "zorocr2_export.h"
#include "zorocrparams.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>

#include <opencv2/core.hpp>

namespace ZorOcr {

class ZOROCR2_TESTS_EXPORT ZorOcrReadings
{
public:
    // Documents kept, the most recently used first: a document is a few
    // kilobytes (kept packed: a document's own form in memory is over twice
    // its text, some 30 KB for a pin of a dozen lines), a reading of a screen
    // seconds of processor time.
    static constexpr int kKept = 32;

    // A digest of the pixels, their size and the parameters that shape the
    // result, model files included.
    static QByteArray key(const cv::Mat &image, const ZorOcrParams &params, int mode);

    // A null document when that key was not read.
    QJsonDocument find(const QByteArray &key);
    void keep(const QByteArray &key, const QJsonDocument &document);

private:
    struct Entry
    {
        QByteArray key;
        QByteArray document; // packed
    };
    QList<Entry> m_entries;
};

} // namespace ZorOcr
