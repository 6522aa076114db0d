#pragma once

// The sign-in page switcher: one account page at a time above the link
// that switches the operating region.

#include "signinwidget_p.h"
#include "zorauth_export.h"

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QVBoxLayout;

class ZORAUTH_TESTS_EXPORT LoginWidget : public QWidget
{
    Q_OBJECT
public:
    enum LoginState { SignIn = 0, SignInWith = 1, ResetPassword = 2, CreateAccount = 3 };

    explicit LoginWidget(QWidget *parent = nullptr);

    LoginState loginState() const { return m_state; }
    QWidget *mainWidget() const { return m_page; }
    void setLoginState(LoginState state);
    void setMainWidget(QWidget *page);
    void completeLogin(const QJsonObject &loginInfo);
    void updateQSS();
    void updateRegionLabel();

private:
    void switchRegion();

    QVBoxLayout *m_layout = nullptr;
    QLabel *m_region = nullptr;
    QWidget *m_page = nullptr;
    LoginState m_state = SignIn;
    QString m_socialProvider;
    // The sign-in form as the user left it for another page.
    SignInWidget::TypedForm m_typed;
    bool m_hasTyped = false;
};
