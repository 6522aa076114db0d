// The translation window: reading the panes aloud and saving the speech.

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

// ----------------------------------------------------------------- speech

QString ZorTranslateDialog::speechLanguage(TranslateSpeech::Side side) const
{
    if (side == TranslateSpeech::SourceSide) {
        const QString detected = m_translationJson.value(QStringLiteral("srcLang")).toString();
        const QString chosen = currentSourceLanguage();
        return chosen != QLatin1String("auto") || detected.isEmpty() ? chosen : detected;
    }
    const QString translated = m_translationJson.value(QStringLiteral("dstLang")).toString();
    return translated.isEmpty() ? m_targetLanguage : translated;
}

void ZorTranslateDialog::speak(TranslateSpeech::Side side)
{
    const QTextEdit *edit = side == TranslateSpeech::SourceSide ? m_sourceTextEdit : m_translatedTextEdit;
    const QString text = ZorRichTextBudget::givenText(edit).trimmed();
    if (text.isEmpty())
        return;
    m_speech->speak(side, text, speechLanguage(side));
}

void ZorTranslateDialog::saveSpeech(TranslateSpeech::Side side)
{
    const QTextEdit *edit = side == TranslateSpeech::SourceSide ? m_sourceTextEdit : m_translatedTextEdit;
    const QString text = ZorRichTextBudget::givenText(edit).trimmed();
    if (text.isEmpty())
        return;
    QPointer<ZorTranslateDialog> guard(this);
    QString filter;
    const QString proposed = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                                 .filePath(TranslateSpeechSave::proposedFileName(side));
    const QString answer = GetSaveFileNameByDialog(this, tr("Save Speech Audio"), proposed,
                                                   TranslateSpeechSave::filter(), &filter, QFileDialog::Options(), true);
    if (answer.isEmpty() || !guard)
        return;
    const bool mp3 = TranslateSpeechSave::wantsMp3(filter, answer);
    m_speech->save(side, text, speechLanguage(side), ZorSpeechAudioUtils::NormalizeOutputPath(answer, mp3));
}

void ZorTranslateDialog::onSourceTTSClicked()
{
    speak(TranslateSpeech::SourceSide);
}

void ZorTranslateDialog::onTranslatedTTSClicked()
{
    speak(TranslateSpeech::TranslatedSide);
}

void ZorTranslateDialog::onSourceTTSDownloadClicked()
{
    saveSpeech(TranslateSpeech::SourceSide);
}

void ZorTranslateDialog::onTranslatedTTSDownloadClicked()
{
    saveSpeech(TranslateSpeech::TranslatedSide);
}

void ZorTranslateDialog::onTTSError(const QString &errorString)
{
    updateTTSButtonStates();
    const TranslateFailure failure = TranslateFailure::forSpeech(errorString);
    ZorMsgBox box(this);
    qWarning().noquote() << "[ZorTranslateDialog::onTTSError]" << errorString;
    box.setTitle(TranslateSpeechSave::errorTitle());
    box.setMessage(failure.message);
    if (failure.offerSignIn) {
        box.setButton(ZorMsgBox::Cancel, tr("Close"));
        box.setButton(ZorMsgBox::Confirm, tr("Sign in"), ZorMsgBox::Main);
    } else {
        box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    }
    const int answer = box.exec();
    if (failure.offerSignIn && answer == QDialog::Accepted && !box.isCancelButtonClicked())
        openSignIn();
}

void ZorTranslateDialog::onSpeechSaveFailed(const QString &errorText)
{
    updateTTSButtonStates();
    qWarning().noquote() << "[ZorTranslateDialog::finishTTSDownload]" << errorText;
    ZorMsgBox box(this);
    box.setTitle(TranslateSpeechSave::saveFailedTitle());
    box.setMessage(TranslateSpeechSave::saveFailedMessage());
    box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    box.exec();
}

void ZorTranslateDialog::updateTTSButtonStates()
{
    const TranslateSpeech::Side side = m_speech ? m_speech->side() : TranslateSpeech::NoSide;
    const bool loading = m_speech && m_speech->isLoading();
    const bool playing = m_speech && m_speech->isPlaying();
    const struct
    {
        ZorIconButton *button;
        QAbstractAnimation **pulse;
        TranslateSpeech::Side side;
    } buttons[] = {{m_sourceTTSButton, &m_sourceSpeechPulse, TranslateSpeech::SourceSide},
                   {m_translatedTTSButton, &m_translatedSpeechPulse, TranslateSpeech::TranslatedSide}};
    for (const auto &entry : buttons) {
        const bool active = side == entry.side;
        if (active && loading)
            startTTSButtonPulse(entry.button, entry.pulse);
        else
            stopTTSButtonPulse(entry.button, entry.pulse);
        const bool stopShown = active && (playing || loading);
        entry.button->setIconChar(QChar(stopShown ? 0xE68C : 0xE68A));
        entry.button->setToolTip(stopShown ? tr("Stop") : tr("Speak"));
    }
}
