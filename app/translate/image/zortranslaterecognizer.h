#pragma once

// Local text recognition of one image segment for the translation window.
// The program recognises through the OCR engine's runner; tests install a
// factory that answers with prepared blocks.

#include <zorocrparams.h>
#include <zorocrtypes.h>

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class TranslateSegmentRecognizer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts recognising image (detection, layout and recognition, failed
    // lines kept); answers with exactly one signal.
    static TranslateSegmentRecognizer *create(const QImage &image, const ZorOcr::ZorOcrParams &params,
                                              QObject *parent);
    using Factory = std::function<TranslateSegmentRecognizer *(const QImage &, const ZorOcr::ZorOcrParams &,
                                                               QObject *)>;
    // An empty factory restores the OCR engine.
    static void setFactory(Factory factory);

    // The recognised blocks in the segment's pixels; valid after sigFinished.
    virtual ZorOcr::TextBlockList blocks() const = 0;

Q_SIGNALS:
    void sigFinished();
    void sigFailed(const QString &errorText);
};
