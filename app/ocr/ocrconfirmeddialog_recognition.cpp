// The text recognition window: the recognition it runs and the result
// it shows, with the selectable text over the image.

#include "ocrconfirmeddialog.h"

#include "ocrconfirmeddialog_p.h"

#include "ocrspeechjob.h"
#include "ocrtexthighlightmatcher.h"
#include "recognitionwindowframe.h"

#include <zorimageview.h>
#include <zorlocalstorage.h>
#include <zorocrobject.h>
#include <zorpixelratio.h>
#include <zortrack.h>

#include <QTextEdit>

#include <cmath>

using namespace OcrConfirmedDialogPrivate;

void OcrConfirmedDialog::clearOcrObject()
{
    if (!m_ocr)
        return;
    m_ocr->disconnect(this);
    m_ocr->cancel();
    m_ocr->deleteLater();
    m_ocr = nullptr;
}

ZorOcr::OcrLanguageInfo OcrConfirmedDialog::recognitionLanguage(const QString &code)
{
    ZorOcr::LanguageConfig *config = ZorOcr::LanguageConfig::getInstance();
    if (!config)
        return ZorOcr::OcrLanguageInfo();
    const ZorOcr::OcrLanguageInfo chosen = config->getLanguageInfo(code);
    return !code.isEmpty() && chosen.isDownloaded() ? chosen : config->getDefaultLanguageInfo();
}

void OcrConfirmedDialog::submitOcr(const ZorOcr::OcrLanguageInfo &info)
{
    if (m_speech)
        m_speech->stop();
    clearOcrObject();
    m_recognitionFinished = false;
    ZorOcr::ZorOcrParams params;
    params.detParams.modelPath = info.detModelFilePath;
    params.recParams.modelPath = info.recModelFilePath;
    params.lang = info.languageCode;
    // The request shares the picture's pixels: nothing here changes them.
    m_ocr = new ZorOcr::ZorOcrObject(m_param.image, params, ZorOcr::DetLayoutRec, this);
    connect(m_ocr, &ZorOcr::ZorOcrObject::sigZorOcrRecFinished, this, &OcrConfirmedDialog::onZorOcrFinished);
    connect(m_ocr, &ZorOcr::ZorOcrObject::sigError, this, &OcrConfirmedDialog::onZorOcrError);
    m_language = info;
    m_languageCode = info.languageCode;
}

void OcrConfirmedDialog::showOcrStarted()
{
    updateLanguageButtonText();
    m_frame->showLoading();
    if (m_ocr && m_ocr->hasError())
        onZorOcrError(m_ocr->getError());
}

void OcrConfirmedDialog::startOcr(const ZorOcr::OcrLanguageInfo &info)
{
    submitOcr(info);
    showOcrStarted();
}

void OcrConfirmedDialog::onZorOcrFinished()
{
    auto *sender = qobject_cast<ZorOcr::ZorOcrObject *>(QObject::sender());
    if (!sender)
        return;
    if (sender != m_ocr) {
        sender->deleteLater();
        return;
    }
    m_recognitionFinished = true;
    m_param.ocrResult = m_ocr->getLayoutResult();
    m_ocr->disconnect(this);
    m_ocr->deleteLater();
    m_ocr = nullptr;
    if (!m_param.directCopy) {
        const double ratio = getPixelRatio(frameGeometry().center());
        if (std::abs(ratio - m_frame->pixelRatio()) >= 0.01)
            m_frame->onPixelRatioChanged(ratio);
    }
    setOcrResult(m_param.ocrResult);
    emit sigRecognitionFinished(m_param.ocrResult);
    if (LocalStorage.get(QStringLiteral("Ocr.CloseSourcePinAfterRecognition"), false).toBool())
        emit sigCloseSourcePinRequested();
    if (m_param.directCopy) {
        m_textHandled = true;
        copyCurrentTextToClipboard();
        accept();
    }
}

