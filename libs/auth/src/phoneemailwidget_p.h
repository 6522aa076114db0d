#pragma once

// A phone-or-e-mail field that asks for a sign-in code, with the code field,
// a login button and an error line. The wait before the next code is shared
// by every such form of the process.

#include "zorauth_export.h"

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class ZORAUTH_TESTS_EXPORT VerifyWidget : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

Q_SIGNALS:
    void sigSuccess(const QJsonObject &result);
};

class ZORAUTH_TESTS_EXPORT PhoneEmailWidget : public VerifyWidget
{
    Q_OBJECT
public:
    struct Params {
        QString account;
        QString loginText;
        const char *loginButtonProperty = "MainButton";
        double pixelRatio = 1.0;
        int accountType = 3; // 1 phone numbers, 2 e-mail addresses
    };
    // The last code request of the process.
    struct LastCodeRequest {
        QString account;
        qint64 sentAtMs = 0;
    };
    static LastCodeRequest &lastCodeRequest();

    PhoneEmailWidget(const Params &params, QWidget *parent = nullptr);
    bool isVaildAccount() const;
    int countdown() const { return m_countdown; }
    QTimer *codeTimer() const { return m_timer; }

    void onSendCode();
    void onCodeTimerTimeout();
    void onError(const QString &text);
    void onSendCodeFinish(const QByteArray &data);
    void onPhoneEmailChanged();
    void onLogin();
    void updateCodeButtonState();
    void postRequest(const QString &endpoint, const QJsonObject &body);

private:
    Params m_params;
    QLineEdit *m_account = nullptr;
    QLineEdit *m_code = nullptr;
    QPushButton *m_getCode = nullptr;
    QPushButton *m_login = nullptr;
    QLabel *m_error = nullptr;
    QTimer *m_timer = nullptr;
    int m_countdown = 0;
};
