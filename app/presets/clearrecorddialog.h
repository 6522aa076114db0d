#pragma once

// "Clear record data": erases the screenshot history, the area history, the
// closed pins' history and the pins on screen, as checked. Opened from the
// tray; at most one exists, and each opening after a close starts afresh.

#include <QDialog>

class QCheckBox;
class QPushButton;

class ClearRecordDialog : public QDialog
{
    Q_OBJECT
public:
    // Builds the dialog on first call, then shows, activates and raises it.
    static void showDialog(QWidget *parent);
    // The open dialog, or null.
    static ClearRecordDialog *current();

    ~ClearRecordDialog() override;

    void updateQSS();

private:
    explicit ClearRecordDialog(QWidget *parent);
    void retranslateUi();
    void onBtnClear();
    void tellUser(const QString &message);

    QCheckBox *mShotHistory = nullptr;
    QCheckBox *mAreaHistory = nullptr;
    QCheckBox *mPinHistory = nullptr;
    QCheckBox *mPinOnScreen = nullptr;
    QPushButton *mClear = nullptr;
    QPushButton *mCancel = nullptr;
};
