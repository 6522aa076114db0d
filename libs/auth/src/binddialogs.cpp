#include "binddialogs_p.h"

#include "verifywidgets_p.h"
#include "zorauthapplication.h"
#include "zorauthcontrols_p.h"
#include "zorauthrequest_p.h"
#include "zorauthresources_p.h"
#include "zorlogsanitizer.h"
#include "zormsgbox.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

using namespace ZorAuth;

BindStatusWidget::BindStatusWidget(QWidget *parent)
    : QWidget(parent)
    , m_message(tr("Operation completed successfully"))
{
    setObjectName(QStringLiteral("BindStatusWidget"));
    resize(400, 200);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout"));
    m_layout->addStretch(2);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblMessage"));
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_layout->addWidget(m_label);
    m_layout->addStretch(1);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setMinimumWidth(100);
    m_close->setProperty("MainButton", QStringLiteral("1"));
    m_close->setAutoDefault(false);
    row->addStretch(1);
    row->addWidget(m_close);
    row->addStretch(1);
    m_layout->addLayout(row);
    m_layout->addStretch(2);
    m_loading = new LoadingIndicator(this);
    m_loading->setSize(30);
    m_loading->hide();
    connect(m_close, &QPushButton::clicked, this, &BindStatusWidget::onCloseClicked);
    updateStatusDisplay();
}

void BindStatusWidget::setStatus(Status status, const QString &message)
{
    m_status = status;
    m_message = message;
    updateStatusDisplay();
}

void BindStatusWidget::updateStatusDisplay()
{
    switch (m_status) {
    case InProgress:
        m_label->setText(m_message);
        m_label->setAlignment(Qt::AlignCenter);
        m_close->hide();
        if (m_layout->indexOf(m_loading) < 0)
            m_layout->insertWidget(1, m_loading, 0, Qt::AlignCenter);
        m_loading->show();
        break;
    case Failed:
    case Success:
        m_label->setText(m_message);
        m_label->setAlignment(m_status == Failed ? Qt::AlignLeft : Qt::AlignCenter);
        m_label->setProperty("InputErrorTips", m_status == Failed ? QStringLiteral("1") : QString());
        // The red of a failure comes from a rule on that property.
        m_label->style()->unpolish(m_label);
        m_label->style()->polish(m_label);
        m_close->show();
        m_loading->hide();
        break;
    }
}

void BindStatusWidget::onCloseClicked()
{
    emit closeRequested();
}

