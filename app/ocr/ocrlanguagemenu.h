#pragma once

// The OCR language entries of a caller's menu, and the small window that
// fetches a missing language pack before the choice counts.

#include "ocrlanguageconfig.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

class LanguageDownloadDialog : public QDialog
{
    Q_OBJECT
public:
    LanguageDownloadDialog(const ZorOcr::OcrLanguageInfo &info, QWidget *parent = nullptr);

    void updateQSS();
    QProgressBar *progressBar() const { return m_progressBar; }
    QLabel *errorLabel() const { return m_errorLabel; }
    QPushButton *cancelButton() const { return m_cancelButton; }

public Q_SLOTS:
    void onDownloadProgress(int percent);
    void onDownloadFinished(bool success);

private:
    ZorOcr::OcrLanguageInfo m_info;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_cancelButton = nullptr;
    double m_pixelRatio = 1.0;
};

class OcrLanguageMenu : public QObject
{
    Q_OBJECT
public:
    OcrLanguageMenu(const QString &currentCode, QMenu *menu, QWidget *dialogParent);

    void setChecked(QAction *action);
    QList<QAction *> actions() const { return m_actions; }

Q_SIGNALS:
    void sigLanguageChanged(const ZorOcr::OcrLanguageInfo &info);

public Q_SLOTS:
    void onActionTriggered();

private:
    // "follow_software" stands for the application language's entry.
    static ZorOcr::OcrLanguageInfo resolvedLanguage(const ZorOcr::OcrLanguageInfo &entry);
    static void markDownloadNeed(QAction *action, const ZorOcr::OcrLanguageInfo &entry);

    QPointer<QWidget> m_dialogParent;
    QList<QPair<QAction *, ZorOcr::OcrLanguageInfo>> m_entries;
    QList<QAction *> m_actions;
};
