#include "verifywidgets_p.h"

#include "zorauthapplication.h"
#include "zorauthcontrols_p.h"
#include "zorauthformparts_p.h"
#include "zorauthrequest_p.h"
#include "zormsgbox.h"
#include "zorqrcodewidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ZorAuth {

CodeVerifyWidget::CodeVerifyWidget(const QString &verifyType, QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
    , m_verifyType(verifyType)
{
    resize(400, 278);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->addStretch(1);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    m_column = new QVBoxLayout;
    m_accountField = new QLineEdit(this);
    m_column->addWidget(m_accountField);
    auto *codeRow = new QHBoxLayout;
    m_code = new VerifyCodeLineEdit(this);
    m_code->setObjectName(QStringLiteral("edtVerifyCode"));
    m_code->setMinimumWidth(200);
    m_code->setPlaceholderText(tr("Enter verification code"));
    m_sendButton = new QPushButton(tr("Get Code"), this);
    m_sendButton->setObjectName(QStringLiteral("btnSendCode"));
    m_sendButton->setProperty("MainButton", QStringLiteral("1"));
    m_sendButton->setAutoDefault(false);
    codeRow->addWidget(m_code);
    codeRow->addWidget(m_sendButton);
    m_column->addLayout(codeRow);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("lblError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setProperty("InputErrorTips", QStringLiteral("1"));
    m_error->hide();
    m_column->addWidget(m_error);
    m_verifyButton = new QPushButton(tr("Verify"), this);
    m_verifyButton->setObjectName(QStringLiteral("btnVerify"));
    m_verifyButton->setProperty("MainButton", QStringLiteral("1"));
    m_verifyButton->setAutoDefault(false);
    m_column->addWidget(m_verifyButton);
    layout->addLayout(m_column);
    layout->addStretch(1);

    m_timer->setInterval(1000);
    connect(m_sendButton, &QPushButton::clicked, this, &CodeVerifyWidget::onSendCodeClicked);
    connect(m_verifyButton, &QPushButton::clicked, this, &CodeVerifyWidget::onVerifyClicked);
    connect(m_timer, &QTimer::timeout, this, &CodeVerifyWidget::updateCountdown);
    connect(m_accountField, &QLineEdit::textChanged, this, &CodeVerifyWidget::accountEdited);
}

void CodeVerifyWidget::showError(const QString &message)
{
    m_error->setText(message);
    m_error->show();
}

void CodeVerifyWidget::hideError()
{
    m_error->hide();
}

void CodeVerifyWidget::accountEdited(const QString &text)
{
    // A code belongs to the account it went to.
    if (text.trimmed() != m_codeAccount)
        m_sessionId.clear();
}

void CodeVerifyWidget::onSendCodeClicked()
{
    if (m_countdown > 0 || m_sending)
        return;
    QString account;
    if (!accountToSend(account))
        return;
    sendCode(account);
}

void CodeVerifyWidget::sendCode(const QString &account)
{
    hideError();
    m_sending = true;
    m_sendButton->setText(tr("Sending..."));
    m_sendButton->setEnabled(false);
    const QJsonObject body{{QStringLiteral("verifyFor"), verifyFor()},
                           {QStringLiteral("verifyType"), m_verifyType},
                           {QStringLiteral("account"), account}};
    const auto offerAgain = [this] {
        m_sending = false;
        m_sendButton->setText(tr("Get Code"));
        m_sendButton->setEnabled(true);
    };
    auto onError = [this, offerAgain](const QString &text) {
        offerAgain();
        showError(text);
    };
    auto onReply = [this, account](const QByteArray &data) { handleSendReply(data, account); };
    if (!postAccountRequest(QStringLiteral("UserVerifySend"), body, this, onReply, onError))
        onError(tr("Failed to send verification code"));
}

void CodeVerifyWidget::handleSendReply(const QByteArray &data, const QString &account)
{
    m_sending = false;
    const QJsonObject reply = replyObject(data);
    if (m_accountField->text().trimmed() != account) {
        // The code went to an account the field no longer holds.
        m_sendButton->setText(tr("Get Code"));
        m_sendButton->setEnabled(true);
        return;
    }
    if (!reply.contains(QLatin1String("state")) && reply.contains(QLatin1String("session_id"))) {
        m_sessionId = reply.value(QLatin1String("session_id")).toVariant().toString();
        m_codeAccount = account;
        m_countdown = 60;
        m_timer->start();
        updateCountdown();
        return;
    }
    m_sendButton->setText(tr("Get Code"));
    m_sendButton->setEnabled(true);
    showError(reply.contains(QLatin1String("state")) ? sendRefusal(reply.value(QLatin1String("state")).toInt(0))
                                                     : tr("Failed to send verification code"));
}

QString CodeVerifyWidget::sendRefusal(int state) const
{
    return state == 6 ? tr("Sending too frequently. Please try again later.") : tr("Failed to send verification code");
}

QString CodeVerifyWidget::countdownText(int &seconds) const
{
    --seconds;
    return tr("Resend (%1)").arg(seconds);
}

void CodeVerifyWidget::updateCountdown()
{
    if (m_countdown <= 0) {
        m_sendButton->setText(tr("Get Code"));
        m_sendButton->setEnabled(true);
        m_timer->stop();
        return;
    }
    m_sendButton->setText(countdownText(m_countdown));
    m_sendButton->setEnabled(false);
}

bool CodeVerifyWidget::readyToVerify()
{
    if (m_code->text().trimmed().isEmpty()) {
        showError(tr("Please enter verification code"));
        return false;
    }
    if (m_sessionId.isEmpty()) {
        showError(tr("Please get verification code first"));
        return false;
    }
    return true;
}

void CodeVerifyWidget::setVerifyBusy(bool busy, const QString &text)
{
    m_verifyButton->setText(text);
    m_verifyButton->setEnabled(!busy);
}

void CodeVerifyWidget::onVerifyClicked()
{
    if (!readyToVerify())
        return;
    hideError();
    setVerifyBusy(true, tr("Verifying..."));
    const QJsonObject body{{QStringLiteral("account"), m_codeAccount},
                           {QStringLiteral("verifyCode"), m_code->text().trimmed()},
                           {QStringLiteral("verifyFor"), verifyFor()},
                           {QStringLiteral("verifyType"), m_verifyType},
                           {QStringLiteral("sessionID"), m_sessionId}};
    auto onError = [this](const QString &text) {
        setVerifyBusy(false, tr("Verify"));
        showError(text);
    };
    if (!postAccountRequest(QStringLiteral("UserVerifyCode"), body, this,
                            [this](const QByteArray &data) { handleVerifyReply(data); }, onError))
        onError(tr("Verification failed"));
}

void CodeVerifyWidget::handleVerifyReply(const QByteArray &data)
{
    setVerifyBusy(false, tr("Verify"));
    const QJsonObject reply = replyObject(data);
    if (reply.contains(QLatin1String("state")) && reply.value(QLatin1String("state")).toInt(0) == 2)
        verifyAccepted();
    else
        verifyRefused(reply);
}

void CodeVerifyWidget::verifyAccepted()
{
    emit verificationCompleted(m_sessionId);
}

void CodeVerifyWidget::verifyRefused(const QJsonObject &reply)
{
    if (!reply.contains(QLatin1String("state"))) {
        showError(tr("Network error"));
        return;
    }
    showError(reply.value(QLatin1String("state")).toInt(0) == 3 ? tr("Session timeout") : tr("Verification failed"));
}

} // namespace ZorAuth

using namespace ZorAuth;

VerifyOldPhoneWidget::VerifyOldPhoneWidget(QWidget *parent)
    : CodeVerifyWidget(QStringLiteral("Phone"), parent)
{
    setObjectName(QStringLiteral("VerifyOldPhoneWidget"));
    m_title->setText(tr("Verify Old Phone Number"));
    m_accountField->setObjectName(QStringLiteral("edtOldPhone"));
    m_accountField->setReadOnly(true);
    m_accountField->setPlaceholderText(tr("Current phone number"));
    const QString phone = Application::instance()->userInfo().phone();
    if (!phone.isEmpty())
        m_accountField->setText(phone);
}

void VerifyOldPhoneWidget::setTitle(const QString &title)
{
    m_title->setText(title);
}

bool VerifyOldPhoneWidget::accountToSend(QString &account)
{
    account = m_accountField->text();
    return true;
}

VerifyNewPhoneWidget::VerifyNewPhoneWidget(QWidget *parent)
    : CodeVerifyWidget(QStringLiteral("Phone"), parent)
{
    setObjectName(QStringLiteral("VerifyNewPhoneWidget"));
    resize(400, 290);
    m_title->setText(tr("Verify New Phone Number"));
    m_accountField->setObjectName(QStringLiteral("edtNewPhone"));
    m_accountField->setPlaceholderText(tr("Enter new phone number"));
    m_accountField->setMaxLength(11);
    m_accountField->setMinimumWidth(200);
    m_verifyButton->setObjectName(QStringLiteral("btnBind"));
    connect(m_accountField, &QLineEdit::textChanged, this, &VerifyNewPhoneWidget::onPhoneNumberChanged);
    updateButtonStates();
}

QString VerifyNewPhoneWidget::getPhoneNumber() const
{
    return m_accountField->text().trimmed();
}

bool VerifyNewPhoneWidget::validatePhoneNumber(const QString &phone)
{
    return !phone.isEmpty() && isPhoneAccount(phone);
}

void VerifyNewPhoneWidget::updateButtonStates()
{
    // One code request at a time: an edit does not offer another while one runs.
    if (m_countdown == 0 && !m_sending)
        m_sendButton->setEnabled(validatePhoneNumber(getPhoneNumber()));
}

void VerifyNewPhoneWidget::onPhoneNumberChanged()
{
    updateButtonStates();
    hideError();
}

bool VerifyNewPhoneWidget::accountToSend(QString &account)
{
    account = getPhoneNumber();
    if (!validatePhoneNumber(account)) {
        showError(tr("Please enter a valid phone number"));
        return false;
    }
    if (account == Application::instance()->userInfo().phone()) {
        showError(tr("New phone number cannot be the same as current phone number"));
        return false;
    }
    return true;
}

QString VerifyNewPhoneWidget::sendRefusal(int state) const
{
    if (state == 7)
        return tr("This phone number is already bound to another account");
    return CodeVerifyWidget::sendRefusal(state);
}

bool VerifyNewPhoneWidget::readyToVerify()
{
    if (!validatePhoneNumber(getPhoneNumber())) {
        showError(tr("Please enter a valid phone number"));
        return false;
    }
    return CodeVerifyWidget::readyToVerify();
}

void VerifyNewPhoneWidget::verifyRefused(const QJsonObject &reply)
{
    showError(reply.value(QLatin1String("state")).toInt(0) == 3 ? tr("Session timeout") : tr("Verification failed"));
}

QString VerifyNewPhoneWidget::countdownText(int &seconds) const
{
    return tr("Resend (%1s)").arg(seconds--);
}

void VerifyNewPhoneWidget::verifyAccepted()
{
    setVerifyBusy(true, tr("Binding..."));
    bindPhone();
}

void VerifyNewPhoneWidget::bindPhone()
{
    const QJsonObject body{{QStringLiteral("verifySessionOld"), m_oldSessionId},
                           {QStringLiteral("verifySessionNew"), m_sessionId}};
    auto onError = [this](const QString &text) {
        setVerifyBusy(false, tr("Verify"));
        emit verificationFailed(text);
    };
    auto onReply = [this](const QByteArray &data) {
        setVerifyBusy(false, tr("Verify"));
        if (replyObject(data).value(QLatin1String("state")).toInt(0) == 2)
            emit verificationCompleted(m_sessionId);
        else
            emit verificationFailed(tr("Phone binding failed"));
    };
    if (!postAccountRequest(QStringLiteral("UserBindPhone"), body, this, onReply, onError))
        onError(tr("Phone binding failed"));
}

VerifyEmailWidget::VerifyEmailWidget(QWidget *parent)
    : CodeVerifyWidget(QStringLiteral("Email"), parent)
{
    setObjectName(QStringLiteral("VerifyEmailWidget"));
    m_title->setText(tr("Verify Email"));
    m_accountField->setObjectName(QStringLiteral("edtEmail"));
    m_accountField->setPlaceholderText(tr("Enter email address"));
}

void VerifyEmailWidget::setTitle(const QString &title)
{
    m_title->setText(title);
}

void VerifyEmailWidget::setEmail(const QString &email)
{
    m_accountField->setText(email);
    m_accountField->setReadOnly(true);
}

bool VerifyEmailWidget::accountToSend(QString &account)
{
    account = m_accountField->text().trimmed();
    if (account.isEmpty()) {
        showError(tr("Please enter email address"));
        return false;
    }
    return true;
}

QString VerifyEmailWidget::sendRefusal(int state) const
{
    if (state == 7)
        return tr("Account already registered");
    return CodeVerifyWidget::sendRefusal(state);
}

bool VerifyEmailWidget::readyToVerify()
{
    if (m_accountField->text().trimmed().isEmpty()) {
        showError(tr("Please enter email address"));
        return false;
    }
    return CodeVerifyWidget::readyToVerify();
}

void VerifyEmailWidget::verifyRefused(const QJsonObject &reply)
{
    if (reply.value(QLatin1String("state")).toInt(0) == 7)
        showError(tr("Account already registered"));
    else
        CodeVerifyWidget::verifyRefused(reply);
}

VerifyNewEmailWidget::VerifyNewEmailWidget(QWidget *parent)
    : VerifyEmailWidget(parent)
{
    setVerifyFor(QStringLiteral("BindEmailVey"));
    setTitle(tr("Verify New Email"));
}

VerifyOldEmailWidget::VerifyOldEmailWidget(QWidget *parent)
    : VerifyEmailWidget(parent)
{
    setVerifyFor(QStringLiteral("BindEmailVeyOld"));
    setTitle(tr("Verify Current Email"));
    const QString email = Application::instance()->userInfo().email();
    if (!email.isEmpty())
        setEmail(email);
}

VerifyNewEmailWidgetForChange::VerifyNewEmailWidgetForChange(QWidget *parent)
    : VerifyEmailWidget(parent)
{
    setVerifyFor(QStringLiteral("BindEmailVeyNew"));
    setTitle(tr("Verify New Email"));
}

VerifyWechatWidget::VerifyWechatWidget(QWidget *parent)
    : QWidget(parent)
    , m_pollTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("VerifyWechatWidget"));
    resize(400, 330);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->addStretch(1);
    m_title = new QLabel(tr("Verify with WeChat Account"), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    auto *contentRow = new QHBoxLayout;
    contentRow->setObjectName(QStringLiteral("contentLayout"));
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("contentWidget"));
    m_content->setMinimumSize(220, 220);
    contentRow->addWidget(m_content);
    layout->addLayout(contentRow);
    layout->addStretch(1);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setAlignment(Qt::AlignCenter);
    showContentMessage(tr("Scan the QR code with WeChat"));

    m_pollTimer->setInterval(1000);
    m_pollTimer->setSingleShot(true);
    connect(m_pollTimer, &QTimer::timeout, this, &VerifyWechatWidget::checkVerificationResult);
    QTimer::singleShot(100, this, &VerifyWechatWidget::startVerification);
}