namespace ZorAuth {

BindFlowDialog::BindFlowDialog(const QString &name, Fit fit, QWidget *parent)
    : QDialog(parent)
    , m_fit(fit)
{
    setObjectName(name);
    updateQSS();
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    // The phone dialog keeps the style's margins around its pages.
    const bool phone = name == QLatin1String("BindPhoneDialog");
    if (!phone) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    const bool fixedEmail = fit == Fit::Fixed && !phone;
    m_stack->setSizePolicy(QSizePolicy::Preferred, fixedEmail ? QSizePolicy::Preferred : QSizePolicy::Maximum);
    layout->addWidget(m_stack);
    m_result = new BindStatusWidget(this);
}

void BindFlowDialog::updateQSS()
{
    setFixedWidth(int(getPixelRatio(window()) * 400));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    AppleStyleParams params;
    params.qssFiles = QStringList{styleSheetPath(QStringLiteral("LoginWidget.qss"))};
    ZorStyleTheme::instance()->appleStyleTo(this, params);
}

void BindFlowDialog::addPage(QWidget *page)
{
    m_stack->addWidget(page);
}

void BindFlowDialog::finishSetup()
{
    m_stack->addWidget(m_result);
    connect(m_result, &BindStatusWidget::closeRequested, this, &BindFlowDialog::onSuccessPageCloseRequested);
    m_stack->setCurrentIndex(0);
    if (m_fit == Fit::Fixed)
        setFixedSize(480, 400);
    else
        fitHeight();
}

void BindFlowDialog::fitHeight()
{
    if (m_fit == Fit::Content)
        adjustSize();
}

void BindFlowDialog::onSuccessPageCloseRequested()
{
    accept();
}

void BindFlowDialog::showResult(BindStatusWidget::Status status, const QString &message)
{
    m_result->setStatus(status, message);
    m_stack->setCurrentWidget(m_result);
    fitHeight();
}

void BindFlowDialog::perform(const Operation &operation, const QJsonObject &body)
{
    const char *context = metaObject()->className();
    const auto text = [context](const char *source) { return QCoreApplication::translate(context, source); };
    showResult(BindStatusWidget::InProgress, text(operation.progress));
    auto onReply = [this, operation, text](const QByteArray &data) {
        const QJsonObject reply = replyObject(data);
        if (reply.contains(QLatin1String("state")) && reply.value(QLatin1String("state")).toInt(0) == 2) {
            showResult(BindStatusWidget::Success, text(operation.success));
            return;
        }
        if (operation.refusalLog)
            qWarning().noquote() << operation.refusalLog << ZorLogSanitizer::SafeJsonObjectForLog(reply);
        showResult(BindStatusWidget::Failed, text(operation.failure));
    };
    auto onError = [this](const QString &error) { showResult(BindStatusWidget::Failed, error); };
    // A name the core did not register gets no reply: say so rather than
    // leave the spinner without a way out.
    if (!postAccountRequest(operation.endpoint, body, this, onReply, onError))
        showResult(BindStatusWidget::Failed, text(operation.failure));
}

void BindFlowDialog::showVerificationError(const QString &error)
{
    ZorMsgBox::warning(nullptr, tr("Error"), error);
}

} // namespace ZorAuth

BindPhoneDialog::BindPhoneDialog(QWidget *parent)
    : BindFlowDialog(QStringLiteral("BindPhoneDialog"), Fit::Fixed, parent)
{
    setWindowTitle(tr("Bind Phone Number"));
    QWidget *first = nullptr;
    if (!Application::instance()->userInfo().phone().isEmpty()) {
        m_oldPhone = new VerifyOldPhoneWidget(this);
        connect(m_oldPhone, &VerifyOldPhoneWidget::verificationCompleted, this, &BindPhoneDialog::onOldSessionVerified);
        connect(m_oldPhone, &VerifyOldPhoneWidget::verificationFailed, this, &BindPhoneDialog::onBindError);
        first = m_oldPhone;
    } else {
        m_wechat = new VerifyWechatWidget(this);
        connect(m_wechat, &VerifyWechatWidget::verificationCompleted, this, &BindPhoneDialog::onOldSessionVerified);
        connect(m_wechat, &VerifyWechatWidget::verificationFailed, this, &BindPhoneDialog::onBindError);
        first = m_wechat;
    }
    addPage(first);
    m_newPhone = new VerifyNewPhoneWidget(this);
    connect(m_newPhone, &VerifyNewPhoneWidget::verificationCompleted, this, &BindPhoneDialog::onNewPhoneVerified);
    connect(m_newPhone, &VerifyNewPhoneWidget::verificationFailed, this, &BindPhoneDialog::onBindError);
    addPage(m_newPhone);
    finishSetup();
}

QWidget *BindPhoneDialog::firstPage() const
{
    return m_oldPhone ? static_cast<QWidget *>(m_oldPhone) : static_cast<QWidget *>(m_wechat);
}

void BindPhoneDialog::initVerificationFlow()
{
    stack()->setCurrentIndex(0);
}

void BindPhoneDialog::onOldSessionVerified(const QString &sessionId)
{
    m_sessionId = sessionId;
    m_newPhone->setOldVerifySession(sessionId);
    stack()->setCurrentWidget(m_newPhone);
}

void BindPhoneDialog::onNewPhoneVerified(const QString &)
{
    onBindPhoneCompleted(m_newPhone->getPhoneNumber());
}

