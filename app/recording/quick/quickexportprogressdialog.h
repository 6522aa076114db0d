#pragma once

// The progress of a quick recording's stop and export: one bar over both
// phases, the phase text with its percentage, and a button that gets the
// recording out of the way while the export runs.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class QuickExportProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QuickExportProgressDialog(QWidget *parent = nullptr);

    // percent is clamped to 0..100.
    void updateProgress(int percent, const QString &text);
    int percent() const;
    QString labelText() const;
    QPushButton *minimizeButton() const { return m_minimize; }

private:
    QProgressBar *m_bar = nullptr;
    QLabel *m_label = nullptr;
    QPushButton *m_minimize = nullptr;
};
