// The translation window: showing the result, the error pages and the
// character counts.

#include "zortranslatedialog.h"

#include "zorimagetranslateresultwidget.h"
#include "zorresourcepicture.h"
#include "zorrichtextbudget.h"
#include "zortranslatedialogwidgets.h"
#include "zortranslatespeechsave.h"
#include "zortranslaterecognizer.h"
#include "zortranslatelanguage.h"
#include "zortranslatev3.h"
#include "zortranslucency.h"
#include "zorwindowlevel.h"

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

// Characters as a reader counts them: an emoji or other surrogate pair is one.
int characterCount(const QString &text)
{
    return text.toUcs4().size();
}

} // namespace

// ---------------------------------------------------------------- results

void ZorTranslateDialog::showTranslationResult(const QJsonObject &result)
{
    m_waitingFrame->hide();
    m_errorWidget->hide();
    m_errorBar->hide();
    m_contentWidget->show();
    m_resultShown = true;
    updateAutoDetectLabel(result.value(QStringLiteral("srcLang")).toString());
    if (result.contains(QStringLiteral("sourceText"))) {
        const QSignalBlocker blocker(m_sourceTextEdit);
        ZorRichTextBudget::setShownText(m_sourceTextEdit, result.value(QStringLiteral("sourceText")).toString());
    }
    m_lastTranslatedText = ZorRichTextBudget::givenText(m_sourceTextEdit);
    m_translationJson.insert(QStringLiteral("sourceText"), m_lastTranslatedText);
    // The service's words: shown with few marks on each character, copied,
    // counted and spoken as they came.
    ZorRichTextBudget::setShownText(m_translatedTextEdit,
                                       result.value(result.contains(QStringLiteral("translatedText"))
                                                        ? QStringLiteral("translatedText")
                                                        : QStringLiteral("result"))
                                           .toString());
    updateCharacterCounts();
    updateRetranslateMask();
    loadShowOriginalTextSetting();
    applyShowOriginalText(m_showOriginalText);
    if (m_displayModeComboBox)
        onDisplayModeChanged(m_displayModeComboBox->currentData().toInt());
    if (m_imageMode && m_imageResultView) {
        // The image is fitted once the window has its content size; a pin's
        // stored result shown before the window is waits for the show.
        if (m_mode == RecognisedTextMode && !isVisible())
            m_fitImageOnShow = true;
        else
            QTimer::singleShot(0, this, &ZorTranslateDialog::fitImageAfterResult);
    }

    for (ZorIconButton *thumb : {m_thumbsUpButton, m_thumbsDownButton}) {
        thumb->setAutoExclusive(false);
        thumb->setChecked(false);
        thumb->setAutoExclusive(true);
        thumb->setEnabled(false);
    }
    m_ratingWidget->hide();
    m_ratingWidget->setGraphicsEffect(nullptr);

    if (!ZorRichTextBudget::givenText(m_sourceTextEdit).isEmpty()) {
        m_sourceTTSButton->setEnabled(true);
        m_sourceCopyButton->setEnabled(true);
    }
    if (!m_translatedTextEdit->toPlainText().isEmpty()) {
        m_translatedTTSButton->setEnabled(true);
        m_translatedCopyButton->setEnabled(true);
        m_ratingWidget->show();
        m_thumbsUpButton->setEnabled(true);
        m_thumbsDownButton->setEnabled(true);
    }
    const QString srcLang = result.value(QStringLiteral("srcLang")).toString();
    const QString dstLang = result.value(QStringLiteral("dstLang")).toString();
    const QString targetLang = result.value(QStringLiteral("targetLang")).toString();
    if (!srcLang.isEmpty() && !dstLang.isEmpty() && !targetLang.isEmpty() && isSameTranslateLanguage(srcLang, targetLang)
        && !isSameTranslateLanguage(dstLang, targetLang)
        && !LocalStorage.get(QStringLiteral("Translate.FallbackLanguageNoAsk"), false).toBool()) {
        QTimer::singleShot(100, this, [this, srcLang, dstLang] { showFallbackLanguageTip(srcLang, dstLang); });
    }
}

