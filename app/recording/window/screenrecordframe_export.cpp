// The recording frame: the quick recording's export and its progress.

#include "screenrecordframe.h"

#include "screenrecordframe_p.h"

#include "quickexportprogressdialog.h"
#include "recorddialogplacement.h"
#include "recordingsavepath.h"
#include "recordwindowgeometry.h"
#include "zorsettings.h"
#include "zortraymessage.h"

#include "actionsbar.h"
#include "imagesave.h"
#include "zordialogutils.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zormovieconfig.h"
#include "zormsgbox.h"
#include "zorrecordfolder.h"
#include "zorrecordsession.h"
#include "zorshellintegration.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

using namespace ScreenRecordFramePrivate;

void ScreenRecordFrame::onQuickStopProgressChanged(int progress)
{
    if (m_quickStopRequested)
        return;
    updateQuickProcessingDialog(RecordWindowRules::finalizingPercent(progress), tr("Finalizing recording"));
}

void ScreenRecordFrame::onQuickExportProgressChanged(int progress, const QString &text)
{
    updateQuickProcessingDialog(RecordWindowRules::exportPercent(progress), text);
}

void ScreenRecordFrame::updateQuickProcessingDialog(int percent, const QString &text)
{
    if (!m_progressDialog)
        m_progressDialog = new QuickExportProgressDialog(this);
    m_progressDialog->show();
    m_progressDialog->raise();
    m_progressDialog->activateWindow();
    m_progressDialog->updateProgress(percent, text);
}

void ScreenRecordFrame::hideQuickProcessingDialog()
{
    if (!m_progressDialog)
        return;
    m_progressDialog->hide();
    m_progressDialog->deleteLater();
    m_progressDialog = nullptr;
}

void ScreenRecordFrame::onQuickExportFinished(bool ok, const QString &path)
{
    m_quickExporting = false;
    hideQuickProcessingDialog();
    const QString shown = path.isEmpty() ? m_quickSavePath : path;
    // The folder goes with the window; until then an end of the program
    // leaves nothing to recover.
    if (ok && m_session)
        ZorMarkRecordingExported(m_session->path(), nullptr);
    if (ok) {
        ShowTrayMessage(tr("Save Recording"), tr("Success save to\n%1").arg(shown), TrayMessageType::Information,
                        tr("Locating file"), [shown] { RevealInExplorerView(shown); });
    } else {
        ShowTrayMessage(tr("Save Recording"), tr("Failed to export quick recording to\n%1").arg(shown),
                        TrayMessageType::Warning);
    }
    QTimer::singleShot(100, this, &ScreenRecordFrame::closeWindow);
}

bool ScreenRecordFrame::prepareQuickRecording(int mode)
{
    if (mode == -1)
        mode = gZorMovieConfig.recordMode;
    if (mode != kQuickMode || !m_quickSavePath.isEmpty())
        return true;
    if (!LocalStorage.get(kQuickNoAskKey, false).toBool()) {
        const QPointer<ScreenRecordFrame> self(this);
        ZorMsgBox box(this);
        box.setTitle(tr("Quick Recording"));
        box.setMessage(tr("Quick Recording exports quickly after recording finishes, using the configured default "
                          "save location or a location selected before recording. Please note:\n1. Only MP4 video is "
                          "supported.\n2. Mouse and keyboard animations are not available.\n3. Video boundaries and "
                          "volume levels cannot be edited.\nAfter recording completes, playback is skipped and the "
                          "recording is exported directly before exiting."));
        box.setNotAskAgainVisible(true);
        box.setNotAskAgainText(tr("Don't remind again"));
        box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
        box.setButton(ZorMsgBox::Cancel, tr("Cancel"));
        auto *row = new QWidget(&box);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(new QLabel(tr("Export Quality"), row));
        auto *quality = new QComboBox(row);
        quality->addItem(tr("Economy Quality"), 0);
        quality->addItem(tr("Standard Quality"), 55);
        quality->addItem(tr("Original Quality"), 100);
        const int stored = quality->findData(LocalStorage.get(kQuickQualityKey, 100).toInt());
        quality->setCurrentIndex(stored >= 0 ? stored : 2);
        rowLayout->addWidget(quality, 1);
        box.addContentWidget(row);
        PlaceRecordingDialog(&box, frameGeometry(), {actionsBar});
        const int answer = box.exec();
        if (box.isNotAskAgainChecked()) {
            LocalStorage.set(kQuickNoAskKey, true);
            LocalStorage.save();
        }
        if (!self || answer != ZorMsgBox::Confirm)
            return false;
        LocalStorage.set(kQuickQualityKey, quality->currentData().toInt());
        LocalStorage.saveSoon();
    }

    if (gSet.saveQuickRecordingEnable) {
        QString path = gSet.saveQuickRecording.trimmed();
        if (!path.isEmpty() && QFileInfo(path).suffix().compare(QLatin1String("mp4"), Qt::CaseInsensitive) != 0) {
            const QFileInfo info(path);
            path = pathAppend(info.path(), info.completeBaseName() + QStringLiteral(".mp4"));
        }
        if (!path.isEmpty()) {
            const QString prepared = PrepareDirectSavePath(path, gSet.saveQuickRecordingWhenConflict, {}, nullptr,
                                                           tr("Save Recording"));
            if (!prepared.isEmpty()) {
                LocalStorage.set(kQuickLastPathKey, prepared);
                LocalStorage.saveSoon();
                m_quickSavePath = prepared;
                return true;
            }
        }
    }

    QString suffix;
    const QString defaultPath = GetSaveImagePath(suffix, QStringLiteral("mp4"), {});
    const QString last = LocalStorage.get(kQuickLastPathKey, QString()).toString();
    const QString initial = last.isEmpty()
                                ? defaultPath
                                : QFileInfo(last).path() + QLatin1Char('/') + QFileInfo(defaultPath).fileName();
    const QPointer<ScreenRecordFrame> self(this);
    const QString chosen =
        GetSaveFileNameByDialog(this, tr("Save Recording"), RecordingSavePath(initial), tr("MP4 (*.mp4)"));
    if (!self || chosen.isNull())
        return false;
    LocalStorage.set(kQuickLastPathKey, chosen);
    LocalStorage.saveSoon();
    m_quickSavePath = chosen;
    return true;
}
