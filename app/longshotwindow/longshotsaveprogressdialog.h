#pragma once

// The small window shown while a super-long screenshot streams to its file:
// the percentage and a Cancel button. While the encode runs, closing it
// means cancelling, and the keyboard can neither close it nor press Cancel,
// so a stray Return or Escape never throws the save away.

#include "zordialog.h"

#include <QPointer>

class QLabel;
class QPushButton;
class ZorSlider;

class LongShotSaveProgressDialog : public ZorDialog
{
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 360;
    static constexpr int kDesignHeight = 206;

    explicit LongShotSaveProgressDialog(QWidget *parent = nullptr);

    void setProgress(int percent, const QString &text);
    // The encode ended: a later close is an ordinary one.
    void markCompleted();
    void requestCancel();

    bool isRunning() const { return running; }
    bool isCancelling() const { return cancelling; }
    QString progressText() const;
    int progressValue() const;

Q_SIGNALS:
    void sigCancelRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildContent();

    bool running = true;
    bool cancelling = false;
    QPointer<QWidget> closeButton;
    QWidget *contentWidget = nullptr;
    QWidget *progressArea = nullptr;
    QLabel *progressLabel = nullptr;
    ZorSlider *progressBar = nullptr;
    QPushButton *cancelButton = nullptr;
};
