#include "signinwidget_p.h"

#include "loginbindphonewidget_p.h"
#include "zorauth.h"
#include "zorauthcontrols_p.h"
#include "zorauthformparts_p.h"
#include "zorauthrequest_p.h"
#include "zorbelicon.h"
#include "zorlogsanitizer.h"
#include "zormetadataclass.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"
#include "zortrack.h"

#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ZorAuth;

namespace {

QFrame *createLine(const QString &name, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QLabel *createLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

bool isRegionCn()
{
    return ZorMetaDataClass::instance()->region == QLatin1String("cn");
}

} // namespace

SignInWidget::SignInWidget(QWidget *parent)
    : QWidget(parent)
    , m_countdown(new ResendCountdown(this))
{
    buildForm();
    m_pixelRatio = getPixelRatio(window());
    connect(m_bindPhone, &LoginBindPhoneWidget::sigSignInSuccess, this, &SignInWidget::sigSignInSuccess);
    connect(m_bindPhone, &LoginBindPhoneWidget::sigBack, this, [this] {
        setLoginBindPhone(false);
        m_signingIn = false;
        m_signIn->setText(tr("Sign in"));
        m_signIn->setEnabled(true);
    });
    m_bindPhone->hide();
    m_passOrCode->show();
    setupUI();
    connectSignals();
    showMode(Code);
    updateSignInButtonState();

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    for (QPushButton *button : {m_wechat, m_google, m_apple}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoDefault(false);
    }
    m_signIn->setAutoDefault(false);
    setPagesOffered(true, true, true);
}

void SignInWidget::buildForm()
{
    setObjectName(QStringLiteral("SignInWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    m_title = createLabel(QStringLiteral("title"), this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setText(tr("Sign in to Zorbel"));
    layout->addWidget(m_title);

    auto *social = new QVBoxLayout;
    m_wechat = new QPushButton(this);
    m_wechat->setObjectName(QStringLiteral("signWithWechat"));
    social->addWidget(m_wechat);
    auto *socialRow = new QHBoxLayout;
    m_google = new QPushButton(this);
    m_google->setObjectName(QStringLiteral("signWithGoogle"));
    m_apple = new QPushButton(this);
    m_apple->setObjectName(QStringLiteral("signWithApple"));
    socialRow->addWidget(m_google);
    socialRow->addWidget(m_apple);
    social->addLayout(socialRow);
    layout->addLayout(social);

    m_orRow = new QWidget(this);
    m_orRow->setObjectName(QStringLiteral("widOrRow"));
    auto *orRow = new QHBoxLayout(m_orRow);
    orRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    orRow->setContentsMargins(0, 0, 0, 0);
    orRow->addWidget(createLine(QStringLiteral("line_2"), m_orRow));
    QLabel *orLabel = createLabel(QStringLiteral("lblOR"), m_orRow);
    orLabel->setText(tr("or"));
    orLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    orRow->addWidget(orLabel);
    orRow->addWidget(createLine(QStringLiteral("line"), m_orRow));
    layout->addWidget(m_orRow);

    m_passOrCode = new QWidget(this);
    m_passOrCode->setObjectName(QStringLiteral("widPassOrCode"));
    auto *inputs = new QVBoxLayout(m_passOrCode);
    inputs->setContentsMargins(0, inputs->contentsMargins().top(), 0, inputs->contentsMargins().bottom());

    m_segments = new SegmentedControl(m_passOrCode);
    m_segments->setObjectName(QStringLiteral("segmentedControl"));
    m_segments->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    inputs->addWidget(m_segments);

    auto *accountBox = new QWidget(m_passOrCode);
    accountBox->setObjectName(QStringLiteral("widget_2"));
    auto *accountLayout = new QVBoxLayout(accountBox);
    accountLayout->setContentsMargins(0, accountLayout->contentsMargins().top(), 0, 0);
    m_accountLabel = createLabel(QStringLiteral("lblAccount"), accountBox);
    m_accountEdit = new QLineEdit(accountBox);
    m_accountEdit->setObjectName(QStringLiteral("edtSignInAccount"));
    accountLayout->addWidget(m_accountLabel);
    accountLayout->addWidget(m_accountEdit);
    inputs->addWidget(accountBox);

    m_passwordSection = new QWidget(m_passOrCode);
    m_passwordSection->setObjectName(QStringLiteral("widget"));
    auto *passwordLayout = new QVBoxLayout(m_passwordSection);
    passwordLayout->setSpacing(0);
    passwordLayout->setContentsMargins(0, 0, 0, 0);
    auto *passwordLabelRow = new QWidget(m_passwordSection);
    passwordLabelRow->setObjectName(QStringLiteral("widPasswordLabel"));
    passwordLabelRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *passwordLabelLayout = new QHBoxLayout(passwordLabelRow);
    passwordLabelLayout->setContentsMargins(0, passwordLabelLayout->contentsMargins().top(), 0, 6);
    m_passwordLabel = createLabel(QStringLiteral("lblPassword"), passwordLabelRow);
    m_passwordLabel->setText(tr("Password"));
    m_passwordLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_passwordLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_forgotPassword = createLabel(QStringLiteral("lblForgotPass"), passwordLabelRow);
    m_forgotPassword->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_forgotPassword->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    passwordLabelLayout->addWidget(m_passwordLabel);
    passwordLabelLayout->addStretch(1);
    passwordLabelLayout->addWidget(m_forgotPassword);
    m_passwordEdit = new QLineEdit(m_passwordSection);
    m_passwordEdit->setObjectName(QStringLiteral("edtSignInPass"));
    passwordLayout->addWidget(passwordLabelRow);
    passwordLayout->addWidget(m_passwordEdit);
    inputs->addWidget(m_passwordSection);

    m_codeSection = new QWidget(m_passOrCode);
    m_codeSection->setObjectName(QStringLiteral("widSignInCode"));
    m_codeSection->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *codeLayout = new QVBoxLayout(m_codeSection);
    codeLayout->setContentsMargins(0, codeLayout->contentsMargins().top(), 0, 0);
    QLabel *codeLabel = createLabel(QStringLiteral("lblCode"), m_codeSection);
    codeLabel->setText(tr("Verification Code"));
    auto *codeRow = new QHBoxLayout;
    m_codeEdit = new VerifyCodeLineEdit(m_codeSection);
    m_codeEdit->setObjectName(QStringLiteral("edtSignInCode"));
    m_sendCode = createLabel(QStringLiteral("lblSendCode"), m_codeSection);
    m_sendCode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    codeRow->addWidget(m_codeEdit);
    codeRow->addWidget(m_sendCode);
    codeLayout->addWidget(codeLabel);
    codeLayout->addLayout(codeRow);
    inputs->addWidget(m_codeSection);

    m_error = createErrorLabel(m_passOrCode);
    inputs->addWidget(m_error);
    m_signIn = new QPushButton(tr("Sign in"), m_passOrCode);
    m_signIn->setObjectName(QStringLiteral("btnSignInWithPassword"));
    m_signIn->setProperty("MainButton", QStringLiteral("1"));
    inputs->addWidget(m_signIn);
    inputs->addWidget(createLine(QStringLiteral("lineBeforeCreateAccount"), m_passOrCode));
    m_agree = createLabel(QStringLiteral("lblAgree"), m_passOrCode);
    m_agree->setAlignment(Qt::AlignCenter);
    m_agree->setWordWrap(true);
    m_agree->setOpenExternalLinks(true);
    m_agree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    keepWrappedLabelWhole(m_agree);
    inputs->addWidget(m_agree);
    m_createAccount = createLabel(QStringLiteral("lblCreteAccount"), m_passOrCode);
    m_createAccount->setAlignment(Qt::AlignCenter);
    inputs->addWidget(m_createAccount);
    layout->addWidget(m_passOrCode);

    m_bindPhone = new LoginBindPhoneWidget(this);
    m_bindPhone->setObjectName(QStringLiteral("widLoginBindPhone"));
    layout->addWidget(m_bindPhone);
}

void SignInWidget::setupUI()
{
    m_accountLabel->setText(isRegionCn() ? tr("Email/Phone") : tr("Email"));
    m_forgotPassword->setText(linkHtml(tr("Forgot Password?"), QStringLiteral("#71717a")));
    m_createAccount->setText(
        QStringLiteral("<p>%1 %2</p>").arg(tr("Don't have an account?").toHtmlEscaped(), linkHtml(tr("Create an Account"))));
    setCodeLinkGrey(m_sendCode, tr("Get code"));
    m_agree->setText(agreementHtml("SignInWidget"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setMaxLength(32);
    m_segments->addTextSegment(tr("Verification Code"));
    m_segments->addTextSegment(tr("Password"));
    m_segments->adjustSize();
    setError(QString());

    const int iconSize = int(16 * m_pixelRatio);
    m_wechat->setIcon(ZorbelIcon::Icon(QChar(0xE656), Qt::white, iconSize));
    m_wechat->setText(QStringLiteral("  %1").arg(tr("Sign in with WeChat")));
    const bool dark = ZorStyleTheme::instance()->themeMode == ZorStyleTheme::Dark;
    m_apple->setIcon(QIcon(dark ? QStringLiteral(":/ZorAuthOS/icon/apple_dark.webp")
                                : QStringLiteral(":/ZorAuthOS/icon/apple.webp")));
    m_apple->setText(QStringLiteral("  %1").arg(tr("Sign in with Apple")));
    m_google->setIcon(QIcon(QStringLiteral(":/ZorAuthOS/icon/google.webp")));
    m_google->setText(QStringLiteral("  %1").arg(tr("Sign in with Google")));
    for (QPushButton *button : {m_google, m_apple}) {
        auto *shadow = new QGraphicsDropShadowEffect(button);
        shadow->setBlurRadius(2 * m_pixelRatio);
        shadow->setColor(QColor(0, 0, 0, 25));
        shadow->setOffset(0, m_pixelRatio);
        button->setGraphicsEffect(shadow);
    }
}

void SignInWidget::connectSignals()
{
    connect(m_segments, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setSignInType(index == 0 ? Code : Password); });
    connect(m_forgotPassword, &QLabel::linkActivated, this, &SignInWidget::sigForgotPassword);
    connect(m_createAccount, &QLabel::linkActivated, this, &SignInWidget::sigCreateAccount);
    connect(m_google, &QPushButton::clicked, this, [this] { emit sigSignInWith(QStringLiteral("Google")); });
    connect(m_apple, &QPushButton::clicked, this, [this] { emit sigSignInWith(QStringLiteral("Apple")); });
    connect(m_wechat, &QPushButton::clicked, this, [this] { emit sigSignInWith(QStringLiteral("Wechat")); });
    connect(m_accountEdit, &QLineEdit::textChanged, this, &SignInWidget::onAccountInputChanged);
    connect(m_passwordEdit, &QLineEdit::textChanged, this, &SignInWidget::onPasswordInputChanged);
    connect(m_codeEdit, &QLineEdit::textChanged, this, &SignInWidget::onCodeInputChanged);
    connect(m_signIn, &QPushButton::clicked, this, &SignInWidget::onSignInClicked);
    for (QLineEdit *edit : {m_accountEdit, m_passwordEdit, static_cast<QLineEdit *>(m_codeEdit)})
        connect(edit, &QLineEdit::returnPressed, this, &SignInWidget::triggerSignInFromEnter);
    connect(m_sendCode, &QLabel::linkActivated, this, &SignInWidget::onGetCodeClicked);
    connect(m_countdown, &ResendCountdown::remainingChanged, this,
            [this](int seconds) { setCodeLinkGrey(m_sendCode, tr("Resend (%1)").arg(seconds)); });
    connect(m_countdown, &ResendCountdown::finished, this, [this] {
        setCodeLinkOffered(m_sendCode, tr("Get code"));
        updateSignInButtonState();
    });
}

void SignInWidget::setPagesOffered(bool socialSignIn, bool passwordReset, bool accountCreation)
{
    const int methods = config().loginMethods;
    m_wechat->setVisible(socialSignIn && (methods & LoginWeChat));
    m_apple->setVisible(socialSignIn && (methods & LoginApple));
    m_google->setVisible(socialSignIn && (methods & LoginGoogle));
    m_orRow->setVisible(socialSignIn);
    m_forgotPassword->setVisible(passwordReset);
    m_createAccount->setVisible(accountCreation);
}

void SignInWidget::showMode(SignInType type)
{
    // What went wrong in the other mode says nothing about this one.
    if (type != m_type)
        setError(QString());
    m_type = type;
    setUpdatesEnabled(false);
    m_passwordSection->setVisible(type == Password);
    m_codeSection->setVisible(type == Code);
    m_segments->setCurrentIndex(type == Code ? 0 : 1);
    if (type == Password)
        m_passwordLabel->setText(tr("Password"));
    setUpdatesEnabled(true);
}

void SignInWidget::setSignInType(SignInType type)
{
    showMode(type);
    updateSignInButtonState();
}

SignInWidget::TypedForm SignInWidget::typedForm() const
{
    return {m_type, m_accountEdit->text(), m_passwordEdit->text()};
}

void SignInWidget::restoreTypedForm(const TypedForm &form)
{
    m_accountEdit->setText(form.account);
    m_passwordEdit->setText(form.password);
    setSignInType(form.type);
}

void SignInWidget::setLoginBindPhone(bool show)
{
    m_bindPhone->setVisible(show);
    m_passOrCode->setVisible(!show);
}

bool SignInWidget::validateAccount(const QString &text) const
{
    return isVaildAccount(text, config().loginMethods);
}

bool SignInWidget::validatePassword(const QString &password)
{
    return password.size() >= 8 && password.size() <= 32;
}

bool SignInWidget::validateCode(const QString &code)
{
    return isValidCode(code);
}

void SignInWidget::setError(const QString &text)
{
    setErrorText(m_error, text);
}

void SignInWidget::updateSignInButtonState()
{
    const QString account = m_accountEdit->text();
    const bool valid = validateAccount(account);
    const bool codeIdle = !m_countdown->isRunning() && !m_sendingCode;
    if (account.isEmpty()) {
        if (!m_signingIn)
            m_signIn->setEnabled(false);
        if (codeIdle)
            setCodeLinkGrey(m_sendCode, tr("Get code"));
        else
            m_sendCode->setEnabled(false);
        m_codeEdit->setEnabled(true);
        return;
    }
    if (m_type == Code) {
        m_codeEdit->setEnabled(true);
        if (!m_signingIn)
            m_signIn->setEnabled(valid && m_codeEdit->text().size() == 6);
        if (valid && codeIdle)
            setCodeLinkOffered(m_sendCode, tr("Get code"));
        else if (codeIdle)
            setCodeLinkGrey(m_sendCode, tr("Get code"));
        else
            m_sendCode->setEnabled(false);
        return;
    }
    if (!m_signingIn)
        m_signIn->setEnabled(valid && m_passwordEdit->text().size() >= 6);
}

void SignInWidget::onAccountInputChanged(const QString &text)
{
    m_account = text;
    // A code went to the account typed then; it signs no other account in.
    m_sessionId.clear();
    setError(QString());
    updateSignInButtonState();
}

void SignInWidget::onPasswordInputChanged(const QString &)
{
    if (m_type != Password)
        return;
    setError(QString());
    updateSignInButtonState();
}

void SignInWidget::onCodeInputChanged(const QString &)
{
    if (m_type != Code)
        return;
    setError(QString());
    updateSignInButtonState();
}

void SignInWidget::codeSendFailed()
{
    m_sendingCode = false;
    setCodeLinkOffered(m_sendCode, tr("Get code"));
    setError(tr("Failed to send verification code. Please try again."));
    updateSignInButtonState();
}

void SignInWidget::onGetCodeClicked()
{
    if (m_sendingCode || m_countdown->isRunning())
        return;
    const QString account = m_accountEdit->text();
    if (!validateAccount(account)) {
        setError(tr("Please enter a valid email address or phone number"));
        return;
    }
    setError(QString());
    m_sendingCode = true;
    setCodeLinkGrey(m_sendCode, tr("Sending..."));
    auto onReply = [this, account](const QByteArray &body) {
        if (m_accountEdit->text() != account) {
            // The code went to an account the field no longer holds.
            m_sendingCode = false;
            updateSignInButtonState();
            return;
        }
        const QJsonObject obj = replyObject(body);
        if (obj.contains(QLatin1String("session_id")) && obj.contains(QLatin1String("expireTimeS"))) {
            m_sendingCode = false;
            m_sessionId = obj.value(QLatin1String("session_id")).toString();
            startCountdown(60);
            return;
        }
        codeSendFailed();
        qWarning().noquote() << "Send code failed: invalid response";
    };
    auto onError = [this](const QString &text) {
        ZorTrack::instance()->trackFailure(QStringLiteral("login"), QStringLiteral("send_code_failed"),
                                           QStringLiteral("send_code"));
        codeSendFailed();
        qWarning().noquote() << "Send code failed:" << ZorLogSanitizer::SafeTextForLog(text);
    };
    if (!postAccountRequest(QStringLiteral("LoginSendCode"), QJsonObject{{QStringLiteral("account"), account}}, this,
                            onReply, onError))
        codeSendFailed();
}

void SignInWidget::startCountdown(int seconds)
{
    m_countdown->start(seconds);
}

void SignInWidget::onCountdownTick()
{
    m_countdown->tick();
}

void SignInWidget::onSignInClicked()
{
    if (m_signingIn)
        return;
    m_account = m_accountEdit->text();
    setError(QString());
    if (m_type == Code)
        loginWithCode(m_account, m_codeEdit->text());
    else
        loginWithPassword(m_account, m_passwordEdit->text());
}

void SignInWidget::beginSignIn()
{
    m_signingIn = true;
    m_signIn->setEnabled(false);
    m_signIn->setText(tr("Signing in..."));
}

QString SignInWidget::modeAction() const
{
    return m_type == Password ? QStringLiteral("password") : QStringLiteral("verification_code");
}

void SignInWidget::signInFailed(const QString &text)
{
    m_signingIn = false;
    m_signIn->setText(tr("Sign in"));
    m_signIn->setEnabled(true);
    setError(text);
}

void SignInWidget::loginWithPassword(const QString &account, const QString &password)
{
    beginSignIn();
    const QJsonObject body{{QStringLiteral("account"), account},
                           {QStringLiteral("password"), passwordDigest(password)},
                           {QStringLiteral("osinfo"), getOsInfo()}};
    auto onError = [this](const QString &text) {
        ZorTrack::instance()->trackFailure(QStringLiteral("login"), QStringLiteral("password_login_failed"),
                                           QStringLiteral("password"));
        signInFailed(text);
        qWarning().noquote() << "Password login failed:" << ZorLogSanitizer::SafeTextForLog(text);
    };
    if (!postAccountRequest(QStringLiteral("LoginPassword"), body, this,
                            [this](const QByteArray &reply) { handleLoginResponse(reply); }, onError))
        signInFailed(tr("Login failed. Please try again."));
}

void SignInWidget::loginWithCode(const QString &account, const QString &code)
{
    if (m_sessionId.isEmpty()) {
        qWarning().noquote() << "No session ID available";
        return;
    }
    beginSignIn();
    const QJsonObject body{{QStringLiteral("sid"), m_sessionId},
                           {QStringLiteral("account"), account},
                           {QStringLiteral("verifyCode"), code},
                           {QStringLiteral("osinfo"), getOsInfo()}};
    auto onError = [this](const QString &text) {
        ZorTrack::instance()->trackFailure(QStringLiteral("login"), QStringLiteral("code_login_failed"),
                                           QStringLiteral("verification_code"));
        signInFailed(text);
        qWarning().noquote() << "Code login failed:" << ZorLogSanitizer::SafeTextForLog(text);
    };
    if (!postAccountRequest(QStringLiteral("LoginVerifyCode"), body, this,
                            [this](const QByteArray &reply) { handleLoginResponse(reply); }, onError))
        signInFailed(tr("Login failed. Please try again."));
}

void SignInWidget::handleLoginResponse(const QByteArray &body)
{
    const QJsonObject obj = replyObject(body);
    const int state = obj.value(QLatin1String("state")).toInt(0);
    if (obj.contains(QLatin1String("needBindPhone"))) {
        m_bindPhone->init(m_sessionId, m_account);
        setLoginBindPhone(true);
        return;
    }
    if (state == 2 && obj.contains(QLatin1String("loginInfo"))) {
        emit sigSignInSuccess(obj.value(QLatin1String("loginInfo")).toObject());
        return;
    }
    ZorTrack::instance()->trackFailure(QStringLiteral("login"), QStringLiteral("authorization_rejected"), modeAction());
    if (state == 4 && m_type == Code) {
        signInFailed(tr("Invalid verification code"));
        qWarning().noquote() << "Invalid verification code";
    } else if (state == 4) {
        signInFailed(tr("Invalid account or password"));
        qWarning().noquote() << "Invalid account or password";
    } else {
        signInFailed(tr("Login failed. Please try again."));
        qWarning().noquote() << "Login failed with state:" << state;
    }
}

void SignInWidget::triggerSignInFromEnter()
{
    // A sign-in on its way: Enter must not start another one.
    if (m_signingIn)
        return;
    if (m_signIn->isVisible() && m_signIn->isEnabled()) {
        m_signIn->click();
        return;
    }
    for (QPushButton *button : {m_wechat, m_google, m_apple}) {
        if (button->isVisible() && button->isEnabled()) {
            button->click();
            return;
        }
    }
}
