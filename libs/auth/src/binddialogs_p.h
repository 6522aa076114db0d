#pragma once

// The dialogs that change what is bound to the signed-in account: one or two
// verification pages, then the operation, then a result page whose Close
// ends the dialog as accepted.

#include "zorauth_export.h"

#include <QDialog>
#include <QJsonObject>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class VerifyEmailWidget;
class VerifyNewEmailWidget;
class VerifyNewEmailWidgetForChange;
class VerifyNewPhoneWidget;
class VerifyOldEmailWidget;
class VerifyOldPhoneWidget;
class VerifyWechatWidget;

namespace ZorAuth {
class LoadingIndicator;
}

class ZORAUTH_TESTS_EXPORT BindStatusWidget : public QWidget
{
    Q_OBJECT
public:
    enum Status { InProgress = 0, Failed = 1, Success = 2 };

    explicit BindStatusWidget(QWidget *parent = nullptr);
    void setStatus(Status status, const QString &message);
    Status status() const { return m_status; }
    QString message() const { return m_message; }
    void updateStatusDisplay();

Q_SIGNALS:
    void closeRequested();

public Q_SLOTS:
    void onCloseClicked();

private:
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_label = nullptr;
    QPushButton *m_close = nullptr;
    ZorAuth::LoadingIndicator *m_loading = nullptr;
    Status m_status = Success;
    QString m_message;
};

namespace ZorAuth {

// The wizard every binding dialog is: the stack of pages, the account style
// sheet at the screen's width, the result page and the one request.
class ZORAUTH_TESTS_EXPORT BindFlowDialog : public QDialog
{
    Q_OBJECT
public:
    QStackedWidget *stack() const { return m_stack; }
    BindStatusWidget *resultPage() const { return m_result; }

public Q_SLOTS:
    void onSuccessPageCloseRequested();

protected:
    // Fixed size 480 × 400, or as wide as the screen's scale and as high as
    // the content (the WeChat dialogs).
    enum class Fit { Fixed, Content };
    struct Operation {
        QString endpoint;
        const char *progress;
        const char *success;
        const char *failure;
        const char *refusalLog; // logged with the reply's shape; null: not logged
    };

    BindFlowDialog(const QString &name, Fit fit, QWidget *parent);
    void updateQSS();
    void addPage(QWidget *page);
    void finishSetup();
    // Shows the result page in progress and sends the operation.
    void perform(const Operation &operation, const QJsonObject &body);
    void showVerificationError(const QString &error);
    void fitHeight();

private:
    void showResult(BindStatusWidget::Status status, const QString &message);

    QStackedWidget *m_stack = nullptr;
    BindStatusWidget *m_result = nullptr;
    Fit m_fit;
};

} // namespace ZorAuth

class ZORAUTH_TESTS_EXPORT BindPhoneDialog : public ZorAuth::BindFlowDialog
{
    Q_OBJECT
public:
    explicit BindPhoneDialog(QWidget *parent = nullptr);
    void initVerificationFlow();
    QWidget *firstPage() const;
    VerifyNewPhoneWidget *newPhonePage() const { return m_newPhone; }

private Q_SLOTS:
    void onOldSessionVerified(const QString &sessionId);
    void onNewPhoneVerified(const QString &sessionId);
    void onBindPhoneCompleted(const QString &phoneNumber);
    void onBindError(const QString &error);

private:
    VerifyWechatWidget *m_wechat = nullptr;
    VerifyOldPhoneWidget *m_oldPhone = nullptr;
    VerifyNewPhoneWidget *m_newPhone = nullptr;
    QString m_sessionId;
};

class ZORAUTH_TESTS_EXPORT BindEmailDialog : public ZorAuth::BindFlowDialog
{
    Q_OBJECT
public:
    explicit BindEmailDialog(QWidget *parent = nullptr);
    void performEmailBinding();

private Q_SLOTS:
    void onEmailVerified(const QString &sessionId);
    void onBindError(const QString &error);

private:
    VerifyNewEmailWidget *m_emailPage = nullptr;
    QString m_sessionId;
};

class ZORAUTH_TESTS_EXPORT UnBindEmailDialog : public ZorAuth::BindFlowDialog
{
    Q_OBJECT
public:
    explicit UnBindEmailDialog(QWidget *parent = nullptr);
    void performEmailUnbinding();

private Q_SLOTS:
    void onPhoneVerified(const QString &sessionId);
    void onUnbindError(const QString &error);

private:
    VerifyOldPhoneWidget *m_phonePage = nullptr;
    QString m_sessionId;
};

class ZORAUTH_TESTS_EXPORT ChangeEmailDialog : public ZorAuth::BindFlowDialog
{
    Q_OBJECT
public:
    explicit ChangeEmailDialog(QWidget *parent = nullptr);
    void performEmailChange();

private Q_SLOTS:
    void onOldEmailVerified(const QString &sessionId);
    void onNewEmailVerified(const QString &sessionId);
    void onChangeError(const QString &error);

private:
    VerifyOldEmailWidget *m_oldEmail = nullptr;
    VerifyNewEmailWidgetForChange *m_newEmail = nullptr;
    QString m_oldSessionId;
    QString m_newSessionId;
};

class ZORAUTH_TESTS_EXPORT BingWechatDialog : public ZorAuth::BindFlowDialog
{
    Q_OBJECT
public:
    explicit BingWechatDialog(QWidget *parent = nullptr);
    void performWechatBind();
    void initVerificationFlow();

private Q_SLOTS:
    void onWechatVerified(const QString &sessionId);
    void onVerifyError(const QString &error);

private:
    VerifyWechatWidget *m_wechat = nullptr;
    QString m_sessionId;
};

class ZORAUTH_TESTS_EXPORT UnBingWechatDialog : public ZorAuth::BindFlowDialog
{
    Q_OBJECT
public:
    explicit UnBingWechatDialog(QWidget *parent = nullptr);
    void performWechatUnbind();
    void initVerificationFlow();

private Q_SLOTS:
    void onPhoneVerified(const QString &sessionId);
    void onVerifyError(const QString &error);

private:
    VerifyOldPhoneWidget *m_phonePage = nullptr;
    QString m_sessionId;
};