void VerifyWechatWidget::setTitle(const QString &title)
{
    m_title->setText(title);
}

void VerifyWechatWidget::clearContent()
{
    while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_instruction = nullptr;
}

void VerifyWechatWidget::showContentMessage(const QString &text)
{
    clearContent();
    m_contentLayout->addStretch(1);
    auto *label = new QLabel(text, m_content);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    m_contentLayout->addWidget(label);
    m_contentLayout->addStretch(1);
}

void VerifyWechatWidget::startVerification()
{
    clearContent();
    m_loading = new LoadingIndicator(m_content);
    m_loading->setSize(40);
    m_contentLayout->addStretch(1);
    m_contentLayout->addWidget(m_loading, 0, Qt::AlignCenter);
    m_contentLayout->addStretch(1);
    auto onError = [this](const QString &text) { emit verificationFailed(text); };
    if (!postAccountRequest(QStringLiteral("UserVerifyWxNew"), QJsonObject{{QStringLiteral("verifyFor"), m_verifyFor}},
                            this, [this](const QByteArray &data) { handleQrReply(data); }, onError))
        onError(tr("Failed to get QR code"));
}

void VerifyWechatWidget::handleQrReply(const QByteArray &data)
{
    if (m_loading) {
        m_loading->deleteLater();
        m_loading = nullptr;
    }
    const QJsonObject reply = replyObject(data);
    if (!reply.contains(QLatin1String("qrcode")) || !reply.contains(QLatin1String("session_id"))) {
        showContentMessage(tr("Failed to get QR code. Please try again."));
        emit verificationFailed(tr("Failed to get QR code"));
        return;
    }
    m_sessionId = reply.value(QLatin1String("session_id")).toVariant().toString();
    clearContent();
    m_contentLayout->addStretch(1);
    auto *row = new QHBoxLayout;
    auto *code = new ZorQrCodeWidget(QSize(200, 200), m_content);
    code->setObjectName(QStringLiteral("qrCode"));
    code->setFixedSize(200, 200);
    code->setQrCode(reply.value(QLatin1String("qrcode")).toString(), ZorQrCodeWidget::Medium);
    row->addStretch(1);
    row->addWidget(code);
    row->addStretch(1);
    m_contentLayout->addLayout(row);
    m_contentLayout->addSpacing(20);
    m_instruction = new QLabel(tr("Scan the QR code with WeChat"), m_content);
    m_instruction->setObjectName(QStringLiteral("lblInstruction"));
    m_instruction->setAlignment(Qt::AlignCenter);
    m_instruction->setWordWrap(true);
    m_contentLayout->addWidget(m_instruction);
    m_contentLayout->addStretch(1);
    m_pollTimer->start();
}

