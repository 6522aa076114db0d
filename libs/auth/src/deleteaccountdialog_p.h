#pragma once

// Deleting the signed-in account: one more proof of ownership (the bound
// phone, else WeChat, else an e-mail code), then the confirmation that sends
// the deletion with that proof.

#include "zorauth_export.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

class ZORAUTH_TESTS_EXPORT DeleteAccountVerifyWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DeleteAccountVerifyWidget(QWidget *parent = nullptr);
    // The one verification page offered.
    QWidget *verificationPage() const { return m_page; }

Q_SIGNALS:
    void verificationCompleted(const QString &sessionId);
    void verificationFailed(const QString &error);

private:
    void setupVerificationWidget();

    QWidget *m_verifyArea = nullptr;
    QWidget *m_page = nullptr;
};

class ZORAUTH_TESTS_EXPORT DeleteAccountConfirmWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DeleteAccountConfirmWidget(QWidget *parent = nullptr);
    void setVerifySessionId(const QString &sessionId) { m_sessionId = sessionId; }
    void showError(const QString &message);
    void hideError();
    void setButtonState(bool enabled, const QString &text);

Q_SIGNALS:
    void deletionCompleted();
    void deletionFailed(const QString &error);

public Q_SLOTS:
    void onDeleteButtonClicked();

private:
    void handleReply(const QByteArray &data);
    void deletionRefused(const QString &message);

    QPushButton *m_delete = nullptr;
    QLabel *m_error = nullptr;
    QString m_sessionId;
};

class ZORAUTH_TESTS_EXPORT DeleteAccountDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DeleteAccountDialog(QWidget *parent = nullptr);
    DeleteAccountVerifyWidget *verifyPage() const { return m_verifyPage; }
    DeleteAccountConfirmWidget *confirmPage() const { return m_confirmPage; }
    QStackedWidget *stack() const { return m_stack; }

private Q_SLOTS:
    void onVerificationCompleted(const QString &sessionId);
    void onVerificationFailed(const QString &error);
    void onDeletionCompleted();
    void onDeletionFailed(const QString &error);

private:
    void updateQSS();

    QStackedWidget *m_stack = nullptr;
    DeleteAccountVerifyWidget *m_verifyPage = nullptr;
    DeleteAccountConfirmWidget *m_confirmPage = nullptr;
    QString m_sessionId;
};
