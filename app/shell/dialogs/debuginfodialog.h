#pragma once

// A small diagnostic window for support: the screen configuration as text
// to copy, the downloads in progress with live progress, and a button that
// ends the process the way a crash does. At most one is open.

#include <QDialog>

class QPushButton;
class QTableWidget;
class QTextBrowser;

class DebugInfoDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 500;
    static constexpr int kCopiedMs = 2000;

    explicit DebugInfoDialog(QWidget *parent = nullptr);
    ~DebugInfoDialog() override;

    static void showDebugInfoDialog();
    static DebugInfoDialog *openDialog();

    void updateQss();
    void initScreenInfo();
    void initDownloadTasks();
    void refreshDownloadTasks();
    void copyScreenInfo();
    void triggerCrash();

private:
    void buildForm();

    QTextBrowser *m_textScreenInfo = nullptr;
    QPushButton *m_btnCopyScreenInfo = nullptr;
    QTableWidget *m_tableDownloadTasks = nullptr;
    QPushButton *m_btnTriggerCrash = nullptr;
};
