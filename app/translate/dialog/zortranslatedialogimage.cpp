// The translation window's image mode: recognising the image segment by
// segment, the image request, and the translated image beside the texts.

#include "zorimagetranslateresultwidget.h"
#include "zorsplitimage.h"
#include "zortranslatedialog.h"
#include "zortranslatedialogwidgets.h"
#include "zortranslaterecognizer.h"
#include "zortranslatesegmentblocks.h"
#include "zortranslatev3.h"

#include <ocrlanguageconfig.h>
#include <zordialogutils.h>
#include <zoriconbutton.h>
#include <zortoastsmessage.h>

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDebug>
#include <QLabel>
#include <QSplitter>
#include <QTextEdit>

namespace {

const char kImageEndpoint[] = "TranslateImageAI";
constexpr int kSegmentLength = 4000;
constexpr double kSegmentCutRatio = 0.05;

} // namespace

void ConfigureImageToTextParams(ZorTranslateDialog::ImageParams &params)
{
    const ZorOcr::OcrLanguageInfo info = getOcrLanguageInfo();
    params.ocrParams.detParams.modelPath = info.detModelFilePath;
    params.ocrParams.recParams.modelPath = info.recModelFilePath;
    params.ocrParams.lang = info.languageCode;
}

QVector<QImage> ZorTranslateDialog::splitImageIntoSegments(const QImage &image)
{
    if (image.isNull())
        return {};
    if (image.height() < kSegmentLength)
        return {image};
    const QVector<QImage> strips = SplitImage(image, SplitDirection::Vertical, kSegmentLength, kSegmentCutRatio);
    return strips.isEmpty() ? QVector<QImage>{image} : strips;
}

