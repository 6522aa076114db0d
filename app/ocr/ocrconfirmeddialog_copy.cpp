// The text recognition window: copying the text and the image, the
// direct copy, and the toasts that tell of it.

#include "ocrconfirmeddialog.h"

#include "recognitionwindowframe.h"

#include <zorimageview.h>
#include <zorlocalstorage.h>
#include <zormsgbox.h>
#include <zortoastsmessage.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

namespace {

// A toast whose manual close asks once whether to keep showing it.
void showToastWithQuestion(const QString &showKey, const QString &dontAskKey, ZorToastsMessage::MessageType type,
                           const QString &text, const QString &question)
{
    if (!LocalStorage.get(showKey, true).toBool())
        return;
    ZorToastsMessage::Params params;
    params.type = type;
    params.message = text;
    params.duration = 3000;
    params.showCloseButton = true;
    ZorToastsMessage *toast = ZorToastsMessage::showMessage(params);
    QObject::connect(toast, &ZorToastsMessage::sigMessageManuallyClosed, qApp, [showKey, dontAskKey, question] {
        if (LocalStorage.get(dontAskKey, false).toBool())
            return;
        QTimer::singleShot(100, qApp, [showKey, dontAskKey, question] {
            ZorMsgBox box;
            box.setTitle(QObject::tr("Tip"));
            box.setMessage(question);
            box.setButton(ZorMsgBox::Cancel, QObject::tr("Continue to show"));
            box.setButton(ZorMsgBox::Confirm, QObject::tr("Don't show again"), ZorMsgBox::Danger);
            box.setNotAskAgainVisible(true);
            box.setNotAskAgainText(QObject::tr("Don't ask again"));
            const bool accepted = box.exec() == QDialog::Accepted;
            LocalStorage.set(showKey, !accepted);
            if (box.isNotAskAgainChecked())
                LocalStorage.set(dontAskKey, true);
        });
    });
}

} // namespace

QString OcrConfirmedDialog::getText() const
{
    if (!m_textEdit)
        return QString();
    const QTextCursor cursor = m_textEdit->textCursor();
    if (!cursor.hasSelection())
        return m_textEdit->toPlainText();
    QString text = cursor.selectedText();
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    return text;
}

bool OcrConfirmedDialog::copyCurrentTextToClipboard()
{
    const QString text = getText();
    if (text.isEmpty()) {
        showNoTextDetectedToast();
        return false;
    }
    QApplication::clipboard()->setText(text);
    showCopySuccessToast();
    return true;
}

void OcrConfirmedDialog::finishText()
{
    if (m_textHandled)
        return;
    m_textHandled = true;
    if (m_copyTextOnClose)
        copyCurrentTextToClipboard();
}

void OcrConfirmedDialog::copyTextBeforeClose()
{
    finishText();
}

void OcrConfirmedDialog::copyOriginalImageToClipboard()
{
    const QImage image = m_frame->originalImageView()->image();
    if (image.isNull())
        return;
    QApplication::clipboard()->setImage(image);
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Success;
    params.message = tr("Copied to clipboard successfully");
    params.duration = 1500;
    ZorToastsMessage::showMessage(params, this);
}

bool OcrConfirmedDialog::isDirectCopyNextTime() const
{
    return m_copyDirectly && m_copyDirectly->isChecked();
}

void OcrConfirmedDialog::onBtnCopyClick()
{
    m_textHandled = true;
    copyCurrentTextToClipboard();
    accept();
}

void OcrConfirmedDialog::handleCopyShortcut()
{
    const bool selection = m_textEdit->textCursor().hasSelection();
    copyCurrentTextToClipboard();
    if (selection ? m_closeAfterCopySelected : m_closeAfterCopyAll) {
        m_textHandled = true;
        accept();
    }
}

void OcrConfirmedDialog::finishDirectCopy(DirectResult result)
{
    if (m_directResult != DirectResult::Pending)
        return;
    m_directResult = result;
    emit sigDirectCopyFinished();
}

void OcrConfirmedDialog::showCopySuccessToast()
{
    showToastWithQuestion(QStringLiteral("Ocr.SuccessToast.ShowToast"), QStringLiteral("Ocr.SuccessToast.DontAskAgain"),
                          ZorToastsMessage::Success, tr("Text copied successfully"),
                          tr("Do you want to stop showing text copy success notifications in the future?"));
}

void OcrConfirmedDialog::showNoTextDetectedToast()
{
    showToastWithQuestion(QStringLiteral("Ocr.NoTextToast.ShowToast"), QStringLiteral("Ocr.NoTextToast.DontAskAgain"),
                          ZorToastsMessage::Warning, tr("No text detected"),
                          tr("Do you want to stop showing notifications when no text is detected?"));
}
