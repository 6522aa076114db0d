#include "loginbindphonewidget_p.h"

#include "zorauth.h"
#include "zorauthformparts_p.h"
#include "zorauthrequest_p.h"
#include "zorlogsanitizer.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace ZorAuth;

LoginBindPhoneWidget::LoginBindPhoneWidget(QWidget *parent)
    : QWidget(parent)
    , m_countdown(new ResendCountdown(this))
{
    setObjectName(QStringLiteral("LoginBindPhoneWidget"));
    resize(400, 265);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);

    auto *phoneBox = new QWidget(this);
    phoneBox->setObjectName(QStringLiteral("widPhoneNumber"));
    auto *phoneLayout = new QVBoxLayout(phoneBox);
    phoneLayout->setSpacing(0);
    phoneLayout->setContentsMargins(0, 0, 0, 0);
    auto *phoneLabel = new QLabel(tr("Phone Number"), phoneBox);
    phoneLabel->setObjectName(QStringLiteral("lblPhoneNumber"));
    m_phone = new QLineEdit(phoneBox);
    m_phone->setObjectName(QStringLiteral("edtPhoneNumber"));
    phoneLayout->addWidget(phoneLabel);
    phoneLayout->addWidget(m_phone);
    layout->addWidget(phoneBox);

    auto *codeBox = new QWidget(this);
    codeBox->setObjectName(QStringLiteral("widSignInCode"));
    codeBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *codeLayout = new QVBoxLayout(codeBox);
    codeLayout->setContentsMargins(0, codeLayout->contentsMargins().top(), 0, 0);
    auto *codeLabel = new QLabel(tr("Verification Code"), codeBox);
    codeLabel->setObjectName(QStringLiteral("lblCode"));
    auto *codeRow = new QHBoxLayout;
    m_code = new QLineEdit(codeBox);
    m_code->setObjectName(QStringLiteral("edtVerifyCode"));
    m_sendCode = new QLabel(codeBox);
    m_sendCode->setObjectName(QStringLiteral("lblSendCode"));
    m_sendCode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    codeRow->addWidget(m_code);
    codeRow->addWidget(m_sendCode);
    codeLayout->addWidget(codeLabel);
    codeLayout->addLayout(codeRow);
    layout->addWidget(codeBox);

    m_error = createErrorLabel(this);
    layout->addWidget(m_error);
    m_bind = new QPushButton(this);
    m_bind->setObjectName(QStringLiteral("btnBind"));
    m_bind->setProperty("MainButton", QStringLiteral("1"));
    layout->addWidget(m_bind);
    m_back = new QLabel(this);
    m_back->setObjectName(QStringLiteral("lblBackSignIn"));
    m_back->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_back->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_back);

    setupUI();
    connectSignals();
}

LoginBindPhoneWidget::~LoginBindPhoneWidget() = default;

void LoginBindPhoneWidget::setupUI()
{
    m_label->setText(tr("To ensure account security and normal use, please bind your phone number according to "
                        "relevant regulations."));
    m_phone->setMaxLength(11);
    m_code->setMaxLength(6);
    m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_code));
    setCodeLinkGrey(m_sendCode, tr("Get code"));
    m_bind->setText(tr("Bind"));
    m_back->setText(QStringLiteral("<p>%1</p>").arg(linkHtml(tr("Back to Sign In"))));
    setError(QString());
    updateButtonStates();
}

void LoginBindPhoneWidget::connectSignals()
{
    connect(m_phone, &QLineEdit::textChanged, this, &LoginBindPhoneWidget::onPhoneNumberChanged);
    connect(m_code, &QLineEdit::textChanged, this, &LoginBindPhoneWidget::onVerifyCodeChanged);
    connect(m_sendCode, &QLabel::linkActivated, this, &LoginBindPhoneWidget::onGetCodeClicked);
    connect(m_bind, &QPushButton::clicked, this, &LoginBindPhoneWidget::onBindClicked);
    connect(m_back, &QLabel::linkActivated, this, &LoginBindPhoneWidget::onBackClicked);
    connect(m_countdown, &ResendCountdown::remainingChanged, this,
            [this](int seconds) { setCodeLinkGrey(m_sendCode, tr("Resend (%1)").arg(seconds)); });
    connect(m_countdown, &ResendCountdown::finished, this, [this] {
        offerCode();
        updateButtonStates();
    });
}

void LoginBindPhoneWidget::init(const QString &sessionId, const QString &account)
{
    Q_UNUSED(account)
    m_sessionId = sessionId;
    // A code sent for an earlier sign-in session belongs to that session.
    m_bindSessionId.clear();
    m_phone->clear();
    m_code->clear();
    setError(QString());
    updateButtonStates();
}

bool LoginBindPhoneWidget::validatePhoneNumber(const QString &phone)
{
    return !phone.isEmpty() && isPhoneAccount(phone);
}

bool LoginBindPhoneWidget::validateVerifyCode(const QString &code)
{
    return isValidCode(code);
}

void LoginBindPhoneWidget::setError(const QString &text)
{
    setErrorText(m_error, text);
}

void LoginBindPhoneWidget::offerCode()
{
    setCodeLinkOffered(m_sendCode, tr("Get code"));
}

