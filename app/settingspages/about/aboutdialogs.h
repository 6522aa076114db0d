#pragma once

// The two small dialogs of the About page: the licence notices of what this
// build links, with Qt's own "About Qt" box, and the system information that
// the fifth Shift-click on the icon shows for support.

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>

class QPushButton;
class QTextEdit;

class ThirdLicenseDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ThirdLicenseDialog(QWidget *parent = nullptr);

    QTextEdit *notices() const { return mEdtOpenLicense; }
    QPushButton *aboutQtButton() const { return mBtnAboutQt; }
    QMessageBox *aboutQtBox() const { return mAboutQt; }

public Q_SLOTS:
    int exec() override;

private:
    void showAboutQt();

    QTextEdit *mEdtOpenLicense = nullptr;
    QPushButton *mBtnAboutQt = nullptr;
    QPointer<QMessageBox> mAboutQt;
};

struct DebugInfoEntry {
    QString title;
    QString text;
};

class DebugDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DebugDialog(QWidget *parent = nullptr);

    void addSystemLanguageInfo();
    // Each entry: the title, ": \n\t", its text with every line indented.
    static QString formatEntries(const QList<DebugInfoEntry> &entries);

    QTextEdit *infoText() const { return mTxtDebugInfo; }

private:
    QList<DebugInfoEntry> mEntries;
    QTextEdit *mTxtDebugInfo = nullptr;
};
