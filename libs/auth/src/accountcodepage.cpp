#include "accountcodepage_p.h"

#include "zorauth.h"
#include "zorauthformparts_p.h"
#include "zorauthrequest_p.h"
#include "zorlogsanitizer.h"
#include "zormetadataclass.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ZorAuth {

namespace {

QLabel *namedLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

QLabel *fieldErrorLabel(const QString &name, QWidget *parent)
{
    QLabel *label = createErrorLabel(parent);
    label->setObjectName(name);
    return label;
}

// A caption above its field in a widget of its own.
QLineEdit *addField(QVBoxLayout *layout, QWidget *parent, const QString &box, const QString &boxLayout,
                    const QString &caption, const QString &edit, const QString &text)
{
    auto *row = new QWidget(parent);
    row->setObjectName(box);
    auto *rowLayout = new QVBoxLayout(row);
    rowLayout->setObjectName(boxLayout);
    rowLayout->setContentsMargins(0, rowLayout->contentsMargins().top(), 0, 0);
    QLabel *label = namedLabel(caption, row);
    label->setText(text);
    auto *field = new QLineEdit(row);
    field->setObjectName(edit);
    rowLayout->addWidget(label);
    rowLayout->addWidget(field);
    layout->addWidget(row);
    return field;
}

} // namespace