void LoginBindPhoneWidget::updateButtonStates()
{
    const bool phoneValid = validatePhoneNumber(m_phone->text());
    if (phoneValid && !m_countdown->isRunning() && !m_sending) {
        offerCode();
    } else if (!m_countdown->isRunning() && !m_sending) {
        setCodeLinkGrey(m_sendCode, tr("Get code"));
    } else {
        m_sendCode->setEnabled(false);
    }
    if (!m_binding)
        m_bind->setEnabled(phoneValid && validateVerifyCode(m_code->text()));
    m_code->setEnabled(phoneValid);
}

void LoginBindPhoneWidget::onPhoneNumberChanged(const QString &)
{
    // The code went to the number that was typed then.
    m_bindSessionId.clear();
    setError(QString());
    updateButtonStates();
}

void LoginBindPhoneWidget::onVerifyCodeChanged(const QString &)
{
    setError(QString());
    updateButtonStates();
}

void LoginBindPhoneWidget::onGetCodeClicked()
{
    if (m_sending || m_countdown->isRunning())
        return;
    if (!validatePhoneNumber(m_phone->text())) {
        setError(tr("Please enter a valid phone number"));
        return;
    }
    sendVerificationCode();
}

void LoginBindPhoneWidget::onBindClicked()
{
    if (!validatePhoneNumber(m_phone->text())) {
        setError(tr("Please enter a valid phone number"));
        return;
    }
    if (!validateVerifyCode(m_code->text())) {
        setError(tr("Please enter a valid verification code"));
        return;
    }
    verifyCodeAndBind();
}

void LoginBindPhoneWidget::onBackClicked()
{
    emit sigBack();
}

void LoginBindPhoneWidget::onCountdownTick()
{
    m_countdown->tick();
}

void LoginBindPhoneWidget::sendVerificationCode()
{
    setError(QString());
    setCodeLinkGrey(m_sendCode, tr("Sending..."));
    clearFocus();
    m_sending = true;
    const QJsonObject body{{QStringLiteral("sid"), m_sessionId}, {QStringLiteral("phoneNumber"), m_phone->text()}};
    auto onError = [this](const QString &text) {
        m_sending = false;
        offerCode();
        updateButtonStates();
        setError(text);
        qWarning().noquote() << "Send bind phone code failed:" << ZorLogSanitizer::SafeTextForLog(text);
    };
    const QString phone = m_phone->text();
    auto onReply = [this, phone](const QByteArray &reply) {
        if (m_phone->text() != phone) {
            // The code went to a number the field no longer holds.
            m_sending = false;
            updateButtonStates();
            return;
        }
        handleSendResponse(reply);
    };
    if (!postAccountRequest(QStringLiteral("LoginBindPhoneSend"), body, this, onReply, onError)) {
        m_sending = false;
        offerCode();
        updateButtonStates();
        setError(tr("Failed to send verification code. Please try again."));
    }
}

void LoginBindPhoneWidget::handleSendResponse(const QByteArray &reply)
{
    m_sending = false;
    const QJsonObject obj = replyObject(reply);
    const int state = obj.value(QLatin1String("state")).toInt(0);
    if (state == 1 && obj.contains(QLatin1String("session_id"))) {
        m_bindSessionId = obj.value(QLatin1String("session_id")).toString();
        m_countdown->start(60);
        return;
    }
    offerCode();
    updateButtonStates();
    switch (state) {
    case 5: setError(tr("This phone number is already bound to another account")); break;
    case 6: setError(tr("Sending too frequently. Please try again later.")); break;
    case 7: setError(tr("This phone number is already registered")); break;
    default: setError(tr("Failed to send verification code. Please try again.")); break;
    }
}

void LoginBindPhoneWidget::verifyCodeAndBind()
{
    if (m_bindSessionId.isEmpty()) {
        setError(tr("Please get verification code first"));
        return;
    }
    setError(QString());
    m_binding = true;
    m_bind->setEnabled(false);
    m_bind->setText(tr("Binding..."));
    const QJsonObject body{{QStringLiteral("sid"), m_bindSessionId},
                           {QStringLiteral("phoneNumber"), m_phone->text()},
                           {QStringLiteral("verifyCode"), m_code->text()},
                           {QStringLiteral("osinfo"), getOsInfo()}};
    auto onError = [this](const QString &text) {
        bindFailed(text);
        qWarning().noquote() << "Bind phone failed:" << ZorLogSanitizer::SafeTextForLog(text);
    };
    if (!postAccountRequest(QStringLiteral("LoginBindPhoneVerify"), body, this,
                            [this](const QByteArray &reply) { handleBindResponse(reply); }, onError))
        bindFailed(tr("Bind failed. Please try again."));
}

void LoginBindPhoneWidget::bindFailed(const QString &text)
{
    m_binding = false;
    m_bind->setText(tr("Bind"));
    m_bind->setEnabled(true);
    setError(text);
}

void LoginBindPhoneWidget::handleBindResponse(const QByteArray &reply)
{
    const QJsonObject obj = replyObject(reply);
    const int state = obj.value(QLatin1String("state")).toInt(0);
    if (state == 2 && obj.contains(QLatin1String("loginInfo"))) {
        emit sigSignInSuccess(obj.value(QLatin1String("loginInfo")).toObject());
        return;
    }
    switch (state) {
    case 5: bindFailed(tr("This phone number is already bound to another account")); break;
    case 4: bindFailed(tr("Invalid verification code")); break;
    default: bindFailed(tr("Bind failed. Please try again.")); break;
    }
    qWarning().noquote() << "Bind phone failed with state:" << state;
}
