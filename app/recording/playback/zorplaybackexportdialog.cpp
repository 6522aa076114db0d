#include "zorplaybackexportdialog.h"

#include "zorffmpeglibraries.h"
#include "zormonitors.h"
#include "zorshellintegration.h"
#include "zorstyletheme.h"
#include "zortoastsmessage.h"
#include "zormemoryutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

ZorPlaybackExportDialog::ZorPlaybackExportDialog(const ExportParams &params, QWidget *parent)
    : QDialog(parent)
    , mOwner(parent ? parent->window() : nullptr)
    , mParams(params)
    , mExporter(params)
{
    setObjectName(QStringLiteral("ZorPlaybackExportDialog"));
    resize(523, 118);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    mStack = new QStackedWidget(this);
    mStack->setObjectName(QStringLiteral("stackedWidget"));
    layout->addWidget(mStack);

    auto *exporting = new QWidget(mStack);
    exporting->setObjectName(QStringLiteral("pageExporting"));
    auto *exportingLayout = new QVBoxLayout(exporting);
    exportingLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    mProgress = new QProgressBar(exporting);
    mProgress->setObjectName(QStringLiteral("progressBar"));
    mProgress->setRange(0, 100);
    mProgress->setValue(0);
    exportingLayout->addWidget(mProgress);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto *minimize = new QPushButton(tr("Minimize"), exporting);
    minimize->setObjectName(QStringLiteral("btnMinimize"));
    auto *cancel = new QPushButton(tr("Cancel"), exporting);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(minimize);
    row->addStretch();
    row->addWidget(cancel);
    exportingLayout->addLayout(row);
    mStack->addWidget(exporting);

    auto *complete = new QWidget(mStack);
    complete->setObjectName(QStringLiteral("pageComplete"));
    auto *completeLayout = new QVBoxLayout(complete);
    completeLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    mProgressComplete = new QProgressBar(complete);
    mProgressComplete->setObjectName(QStringLiteral("progressBarComplete"));
    mProgressComplete->setRange(0, 100);
    mProgressComplete->setValue(100);
    completeLayout->addWidget(mProgressComplete);
    auto *row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("horizontalLayout_2"));
    // Where the file went, and its folder a click away.
    auto *saved = new QLabel(complete);
    saved->setObjectName(QStringLiteral("lblSavedPath"));
    saved->setWordWrap(true);
    saved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    saved->setText(tr("Saved to %1").arg(QDir::toNativeSeparators(mParams.outputPath)));
    completeLayout->addWidget(saved);
    mAutoExit = new QCheckBox(tr("Auto-exit recording after encoding"), complete);
    mAutoExit->setObjectName(QStringLiteral("cboxAutoExit"));
    row2->addWidget(mAutoExit);
    completeLayout->addLayout(row2);
    auto *row3 = new QHBoxLayout;
    row3->setObjectName(QStringLiteral("horizontalLayout_3"));
    auto *exitRecord = new QPushButton(tr("Exit Record"), complete);
    exitRecord->setObjectName(QStringLiteral("btnExitRecord"));
    auto *done = new QPushButton(tr("Complete"), complete);
    done->setObjectName(QStringLiteral("btnComplete"));
    auto *openFolder = new QPushButton(tr("Open folder"), complete);
    openFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    row3->addWidget(openFolder);
    row3->addStretch();
    row3->addWidget(exitRecord);
    row3->addWidget(done);
    completeLayout->addLayout(row3);
    mStack->addWidget(complete);
    mStack->setCurrentWidget(exporting);

    setWindowTitle(tr("Exporting..."));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (ZorStyleTheme *theme = ZorStyleTheme::instance())
        theme->appleStyleTo(this, {});

    connect(minimize, &QPushButton::clicked, this, [this] {
        if (mOwner)
            mOwner->showMinimized();
        showMinimized();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        mCancelled = true;
        reject();
    });
    connect(openFolder, &QPushButton::clicked, this, [this] { RevealInExplorerView(mParams.outputPath); });
    connect(exitRecord, &QPushButton::clicked, this, [this] {
        mExitRecord = true;
        accept();
    });
    connect(done, &QPushButton::clicked, this, [this] {
        mExitRecord = mAutoExit->isChecked();
        if (mParams.storeAutoExit)
            mParams.storeAutoExit(mExitRecord);
        accept();
    });

    setWindowModality(Qt::WindowModal);
    installEventFilter(this);
    // Escape neither cancels nor closes: the export goes on.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [] {});
}