void VerifyWechatWidget::checkVerificationResult()
{
    if (m_sessionId.isEmpty()) {
        m_pollTimer->stop();
        return;
    }
    const QJsonObject body{{QStringLiteral("sessionID"), m_sessionId}, {QStringLiteral("verifyFor"), m_verifyFor}};
    auto onError = [this](const QString &text) { emit verificationFailed(text); };
    if (!postAccountRequest(QStringLiteral("UserVerifyWxCheck"), body, this,
                            [this](const QByteArray &data) { handlePollReply(data); }, onError))
        onError(tr("Failed to verify"));
}

void VerifyWechatWidget::handlePollReply(const QByteArray &data)
{
    const QJsonObject reply = replyObject(data);
    const int state = reply.contains(QLatin1String("state")) ? reply.value(QLatin1String("state")).toInt(-1) : -1;
    switch (state) {
    case 0:
        m_pollTimer->start();
        return;
    case 1:
        if (m_instruction)
            m_instruction->setText(tr("Please confirm in WeChat"));
        m_pollTimer->start();
        return;
    case 2:
        m_pollTimer->stop();
        emit verificationCompleted(m_sessionId);
        return;
    case 17:
        m_pollTimer->stop();
        ZorMsgBox::warning(nullptr, tr("Verification Failed"), tr("WeChat account does not match this account"));
        emit verificationFailed(tr("WeChat account does not match"));
        return;
    default:
        // The service ended the check: say so rather than leave the code up.
        m_pollTimer->stop();
        emit verificationFailed(tr("Failed to verify"));
        return;
    }
}
