#pragma once

// The account-creation page of the sign-in window: an account, a code sent
// to it, a password typed twice; the service then signs the new account in,
// or first asks for a phone number to bind.

#include "accountcodepage_p.h"

class LoginBindPhoneWidget;

class ZORAUTH_TESTS_EXPORT CreateAccountWidget : public ZorAuth::AccountCodePage
{
    Q_OBJECT
public:
    explicit CreateAccountWidget(QWidget *parent = nullptr);
    void setLoginBindPhone(bool bindPhone);

Q_SIGNALS:
    void sigCreateAccountSuccess(const QJsonObject &loginInfo);

public Q_SLOTS:
    void onCreateAccountClicked();

protected:
    QString codeEndpoint() const override;
    QJsonObject codeRequestBody(const QString &account) const override;
    void codeRefused(int state, const QJsonObject &reply) override;
    void updateSubmitButton() override;

private:
    void createAccount(const QString &account, const QString &password, const QString &code);
    void setCreateAccountRequestPending(bool pending);
    void handleCreateAccountResponse(const QByteArray &data);

    LoginBindPhoneWidget *m_bindPhone = nullptr;
    bool m_pending = false;
};
