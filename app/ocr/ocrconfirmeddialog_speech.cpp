// The text recognition window: reading the text aloud, its menu and
// the saved speech audio.

#include "ocrconfirmeddialog.h"

#include "ocrconfirmeddialog_p.h"

#include "ocrspeechjob.h"
#include "recognitionwindowframe.h"
#include "zormonitors.h"
#include "zortranslucency.h"

#include <zorflatbutton.h>
#include <zordialogutils.h>
#include <zoriconbutton.h>
#include <zorspeechaudioutils.h>
#include <zorspeechplayer.h>
#include <zormsgbox.h>
#include <zornetworkreply.h>
#include <zortoastsmessage.h>

#include <QPointer>
#include <QStandardPaths>
#include <QDebug>
#include <QDir>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

namespace {

QString speechUnavailableText()
{
    return QCoreApplication::translate("OcrConfirmedDialog",
                                       "Speech is made by Zorbel's online service, which cannot be reached now. The "
                                       "recognised text is still here to copy.");
}

} // namespace

using namespace OcrConfirmedDialogPrivate;

OcrSpeechJob *OcrConfirmedDialog::ensureSpeechJob()
{
    // Made on first use: most windows never speak, and the media player
    // starts the sound stack.
    if (m_speech)
        return m_speech;
    m_speechPlayer = new ZorMediaSpeechPlayer(this);
    m_speech = new OcrSpeechJob(m_speechPlayer, this);
    connect(m_speech, &OcrSpeechJob::sigStateChanged, this, &OcrConfirmedDialog::updateTTSButtonState);
    connect(m_speech, &OcrSpeechJob::sigError, this, &OcrConfirmedDialog::onTTSError);
    connect(m_speech, &OcrSpeechJob::sigSaved, this, [] { showAudioSavedToast(); });
    connect(m_speech, &OcrSpeechJob::sigSaveFailed, this, [this] {
        ZorMsgBox::warning(this, tr("Audio Error"), tr("Failed to save speech audio"));
    });
    return m_speech;
}

void OcrConfirmedDialog::setupTTSMenu()
{
    m_ttsMenu = new QMenu(m_speakButton);
    m_ttsMenu->setObjectName(QStringLiteral("ocrTTSMenu"));
    m_ttsMenu->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                              | Qt::NoDropShadowWindowHint);
    m_ttsMenu->setAttribute(Qt::WA_ShowWithoutActivating);
    m_ttsMenu->setFocusPolicy(Qt::NoFocus);
    ZorWidget::PrepareThemedMenu(m_ttsMenu, true);
    QAction *download = m_ttsMenu->addAction(tr("Download speech audio"));
    connect(download, &QAction::triggered, this, [this] {
        m_ttsMenu->hide();
        onTTSDownloadClicked();
    });
    m_ttsMenu->installEventFilter(this);
    applyMenuStyleSheets(m_ttsMenu, m_frame->pixelRatio());
    updateTTSButtonState();
}

void OcrConfirmedDialog::updateTTSButtonState()
{
    if (!m_speakButton || !m_textEdit)
        return;
    m_speakButton->setVisible(true);
    m_speakButton->setEnabled(!m_textEdit->toPlainText().trimmed().isEmpty());
    const OcrSpeechJob::State state = m_speech ? m_speech->state() : OcrSpeechJob::State::Idle;
    m_speakButton->setIconChar(QChar(state == OcrSpeechJob::State::Requesting ? 0xE68C : 0xE68A));
    m_speakButton->setPrimary(state != OcrSpeechJob::State::Idle);
    m_speakButton->setToolTip(state == OcrSpeechJob::State::Requesting ? tr("Loading")
                              : state == OcrSpeechJob::State::Playing  ? tr("Stop")
                                                                        : tr("Speak"));
}

QString OcrConfirmedDialog::currentTTSLanguage() const
{
    // "Follow Software" names no language the speech service knows: it
    // speaks the program's.
    for (const QString &code : {m_language.languageCode, m_languageCode}) {
        const QString language = ZorOcr::resolveFollowSoftware(code);
        if (!language.isEmpty())
            return language;
    }
    const QString app = qApp->property("AppLanguage").toString();
    return app.isEmpty() ? QStringLiteral("zh-CN") : app;
}

