#pragma once

// The export's progress: renders and encodes through ZorPlaybackExporter
// inside its own modal loop, with Minimize and Cancel; when done it closes
// itself (auto-exit, with a toast) or shows the completion page.

#include "zorplaybackexporter.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QProgressBar;
class QPushButton;
class QStackedWidget;

class ZorPlaybackExportDialog : public QDialog
{
    Q_OBJECT

public:
    ZorPlaybackExportDialog(const ExportParams &params, QWidget *parent = nullptr);

    int exec() override;
    bool exitRecordRequested() const { return mExitRecord; }
    void startExport();
    bool generateVideoTrack();
    bool mixAudioTracks();
    void showCompletion();
    // The text of the failure that ended the run, empty when none.
    QString failure() const { return mFailure; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void failWith(const QString &message);

    QPointer<QWidget> mOwner;
    ExportParams mParams;
    ZorPlaybackExporter mExporter;
    bool mCancelled = false;
    bool mExitRecord = false;
    bool mPositioned = false;
    QString mFailure;
    QStackedWidget *mStack = nullptr;
    QProgressBar *mProgress = nullptr;
    QProgressBar *mProgressComplete = nullptr;
    QCheckBox *mAutoExit = nullptr;
};
