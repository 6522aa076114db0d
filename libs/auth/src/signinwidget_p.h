#pragma once

// The sign-in form: an account with a code sent to it or with its
// password, the region's social sign-in buttons, and the links to the other
// account pages.

#include "zorauth_export.h"

#include <QJsonObject>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class LoginBindPhoneWidget;
class SegmentedControl;
class VerifyCodeLineEdit;

namespace ZorAuth {
class ResendCountdown;
}

class ZORAUTH_TESTS_EXPORT SignInWidget : public QWidget
{
    Q_OBJECT
public:
    enum SignInType { Password = 0, Code = 1 };

    explicit SignInWidget(QWidget *parent = nullptr);

    SignInType signInType() const { return m_type; }
    void setSignInType(SignInType type);
    // What the user typed, kept while another page shows in its place.
    struct TypedForm
    {
        SignInType type = Code;
        QString account;
        QString password;
    };
    TypedForm typedForm() const;
    void restoreTypedForm(const TypedForm &form);
    void setLoginBindPhone(bool show);
    bool validateAccount(const QString &text) const;
    static bool validatePassword(const QString &password);
    static bool validateCode(const QString &code);
    void setError(const QString &text);
    void updateSignInButtonState();
    void loginWithPassword(const QString &account, const QString &password);
    void loginWithCode(const QString &account, const QString &code);
    void handleLoginResponse(const QByteArray &body);
    void startCountdown(int seconds);
    // Entries into pages the switcher cannot show are left out.
    void setPagesOffered(bool socialSignIn, bool passwordReset, bool accountCreation);

Q_SIGNALS:
    void sigForgotPassword();
    void sigCreateAccount();
    void sigSignInWith(const QString &provider);
    void sigSignInSuccess(const QJsonObject &loginInfo);

public Q_SLOTS:
    void onAccountInputChanged(const QString &text);
    void onPasswordInputChanged(const QString &text);
    void onCodeInputChanged(const QString &text);
    void onGetCodeClicked();
    void onSignInClicked();
    void onCountdownTick();
    void triggerSignInFromEnter();

private:
    void buildForm();
    void setupUI();
    void connectSignals();
    void showMode(SignInType type);
    void codeSendFailed();
    void signInFailed(const QString &text);
    void beginSignIn();
    QString modeAction() const;

    SignInType m_type = Password;
    QString m_sessionId;
    QString m_account;
    ZorAuth::ResendCountdown *m_countdown = nullptr;
    double m_pixelRatio = 1.0;
    bool m_sendingCode = false;
    bool m_signingIn = false;

    QLabel *m_title = nullptr;
    QPushButton *m_wechat = nullptr;
    QPushButton *m_google = nullptr;
    QPushButton *m_apple = nullptr;
    QWidget *m_passOrCode = nullptr;
    SegmentedControl *m_segments = nullptr;
    QLabel *m_accountLabel = nullptr;
    QLineEdit *m_accountEdit = nullptr;
    QWidget *m_passwordSection = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLabel *m_forgotPassword = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QWidget *m_codeSection = nullptr;
    VerifyCodeLineEdit *m_codeEdit = nullptr;
    QLabel *m_sendCode = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_signIn = nullptr;
    QLabel *m_agree = nullptr;
    QLabel *m_createAccount = nullptr;
    QWidget *m_orRow = nullptr;
    LoginBindPhoneWidget *m_bindPhone = nullptr;
};
