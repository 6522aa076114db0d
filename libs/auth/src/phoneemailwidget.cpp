#include "phoneemailwidget_p.h"

#include "zorauthrequest_p.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

PhoneEmailWidget::LastCodeRequest &PhoneEmailWidget::lastCodeRequest()
{
    static LastCodeRequest last;
    return last;
}

PhoneEmailWidget::PhoneEmailWidget(const Params &params, QWidget *parent)
    : VerifyWidget(parent)
    , m_params(params)
    , m_timer(new QTimer(this))
{
    const auto scaled = [this](int size) { return int(size * m_params.pixelRatio); };
    m_account = new QLineEdit(this);
    if (!m_params.account.isEmpty()) {
        m_account->setText(m_params.account);
        m_account->setEnabled(false);
    }
    connect(m_account, &QLineEdit::textChanged, this, &PhoneEmailWidget::onPhoneEmailChanged);
    m_code = new QLineEdit(this);
    m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_code));
    connect(m_code, &QLineEdit::textChanged, this, &PhoneEmailWidget::onPhoneEmailChanged);
    connect(m_code, &QLineEdit::returnPressed, this, &PhoneEmailWidget::onLogin);
    m_getCode = new QPushButton(tr("Get Code"), this);
    m_getCode->setObjectName(QStringLiteral("GetCodeBtn"));
    m_getCode->setProperty("MainButton", QStringLiteral("1"));
    m_getCode->setCursor(Qt::PointingHandCursor);
    m_getCode->setFocusPolicy(Qt::NoFocus);
    m_getCode->setEnabled(!m_params.account.isEmpty());
    m_code->setObjectName(QStringLiteral("VerificationEdit"));
    m_login = new QPushButton(m_params.loginText, this);
    m_login->setObjectName(QStringLiteral("LoginBtn"));
    m_login->setProperty(m_params.loginButtonProperty, QStringLiteral("1"));
    m_login->setCursor(Qt::PointingHandCursor);
    m_login->setFocusPolicy(Qt::NoFocus);
    m_login->setEnabled(false);
    connect(m_login, &QPushButton::clicked, this, &PhoneEmailWidget::onLogin);
    m_account->setPlaceholderText(m_params.accountType == 2   ? tr("Email")
                                  : m_params.accountType == 1 ? tr("Phone")
                                                              : tr("Phone/Email"));
    m_code->setPlaceholderText(tr("Verification Code"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &PhoneEmailWidget::onCodeTimerTimeout);
    connect(m_getCode, &QPushButton::clicked, this, &PhoneEmailWidget::onSendCode);

    const qint64 elapsed = (QDateTime::currentMSecsSinceEpoch() - lastCodeRequest().sentAtMs) / 1000;
    if (lastCodeRequest().sentAtMs > 0 && elapsed <= 59) {
        m_countdown = int(60 - elapsed);
        m_getCode->setEnabled(false);
        m_timer->start();
    }

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(scaled(10));
    layout->addWidget(m_account);
    auto *row = new QHBoxLayout;
    row->setSpacing(scaled(10));
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_code);
    row->addWidget(m_getCode);
    layout->addLayout(row);
    layout->addWidget(m_login);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("ErrorLabel"));
    m_error->setProperty("InputErrorTips", QStringLiteral("1"));
    m_error->setFixedHeight(scaled(25));
    layout->addWidget(m_error);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

bool PhoneEmailWidget::isVaildAccount() const
{
    static const QRegularExpression phone(QStringLiteral("^1[23456789]\\d{9}$"));
    static const QRegularExpression email(QStringLiteral("^(\\w-*\\.*)+@(\\w-?)+(\\.\\w{2,})+$"));
    const QString text = m_account->text();
    if ((m_params.accountType & 1) && phone.match(text).hasMatch())
        return true;
    if (m_params.accountType & 2)
        return email.match(text).hasMatch();
    return false;
}

void PhoneEmailWidget::onSendCode()
{
    if (!isVaildAccount()) {
        m_error->setText(tr("Invalid Account"));
        m_login->setEnabled(true);
        m_login->setText(m_params.loginText);
        return;
    }
    m_code->setFocus();
    lastCodeRequest().account = m_account->text();
    lastCodeRequest().sentAtMs = QDateTime::currentMSecsSinceEpoch();
    m_countdown = 60;
    m_getCode->setEnabled(false);
    m_timer->start();
    postRequest(QStringLiteral("LoginSendCode"), QJsonObject{{QStringLiteral("account"), m_account->text()}});
}

void PhoneEmailWidget::postRequest(const QString &endpoint, const QJsonObject &body)
{
    if (!ZorAuth::postAccountRequest(endpoint, body, this, [this](const QByteArray &data) { onSendCodeFinish(data); },
                                     [this](const QString &text) { onError(text); }))
        onError(tr("Failed to send verification code"));
}

void PhoneEmailWidget::onCodeTimerTimeout()
{
    --m_countdown;
    // The wait ends at zero: the timer stops and a new code may be asked for.
    if (m_countdown <= 0) {
        m_countdown = 0;
        m_timer->stop();
        updateCodeButtonState();
    }
}

void PhoneEmailWidget::updateCodeButtonState()
{
    m_getCode->setEnabled(m_countdown == 0 && isVaildAccount());
}

void PhoneEmailWidget::onError(const QString &text)
{
    m_error->setText(text);
    m_login->setEnabled(true);
    m_login->setText(m_params.loginText);
}

void PhoneEmailWidget::onSendCodeFinish(const QByteArray &)
{
    // What follows a sent code is the embedding window's.
}

void PhoneEmailWidget::onPhoneEmailChanged()
{
    if (m_countdown == 0)
        updateCodeButtonState();
}

void PhoneEmailWidget::onLogin()
{
    // Completing a sign-in with the code is the embedding window's.
}
