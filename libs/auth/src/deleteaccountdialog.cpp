#include "deleteaccountdialog_p.h"

#include "verifywidgets_p.h"
#include "zorauthapplication.h"
#include "zorauthrequest_p.h"
#include "zorauthresources_p.h"
#include "zormsgbox.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace ZorAuth;

namespace {

QString warningText()
{
    return QCoreApplication::translate(
        "DeleteAccountDialog",
        "Deleting your account is permanent and cannot be undone. All information related to this account, "
        "including the configuration you uploaded, is removed completely and cannot be restored.");
}

QLabel *pageLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

DeleteAccountVerifyWidget::DeleteAccountVerifyWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeleteAccountVerifyWidget"));
    resize(400, 350);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    QLabel *title = pageLabel(QStringLiteral("delAccountTitle"), tr("Permanently Delete Account"), this);
    title->setWordWrap(false);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(title);
    layout->addWidget(pageLabel(QStringLiteral("delAccountMessage"), warningText(), this));
    m_verifyArea = new QWidget(this);
    m_verifyArea->setObjectName(QStringLiteral("verifyWidget"));
    m_verifyArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_verifyArea);
    setupVerificationWidget();
}

void DeleteAccountVerifyWidget::setupVerificationWidget()
{
    const UserInfo &user = Application::instance()->userInfo();
    const QString purpose = QStringLiteral("DeleteAccount");
    if (!user.phone().isEmpty()) {
        auto *page = new VerifyOldPhoneWidget(this);
        page->setVerifyFor(purpose);
        page->setTitle(tr("Use phone number to verify"));
        connect(page, &VerifyOldPhoneWidget::verificationCompleted, this, &DeleteAccountVerifyWidget::verificationCompleted);
        connect(page, &VerifyOldPhoneWidget::verificationFailed, this, &DeleteAccountVerifyWidget::verificationFailed);
        m_page = page;
    } else if (!user.wechat().isEmpty()) {
        auto *page = new VerifyWechatWidget(this);
        page->setVerifyFor(purpose);
        page->setTitle(tr("Use WeChat to verify"));
        connect(page, &VerifyWechatWidget::verificationCompleted, this, &DeleteAccountVerifyWidget::verificationCompleted);
        connect(page, &VerifyWechatWidget::verificationFailed, this, &DeleteAccountVerifyWidget::verificationFailed);
        m_page = page;
    } else {
        auto *page = new VerifyEmailWidget(this);
        page->setVerifyFor(purpose);
        page->setTitle(tr("Use email to verify"));
        connect(page, &VerifyEmailWidget::verificationCompleted, this, &DeleteAccountVerifyWidget::verificationCompleted);
        connect(page, &VerifyEmailWidget::verificationFailed, this, &DeleteAccountVerifyWidget::verificationFailed);
        m_page = page;
    }
    auto *layout = new QVBoxLayout(m_verifyArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
}

DeleteAccountConfirmWidget::DeleteAccountConfirmWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeleteAccountConfirmWidget"));
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    QLabel *title = pageLabel(QStringLiteral("delAccountTitle"), tr("Are you sure to delete this account?"), this);
    title->setProperty("DeleteAccountTips", QStringLiteral("1"));
    layout->addWidget(title);
    layout->addWidget(pageLabel(QStringLiteral("delAccountMessage"), warningText(), this));
    m_delete = new QPushButton(tr("Confirm Account Deletion"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setProperty("DeleteAccountButton", QStringLiteral("1"));
    m_delete->setAutoDefault(false);
    layout->addWidget(m_delete);
    m_error = pageLabel(QStringLiteral("errorLabel"), QString(), this);
    m_error->setProperty("InputErrorTips", QStringLiteral("1"));
    m_error->hide();
    layout->addWidget(m_error);
    layout->addStretch(1);
    connect(m_delete, &QPushButton::clicked, this, &DeleteAccountConfirmWidget::onDeleteButtonClicked);
}

void DeleteAccountConfirmWidget::showError(const QString &message)
{
    m_error->setText(message);
    m_error->show();
}

void DeleteAccountConfirmWidget::hideError()
{
    m_error->clear();
    m_error->hide();
}

void DeleteAccountConfirmWidget::setButtonState(bool enabled, const QString &text)
{
    m_delete->setEnabled(enabled);
    m_delete->setText(text);
}

void DeleteAccountConfirmWidget::onDeleteButtonClicked()
{
    if (m_sessionId.isEmpty()) {
        showError(tr("Verification session expired. Please restart the process."));
        return;
    }
    hideError();
    setButtonState(false, tr("Deleting..."));
    auto onError = [this](const QString &error) { deletionRefused(error); };
    if (!postAccountRequest(QStringLiteral("DestroyAccount"), QJsonObject{{QStringLiteral("verifySession"), m_sessionId}},
                            this, [this](const QByteArray &data) { handleReply(data); }, onError))
        deletionRefused(tr("Failed to delete account"));
}

void DeleteAccountConfirmWidget::handleReply(const QByteArray &data)
{
    const QJsonObject reply = replyObject(data);
    // Only the service's own word deletes the account here: an empty or
    // unreadable reply is no confirmation.
    if (reply.contains(QLatin1String("state")) && reply.value(QLatin1String("state")).toInt(0) == 2) {
        emit deletionCompleted();
        return;
    }
    QString message = tr("Failed to delete account");
    if (reply.contains(QLatin1String("message")))
        message = reply.value(QLatin1String("message")).toString();
    else if (reply.contains(QLatin1String("error")))
        message = reply.value(QLatin1String("error")).toString();
    deletionRefused(message.isEmpty() ? tr("Failed to delete account") : message);
}

void DeleteAccountConfirmWidget::deletionRefused(const QString &message)
{
    setButtonState(true, tr("Confirm Account Deletion"));
    showError(message);
    emit deletionFailed(message);
}

DeleteAccountDialog::DeleteAccountDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DeleteAccountDialog"));
    updateQSS();
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    layout->addWidget(m_stack);
    layout->addStretch(1);
    setWindowTitle(tr("Permanently Delete Account"));
    m_verifyPage = new DeleteAccountVerifyWidget(this);
    m_confirmPage = new DeleteAccountConfirmWidget(this);
    m_stack->addWidget(m_verifyPage);
    m_stack->addWidget(m_confirmPage);
    connect(m_verifyPage, &DeleteAccountVerifyWidget::verificationCompleted, this,
            &DeleteAccountDialog::onVerificationCompleted);
    connect(m_verifyPage, &DeleteAccountVerifyWidget::verificationFailed, this,
            &DeleteAccountDialog::onVerificationFailed);
    connect(m_confirmPage, &DeleteAccountConfirmWidget::deletionCompleted, this,
            &DeleteAccountDialog::onDeletionCompleted);
    connect(m_confirmPage, &DeleteAccountConfirmWidget::deletionFailed, this, &DeleteAccountDialog::onDeletionFailed);
    m_stack->setCurrentIndex(0);
}

void DeleteAccountDialog::updateQSS()
{
    setFixedWidth(int(500 * getPixelRatio(window())));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    AppleStyleParams params;
    params.qssFiles = QStringList{styleSheetPath(QStringLiteral("LoginWidget.qss"))};
    ZorStyleTheme::instance()->appleStyleTo(this, params);
}

void DeleteAccountDialog::onVerificationCompleted(const QString &sessionId)
{
    m_sessionId = sessionId;
    m_confirmPage->setVerifySessionId(sessionId);
    m_stack->setCurrentIndex(1);
}

void DeleteAccountDialog::onVerificationFailed(const QString &error)
{
    ZorMsgBox::warning(nullptr, tr("Verification Failed"), error);
}

void DeleteAccountDialog::onDeletionCompleted()
{
    accept();
}

void DeleteAccountDialog::onDeletionFailed(const QString &)
{
    // The page shows the error and offers the button again.
}
