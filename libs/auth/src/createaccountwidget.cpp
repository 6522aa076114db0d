#include "createaccountwidget_p.h"

#include "loginbindphonewidget_p.h"
#include "zorauth.h"
#include "zorauthrequest_p.h"
#include "zorlogsanitizer.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ZorAuth;

namespace {
const AccountCodePage::Names kNames{"CreateAccountWidget",
                                    QStringLiteral("CreateAccountWidget"),
                                    QStringLiteral("lblCode"),
                                    QStringLiteral("btnCreateAccount"),
                                    QStringLiteral("lineBeforeCreateAccount"),
                                    QT_TRANSLATE_NOOP("CreateAccountWidget", "Verification Code"),
                                    QT_TRANSLATE_NOOP("CreateAccountWidget", "Confirm Password"),
                                    QT_TRANSLATE_NOOP("CreateAccountWidget", "Already have an account?")};
} // namespace

CreateAccountWidget::CreateAccountWidget(QWidget *parent)
    : AccountCodePage(kNames, parent)
{
    m_title->setText(tr("Create your Zorbel account"));
    m_submit->setText(tr("Create account"));
    m_bindPhone = new LoginBindPhoneWidget(this);
    m_bindPhone->setObjectName(QStringLiteral("widLoginBindPhone"));
    m_bindPhone->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pageLayout->addWidget(m_bindPhone);
    connect(m_bindPhone, &LoginBindPhoneWidget::sigSignInSuccess, this, &CreateAccountWidget::sigCreateAccountSuccess);
    connect(m_bindPhone, &LoginBindPhoneWidget::sigBack, this, &CreateAccountWidget::sigBackToSignIn);
    connect(m_submit, &QPushButton::clicked, this, &CreateAccountWidget::onCreateAccountClicked);
    setLoginBindPhone(false);
}

void CreateAccountWidget::setLoginBindPhone(bool bindPhone)
{
    m_inputs->setVisible(!bindPhone);
    m_bindPhone->setVisible(bindPhone);
}

QString CreateAccountWidget::codeEndpoint() const
{
    return QStringLiteral("LoginSendCode");
}

QJsonObject CreateAccountWidget::codeRequestBody(const QString &account) const
{
    return {{QStringLiteral("account"), account}, {QStringLiteral("isregister"), true}};
}

void CreateAccountWidget::codeRefused(int state, const QJsonObject &reply)
{
    if (state == 6) {
        setError(tr("Sending too frequently. Please wait a moment and try again."));
        qWarning() << "Send code too frequently";
    } else if (state == 7) {
        setError(tr("Account already exists. Please try signing in instead."));
        qWarning() << "Account already registered";
    } else {
        setError(tr("Failed to send verification code. Please try again."));
        qWarning().noquote() << "Send code failed" << ZorLogSanitizer::SafeJsonObjectForLog(reply);
    }
}

void CreateAccountWidget::updateSubmitButton()
{
    const QString account = m_account->text();
    const bool sessionForAccount = !m_sessionId.isEmpty() && m_verifiedAccount == account;
    m_submit->setEnabled(!m_pending && validateAccount(account) && sessionForAccount && passwordsMatch()
                         && validateCode(m_code->text()) && validatePassword(m_password->text()));
    if (m_pending || codeRequestPending())
        m_sendCode->setEnabled(false);
}

void CreateAccountWidget::onCreateAccountClicked()
{
    if (m_pending)
        return;
    m_currentAccount = m_account->text();
    if (!validateAccount(m_currentAccount)) {
        setError(accountGeneralMessage());
        return;
    }
    const QString password = m_password->text();
    if (!validatePassword(password))
        setError(tr("Password must be 8-32 characters and contain both letters and numbers"));
    else if (password != m_confirm->text())
        setError(tr("Passwords do not match"));
    else if (!validateCode(m_code->text()))
        setError(tr("Please enter a valid 6-digit verification code"));
    else
        createAccount(m_currentAccount, password, m_code->text());
}

void CreateAccountWidget::createAccount(const QString &account, const QString &password, const QString &code)
{
    if (m_sessionId.isEmpty() || m_verifiedAccount != account) {
        setError(tr("Please get a verification code for this account"));
        return;
    }
    setError(QString());
    setCreateAccountRequestPending(true);
    setFocus(Qt::OtherFocusReason);
    const QJsonObject body{{QStringLiteral("sid"), m_sessionId},
                           {QStringLiteral("account"), account},
                           {QStringLiteral("verifyCode"), code},
                           {QStringLiteral("osinfo"), getOsInfo()},
                           {QStringLiteral("registerPassword"), passwordDigest(password)}};
    auto onError = [this](const QString &message) {
        setCreateAccountRequestPending(false);
        setError(message);
        qWarning().noquote() << "Create account failed:" << ZorLogSanitizer::SafeTextForLog(message);
    };
    if (!postAccountRequest(QStringLiteral("LoginVerifyCode"), body, this,
                            [this](const QByteArray &data) { handleCreateAccountResponse(data); }, onError)) {
        setCreateAccountRequestPending(false);
        setError(tr("Account creation failed. Please try again."));
    }
}

void CreateAccountWidget::setCreateAccountRequestPending(bool pending)
{
    m_pending = pending;
    for (QLineEdit *field : {m_account, m_code, m_password, m_confirm})
        field->setEnabled(!pending);
    m_submit->setText(pending ? tr("Creating account...") : tr("Create account"));
    refresh();
}

void CreateAccountWidget::handleCreateAccountResponse(const QByteArray &data)
{
    setCreateAccountRequestPending(false);
    const QJsonObject reply = replyObject(data);
    if (reply.contains(QLatin1String("needBindPhone"))) {
        m_bindPhone->init(m_sessionId, m_currentAccount);
        setLoginBindPhone(true);
        return;
    }
    const int state = reply.value(QLatin1String("state")).toInt(0);
    if (state == 2 && reply.contains(QLatin1String("loginInfo"))) {
        emit sigCreateAccountSuccess(reply.value(QLatin1String("loginInfo")).toObject());
        return;
    }
    switch (state) {
    case 4:
        setError(tr("Invalid verification code"));
        qWarning() << "Invalid verification code";
        break;
    case 7:
        setError(tr("Account already exists. Please try signing in instead."));
        qWarning() << "Account already registered";
        break;
    case 8:
        setError(tr("Password is too simple. Please use a stronger password."));
        qWarning() << "Password too simple";
        break;
    default:
        setError(tr("Account creation failed. Please try again."));
        qWarning() << "Account creation failed with state:" << state;
        break;
    }
}
