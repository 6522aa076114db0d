#pragma once

// Setting a new password with a code sent to the account: the page of the
// sign-in window, and the dialog the account page opens for the signed-in
// user's own account.

#include "accountcodepage_p.h"
#include "framedaccountdialog_p.h"

class QStackedWidget;

class ZORAUTH_TESTS_EXPORT ResetPasswordWidget : public ZorAuth::AccountCodePage
{
    Q_OBJECT
public:
    explicit ResetPasswordWidget(QWidget *parent = nullptr);
    // Fills in the account and locks it.
    void setAccount(const QString &account);
    void setSignInWidgetVisible(bool visible);

Q_SIGNALS:
    void sigResetPasswordSuccess();

public Q_SLOTS:
    void onResetPasswordClicked();

protected:
    QString codeEndpoint() const override;
    QJsonObject codeRequestBody(const QString &account) const override;
    void codeRefused(int state, const QJsonObject &reply) override;
    void updateSubmitButton() override;

private:
    void resetPassword(const QString &account, const QString &password, const QString &code);
    void handleResetPasswordResponse(const QByteArray &data);
    void resetFailed(const QString &message);

    bool m_resetting = false;
    bool m_done = false;
};

class ZORAUTH_TESTS_EXPORT ResetPasswordSuccessWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ResetPasswordSuccessWidget(QWidget *parent = nullptr);

Q_SIGNALS:
    void sigReturnClicked();

public Q_SLOTS:
    void onReturnClicked();
};

class ZORAUTH_TESTS_EXPORT ResetPasswordDialog : public ZorAuth::FramedAccountDialog
{
    Q_OBJECT
public:
    explicit ResetPasswordDialog(QWidget *parent = nullptr);
    void setAccount(const QString &account);
    void setSignInWidgetVisible(bool visible);
    void showResetPage();
    void showSuccessPage();
    ResetPasswordWidget *resetPage() const { return m_resetPage; }
    QStackedWidget *stack() const { return m_stack; }

public Q_SLOTS:
    void onResetPasswordSuccess();
    void onBackToSignIn();
    void onReturnButtonClicked();

private:
    void updateDialogSize();

    QStackedWidget *m_stack = nullptr;
    ResetPasswordWidget *m_resetPage = nullptr;
    ResetPasswordSuccessWidget *m_successPage = nullptr;
};
