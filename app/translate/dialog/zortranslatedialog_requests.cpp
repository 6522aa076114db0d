// The translation window: the text request, its retry and its replies.

#include "zortranslatedialog.h"

#include "zorimagetranslateresultwidget.h"
#include "zorresourcepicture.h"
#include "zortranslatedialogwidgets.h"
#include "zortranslatespeechsave.h"
#include "zortranslaterecognizer.h"
#include "zortranslatelanguage.h"
#include "zortranslatev3.h"
#include "zortranslucency.h"
#include "zorwindowlevel.h"
#include "zorrichtextbudget.h"

#include <confstorage.h>
#include <zorauthapplication.h>
#include <zorbelicon.h>
#include <zordialogutils.h>
#include <zorelidedlabel.h>
#include <zorflatbutton.h>
#include <zoriconbutton.h>
#include <zorlocalstorage.h>
#include <zormsgbox.h>
#include <zornetwork.h>
#include <zornetworkreply.h>
#include <zorpixelratio.h>
#include <zorrotatinglabel.h>
#include <zorspeechaudioutils.h>
#include <zorcombobox.h>
#include <zorstyletheme.h>
#include <zortoastsmessage.h>
#include <zortrack.h>
#include <zorwidgetutils.h>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace {

const char kTextEndpoint[] = "TranslateTextAI";

} // namespace

// --------------------------------------------------------------- requests

void ZorTranslateDialog::startTextTranslation()
{
    const QString text = m_translationJson.value(QStringLiteral("sourceText")).toString();
    if (text.isEmpty()) {
        onTranslateError(tr("Source text is empty"));
        return;
    }
    m_lastRequestEndpoint = QLatin1String(kTextEndpoint);
    m_lastRequestBody = TranslateV3::textRequestBody(text, currentSourceLanguage(), m_targetLanguage,
                                                     m_fallbackLanguage);
    m_lastRequestTimeout = TranslateV3::kTextRequestTimeout;
    m_lastRequestImageText = m_retranslatingImageText;
    m_retryAllowed = false;
    sendLastRequest();
}

void ZorTranslateDialog::sendLastRequest()
{
    if (m_translateReply) {
        m_translateReply->abortAndDeleteLater();
        m_translateReply = nullptr;
    }
    if (m_lastRequestEndpoint.isEmpty() || m_lastRequestBody.isEmpty() || m_lastRequestTimeout <= 0) {
        onTranslateError(tr("Failed to send translation request"));
        return;
    }
    ZorNetwork::PostParams params;
    params.endpoint = m_lastRequestEndpoint;
    params.body = m_lastRequestBody;
    params.timeoutMs = m_lastRequestTimeout;
    params.checkJsonError = true;
    params.retryTransientErrors = true;
    ZorNetworkReply *reply = ZorNetwork::instance()->post(params, this);
    if (!reply) {
        onTranslateError(tr("Failed to send translation request"));
        return;
    }
    m_translateReply = reply;
    m_waitingTextLabel->setText(waitingText());
    // A reply replaced by a newer request reports into nothing.
    connect(reply, &ZorNetworkReply::replyFinished, this, [this, reply](const QByteArray &data) {
        if (reply == m_translateReply)
            onTranslateFinished(data);
    });
    connect(reply, &ZorNetworkReply::replyError, this, [this, reply](const QString &error) {
        if (reply == m_translateReply)
            onTranslationReplyError(reply, error);
    });
}

bool ZorTranslateDialog::canRetryLastRequest() const
{
    return !m_lastRequestEndpoint.isEmpty() && !m_lastRequestBody.isEmpty() && m_lastRequestTimeout > 0;
}

void ZorTranslateDialog::clearLastRequest()
{
    m_lastRequestEndpoint.clear();
    m_lastRequestBody.clear();
    m_lastRequestTimeout = 0;
    m_lastRequestImageText = false;
    m_retryAllowed = false;
}

void ZorTranslateDialog::retryLastTranslation()
{
    m_retranslatingImageText = m_lastRequestImageText;
    showWaitingState();
    m_retryAllowed = false;
    sendLastRequest();
}

void ZorTranslateDialog::onTranslationReplyError(ZorNetworkReply *reply, const QString &errorString)
{
    const bool transient = reply->isRetryableNetworkError() && canRetryLastRequest();
    m_translateReply = nullptr;
    reportFailure(errorString,
                  TranslateFailure::fromReply(errorString, reply->networkError(), reply->httpStatus(), transient,
                                              m_lastRequestTimeout),
                  true);
}

QString ZorTranslateDialog::waitingText() const
{
    const int seconds = (std::max(m_lastRequestTimeout, 0) + 999) / 1000;
    if (seconds <= 0)
        return tr("AI translating, please wait...");
    if (seconds >= 120)
        return tr("AI translating, up to %1 minutes...").arg((seconds + 59) / 60);
    return tr("AI translating, up to %1 seconds...").arg(seconds);
}

void ZorTranslateDialog::cancelWait()
{
    if (m_translateReply) {
        m_translateReply->abortAndDeleteLater();
        m_translateReply = nullptr;
    }
    if (m_recognizer) {
        m_recognizer->deleteLater();
        m_recognizer = nullptr;
        m_imageSegments.clear();
        m_segmentOffsets.clear();
        m_currentSegment = -1;
    }
    trackDialogEvent(QStringLiteral("TranslateDialogCancel"), {});
    reportFailure(QString(), TranslateFailure::cancelled(canRetryLastRequest()), false);
}

