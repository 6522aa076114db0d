#include "loginwidget_p.h"

#include "createaccountwidget_p.h"
#include "resetpasswordwidget_p.h"
#include "signinwidget_p.h"
#include "signinwithwidget_p.h"
#include "zorauthapplication.h"
#include "zorauthformparts_p.h"
#include "zorauthresources_p.h"
#include "zormetadataclass.h"
#include "zormsgbox.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QLabel>
#include <QVBoxLayout>

LoginWidget::LoginWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(QStringLiteral("LoginWidget"));
    setWindowTitle(QStringLiteral("SignIn"));
    updateQSS();
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout"));
    m_region = new QLabel(this);
    m_region->setObjectName(QStringLiteral("lblRegion"));
    m_region->setTextFormat(Qt::RichText);
    m_region->setAlignment(Qt::AlignCenter);
    m_region->setWordWrap(true);
    m_layout->addWidget(m_region);
    setLoginState(SignIn);
    updateRegionLabel();
    connect(m_region, &QLabel::linkActivated, this, &LoginWidget::switchRegion);
}

void LoginWidget::updateQSS()
{
    setFixedWidth(int(400 * getPixelRatio(window())));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    AppleStyleParams params;
    params.qssFiles = QStringList{ZorAuth::styleSheetPath(QStringLiteral("LoginWidget.qss"))};
    ZorStyleTheme::instance()->appleStyleTo(this, params);
}

void LoginWidget::setLoginState(LoginState state)
{
    if (auto *leaving = qobject_cast<SignInWidget *>(m_page)) {
        m_typed = leaving->typedForm();
        m_hasTyped = true;
    }
    m_state = state;
    m_region->setVisible(state != ResetPassword);
    if (state == SignIn) {
        auto *page = new SignInWidget(this);
        if (m_hasTyped)
            page->restoreTypedForm(m_typed);
        setMainWidget(page);
        connect(page, &SignInWidget::sigSignInWith, this, [this](const QString &provider) {
            m_socialProvider = provider;
            setLoginState(SignInWith);
        });
        connect(page, &SignInWidget::sigSignInSuccess, this, &LoginWidget::completeLogin);
        connect(page, &SignInWidget::sigForgotPassword, this, [this] { setLoginState(ResetPassword); });
        connect(page, &SignInWidget::sigCreateAccount, this, [this] { setLoginState(CreateAccount); });
    } else if (state == SignInWith) {
        auto *page = new SignInWithWidget(m_socialProvider, this);
        setMainWidget(page);
        connect(page, &SignInWithWidget::sigBackSignIn, this, [this] { setLoginState(SignIn); });
        connect(page, &SignInWithWidget::sigSignInSuccess, this, &LoginWidget::completeLogin);
    } else if (state == ResetPassword) {
        auto *page = new ResetPasswordWidget(this);
        setMainWidget(page);
        connect(page, &ResetPasswordWidget::sigBackToSignIn, this, [this] { setLoginState(SignIn); });
        connect(page, &ResetPasswordWidget::sigResetPasswordSuccess, this, [this] { setLoginState(SignIn); });
    } else if (state == CreateAccount) {
        auto *page = new CreateAccountWidget(this);
        setMainWidget(page);
        connect(page, &CreateAccountWidget::sigBackToSignIn, this, [this] { setLoginState(SignIn); });
        connect(page, &CreateAccountWidget::sigCreateAccountSuccess, this, &LoginWidget::completeLogin);
    }
}

void LoginWidget::setMainWidget(QWidget *page)
{
    if (m_page) {
        m_layout->removeWidget(m_page);
        // Usually called from one of the old page's own signals.
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = page;
    m_layout->insertWidget(0, page);
}

void LoginWidget::completeLogin(const QJsonObject &loginInfo)
{
    // Signed in: the typed password is no longer kept.
    m_typed = SignInWidget::TypedForm();
    m_hasTyped = false;
    if (ZorAuth::Application::instance()->onReceiveLoginInfo(loginInfo)) {
        setLoginState(SignIn);
        return;
    }
    ZorMsgBox::warning(this, tr("Sign In Failed"), tr("Unable to save your sign-in information. Please try again."),
                       QMessageBox::Ok, QMessageBox::NoButton);
}

void LoginWidget::updateRegionLabel()
{
    const bool cn = ZorMetaDataClass::instance()->region == QLatin1String("cn");
    const QString text = cn ? tr("Switch to Global Account") : tr("Switch to China Mainland Account");
    m_region->setText(QStringLiteral("<p><a href=\"switchRegion\"><span style=\"color: %1; text-decoration: "
                                     "none;\">%2</span></a></p>")
                          .arg(ZorAuth::linkColor(), text.toHtmlEscaped()));
}

void LoginWidget::switchRegion()
{
    const bool cn = ZorMetaDataClass::instance()->region == QLatin1String("cn");
    ZorMetaDataClass::instance()->setRegion(cn ? ZorMetaDataClass::International : ZorMetaDataClass::MainlandChina);
    updateRegionLabel();
    ZorAuth::Application *session = ZorAuth::Application::instance();
    session->reloadUserInfo();
    if (!session->isLogined())
        setLoginState(SignIn);
}