void OcrConfirmedDialog::onBtnSpeakClick()
{
    if (m_ttsMenu)
        m_ttsMenu->hide();
    if (!m_speakButton || !m_speakButton->isVisible())
        return;
    if (m_speech && m_speech->state() != OcrSpeechJob::State::Idle) {
        m_speech->stop();
        return;
    }
    const QString text = getText().trimmed();
    if (text.isEmpty())
        return;
    if (!OcrSpeechJob::serviceAvailable()) {
        ZorMsgBox::warning(this, tr("Speak"), speechUnavailableText());
        return;
    }
    ensureSpeechJob()->speak(text, currentTTSLanguage());
}

void OcrConfirmedDialog::onTTSDownloadClicked()
{
    const QString text = getText().trimmed();
    if (text.isEmpty())
        return;
    QPointer<OcrConfirmedDialog> guard(this);
    QString filter;
    const QString proposed = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                                 .filePath(QStringLiteral("ocr_speech.mp3"));
    const QString answer = GetSaveFileNameByDialog(this, tr("Save Speech Audio"), proposed,
                                                   tr("MP3 Audio (*.mp3)") + QStringLiteral(";;") + tr("WAV Audio (*.wav)"),
                                                   &filter, QFileDialog::Options(), true);
    if (answer.isEmpty() || !guard)
        return;
    const bool mp3 = filter.contains(QLatin1String("*.mp3")) || answer.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);
    ensureSpeechJob()->download(text, currentTTSLanguage(), ZorSpeechAudioUtils::NormalizeOutputPath(answer, mp3));
}

void OcrConfirmedDialog::onTTSError(const QString &message)
{
    updateTTSButtonState();
    // The reason in the user's words; the service's own wording goes to the log.
    qWarning().noquote() << "[OcrConfirmedDialog::onTTSError]" << message;
    ZorMsgBox::warning(this, tr("Speak"),
                       ZorNetworkReply::isSignInFailure(message)
                           ? tr("Speech is made by Zorbel's online service, which needs you to be signed in to a "
                                "Zorbel account. The recognised text is still here to copy.")
                           : speechUnavailableText());
}

void OcrConfirmedDialog::showAudioSavedToast()
{
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Success;
    params.message = tr("Speech audio saved successfully");
    params.duration = 3000;
    ZorToastsMessage::showMessage(params);
}

bool OcrConfirmedDialog::isTTSMenuHoverActive() const
{
    const QPoint cursor = QCursor::pos();
    if (m_speakButton && QRect(m_speakButton->mapToGlobal(QPoint(0, 0)), m_speakButton->size()).contains(cursor))
        return true;
    return m_ttsMenu && m_ttsMenu->isVisible() && m_ttsMenu->geometry().contains(cursor);
}

void OcrConfirmedDialog::showTTSMenu()
{
    if (!m_speakButton || !m_speakButton->isEnabled() || !m_ttsMenu || m_ttsMenu->isVisible())
        return;
    if (m_speech && m_speech->state() == OcrSpeechJob::State::Requesting)
        return;
    m_ttsMenu->setStyleSheet(QString());
    ZorWidget::PrepareThemedMenu(m_ttsMenu, true);
    applyMenuStyleSheets(m_ttsMenu, m_frame->pixelRatio());
    m_ttsMenu->ensurePolished();
    const QPoint anchor = m_speakButton->mapToGlobal(QPoint(0, m_speakButton->height()));
    const QRect available = ZorMonitors::at(anchor).available;
    const QSize size = m_ttsMenu->sizeHint();
    QPoint pos = anchor;
    if (!available.isEmpty() && size.width() > 0 && size.height() > 0) {
        if (pos.y() + size.height() > available.bottom())
            pos.setY(anchor.y() - size.height());
        if (pos.x() + size.width() > available.right())
            pos.setX(available.right() - size.width() + 1);
        pos.setX(std::max(pos.x(), available.left()));
        if (pos.y() < available.top())
            pos.setY(std::max(available.top(), available.bottom() + 1 - size.height()));
    }
    m_ttsMenu->move(pos);
    m_ttsMenu->show();
    m_ttsMenu->raise();
    scheduleHideTTSMenu();
}

void OcrConfirmedDialog::scheduleHideTTSMenu()
{
    if (!m_ttsMenu || m_ttsMenu->property("ttsHoverCheckPending").toBool())
        return;
    m_ttsMenu->setProperty("ttsHoverCheckPending", true);
    QTimer::singleShot(120, m_ttsMenu, [this] {
        m_ttsMenu->setProperty("ttsHoverCheckPending", false);
        if (!m_ttsMenu->isVisible())
            return;
        if (isTTSMenuHoverActive())
            scheduleHideTTSMenu();
        else
            m_ttsMenu->hide();
    });
}