void BindPhoneDialog::onBindPhoneCompleted(const QString &phoneNumber)
{
    resultPage()->setStatus(BindStatusWidget::Success, tr("Successfully bound new phone number: %1").arg(phoneNumber));
    stack()->setCurrentIndex(stack()->count() - 1);
}

void BindPhoneDialog::onBindError(const QString &error)
{
    showVerificationError(error);
}

BindEmailDialog::BindEmailDialog(QWidget *parent)
    : BindFlowDialog(QStringLiteral("BindEmailDialog"), Fit::Fixed, parent)
{
    setWindowTitle(tr("Verify New Email"));
    m_emailPage = new VerifyNewEmailWidget(this);
    connect(m_emailPage, &VerifyNewEmailWidget::verificationCompleted, this, &BindEmailDialog::onEmailVerified);
    connect(m_emailPage, &VerifyNewEmailWidget::verificationFailed, this, &BindEmailDialog::onBindError);
    addPage(m_emailPage);
    finishSetup();
}

void BindEmailDialog::onEmailVerified(const QString &sessionId)
{
    m_sessionId = sessionId;
    performEmailBinding();
}

void BindEmailDialog::performEmailBinding()
{
    perform({QStringLiteral("UserBindEmail"), QT_TR_NOOP("Binding email..."), QT_TR_NOOP("Email successfully bound"),
             QT_TR_NOOP("Failed to bind email"), nullptr},
            {{QStringLiteral("verifySession"), m_sessionId}});
}

void BindEmailDialog::onBindError(const QString &error)
{
    showVerificationError(error);
}

UnBindEmailDialog::UnBindEmailDialog(QWidget *parent)
    : BindFlowDialog(QStringLiteral("UnBindEmailDialog"), Fit::Fixed, parent)
{
    setWindowTitle(tr("Unbind Email"));
    m_phonePage = new VerifyOldPhoneWidget(this);
    m_phonePage->setVerifyFor(QStringLiteral("UnbindEmailVey"));
    m_phonePage->setTitle(tr("Verify Phone Number"));
    connect(m_phonePage, &VerifyOldPhoneWidget::verificationCompleted, this, &UnBindEmailDialog::onPhoneVerified);
    connect(m_phonePage, &VerifyOldPhoneWidget::verificationFailed, this, &UnBindEmailDialog::onUnbindError);
    addPage(m_phonePage);
    finishSetup();
}

void UnBindEmailDialog::onPhoneVerified(const QString &sessionId)
{
    m_sessionId = sessionId;
    performEmailUnbinding();
}

void UnBindEmailDialog::performEmailUnbinding()
{
    perform({QStringLiteral("UserUnbindEmail"), QT_TR_NOOP("Unbinding email..."),
             QT_TR_NOOP("Email successfully unbound"), QT_TR_NOOP("Failed to unbind email"), nullptr},
            {{QStringLiteral("verifySession"), m_sessionId}});
}

void UnBindEmailDialog::onUnbindError(const QString &error)
{
    showVerificationError(error);
}

ChangeEmailDialog::ChangeEmailDialog(QWidget *parent)
    : BindFlowDialog(QStringLiteral("ChangeEmailDialog"), Fit::Fixed, parent)
{
    setWindowTitle(tr("Change Email"));
    m_oldEmail = new VerifyOldEmailWidget(this);
    m_newEmail = new VerifyNewEmailWidgetForChange(this);
    connect(m_oldEmail, &VerifyOldEmailWidget::verificationCompleted, this, &ChangeEmailDialog::onOldEmailVerified);
    connect(m_newEmail, &VerifyNewEmailWidgetForChange::verificationCompleted, this,
            &ChangeEmailDialog::onNewEmailVerified);
    connect(m_oldEmail, &VerifyOldEmailWidget::verificationFailed, this, &ChangeEmailDialog::onChangeError);
    connect(m_newEmail, &VerifyNewEmailWidgetForChange::verificationFailed, this, &ChangeEmailDialog::onChangeError);
    addPage(m_oldEmail);
    addPage(m_newEmail);
    finishSetup();
}