AccountCodePage::AccountCodePage(const Names &names, QWidget *parent)
    : QWidget(parent)
    , m_context(names.context)
    , m_countdown(new ResendCountdown(this))
{
    setObjectName(names.page);
    m_pageLayout = new QVBoxLayout(this);
    m_pageLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_title = namedLabel(QStringLiteral("title"), this);
    m_title->setAlignment(Qt::AlignCenter);
    m_pageLayout->addWidget(m_title);

    m_inputs = new QWidget(this);
    m_inputs->setObjectName(QStringLiteral("widAccountInputs"));
    auto *inputs = new QVBoxLayout(m_inputs);
    inputs->setObjectName(QStringLiteral("verticalLayout_2"));
    inputs->setContentsMargins(0, inputs->contentsMargins().top(), 0, inputs->contentsMargins().bottom());

    const bool cn = ZorMetaDataClass::instance()->region == QLatin1String("cn");
    m_account = addField(inputs, m_inputs, QStringLiteral("widAccount"), QStringLiteral("accountVerticalLayout"),
                         QStringLiteral("lblAccount"), QStringLiteral("edtAccount"),
                         cn ? translated("Email/Phone") : translated("Email"));
    m_accountError = fieldErrorLabel(QStringLiteral("lblAccountError"), m_inputs);
    inputs->addWidget(m_accountError);

    auto *codeBox = new QWidget(m_inputs);
    codeBox->setObjectName(QStringLiteral("widVerificationCode"));
    auto *codeLayout = new QVBoxLayout(codeBox);
    codeLayout->setObjectName(QStringLiteral("codeVerticalLayout"));
    codeLayout->setContentsMargins(0, codeLayout->contentsMargins().top(), 0, 0);
    QLabel *codeCaption = namedLabel(names.codeLabel, codeBox);
    codeCaption->setText(translated(names.codeCaption));
    auto *codeRow = new QHBoxLayout;
    codeRow->setObjectName(QStringLiteral("horizontalLayout_code"));
    m_code = new QLineEdit(codeBox);
    m_code->setObjectName(QStringLiteral("edtVerificationCode"));
    m_code->setMaxLength(6);
    m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    m_sendCode = namedLabel(QStringLiteral("lblSendCode"), codeBox);
    m_sendCode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_sendCode->setTextFormat(Qt::RichText);
    codeRow->addWidget(m_code);
    codeRow->addWidget(m_sendCode);
    codeLayout->addWidget(codeCaption);
    codeLayout->addLayout(codeRow);
    inputs->addWidget(codeBox);
    m_codeError = fieldErrorLabel(QStringLiteral("lblCodeError"), m_inputs);
    inputs->addWidget(m_codeError);

    m_password = addField(inputs, m_inputs, QStringLiteral("widPassword"), QStringLiteral("passwordVerticalLayout"),
                          QStringLiteral("lblPassword"), QStringLiteral("edtPassword"), translated("Password"));
    m_passwordError = fieldErrorLabel(QStringLiteral("lblPasswordError"), m_inputs);
    inputs->addWidget(m_passwordError);
    m_confirm = addField(inputs, m_inputs, QStringLiteral("widConfirmPassword"),
                         QStringLiteral("confirmPasswordVerticalLayout"), QStringLiteral("lblConfirmPassword"),
                         QStringLiteral("edtConfirmPassword"), translated(names.confirmCaption));
    m_confirmError = fieldErrorLabel(QStringLiteral("lblConfirmPasswordError"), m_inputs);
    inputs->addWidget(m_confirmError);
    for (QLineEdit *field : {m_password, m_confirm}) {
        field->setEchoMode(QLineEdit::Password);
        field->setMaxLength(32);
    }

    m_error = createErrorLabel(m_inputs);
    inputs->addWidget(m_error);
    m_submit = new QPushButton(m_inputs);
    m_submit->setObjectName(names.submitButton);
    m_submit->setProperty("MainButton", QStringLiteral("1"));
    m_submit->setEnabled(false);
    m_submit->setAutoDefault(false);
    inputs->addWidget(m_submit);
    auto *line = new QFrame(m_inputs);
    line->setObjectName(names.lineBeforeAgree);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    inputs->addWidget(line);
    m_agree = namedLabel(QStringLiteral("lblAgree"), m_inputs);
    m_agree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_agree->setAlignment(Qt::AlignCenter);
    m_agree->setWordWrap(true);
    m_agree->setOpenExternalLinks(true);
    m_agree->setText(agreementHtml(m_context));
    keepWrappedLabelWhole(m_agree);
    inputs->addWidget(m_agree);
    m_backToSignIn = namedLabel(QStringLiteral("lblBackToSignIn"), m_inputs);
    m_backToSignIn->setAlignment(Qt::AlignCenter);
    m_backToSignIn->setText(
        QStringLiteral("<p>%1 %2</p>").arg(translated(names.backQuestion).toHtmlEscaped(), linkHtml(translated("Sign in"))));
    inputs->addWidget(m_backToSignIn);
    m_pageLayout->addWidget(m_inputs);

    setCodeLinkGrey(m_sendCode, translated("Get code"));
    connect(m_account, &QLineEdit::textChanged, this, &AccountCodePage::onAccountInputChanged);
    connect(m_password, &QLineEdit::textChanged, this, &AccountCodePage::onPasswordInputChanged);
    connect(m_confirm, &QLineEdit::textChanged, this, &AccountCodePage::onConfirmPasswordInputChanged);
    connect(m_code, &QLineEdit::textChanged, this, &AccountCodePage::onCodeInputChanged);
    connect(m_account, &QLineEdit::editingFinished, this, &AccountCodePage::onAccountFocusLost);
    connect(m_password, &QLineEdit::editingFinished, this, &AccountCodePage::onPasswordFocusLost);
    connect(m_confirm, &QLineEdit::editingFinished, this, &AccountCodePage::onConfirmPasswordFocusLost);
    connect(m_code, &QLineEdit::editingFinished, this, &AccountCodePage::onCodeFocusLost);
    connect(m_sendCode, &QLabel::linkActivated, this, &AccountCodePage::onSendCodeClicked);
    connect(m_backToSignIn, &QLabel::linkActivated, this, &AccountCodePage::sigBackToSignIn);
    connect(m_countdown, &ResendCountdown::remainingChanged, this,
            [this](int seconds) { setCodeLinkGrey(m_sendCode, translated("Resend (%1)").arg(seconds)); });
    connect(m_countdown, &ResendCountdown::finished, this, &AccountCodePage::refresh);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

QString AccountCodePage::translated(const char *text) const
{
    return QCoreApplication::translate(m_context, text);
}

int AccountCodePage::countdown() const
{
    return m_countdown->remaining();
}

int AccountCodePage::loginMethods() const
{
    return config().loginMethods;
}

bool AccountCodePage::validateAccount(const QString &text) const
{
    return isVaildAccount(text, loginMethods());
}

bool AccountCodePage::validatePassword(const QString &password)
{
    return password.size() >= 8 && password.size() <= 32;
}

bool AccountCodePage::validateCode(const QString &code)
{
    return isValidCode(code);
}

bool AccountCodePage::passwordsMatch() const
{
    return !m_password->text().isEmpty() && m_password->text() == m_confirm->text();
}

QString AccountCodePage::accountGeneralMessage() const
{
    const bool email = loginMethods() & LoginEmail;
    const bool phone = loginMethods() & LoginPhone;
    if (email && phone)
        return translated("Please enter a valid email address or phone number");
    if (email)
        return translated("Please enter a valid email address");
    if (phone)
        return translated("Please enter a valid phone number");
    return translated("Please enter a valid account");
}

void AccountCodePage::setError(const QString &message)
{
    setErrorText(m_error, message);
}

void AccountCodePage::showFieldMessage(QLabel *label, const QString &message)
{
    setErrorText(label, message);
}

void AccountCodePage::refresh()
{
    const bool accountValid = validateAccount(m_account->text());
    if (!m_countdown->isRunning()) {
        if (accountValid && !m_sending)
            setCodeLinkOffered(m_sendCode, translated("Get code"));
        else if (!m_sending)
            setCodeLinkGrey(m_sendCode, translated("Get code"));
    }
    updateSubmitButton();
}

void AccountCodePage::onAccountInputChanged(const QString &text)
{
    m_currentAccount = text;
    if (text != m_verifiedAccount)
        invalidateVerificationSession();
    m_accountError->hide();
    setError(QString());
    refresh();
}

void AccountCodePage::onPasswordInputChanged(const QString &)
{
    m_passwordError->hide();
    setError(QString());
    if (!m_confirm->text().isEmpty())
        showFieldMessage(m_confirmError, passwordsMatch() ? QString() : translated("Passwords do not match"));
    refresh();
}

void AccountCodePage::onConfirmPasswordInputChanged(const QString &)
{
    m_confirmError->hide();
    setError(QString());
    refresh();
}

void AccountCodePage::onCodeInputChanged(const QString &)
{
    m_codeError->hide();
    setError(QString());
    refresh();
}

void AccountCodePage::onAccountFocusLost()
{
    const QString text = m_account->text();
    if (text.isEmpty() || validateAccount(text))
        return;
    const bool email = loginMethods() & LoginEmail;
    const bool phone = loginMethods() & LoginPhone;
    QString message = translated("Invalid account format");
    if (email && phone)
        message = translated("Must be a valid email address or phone number");
    else if (email)
        message = translated("Must be a valid email address");
    else if (phone)
        message = translated("Must be a valid phone number");
    showFieldMessage(m_accountError, message);
}

void AccountCodePage::onPasswordFocusLost()
{
    const QString text = m_password->text();
    if (!text.isEmpty() && !validatePassword(text))
        showFieldMessage(m_passwordError, translated("Must be at least 8 characters"));
}

void AccountCodePage::onConfirmPasswordFocusLost()
{
    if (!m_password->text().isEmpty() && !m_confirm->text().isEmpty() && m_password->text() != m_confirm->text())
        showFieldMessage(m_confirmError, translated("Passwords do not match"));
}

void AccountCodePage::onCodeFocusLost()
{
    const QString text = m_code->text();
    if (!text.isEmpty() && !validateCode(text))
        showFieldMessage(m_codeError, translated("Must be 6 digits"));
}

void AccountCodePage::onSendCodeClicked()
{
    if (m_sending || m_countdown->isRunning())
        return;
    m_currentAccount = m_account->text();
    if (!validateAccount(m_currentAccount)) {
        setError(accountGeneralMessage());
        return;
    }
    sendVerificationCode(m_currentAccount);
}

void AccountCodePage::onCountdownTick()
{
    m_countdown->tick();
}

void AccountCodePage::startCountdown(int seconds)
{
    m_countdown->start(seconds);
    updateSubmitButton();
}

void AccountCodePage::invalidateVerificationSession()
{
    ++m_generation;
    m_sessionId.clear();
    m_verifiedAccount.clear();
    m_countdown->stop();
    m_code->clear();
}

void AccountCodePage::sendVerificationCode(const QString &account)
{
    setError(QString());
    invalidateVerificationSession();
    const quint64 generation = m_generation;
    m_sending = true;
    setCodeLinkGrey(m_sendCode, translated("Sending..."));
    setFocus(Qt::OtherFocusReason);
    const auto current = [this, generation, account] {
        return generation == m_generation && m_account->text() == account;
    };
    auto onReply = [this, current, account](const QByteArray &data) {
        m_sending = false;
        if (current())
            handleCodeReply(data, account);
        else
            refresh();
    };
    auto onError = [this, current](const QString &message) {
        m_sending = false;
        if (current())
            handleCodeError(message);
        else
            refresh();
    };
    if (!postAccountRequest(codeEndpoint(), codeRequestBody(account), this, onReply, onError)) {
        m_sending = false;
        refresh();
        setError(translated("Failed to send verification code. Please try again."));
    }
}

void AccountCodePage::handleCodeReply(const QByteArray &data, const QString &account)
{
    const QJsonObject reply = replyObject(data);
    if (reply.contains(QLatin1String("session_id")) && reply.contains(QLatin1String("expireTimeS"))) {
        m_sessionId = reply.value(QLatin1String("session_id")).toVariant().toString();
        m_verifiedAccount = account;
        startCountdown(60);
        return;
    }
    refresh();
    codeRefused(reply.value(QLatin1String("state")).toInt(0), reply);
}

void AccountCodePage::handleCodeError(const QString &message)
{
    refresh();
    setError(message);
    qWarning().noquote() << "Send code failed:" << ZorLogSanitizer::SafeTextForLog(message);
}

} // namespace ZorAuth
