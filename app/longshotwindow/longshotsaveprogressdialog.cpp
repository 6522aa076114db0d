#include "longshotsaveprogressdialog.h"

#include "longshotresources.h"
#include "zormonitors.h"
#include "zorslider.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kOuterSpacing = 16;
constexpr int kInnerSpacing = 4;

QStringList progressStyleSheets()
{
    initLongShotResources();
    return {QStringLiteral(":/qss/LongShotSaveProgressDialog")};
}

} // namespace

LongShotSaveProgressDialog::LongShotSaveProgressDialog(QWidget *parent)
    : ZorDialog(parent, progressStyleSheets())
{
    setWindowTitle(tr("Saving"));
    buildContent();

    const double ratio = currentPixelRatio();
    const QSize size(int(std::lround(kDesignWidth * ratio)), int(std::lround(kDesignHeight * ratio)));
    setMinimumSize(size);
    resize(size);
    ZorMonitors::centreOnPointerMonitor(this);

    closeButton = findChild<QWidget *>(QStringLiteral("closeButton"));
    showTopmostButton(true);
    for (QWidget *button : {closeButton.data(), findChild<QWidget *>(QStringLiteral("topMostButton"))})
        if (button)
            button->setFocusPolicy(Qt::NoFocus);
    setTopmost(true, true);
    enableSizeAdjustment(false);
}

void LongShotSaveProgressDialog::buildContent()
{
    const double ratio = currentPixelRatio();
    contentWidget = new QWidget(this);
    auto *layout = new QVBoxLayout(contentWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(std::lround(kOuterSpacing * ratio)));

    progressArea = new QWidget(contentWidget);
    auto *areaLayout = new QVBoxLayout(progressArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(int(std::lround(kInnerSpacing * ratio)));
    progressLabel = new QLabel(tr("Save progress:"), progressArea);
    progressLabel->setProperty("LabelType", "DialogProgressText");
    progressLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progressLabel->setWordWrap(true);
    progressBar = new ZorSlider(progressArea);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTicksVisible(false);
    progressBar->setTickPosition(ZorSlider::NoTicks);
    progressBar->setFocusPolicy(Qt::NoFocus);
    progressBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    areaLayout->addWidget(progressLabel);
    areaLayout->addWidget(progressBar);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    cancelButton = new QPushButton(tr("Cancel"), contentWidget);
    cancelButton->setObjectName(QStringLiteral("longShotSaveCancelButton"));
    cancelButton->setProperty("ButtonType", "Danger");
    cancelButton->setFocusPolicy(Qt::NoFocus);
    cancelButton->setDefault(false);
    cancelButton->setAutoDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, &LongShotSaveProgressDialog::requestCancel);
    buttonRow->addStretch();
    buttonRow->addWidget(cancelButton);
    buttonRow->addStretch();

    layout->addWidget(progressArea);
    layout->addLayout(buttonRow);
    setMainWidget(contentWidget);
}

void LongShotSaveProgressDialog::setProgress(int percent, const QString &text)
{
    const int clamped = std::clamp(percent, 0, 100);
    progressBar->setValue(clamped);
    progressLabel->setText(QStringLiteral("%1 (%2%)").arg(text).arg(clamped));
}

void LongShotSaveProgressDialog::markCompleted()
{
    running = false;
}

void LongShotSaveProgressDialog::requestCancel()
{
    if (!running || cancelling)
        return;
    cancelling = true;
    if (closeButton)
        closeButton->setEnabled(false);
    cancelButton->setEnabled(false);
    progressLabel->setText(tr("Canceling..."));
    emit sigCancelRequested();
}

QString LongShotSaveProgressDialog::progressText() const
{
    return progressLabel->text();
}

int LongShotSaveProgressDialog::progressValue() const
{
    return int(progressBar->value());
}

void LongShotSaveProgressDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->ignore();
        return;
    default:
        ZorDialog::keyPressEvent(event);
    }
}

void LongShotSaveProgressDialog::closeEvent(QCloseEvent *event)
{
    if (running) {
        event->ignore();
        requestCancel();
        return;
    }
    ZorDialog::closeEvent(event);
}
