#pragma once

// What the account-creation and password-reset pages share: an account, a
// code sent to it, a password typed twice, the checks while typing and on
// leaving a field, and the code request with its resend countdown.
//
// A code belongs to the account it was sent to: editing the account ends
// that code's session, and a reply to a request made for another account is
// dropped. "Get code" stays inactive while a request runs, so one press
// sends one code.

#include "zorauth_export.h"

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ZorAuth {

class ResendCountdown;

class ZORAUTH_TESTS_EXPORT AccountCodePage : public QWidget
{
    Q_OBJECT
public:
    // The object names and texts that differ between the pages.
    struct Names {
        const char *context;         // translation context of the page
        QString page;                // the page's object name
        QString codeLabel;           // object name of the code's caption
        QString submitButton;        // object name of the main button
        QString lineBeforeAgree;     // object name of the divider
        const char *codeCaption;     // e.g. "Verification Code"
        const char *confirmCaption;  // e.g. "Confirm Password"
        const char *backQuestion;    // the text before the "Sign in" link
    };

    QString sessionId() const { return m_sessionId; }
    int countdown() const;

Q_SIGNALS:
    void sigBackToSignIn();

public Q_SLOTS:
    void onAccountInputChanged(const QString &text);
    void onPasswordInputChanged(const QString &text);
    void onConfirmPasswordInputChanged(const QString &text);
    void onCodeInputChanged(const QString &text);
    void onAccountFocusLost();
    void onPasswordFocusLost();
    void onConfirmPasswordFocusLost();
    void onCodeFocusLost();
    void onSendCodeClicked();
    void onCountdownTick();

protected:
    AccountCodePage(const Names &names, QWidget *parent);

    // The code request of the page, and its refusals ("state" and the reply).
    virtual QString codeEndpoint() const = 0;
    virtual QJsonObject codeRequestBody(const QString &account) const = 0;
    virtual void codeRefused(int state, const QJsonObject &reply) = 0;
    // Sets the main button's enabled state; called by every refresh.
    virtual void updateSubmitButton() = 0;

    // A text in the page's own translation context.
    QString translated(const char *text) const;
    int loginMethods() const;
    bool validateAccount(const QString &text) const;
    static bool validatePassword(const QString &password);
    static bool validateCode(const QString &code);
    bool passwordsMatch() const;
    // "Please enter a valid …" for the region's account kinds.
    QString accountGeneralMessage() const;
    void setError(const QString &message);
    // The "Get code" label and the main button from the fields' state.
    void refresh();
    void startCountdown(int seconds);
    // Ends the code's session: its id, its account, its countdown and the
    // typed code; a reply still on its way is dropped.
    void invalidateVerificationSession();
    bool codeRequestPending() const { return m_sending; }

    QVBoxLayout *m_pageLayout = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_inputs = nullptr;
    QLineEdit *m_account = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_confirm = nullptr;
    QLabel *m_sendCode = nullptr;
    QLabel *m_accountError = nullptr;
    QLabel *m_codeError = nullptr;
    QLabel *m_passwordError = nullptr;
    QLabel *m_confirmError = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_submit = nullptr;
    QLabel *m_agree = nullptr;
    QLabel *m_backToSignIn = nullptr;
    QString m_currentAccount;
    QString m_sessionId;
    QString m_verifiedAccount;

private:
    void sendVerificationCode(const QString &account);
    void handleCodeReply(const QByteArray &data, const QString &account);
    void handleCodeError(const QString &message);
    void showFieldMessage(QLabel *label, const QString &message);

    const char *m_context;
    ResendCountdown *m_countdown = nullptr;
    quint64 m_generation = 0;
    bool m_sending = false;
};

} // namespace ZorAuth
