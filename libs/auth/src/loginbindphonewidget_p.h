#pragma once

// Binds a mainland mobile number in the middle of a sign-in when the
// service demands one; the service then completes the sign-in.

#include "zorauth_export.h"

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ZorAuth {
class ResendCountdown;
}

class ZORAUTH_TESTS_EXPORT LoginBindPhoneWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LoginBindPhoneWidget(QWidget *parent = nullptr);
    ~LoginBindPhoneWidget() override;

    // One binding for the host's sign-in session; the account is not sent.
    void init(const QString &sessionId, const QString &account);
    static bool validatePhoneNumber(const QString &phone);
    static bool validateVerifyCode(const QString &code);

Q_SIGNALS:
    void sigSignInSuccess(const QJsonObject &loginInfo);
    void sigBack();

public Q_SLOTS:
    void onPhoneNumberChanged(const QString &text);
    void onVerifyCodeChanged(const QString &text);
    void onGetCodeClicked();
    void onBindClicked();
    void onBackClicked();
    void onCountdownTick();

private:
    void setupUI();
    void connectSignals();
    void updateButtonStates();
    void setError(const QString &text);
    void sendVerificationCode();
    void verifyCodeAndBind();
    void handleSendResponse(const QByteArray &reply);
    void handleBindResponse(const QByteArray &reply);
    void offerCode();
    void bindFailed(const QString &text);

    QLabel *m_label = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_code = nullptr;
    QLabel *m_sendCode = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_bind = nullptr;
    QLabel *m_back = nullptr;
    QString m_sessionId;
    QString m_bindSessionId;
    ZorAuth::ResendCountdown *m_countdown = nullptr;
    bool m_sending = false;
    bool m_binding = false;
};