void ChangeEmailDialog::onOldEmailVerified(const QString &sessionId)
{
    m_oldSessionId = sessionId;
    stack()->setCurrentWidget(m_newEmail);
}

void ChangeEmailDialog::onNewEmailVerified(const QString &sessionId)
{
    m_newSessionId = sessionId;
    performEmailChange();
}

void ChangeEmailDialog::performEmailChange()
{
    perform({QStringLiteral("UserChangeEmail"), QT_TR_NOOP("Changing email..."),
             QT_TR_NOOP("Email successfully changed"), QT_TR_NOOP("Failed to change email"), nullptr},
            {{QStringLiteral("verifySessionOld"), m_oldSessionId}, {QStringLiteral("verifySessionNew"), m_newSessionId}});
}

void ChangeEmailDialog::onChangeError(const QString &error)
{
    showVerificationError(error);
}

BingWechatDialog::BingWechatDialog(QWidget *parent)
    : BindFlowDialog(QStringLiteral("BingWechatDialog"), Fit::Content, parent)
{
    setWindowTitle(tr("Bind WeChat"));
    m_wechat = new VerifyWechatWidget(this);
    m_wechat->setVerifyFor(QStringLiteral("BindWxVey"));
    connect(m_wechat, &VerifyWechatWidget::verificationCompleted, this, &BingWechatDialog::onWechatVerified);
    connect(m_wechat, &VerifyWechatWidget::verificationFailed, this, &BingWechatDialog::onVerifyError);
    addPage(m_wechat);
    finishSetup();
}

void BingWechatDialog::initVerificationFlow()
{
    stack()->setCurrentIndex(0);
    fitHeight();
}

void BingWechatDialog::onWechatVerified(const QString &sessionId)
{
    m_sessionId = sessionId;
    performWechatBind();
}

void BingWechatDialog::performWechatBind()
{
    perform({QStringLiteral("UserBindWeChat"), QT_TR_NOOP("Binding WeChat account..."),
             QT_TR_NOOP("Your WeChat account has been successfully bound to this account."),
             QT_TR_NOOP("Failed to bind WeChat. Please try again."), "Failed to bind WeChat:"},
            {{QStringLiteral("verifySession"), m_sessionId}});
}

void BingWechatDialog::onVerifyError(const QString &error)
{
    showVerificationError(error);
}

UnBingWechatDialog::UnBingWechatDialog(QWidget *parent)
    : BindFlowDialog(QStringLiteral("UnBingWechatDialog"), Fit::Content, parent)
{
    setWindowTitle(tr("Unbind WeChat"));
    m_phonePage = new VerifyOldPhoneWidget(this);
    m_phonePage->setVerifyFor(QStringLiteral("UnbindWxVey"));
    m_phonePage->setTitle(tr("Verify Phone Number"));
    connect(m_phonePage, &VerifyOldPhoneWidget::verificationCompleted, this, &UnBingWechatDialog::onPhoneVerified);
    connect(m_phonePage, &VerifyOldPhoneWidget::verificationFailed, this, &UnBingWechatDialog::onVerifyError);
    addPage(m_phonePage);
    finishSetup();
}

void UnBingWechatDialog::initVerificationFlow()
{
    stack()->setCurrentIndex(0);
    fitHeight();
}

void UnBingWechatDialog::onPhoneVerified(const QString &sessionId)
{
    m_sessionId = sessionId;
    performWechatUnbind();
}

void UnBingWechatDialog::performWechatUnbind()
{
    perform({QStringLiteral("UserUnbindWeChat"), QT_TR_NOOP("Unbinding WeChat account..."),
             QT_TR_NOOP("Your WeChat account has been successfully unbound from this account."),
             QT_TR_NOOP("Failed to unbind WeChat. Please try again."), "Failed to unbind WeChat:"},
            {{QStringLiteral("verifySession"), m_sessionId}});
}

void UnBingWechatDialog::onVerifyError(const QString &error)
{
    showVerificationError(error);
}