int ZorPlaybackExportDialog::exec()
{
    QTimer::singleShot(0, this, &ZorPlaybackExportDialog::startExport);
    return QDialog::exec();
}

void ZorPlaybackExportDialog::failWith(const QString &message)
{
    mFailure = message;
    if (!mCancelled)
        QMessageBox::critical(this, tr("Export Error"), message);
    reject();
}

bool ZorPlaybackExportDialog::generateVideoTrack()
{
    return mExporter.generateVideoTrack(
        [this](int percent) { mProgress->setValue(percent); }, [this] { return mCancelled; });
}

bool ZorPlaybackExportDialog::mixAudioTracks()
{
    return mExporter.finishOutput();
}

void ZorPlaybackExportDialog::startExport()
{
    // An export frees its frames and encoder buffers as it ends, however it
    // ends: the allocator hands them back then.
    struct ReliefAtEnd
    {
        ~ReliefAtEnd() { ScheduleMemoryPressureRelief(); }
    } reliefAtEnd;
    mProgress->setValue(0);
    QElapsedTimer total;
    total.start();
    if (mCancelled) {
        reject();
        return;
    }
    // MP4 and GIF are written by FFmpeg, loaded with the first export.
    if (mParams.format == 0 || mParams.format == 1) {
        const QString missing = ZorFfmpegLibraries::missingMessage(
            mParams.format == 0 ? tr("Exporting a video") : tr("Exporting a GIF"));
        if (!missing.isEmpty()) {
            failWith(missing);
            return;
        }
    }
    try {
        QElapsedTimer video;
        video.start();
        if (!generateVideoTrack()) {
            failWith(tr("Failed to generate video track"));
            return;
        }
        qInfo() << "[ZorPlaybackExportDialog::startExport] Video track generated in" << video.elapsed() << "ms";
        if (mCancelled) {
            reject();
            return;
        }
        if (mParams.format == 0)
            mProgress->setValue(95);
        QElapsedTimer mix;
        mix.start();
        if (!mixAudioTracks()) {
            failWith(mParams.format == 0 ? tr("Failed to mix audio and video tracks") : tr("Failed to generate video track"));
            return;
        }
        qInfo() << "[ZorPlaybackExportDialog::startExport] Audio mix completed in" << mix.elapsed() << "ms";
        mProgress->setValue(100);
        qInfo() << "[ZorPlaybackExportDialog::startExport] Export completed in" << total.elapsed() << "ms";
        if (mCancelled) {
            reject();
            return;
        }
        if (mParams.onExported)
            mParams.onExported();
        showCompletion();
        if (!(mParams.showCompletion && !mParams.autoExit))
            accept();
    } catch (const std::exception &error) {
        failWith(tr("An error occurred during export: %1").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        failWith(tr("An unknown error occurred during export"));
    }
}

void ZorPlaybackExportDialog::showCompletion()
{
    if (!mParams.showCompletion)
        return;
    if (mParams.autoExit) {
        mExitRecord = true;
        ZorToastsMessage::Params toast;
        toast.message = tr("Encoding completed.");
        toast.duration = 3000;
        ZorToastsMessage::showMessage(toast);
        return;
    }
    setWindowTitle(tr("Export Complete"));
    mAutoExit->setChecked(mParams.autoExit);
    if (mParams.storeAutoExit)
        connect(mAutoExit, &QCheckBox::stateChanged, this,
                [this](int state) { mParams.storeAutoExit(state == Qt::Checked); });
    mStack->setCurrentIndex(1);
}

bool ZorPlaybackExportDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::WindowStateChange && !isMinimized()) {
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                return;
            if (mOwner && mOwner->isMinimized())
                mOwner->showNormal();
            showNormal();
            raise();
            activateWindow();
        });
    }
    return QDialog::eventFilter(watched, event);
}

void ZorPlaybackExportDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (mPositioned || !mOwner)
        return;
    mPositioned = true;
    const QRect owner = mOwner->frameGeometry();
    QPoint at(owner.x() + (owner.width() - width()) / 2, owner.y() + (owner.height() - height()) / 2);
    const QRect avail = ZorMonitors::at(at + QPoint(width() / 2, height() / 2)).available;
    if (!avail.isEmpty()) {
        at.setX(qMax(avail.left(), qMin(at.x(), avail.right() - (width() - 1))));
        at.setY(qMax(avail.top(), qMin(at.y(), avail.bottom() - (height() - 1))));
    }
    move(at);
}
