#pragma once

// Pages that prove once more that the signed-in user controls a phone
// number, an e-mail address or a WeChat account, and hand back the
// verification session the service accepts for one operation ("verifyFor").

#include "zorauth_export.h"

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;
class ZorQrCodeWidget;

namespace ZorAuth {

class LoadingIndicator;

// A code sent to an account and checked: the form, the request pair and the
// resend countdown the three code pages share.
class ZORAUTH_TESTS_EXPORT CodeVerifyWidget : public QWidget
{
    Q_OBJECT
public:
    void showError(const QString &message);
    void hideError();
    QString sessionId() const { return m_sessionId; }
    int countdown() const { return m_countdown; }

Q_SIGNALS:
    void verificationCompleted(const QString &sessionId);
    void verificationFailed(const QString &error);

public Q_SLOTS:
    void onSendCodeClicked();
    void onVerifyClicked();
    void updateCountdown();

protected:
    CodeVerifyWidget(const QString &verifyType, QWidget *parent);

    // The account the next code goes to; false after showing why there is
    // none.
    virtual bool accountToSend(QString &account) = 0;
    virtual QString sendRefusal(int state) const;
    virtual QString verifyFor() const = 0;
    // Checks before a code is checked; false after showing the message.
    virtual bool readyToVerify();
    virtual void verifyAccepted();
    virtual void verifyRefused(const QJsonObject &reply);
    // The wait shown on the send button: by default one less than the
    // seconds left, as "Resend (%1)".
    virtual QString countdownText(int &seconds) const;
    void setVerifyBusy(bool busy, const QString &text);

    QVBoxLayout *m_column = nullptr;
    QLabel *m_title = nullptr;
    QLineEdit *m_accountField = nullptr;
    QLineEdit *m_code = nullptr;
    QPushButton *m_sendButton = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_verifyButton = nullptr;
    QTimer *m_timer = nullptr;
    int m_countdown = 0;
    bool m_sending = false;
    QString m_sessionId;
    // The account the last code went to: the one that is checked.
    QString m_codeAccount;

private:
    void accountEdited(const QString &text);
    void sendCode(const QString &account);
    void handleSendReply(const QByteArray &data, const QString &account);
    void handleVerifyReply(const QByteArray &data);

    QString m_verifyType;
};

} // namespace ZorAuth

// A code to the phone number bound to the account.
class ZORAUTH_TESTS_EXPORT VerifyOldPhoneWidget : public ZorAuth::CodeVerifyWidget
{
    Q_OBJECT
public:
    explicit VerifyOldPhoneWidget(QWidget *parent = nullptr);
    void setVerifyFor(const QString &verifyFor) { m_verifyFor = verifyFor; }
    void setTitle(const QString &title);

protected:
    bool accountToSend(QString &account) override;
    QString verifyFor() const override { return m_verifyFor; }

private:
    QString m_verifyFor = QStringLiteral("BindPhoneVeyOld");
};

// A code to a new phone number, then the binding of that number.
class ZORAUTH_TESTS_EXPORT VerifyNewPhoneWidget : public ZorAuth::CodeVerifyWidget
{
    Q_OBJECT
public:
    explicit VerifyNewPhoneWidget(QWidget *parent = nullptr);
    void setOldVerifySession(const QString &sessionId) { m_oldSessionId = sessionId; }
    QString getPhoneNumber() const;
    static bool validatePhoneNumber(const QString &phone);
    void updateButtonStates();

public Q_SLOTS:
    void onPhoneNumberChanged();

protected:
    bool accountToSend(QString &account) override;
    QString sendRefusal(int state) const override;
    QString verifyFor() const override { return QStringLiteral("BindPhoneVeyNew"); }
    bool readyToVerify() override;
    void verifyAccepted() override;
    void verifyRefused(const QJsonObject &reply) override;
    QString countdownText(int &seconds) const override;

private:
    void bindPhone();

    QString m_oldSessionId;
};

// A code to an e-mail address, typed or given.
class ZORAUTH_TESTS_EXPORT VerifyEmailWidget : public ZorAuth::CodeVerifyWidget
{
    Q_OBJECT
public:
    explicit VerifyEmailWidget(QWidget *parent = nullptr);
    void setVerifyFor(const QString &verifyFor) { m_verifyFor = verifyFor; }
    void setTitle(const QString &title);
    void setEmail(const QString &email);

protected:
    bool accountToSend(QString &account) override;
    QString sendRefusal(int state) const override;
    QString verifyFor() const override { return m_verifyFor; }
    bool readyToVerify() override;
    void verifyRefused(const QJsonObject &reply) override;

private:
    QString m_verifyFor = QStringLiteral("BindEmailVey");
};

class ZORAUTH_TESTS_EXPORT VerifyNewEmailWidget : public VerifyEmailWidget
{
    Q_OBJECT
public:
    explicit VerifyNewEmailWidget(QWidget *parent = nullptr);
};

class ZORAUTH_TESTS_EXPORT VerifyOldEmailWidget : public VerifyEmailWidget
{
    Q_OBJECT
public:
    explicit VerifyOldEmailWidget(QWidget *parent = nullptr);
};

class ZORAUTH_TESTS_EXPORT VerifyNewEmailWidgetForChange : public VerifyEmailWidget
{
    Q_OBJECT
public:
    explicit VerifyNewEmailWidgetForChange(QWidget *parent = nullptr);
};

// A QR code scanned with the WeChat account bound to this account, polled
// until the scan is confirmed.
class ZORAUTH_TESTS_EXPORT VerifyWechatWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VerifyWechatWidget(QWidget *parent = nullptr);
    void setVerifyFor(const QString &verifyFor) { m_verifyFor = verifyFor; }
    void setTitle(const QString &title);
    QString sessionId() const { return m_sessionId; }
    QTimer *pollTimer() const { return m_pollTimer; }

Q_SIGNALS:
    void verificationCompleted(const QString &sessionId);
    void verificationFailed(const QString &error);

public Q_SLOTS:
    void startVerification();
    void checkVerificationResult();

private:
    void clearContent();
    void handleQrReply(const QByteArray &data);
    void handlePollReply(const QByteArray &data);
    void showContentMessage(const QString &text);

    QLabel *m_title = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QLabel *m_instruction = nullptr;
    ZorAuth::LoadingIndicator *m_loading = nullptr;
    QTimer *m_pollTimer = nullptr;
    QString m_sessionId;
    QString m_verifyFor = QStringLiteral("BindPhoneVeyOld");
};
