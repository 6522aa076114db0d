// The table recognition window: the recognition request and the workbook it
// fills, kept in the window's file.

#include "zortablerecdialog.h"

#include "zorsavefile.h"
#include "zortablerecdialog_p.h"
#include "zortablerecrequest.h"
#include "zortablerecundomanager.h"
#include "zortablerecworkbook.h"

#include <zorfileutils.h>
#include <zorlocalstorage.h>
#include <zorlogsanitizer.h>
#include <zormsgbox.h>
#include <zornetwork.h>
#include <zornetworkreply.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

using namespace ZorTableRecDialogPrivate;

bool ZorTableRecDialog::validateImageForTableRecognition(const QImage &image, QWidget *parent)
{
    const QString refusal = ZorTableRecRequest::sizeRefusal(image.size());
    if (refusal.isEmpty())
        return true;
    ZorMsgBox box(parent);
    box.setTitle(tr("Image Too Large"));
    box.setMessage(refusal);
    box.setNotAskAgainVisible(false);
    box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    box.exec();
    return false;
}

void ZorTableRecDialog::startRecognition()
{
    if (m_recognizing || m_image.isNull())
        return;
    ZorNetwork *network = ZorNetwork::instance();
    if (!network->hasEndpoint(QStringLiteral("TableRecognition"))) {
        handleRecognitionError(tr("Table recognition service is not available"));
        return;
    }
    if (!validateImageForTableRecognition(m_image, this)) {
        reject();
        return;
    }
    showWaiting();
    const QByteArray body = ZorTableRecRequest::body(m_image);
    if (body.isEmpty()) {
        handleRecognitionError(tr("Failed to prepare the image for table recognition"));
        return;
    }
    ZorNetwork::PostParams params;
    params.endpoint = QStringLiteral("TableRecognition");
    params.body = body;
    params.timeoutMs = ZorTableRecRequest::kTimeoutMs;
    params.checkJsonError = true;
    params.retryTransientErrors = true;
    params.followRedirects = false;
    ZorNetworkReply *reply = network->post(params, this);
    if (!reply) {
        qWarning().noquote() << "[ZorTableRecDialog::startRecognition] Failed to create table recognition request";
        handleRecognitionError(tr("Table recognition service is not available"));
        return;
    }
    m_currentReply = reply;
    m_recognizing = true;
    connect(reply, &ZorNetworkReply::replyFinished, this, [this, reply](const QByteArray &data) {
        if (reply == m_currentReply)
            handleRecognitionFinished(data);
    });
    connect(reply, &ZorNetworkReply::replyError, this, [this, reply](const QString &error) {
        if (reply == m_currentReply)
            handleRecognitionError(error);
    });
}

void ZorTableRecDialog::abortRecognition()
{
    if (!m_currentReply)
        return;
    m_currentReply->disconnect(this);
    m_currentReply->abortAndDeleteLater();
    m_currentReply = nullptr;
    m_recognizing = false;
}

QByteArray ZorTableRecDialog::parseTableData(const QByteArray &body) const
{
    return ZorTableRecRequest::tableData(body);
}

void ZorTableRecDialog::handleRecognitionFinished(const QByteArray &body)
{
    m_recognizing = false;
    m_currentReply = nullptr;
    const QByteArray bytes = parseTableData(body);
    if (bytes.isEmpty()) {
        handleRecognitionError(tr("No table data found."));
        return;
    }
    if (!setTableData(bytes)) {
        handleRecognitionError(tr("Failed to load recognized table data."));
        return;
    }
    if (LocalStorage.get(kClosePinKey, false).toBool())
        emit sigCloseSourcePinRequested();
}

void ZorTableRecDialog::handleRecognitionError(const QString &reason)
{
    m_recognizing = false;
    m_currentReply = nullptr;
    if (ZorNetworkReply::isSignInFailure(reason)) {
        // Nothing was sent: once signed in, the same picture may go.
        showError(tr("Tables are read by Zorbel's online service, which needs you to be signed in to a Zorbel "
                     "account. Sign in, then select Retry. Text recognition and QR codes work on this computer "
                     "without it."),
                  true);
        return;
    }
    showError(tr("Table recognition failed: %1").arg(reason));
}

bool ZorTableRecDialog::setTableData(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !m_workbook->loadFromData(bytes))
        return false;
    m_undoManager->clear();
    // A whole new file, so a failed write leaves no half file and a planted
    // link is replaced, not written through.
    if (!ZorWriteFileAtomically(m_tableFilePath, bytes))
        qWarning().noquote() << "[ZorTableRecDialog::setTableData] Failed to cache table file:"
                             << ZorLogSanitizer::SafePathForLog(m_tableFilePath);
    applyWorkbookToView();
    hideWaiting();
    return true;
}

bool ZorTableRecDialog::loadTableFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path) || !m_workbook->loadFromFile(path))
        return false;
    m_undoManager->clear();
    applyWorkbookToView();
    showContent();
    return true;
}

QByteArray ZorTableRecDialog::currentTableData() const
{
    if (m_workbook->isEmpty())
        return QByteArray();
    return m_workbook->saveToData(writerBorderStyle(m_borderStyle), writerAlignment(m_contentAlignment));
}

bool ZorTableRecDialog::saveToFile(const QString &path)
{
    if (path.isEmpty() || m_workbook->isEmpty())
        return false;
    return m_workbook->saveToFile(path, writerBorderStyle(m_borderStyle), writerAlignment(m_contentAlignment));
}

// A file of our own in the program's temporary folder, which ages out there.
QString ZorTableRecDialog::ensureWritableTableFilePath() const
{
    const QString folder = getTempFileName(QString());
    QDir().mkpath(folder);
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("zorbel_table_rec_XXXXXX.xlsx")));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}
