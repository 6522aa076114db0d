#include "zortranslaterecognizer.h"

#include <zorocrobject.h>

#include <QTimer>

namespace {

TranslateSegmentRecognizer::Factory &installedFactory()
{
    static TranslateSegmentRecognizer::Factory factory;
    return factory;
}

class OcrEngineRecognizer : public TranslateSegmentRecognizer
{
public:
    OcrEngineRecognizer(const QImage &image, const ZorOcr::ZorOcrParams &params, QObject *parent)
        : TranslateSegmentRecognizer(parent)
        , m_ocr(new ZorOcr::ZorOcrObject(image, params, ZorOcr::DetLayoutRec, true, this))
    {
        connect(m_ocr, &ZorOcr::ZorOcrObject::sigZorOcrRecFinished, this, &TranslateSegmentRecognizer::sigFinished);
        connect(m_ocr, &ZorOcr::ZorOcrObject::sigError, this,
                [this](const ZorOcr::ZorOcrError &error) { emit sigFailed(error.toString()); });
        // A request refused at once reports after the caller has connected.
        if (m_ocr->hasError()) {
            const QString text = m_ocr->getError().toString();
            QTimer::singleShot(0, this, [this, text] { emit sigFailed(text); });
        }
    }
    ~OcrEngineRecognizer() override { m_ocr->cancel(); }

    ZorOcr::TextBlockList blocks() const override { return m_ocr->getLayoutResult(); }

private:
    ZorOcr::ZorOcrObject *m_ocr;
};

} // namespace

TranslateSegmentRecognizer *TranslateSegmentRecognizer::create(const QImage &image,
                                                               const ZorOcr::ZorOcrParams &params, QObject *parent)
{
    if (installedFactory())
        return installedFactory()(image, params, parent);
    return new OcrEngineRecognizer(image, params, parent);
}

void TranslateSegmentRecognizer::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
