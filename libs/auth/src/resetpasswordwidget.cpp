#include "resetpasswordwidget_p.h"

#include "zorauthrequest_p.h"
#include "zorauthresources_p.h"
#include "zoriconbutton.h"
#include "zorlogsanitizer.h"
#include "zorstyletheme.h"
#include "zorwindowlevel.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace ZorAuth;

namespace {
const AccountCodePage::Names kNames{"ResetPasswordWidget",
                                    QStringLiteral("ResetPasswordWidget"),
                                    QStringLiteral("lblVerificationCode"),
                                    QStringLiteral("btnResetPassword"),
                                    QStringLiteral("lineBeforeResetPassword"),
                                    QT_TRANSLATE_NOOP("ResetPasswordWidget", "Verification code"),
                                    QT_TRANSLATE_NOOP("ResetPasswordWidget", "Confirm password"),
                                    QT_TRANSLATE_NOOP("ResetPasswordWidget", "Remember your password?")};
} // namespace

ResetPasswordWidget::ResetPasswordWidget(QWidget *parent)
    : AccountCodePage(kNames, parent)
{
    m_title->setText(tr("Reset your Zorbel password"));
    m_submit->setText(tr("Reset password"));
    connect(m_submit, &QPushButton::clicked, this, &ResetPasswordWidget::onResetPasswordClicked);
}

void ResetPasswordWidget::setAccount(const QString &account)
{
    m_account->setText(account);
    m_account->setReadOnly(true);
}

void ResetPasswordWidget::setSignInWidgetVisible(bool visible)
{
    m_backToSignIn->setVisible(visible);
}

QString ResetPasswordWidget::codeEndpoint() const
{
    return QStringLiteral("ResetPasswordSend");
}

QJsonObject ResetPasswordWidget::codeRequestBody(const QString &account) const
{
    return {{QStringLiteral("account"), account}};
}

void ResetPasswordWidget::codeRefused(int state, const QJsonObject &reply)
{
    if (state == 6) {
        setError(tr("Sending too frequently. Please wait a moment and try again."));
        qWarning() << "Send code too frequently";
    } else if (state == 9) {
        setError(tr("Account not found. Please check your email or phone number."));
        qWarning() << "Account not found";
    } else {
        setError(tr("Failed to send verification code. Please try again."));
        qWarning().noquote() << "Send code failed" << ZorLogSanitizer::SafeJsonObjectForLog(reply);
    }
}

void ResetPasswordWidget::updateSubmitButton()
{
    if (m_resetting || m_done) {
        m_submit->setEnabled(false);
        return;
    }
    m_submit->setEnabled(validateAccount(m_account->text()) && passwordsMatch() && validateCode(m_code->text())
                         && validatePassword(m_password->text()));
}

void ResetPasswordWidget::onResetPasswordClicked()
{
    if (m_resetting || m_done)
        return;
    m_currentAccount = m_account->text();
    const QString password = m_password->text();
    if (!validateAccount(m_currentAccount))
        setError(accountGeneralMessage());
    else if (!validatePassword(password))
        setError(tr("Password must be at least 8 characters"));
    else if (password != m_confirm->text())
        setError(tr("Passwords do not match"));
    else if (!validateCode(m_code->text()))
        setError(tr("Please enter a valid 6-digit verification code"));
    else
        resetPassword(m_currentAccount, password, m_code->text());
}

void ResetPasswordWidget::resetPassword(const QString &account, const QString &password, const QString &code)
{
    if (m_sessionId.isEmpty()) {
        setError(tr("Please send verification code first"));
        return;
    }
    setError(QString());
    m_resetting = true;
    m_submit->setEnabled(false);
    m_submit->setText(tr("Resetting password..."));
    setFocus(Qt::OtherFocusReason);
    const QJsonObject body{{QStringLiteral("sid"), m_sessionId},
                           {QStringLiteral("account"), account},
                           {QStringLiteral("verifyCode"), code},
                           {QStringLiteral("password"), passwordDigest(password)}};
    auto onError = [this](const QString &message) {
        resetFailed(message);
        qWarning().noquote() << "Reset password failed:" << ZorLogSanitizer::SafeTextForLog(message);
    };
    if (!postAccountRequest(QStringLiteral("ResetPasswordVerify"), body, this,
                            [this](const QByteArray &data) { handleResetPasswordResponse(data); }, onError))
        resetFailed(tr("Password reset failed. Please try again."));
}

void ResetPasswordWidget::resetFailed(const QString &message)
{
    m_resetting = false;
    m_submit->setText(tr("Reset password"));
    m_submit->setEnabled(true);
    setError(message);
}