void ZorTranslateDialog::showFallbackLanguageTip(const QString &detected, const QString &fallback)
{
    ZorMsgBox box;
    box.setTitle(tr("Tip"));
    box.setMessage(tr("Detected that the source language (%1) is the same as the target language. \nIt has been "
                      "translated to the fallback language (%2) for you.\n\nYou can set the fallback language in "
                      "the settings page.")
                       .arg(getTranslateLanguageString(detected), getTranslateLanguageString(fallback)));
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(tr("Don't remind again"));
    box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    box.exec();
    if (box.isNotAskAgainChecked()) {
        LocalStorage.set(QStringLiteral("Translate.FallbackLanguageNoAsk"), true);
        LocalStorage.save();
    }
}

void ZorTranslateDialog::onTranslateError(const QString &errorString)
{
    reportFailure(errorString, TranslateFailure::local(errorString, m_retryAllowed), true);
}

void ZorTranslateDialog::reportFailure(const QString &errorString, const TranslateFailure &failure, bool notifyOwner)
{
    if (notifyOwner)
        qWarning().noquote() << "[ZorTranslateDialog::reportFailure]" << errorString;
    m_retranslatingImageText = false;
    const bool retryable = failure.offerRetry && canRetryLastRequest();
    if (notifyOwner)
        ZorTrack::instance()->trackFailure(QStringLiteral("translation"), QStringLiteral("request_failed"),
                                           QStringLiteral("translate"));
    m_retryAllowed = false;
    if (!retryable)
        clearLastRequest();
    m_translateReply = nullptr;
    TranslateFailure shown = failure;
    shown.offerRetry = retryable;
    leaveWaitingState(retryable);
    // A result already on screen is the user's: the failure goes beside it.
    if (m_resultShown)
        showFailureBesideResult(shown);
    else
        showTranslationError(shown);
    if (notifyOwner)
        emit sigTranslateError(errorString);
}

void ZorTranslateDialog::showFailureBesideResult(const TranslateFailure &failure)
{
    // The message may hold the service's own words: rich only within the budget.
    ZorRichTextBudget::setLabelText(m_errorBarText, failure.message);
    m_errorBarRetryButton->setVisible(failure.offerRetry);
    m_errorBarSignInButton->setVisible(failure.offerSignIn);
    const bool wasShown = m_errorBar->isVisible();
    m_errorBar->show();
    updateRetranslateMask();
    if (m_contentWidget->layout())
        m_contentWidget->layout()->activate();
    if (!wasShown) {
        // The bar comes on top of the panes' room, not out of it.
        const int spacing = m_contentWidget->layout() ? m_contentWidget->layout()->spacing() : 0;
        const int barHeight = m_errorBar->heightForWidth(m_contentWidget->width());
        const int added = (barHeight > 0 ? barHeight : m_errorBar->sizeHint().height()) + spacing;
        resize(width(), std::min(height() + added, screenHeightLimit()));
    }
}

void ZorTranslateDialog::showTranslationError(const TranslateFailure &failure)
{
    // The message may hold the service's own words: rich only within the budget.
    ZorRichTextBudget::setLabelText(m_errorTextLabel, failure.message);
    m_errorTextLabel->adjustSize();
    m_translateRetryButton->setVisible(failure.offerRetry);
    m_errorSignInButton->setVisible(failure.offerSignIn);
    m_waitingFrame->hide();
    m_contentWidget->hide();
    m_errorWidget->show();
    m_errorWidget->layout()->activate();
    adjustSizeToContent();
    if (failure.offerRetry && !m_waitingCentre.isNull())
        moveCentredOnScreen(this, m_waitingCentre);
}

void ZorTranslateDialog::updateCharacterCounts()
{
    m_sourceCharacterCountLabel->setText(QString::number(characterCount(ZorRichTextBudget::givenText(m_sourceTextEdit))));
    m_translatedCharacterCountLabel->setText(
        QString::number(characterCount(ZorRichTextBudget::givenText(m_translatedTextEdit))));
}

void ZorTranslateDialog::updateRetranslateMask()
{
    const bool edited = ZorRichTextBudget::givenText(m_sourceTextEdit) != m_lastTranslatedText
        && !m_translatedTextEdit->toPlainText().isEmpty();
    m_retranslateMaskWidget->setVisible(edited);
    placeRetranslateMask();
}

void ZorTranslateDialog::placeRetranslateMask()
{
    if (!m_retranslateMaskWidget || !m_translatedGroupFrame)
        return;
    m_retranslateMaskWidget->setGeometry(QRect(QPoint(0, 0), m_translatedGroupFrame->size()));
    if (m_retranslateMaskWidget->isVisible())
        m_retranslateMaskWidget->raise();
}