void OcrConfirmedDialog::onZorOcrError(const ZorOcr::ZorOcrError &error)
{
    auto *sender = qobject_cast<ZorOcr::ZorOcrObject *>(QObject::sender());
    if (sender && sender != m_ocr) {
        sender->deleteLater();
        return;
    }
    if (!m_ocr)
        return;
    qWarning().noquote() << "[OcrConfirmedDialog::onZorOcrError] OCR failed:" << error.toString();
    ZorTrack::instance()->trackFailure(QStringLiteral("ocr"), QStringLiteral("recognition_failed"),
                                       QStringLiteral("recognize"));
    clearOcrObject();
    showNoTextDetectedToast();
    if (m_param.directCopy)
        reject();
    else
        m_frame->showContent();
}

void OcrConfirmedDialog::setOcrResult(const ZorOcr::TextBlockList &result)
{
    m_param.ocrResult = result;
    QString text = result.getText(ZorOcr::LayoutType(m_layoutType), ZorOcr::PunctuationType(m_punctuationType),
                                  ZorOcr::VerticalReadingOrder(m_verticalReadingOrder));
    if (m_removeSpaces)
        text = OcrTextHighlightMatcher::removeHorizontalSpaces(text);
    m_textEdit->setPlainText(text);
    updateImageTextSelection(result);
    m_frame->showContent();
}

void OcrConfirmedDialog::updateImageTextSelection(const ZorOcr::TextBlockList &result)
{
    ZorImageView *view = m_frame->originalImageView();
    if (!view)
        return;
    m_matcher.clear();
    ZorImageView::TextSelectionData data;
    double scale = 1;
    if (!result.logicalCoordinates && m_param.image.devicePixelRatio() > 1)
        scale = 1 / m_param.image.devicePixelRatio();
    int lineCounter = 0;
    for (int b = 0; b < result.blocks.size(); ++b) {
        const QList<ZorOcr::TextLine> lines = result.blocks[b].getTextLinesInReadingOrder(
            ZorOcr::VerticalReadingOrder(m_verticalReadingOrder));
        for (const ZorOcr::TextLine &line : lines) {
            const ZorOcr::RotatedRectF box = line.box.toRotatedRect();
            const int n = line.text.size();
            if (n == 0 || line.leftPos.size() != n || line.rightPos.size() != n || box.rect.width() <= 0
                || box.rect.height() <= 0)
                continue;
            if (!data.text.isEmpty())
                data.text.append(QLatin1Char('\n'));
            const int start = data.text.size();
            data.text.append(line.text);
            const int lineIndex = lineCounter++;
            const double w = box.rect.width() * scale;
            const double h = box.rect.height() * scale;
            QTransform transform;
            transform.translate(box.rect.x() * scale + w / 2, box.rect.y() * scale + h / 2);
            transform.rotate(box.angle);
            transform.translate(-w / 2, -h / 2);
            for (int i = 0; i < n; ++i) {
                const double left = line.leftPos[i] * scale;
                const double right = line.rightPos[i] * scale;
                int characterIndex = -1;
                if (right > left) {
                    TextSelectionRegion region;
                    region.rect = QRectF(left, 0, right - left, h);
                    region.transform = transform;
                    region.polygon = transform.map(QPolygonF(region.rect));
                    region.textIndex = start + i;
                    region.lineIndex = lineIndex;
                    region.blockIndex = b;
                    characterIndex = data.regions.size();
                    data.regions.append(region);
                }
                m_matcher.addCharacter(line.text[i], characterIndex, lineIndex, b);
            }
        }
    }
    data.lineCount = lineCounter;
    view->setTextSelectionData(data);
}

void OcrConfirmedDialog::updateSelectedTextHighlight()
{
    ZorImageView *view = m_frame->originalImageView();
    if (!view || !m_textEdit)
        return;
    const QTextCursor cursor = m_textEdit->textCursor();
    const QString selected = cursor.hasSelection() ? cursor.selectedText() : QString();
    view->setTextHighlightedCharacters(m_matcher.match(selected, ZorOcr::LayoutType(m_layoutType), m_removeSpaces));
}