void ResetPasswordWidget::handleResetPasswordResponse(const QByteArray &data)
{
    const int state = replyObject(data).value(QLatin1String("state")).toInt(0);
    if (state == 2) {
        m_resetting = false;
        m_done = true;
        emit sigResetPasswordSuccess();
        return;
    }
    if (state == 8) {
        resetFailed(tr("Password is too simple. Please use a stronger password."));
        qWarning() << "Password too simple";
    } else if (state == 4) {
        resetFailed(tr("Invalid verification code"));
        qWarning() << "Invalid verification code";
    } else {
        resetFailed(tr("Password reset failed. Please try again."));
        qWarning() << "Password reset failed with state:" << state;
    }
}

ResetPasswordSuccessWidget::ResetPasswordSuccessWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ResetPasswordSuccessWidget"));
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->addStretch(1);
    auto *title = new QLabel(tr("Password Reset Successful"), this);
    title->setObjectName(QStringLiteral("lblSuccessTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto *message = new QLabel(
        tr("Your password has been successfully reset. You can now use your new password to sign in."), this);
    message->setObjectName(QStringLiteral("lblSuccessMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addStretch(1);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto *back = new QPushButton(tr("Return"), this);
    back->setObjectName(QStringLiteral("btnReturn"));
    back->setMinimumSize(100, 32);
    back->setProperty("property", QStringLiteral("MainButton"));
    row->addStretch(1);
    row->addWidget(back);
    row->addStretch(1);
    layout->addLayout(row);
    connect(back, &QPushButton::clicked, this, &ResetPasswordSuccessWidget::onReturnClicked);
}

void ResetPasswordSuccessWidget::onReturnClicked()
{
    emit sigReturnClicked();
}

ResetPasswordDialog::ResetPasswordDialog(QWidget *)
    : FramedAccountDialog(nullptr)
{
    setWindowTitle(tr("Reset Password"));
    // Above the settings window and other program windows, like a notice.
    SetWindowTopmost(this, true, ZorWindowType::Notification);
    m_stack = new QStackedWidget(centralFrame());
    m_resetPage = new ResetPasswordWidget(centralFrame());
    m_successPage = new ResetPasswordSuccessWidget(centralFrame());
    // The confirmation keeps the room of its form, clear of the close button.
    m_successPage->setMinimumHeight(int(300 * pixelRatio()));
    m_stack->addWidget(m_resetPage);
    m_stack->addWidget(m_successPage);
    m_frameLayout->addWidget(m_stack);
    connect(m_resetPage, &ResetPasswordWidget::sigResetPasswordSuccess, this,
            &ResetPasswordDialog::onResetPasswordSuccess);
    connect(m_resetPage, &ResetPasswordWidget::sigBackToSignIn, this, &ResetPasswordDialog::onBackToSignIn);
    connect(m_successPage, &ResetPasswordSuccessWidget::sigReturnClicked, this,
            &ResetPasswordDialog::onReturnButtonClicked);
    AppleStyleParams params;
    params.qssFiles = QStringList{styleSheetPath(QStringLiteral("LoginDialog.qss")),
                                  styleSheetPath(QStringLiteral("LoginWidget.qss"))};
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    m_stack->setCurrentWidget(m_resetPage);
    updateDialogSize();
    createCloseButton();
    connect(closeButton(), &ZorIconButton::clicked, this, &QDialog::reject);
    updateDialogSize();
    centerOnScreen();
}

void ResetPasswordDialog::setAccount(const QString &account)
{
    m_resetPage->setAccount(account);
}

void ResetPasswordDialog::setSignInWidgetVisible(bool visible)
{
    m_resetPage->setSignInWidgetVisible(visible);
    updateDialogSize();
}

void ResetPasswordDialog::showResetPage()
{
    m_stack->setCurrentWidget(m_resetPage);
    updateDialogSize();
}

void ResetPasswordDialog::showSuccessPage()
{
    m_stack->setCurrentWidget(m_successPage);
    updateDialogSize();
}

void ResetPasswordDialog::onResetPasswordSuccess()
{
    showSuccessPage();
}

void ResetPasswordDialog::onBackToSignIn()
{
    reject();
}

void ResetPasswordDialog::onReturnButtonClicked()
{
    accept();
}

void ResetPasswordDialog::updateDialogSize()
{
    const int w = int(400 * pixelRatio());
    for (QWidget *page : {static_cast<QWidget *>(m_resetPage), static_cast<QWidget *>(m_successPage)})
        page->setFixedWidth(w);
    // A stack is as tall as its tallest page and ignores wrapped text: the
    // window follows the page it shows, at its width.
    QWidget *page = m_stack->currentWidget();
    page->layout()->activate();
    const int height = page->hasHeightForWidth() ? page->heightForWidth(w) : page->sizeHint().height();
    m_stack->setFixedHeight(std::max({height, page->minimumSizeHint().height(), page->minimumHeight()}));
    fitToFrame(m_stack);
}