void ZorTranslateDialog::buildImageSection(QSplitter *splitter)
{
    const double r = m_pixelRatio;
    m_imageTranslationSection = new QWidget;
    m_imageTranslationSection->setObjectName(QStringLiteral("imageTranslationSection"));
    m_imageTranslationSection->setAttribute(Qt::WA_StyledBackground);
    m_imageTranslationSection->setMinimumWidth(nearestPixels(300 * r));
    auto *sectionLayout = new QVBoxLayout(m_imageTranslationSection);
    const int margin = nearestPixels(1 * r);
    sectionLayout->setContentsMargins(margin, margin, margin, margin);
    sectionLayout->setSpacing(0);

    auto *preview = new QWidget(m_imageTranslationSection);
    preview->setObjectName(QStringLiteral("imageTranslationPreview"));
    preview->setAttribute(Qt::WA_StyledBackground);
    preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *previewLayout = new QGridLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(0);
    m_imageResultView = new ImageTranslateResultWidget(preview);
    m_imageResultView->setFont(m_translatedTextEdit->font());
    m_imageResultView->setPixelRatio(r);
    m_imageResultView->setSourceImage(m_sourceImage);
    previewLayout->addWidget(m_imageResultView, 0, 0);
    sectionLayout->addWidget(preview, 1);

    auto *toolbar = new QWidget(m_imageTranslationSection);
    toolbar->setObjectName(QStringLiteral("imageTranslationToolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground);
    toolbar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *toolbarLayout = new QHBoxLayout(toolbar);
    const int toolbarMargin = nearestPixels(16 * r);
    toolbarLayout->setContentsMargins(toolbarMargin, toolbarMargin, toolbarMargin, toolbarMargin);
    toolbarLayout->setSpacing(nearestPixels(16 * r));
    m_imageTranslationCopyButton = makeIconButton(QStringLiteral("imageTranslationCopyButton"), 0xE607,
                                                  tr("Copy image"));
    m_imageTranslationZoomInButton = makeIconButton(QStringLiteral("imageTranslationZoomInButton"), 0xE6D0,
                                                    tr("Zoom in"));
    m_imageTranslationZoomOutButton = makeIconButton(QStringLiteral("imageTranslationZoomOutButton"), 0xE6D2,
                                                     tr("Zoom out"));
    m_imageTranslationZoomLabel = new QLabel(toolbar);
    m_imageTranslationZoomLabel->setObjectName(QStringLiteral("imageTranslationZoomLabel"));
    m_imageTranslationZoomLabel->setAlignment(Qt::AlignCenter);
    m_imageTranslationZoomLabel->setFixedSize(nearestPixels(64 * r), nearestPixels(24 * r));
    toolbarLayout->addWidget(m_imageTranslationCopyButton);
    toolbarLayout->addWidget(m_imageTranslationZoomInButton);
    toolbarLayout->addWidget(m_imageTranslationZoomOutButton);
    toolbarLayout->addWidget(m_imageTranslationZoomLabel);
    toolbarLayout->addStretch();
    sectionLayout->addWidget(toolbar);
    splitter->addWidget(m_imageTranslationSection);

    connect(m_imageTranslationCopyButton, &QAbstractButton::clicked, this, &ZorTranslateDialog::onImageCopyClicked);
    buildImageSectionControls(preview, toolbar);
    connect(m_imageResultView, &ZorImageView::sigSelectedTextCopied, this, [] {
        ZorToastsMessage::Params toast;
        toast.type = ZorToastsMessage::Success;
        toast.message = tr("Copied");
        ZorToastsMessage::showMessage(toast);
    });
}

void ZorTranslateDialog::onImageCopyClicked()
{
    if (!m_imageResultView)
        return;
    const QImage image = m_imageResultView->renderResultImage();
    if (image.isNull())
        return;
    QApplication::clipboard()->setImage(image);
    ZorToastsMessage::Params toast;
    toast.type = ZorToastsMessage::Success;
    toast.message = tr("Copied");
    ZorToastsMessage::showMessage(toast);
}

// ------------------------------------------------------------ recognition

bool ZorTranslateDialog::acceptSourceImageSize()
{
    if (validateImageForTranslation(m_sourceImage, this))
        return true;
    emit sigTranslateError(tr("The current image size is not supported for translation."));
    close();
    return false;
}

void ZorTranslateDialog::startImageTranslation()
{
    if (m_sourceImage.isNull()) {
        onTranslateError(tr("Source image is empty"));
        return;
    }
    if (!acceptSourceImageSize())
        return;
    if (m_ocrParams.detParams.modelPath.isEmpty() || m_ocrParams.recParams.modelPath.isEmpty()) {
        onTranslateError(tr("OCR model is not available for image translation."));
        return;
    }
    if (m_recognizer)
        m_recognizer->deleteLater();
    m_recognizer = nullptr;
    m_imageSegments = splitImageIntoSegments(m_sourceImage);
    m_segmentOffsets.clear();
    int offset = 0;
    for (const QImage &segment : qAsConst(m_imageSegments)) {
        m_segmentOffsets.append(offset);
        offset += segment.height();
    }
    m_translationBlocks = QJsonArray();
    m_currentSegment = -1;
    qInfo().noquote() << QStringLiteral("[ZorTranslateDialog::startImageTranslation] Recognising size=%1x%2 segments=%3")
                             .arg(m_sourceImage.width())
                             .arg(m_sourceImage.height())
                             .arg(m_imageSegments.size());
    recognizeNextSegment();
}

void ZorTranslateDialog::recognizeNextSegment()
{
    ++m_currentSegment;
    if (m_currentSegment >= m_imageSegments.size()) {
        m_recognizer = nullptr;
        m_imageSegments.clear();
        m_segmentOffsets.clear();
        m_currentSegment = -1;
        sendImageTranslationRequest(false);
        return;
    }
    m_recognizer = TranslateSegmentRecognizer::create(m_imageSegments.at(m_currentSegment), m_ocrParams, this);
    connect(m_recognizer, &TranslateSegmentRecognizer::sigFinished, this, &ZorTranslateDialog::onSegmentRecognized);
    connect(m_recognizer, &TranslateSegmentRecognizer::sigFailed, this,
            &ZorTranslateDialog::onSegmentRecognitionError);
}

void ZorTranslateDialog::onSegmentRecognized()
{
    if (!m_recognizer || m_currentSegment < 0)
        return;
    const double ratio = std::max(m_sourceImage.devicePixelRatio(), 1.0);
    const QJsonArray objects =
        segmentBlockObjects(m_recognizer->blocks(), m_imageSegments.at(m_currentSegment), m_currentSegment,
                            m_segmentOffsets.at(m_currentSegment), ratio);
    for (const QJsonValue &object : objects)
        m_translationBlocks.append(object);
    m_recognizer->deleteLater();
    m_recognizer = nullptr;
    recognizeNextSegment();
}

void ZorTranslateDialog::onSegmentRecognitionError(const QString &errorText)
{
    if (m_recognizer)
        m_recognizer->deleteLater();
    m_recognizer = nullptr;
    m_imageSegments.clear();
    m_segmentOffsets.clear();
    m_currentSegment = -1;
    onTranslateError(errorText);
}

// ---------------------------------------------------------------- request

void ZorTranslateDialog::sendImageTranslationRequest(bool omitFallbackLanguage)
{
    if (m_sourceImage.isNull()) {
        onTranslateError(tr("Source image is empty"));
        return;
    }
    if (!acceptSourceImageSize())
        return;
    const TranslateV3::ImageRequest request = TranslateV3::buildImageRequest(m_translationBlocks);
    if (!request.error.isEmpty()) {
        onTranslateError(request.error);
        return;
    }
    if (request.items.isEmpty()) {
        onTranslateError(tr("No text regions were detected in the image."));
        return;
    }
    m_translationBlocks = request.blocks;
    const QString backup = omitFallbackLanguage ? QString() : m_fallbackLanguage;
    sendTranslationRequest(QLatin1String(kImageEndpoint),
                           TranslateV3::imageRequestBody(request.items, currentSourceLanguage(), m_targetLanguage,
                                                         backup),
                           TranslateV3::imageRequestTimeout(request.items.size()));
}

void ZorTranslateDialog::sendTranslationRequest(const QString &endpoint, const QByteArray &body, int timeoutMs)
{
    m_retryAllowed = false;
    m_lastRequestEndpoint = endpoint;
    m_lastRequestBody = body;
    m_lastRequestTimeout = timeoutMs;
    m_lastRequestImageText = m_retranslatingImageText;
    sendLastRequest();
}

// ----------------------------------------------------------------- result

void ZorTranslateDialog::showImageResult(const QJsonObject &merged)
{
    if (!m_imageResultView)
        return;
    m_imageResultView->setTranslationResult(merged);
}
