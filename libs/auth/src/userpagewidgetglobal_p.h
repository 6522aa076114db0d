#pragma once

// The account page of a signed-in user: profile with personal details that
// can be masked, the bound phone, e-mail and WeChat, refresh and sign-out.

#include "zorauth_export.h"

#include <QPushButton>
#include <QWidget>

#include <memory>

class QDialog;
class QLabel;
class QMenu;

namespace ZorAuth {

// The value shown for a personal detail: masked unless shown, and never the
// whole e-mail address or phone number.
ZORAUTH_TESTS_EXPORT QString maskedEmail(const QString &email, bool hidden);
ZORAUTH_TESTS_EXPORT QString maskedPhone(const QString &phone, bool hidden);
ZORAUTH_TESTS_EXPORT QString maskedText(const QString &text, bool hidden);

class ZORAUTH_TESTS_EXPORT BindButton : public QPushButton
{
    Q_OBJECT
public:
    enum BindType { Phone = 0, Email = 1, Wechat = 2 };

    explicit BindButton(QWidget *parent = nullptr);
    void setContent(BindType type, const QString &text);
    const QString &content() const { return m_content; }
    BindType bindType() const { return m_bindType; }
    // The dialog that fits the row, the region and what is bound; the
    // account information is fetched again after an accepted one.
    void openBindDialog();
    // False, after saying why, when the region wants a phone number bound
    // before this row may change.
    bool checkPhoneBind();
    // The row's menu once it was needed.
    QMenu *menu() const { return m_menu; }
    // The dialog that fits the row now, with the button as its parent.
    std::unique_ptr<QDialog> createBindDialog();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QMenu *m_menu = nullptr;
    QString m_content;
    BindType m_bindType = Phone;
};

} // namespace ZorAuth

class ZORAUTH_TESTS_EXPORT UserPageWidgetGlobal : public QWidget
{
    Q_OBJECT
public:
    explicit UserPageWidgetGlobal(QWidget *parent = nullptr);

    void updateQSS();
    void syncAccountInfo();
    void onHidePersonalInfoToggled(bool checked);
    void resetRefreshInfoButton();

private:
    void buildForm();
    void refreshInfo();
    void onFetchFailed(const QString &message);
    void resetPassword();
    void deleteAccount();
    QWidget *bindRow(const QString &rowName, const QString &labelName, const QString &labelText,
                     ZorAuth::BindButton *button, QWidget *parent);

    bool m_hidePersonalInfo = false;
    double m_avatarScale = 1.0;
    bool m_refreshing = false;

    QLabel *m_avatar = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_accountId = nullptr;
    QPushButton *m_hideInfo = nullptr;
    QPushButton *m_refreshInfo = nullptr;
    QWidget *m_phoneRow = nullptr;
    QWidget *m_wechatRow = nullptr;
    ZorAuth::BindButton *m_bindPhone = nullptr;
    ZorAuth::BindButton *m_bindEmail = nullptr;
    ZorAuth::BindButton *m_bindWechat = nullptr;
    QPushButton *m_resetPassword = nullptr;
    QPushButton *m_deviceManage = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_signOut = nullptr;
};