void ZorTranslateDialog::openSignIn()
{
    ZorAuth::Application::instance()->openLoginDialog(this, QStringLiteral("translate"));
}

void ZorTranslateDialog::onTranslateFinished(const QByteArray &responseData)
{
    // The window may have been dragged to another screen while it waited.
    const double ratioHere = screenPixelRatioAt(frameGeometry().center());
    if (std::fabs(ratioHere - m_pixelRatio) >= 0.01)
        adaptToPixelRatio(ratioHere);
    m_translateReply = nullptr;
    const QJsonDocument document = QJsonDocument::fromJson(responseData);
    if (!document.isObject()) {
        reportFailure(tr("Invalid response format"), TranslateFailure::unreadableAnswer(), true);
        return;
    }
    QJsonObject response = document.object();
    if (m_retranslatingImageText) {
        showRetranslatedImageText(response);
        return;
    }
    if (m_imageMode) {
        QString error;
        if (!TranslateV3::validateV3Response(response, m_translationBlocks, &error)) {
            reportFailure(tr("Invalid V3 translation response: %1").arg(error), TranslateFailure::unreadableAnswer(),
                          true);
            return;
        }
        response = TranslateV3::mergeV3Response(response, m_translationBlocks);
        // Later language changes send the recognised texts, not the patches.
        m_translationBlocks = TranslateV3::blocksAfterResult(response.value(QStringLiteral("blocks")).toArray(),
                                                             m_translationBlocks);
    }
    if (!m_imageMode && response.value(QStringLiteral("translatedText")).toString().isEmpty()
        && response.value(QStringLiteral("result")).toString().isEmpty()) {
        // An answer without the text is no translation, whatever else it holds.
        reportFailure(tr("The answer holds no translated text"), TranslateFailure::emptyAnswer(), true);
        return;
    }
    const QString dstLang = response.value(QStringLiteral("dstLang")).toString();
    selectShownTargetLanguage(dstLang);
    response.insert(QStringLiteral("sourceLang"), currentSourceLanguage());
    response.insert(QStringLiteral("targetLang"), m_targetLanguage);
    if (!m_fallbackLanguage.isEmpty())
        response.insert(QStringLiteral("backupLang"), m_fallbackLanguage);
    if (response.contains(QStringLiteral("ocrText")))
        response.insert(QStringLiteral("sourceText"), response.value(QStringLiteral("ocrText")).toString());
    else if (m_translationJson.contains(QStringLiteral("sourceText")))
        response.insert(QStringLiteral("sourceText"), m_translationJson.value(QStringLiteral("sourceText")));
    m_translationJson = response;
    trackDialogEvent(QStringLiteral("TranslateDialogSuccess"),
                     {{QStringLiteral("SourceLang"), response.value(QStringLiteral("srcLang")).toString()},
                      {QStringLiteral("TargetLang"), dstLang}});
    showTranslationResult(response);
    if (m_imageMode)
        showImageResult(response);
    leaveWaitingState();
    clearLastRequest();
    emit sigTranslateFinished(m_translationJson);
    requestSourcePinCloseIfWanted();
}

void ZorTranslateDialog::selectShownTargetLanguage(const QString &dstLang)
{
    if (dstLang.isEmpty())
        return;
    const int index = m_targetLanguageComboBox->findData(dstLang);
    if (index >= 0) {
        const QSignalBlocker blocker(m_targetLanguageComboBox);
        m_targetLanguageComboBox->setCurrentIndex(index);
    }
}

void ZorTranslateDialog::showRetranslatedImageText(const QJsonObject &response)
{
    m_retranslatingImageText = false;
    QString translation = response.value(QStringLiteral("result")).toString();
    if (!response.value(QStringLiteral("result")).isString())
        translation = response.value(QStringLiteral("translatedText")).toString();
    if (translation.isEmpty()) {
        reportFailure(tr("Translation result is empty"), TranslateFailure::emptyAnswer(), true);
        return;
    }
    m_translationJson.insert(QStringLiteral("sourceText"), ZorRichTextBudget::givenText(m_sourceTextEdit));
    m_translationJson.insert(QStringLiteral("translatedText"), translation);
    m_translationJson.insert(QStringLiteral("sourceLang"), currentSourceLanguage());
    m_translationJson.insert(QStringLiteral("targetLang"), m_targetLanguage);
    for (const QString &key : {QStringLiteral("srcLang"), QStringLiteral("dstLang")}) {
        if (response.contains(key))
            m_translationJson.insert(key, response.value(key));
    }
    showTranslationResult(m_translationJson);
    leaveWaitingState();
    clearLastRequest();
    emit sigTranslateFinished(m_translationJson);
    requestSourcePinCloseIfWanted();
}

void ZorTranslateDialog::requestSourcePinCloseIfWanted()
{
    if (LocalStorage.get(QStringLiteral("Translate.CloseSourcePinAfterTranslation"), false).toBool())
        emit sigCloseSourcePinRequested();
}
