// The translation window: changing and swapping languages, translating
// again, copying and rating.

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

// --------------------------------------------------------- user controls

void ZorTranslateDialog::onSourceLanguageChanged(int index)
{
    if (index < 0)
        return;
    QString code = m_sourceLanguageComboBox->itemData(index).toString();
    if (code.isEmpty())
        code = QStringLiteral("auto");
    updateAutoDetectLabel(QString());
    const bool textUnchanged = ZorRichTextBudget::givenText(m_sourceTextEdit) == m_lastTranslatedText;
    if (code == m_sourceLanguage && textUnchanged)
        return;
    m_sourceLanguage = code;
    trackDialogEvent(QStringLiteral("TranslateDialogSourceLanguageChange"), {{QStringLiteral("Language"), code}});
    retranslateText(true);
}

void ZorTranslateDialog::onTargetLanguageChanged(int index)
{
    if (index < 0)
        return;
    const QString code = m_targetLanguageComboBox->itemData(index).toString();
    const QString shown = m_translationJson.value(QStringLiteral("dstLang")).toString();
    const bool textUnchanged = ZorRichTextBudget::givenText(m_sourceTextEdit) == m_lastTranslatedText;
    m_targetLanguage = code;
    trackDialogEvent(QStringLiteral("TranslateDialogTargetLanguageChange"), {{QStringLiteral("Language"), code}});
    if (textUnchanged && isSameTranslateLanguage(code, shown))
        return;
    retranslateText(true);
}

void ZorTranslateDialog::swapLanguages()
{
    QString source = currentSourceLanguage();
    if (source == QLatin1String("auto"))
        source = m_translationJson.value(QStringLiteral("srcLang")).toString();
    // Nothing to swap until the service has named the source language.
    if (source.isEmpty() || source == QLatin1String("auto"))
        return;
    const int sourceIndex = m_sourceLanguageComboBox->findData(normalizeTranslateLanguage(m_targetLanguage));
    const int targetIndex = m_targetLanguageComboBox->findData(normalizeTranslateLanguage(source));
    if (sourceIndex < 0 || targetIndex < 0)
        return;
    {
        const QSignalBlocker sourceBlocker(m_sourceLanguageComboBox);
        const QSignalBlocker targetBlocker(m_targetLanguageComboBox);
        m_sourceLanguageComboBox->setCurrentIndex(sourceIndex);
        m_targetLanguageComboBox->setCurrentIndex(targetIndex);
    }
    m_sourceLanguage = m_sourceLanguageComboBox->currentData().toString();
    m_targetLanguage = m_targetLanguageComboBox->currentData().toString();
    updateAutoDetectLabel(QString());
    trackDialogEvent(QStringLiteral("TranslateDialogSwapLanguage"), {});
    retranslateText(true);
}

void ZorTranslateDialog::retranslateText(bool explicitRequest)
{
    m_translationJson.insert(QStringLiteral("sourceText"), ZorRichTextBudget::givenText(m_sourceTextEdit));
    m_sourceLanguage = currentSourceLanguage();
    const QString target = m_targetLanguageComboBox->currentData().toString();
    if (!target.isEmpty())
        m_targetLanguage = target;
    recordSizeForNextResult();
    saveSplitterSizes();
    const QString fallback = m_fallbackLanguage;
    // A language the user picked is meant as it is, without the fallback.
    if (explicitRequest)
        m_fallbackLanguage.clear();
    m_retranslateMaskWidget->hide();
    showWaitingState();
    const bool textEdited = ZorRichTextBudget::givenText(m_sourceTextEdit) != m_lastTranslatedText;
    if (m_imageMode && !textEdited) {
        // Another language for the same image: its recognised blocks again.
        sendImageTranslationRequest(explicitRequest);
    } else {
        m_retranslatingImageText = m_imageMode;
        startTextTranslation();
    }
    m_fallbackLanguage = fallback;
}

void ZorTranslateDialog::onRetranslateButtonClicked()
{
    trackDialogEvent(QStringLiteral("TranslateDialogRetranslate"), {});
    retranslateText(true);
}

void ZorTranslateDialog::onSourceTextChanged()
{
    updateCharacterCounts();
    const bool hasText = !ZorRichTextBudget::givenText(m_sourceTextEdit).isEmpty();
    m_sourceCopyButton->setEnabled(hasText);
    m_sourceTTSButton->setEnabled(hasText);
    updateRetranslateMask();
}

void ZorTranslateDialog::copyPaneText(QTextEdit *edit, const QString &side)
{
    QApplication::clipboard()->setText(ZorRichTextBudget::givenText(edit));
    ZorToastsMessage::Params toast;
    toast.type = ZorToastsMessage::Success;
    toast.message = tr("Copied");
    ZorToastsMessage::showMessage(toast);
    trackDialogEvent(QStringLiteral("TranslateDialogCopy"), {{QStringLiteral("Side"), side}});
}

void ZorTranslateDialog::onSourceCopyClicked()
{
    copyPaneText(m_sourceTextEdit, QStringLiteral("source"));
}

void ZorTranslateDialog::onTranslatedCopyClicked()
{
    copyPaneText(m_translatedTextEdit, QStringLiteral("translated"));
}

void ZorTranslateDialog::onThumbsUpClicked()
{
    trackDialogEvent(QStringLiteral("TranslateDialogRating"), {{QStringLiteral("Rating"), QStringLiteral("good")}});
    fadeOutRating();
}

void ZorTranslateDialog::onThumbsDownClicked()
{
    trackDialogEvent(QStringLiteral("TranslateDialogRating"), {{QStringLiteral("Rating"), QStringLiteral("bad")}});
    fadeOutRating();
}

void ZorTranslateDialog::fadeOutRating()
{
    if (!m_ratingWidget->isVisible())
        return;
    m_thumbsUpButton->setEnabled(false);
    m_thumbsDownButton->setEnabled(false);
    auto *effect = new QGraphicsOpacityEffect(m_ratingWidget);
    effect->setOpacity(1.0);
    m_ratingWidget->setGraphicsEffect(effect);
    if (m_ratingFadeAnimation) {
        m_ratingFadeAnimation->stop();
        delete m_ratingFadeAnimation;
    }
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(1000);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    m_ratingFadeAnimation = fade;
    connect(fade, &QAbstractAnimation::finished, this, [this] {
        m_ratingWidget->hide();
        m_ratingWidget->setGraphicsEffect(nullptr);
    });
    fade->start();
}

QString ZorTranslateDialog::ratingValue() const
{
    if (m_thumbsUpButton && m_thumbsUpButton->isChecked())
        return QStringLiteral("good");
    if (m_thumbsDownButton && m_thumbsDownButton->isChecked())
        return QStringLiteral("bad");
    return QStringLiteral("none");
}

void ZorTranslateDialog::trackDialogEvent(const QString &name, const QJsonObject &properties)
{
    ZorTrack::instance()->trackEvent(name, properties);
}
