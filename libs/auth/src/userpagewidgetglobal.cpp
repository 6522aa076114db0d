#include "userpagewidgetglobal_p.h"

#include "binddialogs_p.h"
#include "deleteaccountdialog_p.h"
#include "devicemanagedialog_p.h"
#include "resetpasswordwidget_p.h"
#include "zorauth.h"
#include "zorauthapplication.h"
#include "zorauthresources_p.h"
#include "zormsgbox.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QVBoxLayout>

#include <memory>

namespace ZorAuth {

namespace {
const char kHideKey[] = "Auth/hidePersonalInfo";
const char kDefaultAvatar[] = ":/ZorAuthOS/icon/defaultAvatar.webp";
// The program's own native settings. The program sets no organisation name
// (it would move its data folder), and Qt's default settings object cannot
// write without one: the program's name stands in for it.
std::unique_ptr<QSettings> programSettings()
{
    const QString application = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       organisation.isEmpty() ? application : organisation, application);
}

} // namespace

QString maskedText(const QString &text, bool hidden)
{
    if (text.isEmpty())
        return QString();
    return hidden ? QStringLiteral("****") : text;
}

QString maskedEmail(const QString &email, bool hidden)
{
    if (email.isEmpty())
        return QString();
    const int at = email.indexOf(QLatin1Char('@'));
    if (hidden || at <= 0)
        return QStringLiteral("****");
    return email.left(qMin(3, at)) + QStringLiteral("*****") + email.mid(at);
}

QString maskedPhone(const QString &phone, bool hidden)
{
    if (phone.isEmpty())
        return QString();
    if (hidden || phone.size() <= 7)
        return QStringLiteral("****");
    return phone.left(3) + QStringLiteral("****") + phone.right(4);
}

BindButton::BindButton(QWidget *parent)
    : QPushButton(parent)
{
    setProperty("BindButton", QStringLiteral("1"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void BindButton::setContent(BindType type, const QString &text)
{
    m_bindType = type;
    m_content = text;
    if (!text.isEmpty()) {
        setText(text);
        return;
    }
    static const char *const kinds[] = {QT_TR_NOOP("Phone"), QT_TR_NOOP("Email"), QT_TR_NOOP("Wechat")};
    setText(tr("Bind %1").arg(tr(kinds[type])));
}

void BindButton::mouseReleaseEvent(QMouseEvent *event)
{
    QPushButton::mouseReleaseEvent(event);
    if (!isEnabled())
        return;
    if (m_content.isEmpty()) {
        openBindDialog();
        return;
    }
    if (!m_menu) {
        m_menu = new QMenu(this);
        ZorWidget::PrepareThemedMenu(m_menu);
        QString text;
        switch (m_bindType) {
        case Phone: text = tr("Change Phone"); break;
        case Email: text = config().phoneBindingRequired ? tr("Unbind Email") : tr("Change Email"); break;
        case Wechat: text = tr("Unbind Wechat"); break;
        }
        m_menu->addAction(text);
        connect(m_menu, &QMenu::triggered, this, &BindButton::openBindDialog);
    }
    m_menu->exec(event->globalPos());
}

std::unique_ptr<QDialog> BindButton::createBindDialog()
{
    const bool bound = !m_content.isEmpty();
    switch (m_bindType) {
    case Phone:
        return std::make_unique<BindPhoneDialog>(this);
    case Email:
        if (!config().phoneBindingRequired)
            return std::make_unique<ChangeEmailDialog>(this);
        if (bound)
            return std::make_unique<UnBindEmailDialog>(this);
        return std::make_unique<BindEmailDialog>(this);
    case Wechat:
        if (bound)
            return std::make_unique<UnBingWechatDialog>(this);
        return std::make_unique<BingWechatDialog>(this);
    }
    return nullptr;
}

void BindButton::openBindDialog()
{
    if (!checkPhoneBind())
        return;
    const std::unique_ptr<QDialog> dialog = createBindDialog();
    if (dialog && dialog->exec() == QDialog::Accepted)
        Application::instance()->fetchUserInfo(false);
}

bool BindButton::checkPhoneBind()
{
    if (!config().phoneBindingRequired || m_bindType == Phone || !Application::instance()->userInfo().phone().isEmpty())
        return true;
    ZorMsgBox::warning(nullptr, tr("Please bind mobile number first"),
                       tr("To ensure the security and normal use of your account, please bind your mobile phone "
                          "number first according to the relevant provisions of the Cybersecurity Law."));
    return false;
}

} // namespace ZorAuth

using namespace ZorAuth;

UserPageWidgetGlobal::UserPageWidgetGlobal(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(QStringLiteral("UserPageWidgetGlobal"));
    updateQSS();
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this, &UserPageWidgetGlobal::updateQSS);
    buildForm();

    Application *session = Application::instance();
    connect(m_signOut, &QPushButton::clicked, session, &Application::logout);
    m_hidePersonalInfo = programSettings()->value(QLatin1String(kHideKey), false).toBool();
    m_hideInfo->setChecked(m_hidePersonalInfo);
    m_hideInfo->setText(m_hidePersonalInfo ? tr("Show Personal Info") : tr("Hide Personal Info"));
    syncAccountInfo();
    connect(session, &Application::sigUserInfoRefreshed, this, &UserPageWidgetGlobal::syncAccountInfo);
    connect(m_deviceManage, &QPushButton::clicked, this, [this] {
        // Deletes itself when closed.
        (new DeviceManageDialog(this))->exec();
    });
    connect(m_delete, &QPushButton::clicked, this, &UserPageWidgetGlobal::deleteAccount);
    connect(m_refreshInfo, &QPushButton::clicked, this, &UserPageWidgetGlobal::refreshInfo);
    connect(session, &Application::sigFetchUserInfoFailed, this, &UserPageWidgetGlobal::onFetchFailed);
    connect(m_resetPassword, &QPushButton::clicked, this, &UserPageWidgetGlobal::resetPassword);
    connect(m_hideInfo, &QPushButton::toggled, this, &UserPageWidgetGlobal::onHidePersonalInfoToggled);
    const int methods = config().loginMethods;
    m_wechatRow->setVisible(methods & LoginWeChat);
    m_phoneRow->setVisible(methods & LoginPhone);
}

QWidget *UserPageWidgetGlobal::bindRow(const QString &rowName, const QString &labelName, const QString &labelText,
                                       BindButton *button, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(rowName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(labelText, row);
    label->setObjectName(labelName);
    layout->addWidget(label);
    layout->addWidget(button);
    return row;
}

void UserPageWidgetGlobal::buildForm()
{
    resize(528, 636);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    const auto itemFrame = [this](const QString &name) {
        auto *frame = new QFrame(this);
        frame->setObjectName(name);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        frame->setProperty("class", QStringLiteral("ItemFrame"));
        return frame;
    };

    QFrame *base = itemFrame(QStringLiteral("frameAccountBase"));
    auto *baseLayout = new QHBoxLayout(base);
    baseLayout->setSpacing(18);
    m_avatar = new QLabel(base);
    m_avatar->setObjectName(QStringLiteral("lblAvatar"));
    m_avatar->setScaledContents(true);
    m_avatar->setPixmap(QPixmap(QLatin1String(kDefaultAvatar)));
    m_avatar->setFixedSize(int(64 * m_avatarScale), int(64 * m_avatarScale));
    baseLayout->addWidget(m_avatar);
    auto *texts = new QWidget(base);
    texts->setObjectName(QStringLiteral("widget"));
    texts->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *textsLayout = new QVBoxLayout(texts);
    textsLayout->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    m_title = new QLabel(tr("Not logged in"), texts);
    m_title->setObjectName(QStringLiteral("lblAccountTitle"));
    m_title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    m_hideInfo = new QPushButton(tr("Hide Personal Info"), texts);
    m_hideInfo->setObjectName(QStringLiteral("btnHideInfo"));
    m_hideInfo->setCheckable(true);
    m_hideInfo->setFlat(true);
    m_hideInfo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_hideInfo);
    auto *idRow = new QHBoxLayout;
    m_accountId = new QLabel(texts);
    m_accountId->setObjectName(QStringLiteral("lblAccountID"));
    m_accountId->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_accountId->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                         | Qt::LinksAccessibleByKeyboard);
    m_refreshInfo = new QPushButton(tr("Refresh"), texts);
    m_refreshInfo->setObjectName(QStringLiteral("btnRefreshInfo"));
    idRow->addWidget(m_accountId);
    idRow->addWidget(m_refreshInfo);
    idRow->addStretch(1);
    textsLayout->addLayout(titleRow);
    textsLayout->addLayout(idRow);
    baseLayout->addWidget(texts);
    layout->addWidget(base);

    QFrame *manage = itemFrame(QStringLiteral("frameAccountManage"));
    auto *manageLayout = new QVBoxLayout(manage);
    m_bindPhone = new BindButton(manage);
    m_bindPhone->setObjectName(QStringLiteral("btnBindPhone"));
    m_bindEmail = new BindButton(manage);
    m_bindEmail->setObjectName(QStringLiteral("btnBindEmail"));
    m_bindWechat = new BindButton(manage);
    m_bindWechat->setObjectName(QStringLiteral("btnBindWechat"));
    m_phoneRow = bindRow(QStringLiteral("widPhoneBind"), QStringLiteral("label_3"), tr("Phone"), m_bindPhone, manage);
    QWidget *emailRow = bindRow(QStringLiteral("widEmailBind"), QStringLiteral("label_4"), tr("Email"), m_bindEmail, manage);
    m_wechatRow = bindRow(QStringLiteral("widWechatBind"), QStringLiteral("label_5"), tr("Wechat"), m_bindWechat, manage);
    manageLayout->addWidget(m_phoneRow);
    manageLayout->addWidget(emailRow);
    manageLayout->addWidget(m_wechatRow);
    auto *passwordRow = new QHBoxLayout;
    auto *passwordLabel = new QLabel(tr("Password"), manage);
    passwordLabel->setObjectName(QStringLiteral("label_9"));
    m_resetPassword = new QPushButton(tr("Reset Password"), manage);
    m_resetPassword->setObjectName(QStringLiteral("btnResetPassword"));
    m_resetPassword->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    passwordRow->addWidget(passwordLabel);
    passwordRow->addWidget(m_resetPassword);
    manageLayout->addLayout(passwordRow);
    auto *deviceRow = new QHBoxLayout;
    auto *deviceLabel = new QLabel(tr("Login device"), manage);
    deviceLabel->setObjectName(QStringLiteral("label_6"));
    m_deviceManage = new QPushButton(tr("Device Manage"), manage);
    m_deviceManage->setObjectName(QStringLiteral("btnDeviceManage"));
    m_deviceManage->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    deviceRow->addWidget(deviceLabel);
    deviceRow->addWidget(m_deviceManage);
    manageLayout->addLayout(deviceRow);
    layout->addWidget(manage);

    auto *signOutRow = new QHBoxLayout;
    signOutRow->addStretch(1);
    m_signOut = new QPushButton(tr("Sign Out"), this);
    m_signOut->setObjectName(QStringLiteral("btnSignOut"));
    m_signOut->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    signOutRow->addWidget(m_signOut);
    layout->addLayout(signOutRow);
    layout->addStretch(1);
    m_delete = new QPushButton(tr("Deleting Account"), this);
    m_delete->setObjectName(QStringLiteral("btnDelete"));
    m_delete->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    layout->addWidget(m_delete, 0, Qt::AlignRight);
}

void UserPageWidgetGlobal::updateQSS()
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    AppleStyleParams params;
    params.qssFiles = QStringList{styleSheetPath(QStringLiteral("UserPageWidgetGlobal.qss"))};
    ZorStyleTheme::instance()->appleStyleTo(this, params);
}

void UserPageWidgetGlobal::resetRefreshInfoButton()
{
    m_refreshing = false;
    m_refreshInfo->setText(tr("Refresh"));
    m_refreshInfo->setEnabled(true);
}

void UserPageWidgetGlobal::syncAccountInfo()
{
    resetRefreshInfoButton();
    const UserInfo &user = Application::instance()->userInfo();
    if (!user.isValid())
        return;
    const bool hidden = m_hidePersonalInfo;
    m_title->setText(maskedText(user.nickname(), hidden));
    m_accountId->setCursor(Qt::IBeamCursor);
    m_accountId->setText(hidden ? QStringLiteral("ID: ****") : QStringLiteral("ID: %1").arg(user.userId()));
    m_avatar->setPixmap(QPixmap(QLatin1String(kDefaultAvatar)));
    if (!hidden && !user.avatar().isEmpty())
        setNetImageToQLabel(m_avatar, user.avatar(), true);
    const int methods = config().loginMethods;
    if (methods & LoginEmail)
        m_bindEmail->setContent(BindButton::Email, maskedEmail(user.email(), hidden));
    if (methods & LoginPhone)
        m_bindPhone->setContent(BindButton::Phone, maskedPhone(user.phone(), hidden));
    if (methods & LoginWeChat)
        m_bindWechat->setContent(BindButton::Wechat, maskedText(user.wechat(), hidden));
}

void UserPageWidgetGlobal::onHidePersonalInfoToggled(bool checked)
{
    m_hidePersonalInfo = checked;
    programSettings()->setValue(QLatin1String(kHideKey), checked);
    m_hideInfo->setText(checked ? tr("Show Personal Info") : tr("Hide Personal Info"));
    syncAccountInfo();
}

void UserPageWidgetGlobal::refreshInfo()
{
    Application *session = Application::instance();
    if (!session->isLogined())
        return;
    m_refreshing = true;
    m_refreshInfo->setText(tr("Refreshing..."));
    m_refreshInfo->setEnabled(false);
    session->fetchUserInfo(true);
}

void UserPageWidgetGlobal::onFetchFailed(const QString &message)
{
    if (!m_refreshing)
        return;
    resetRefreshInfoButton();
    ZorMsgBox::warning(this, tr("Refresh Failed"), message.isEmpty() ? tr("Failed to refresh account information.") : message,
                       QMessageBox::Ok, QMessageBox::NoButton);
}

void UserPageWidgetGlobal::resetPassword()
{
    const UserInfo &user = Application::instance()->userInfo();
    if (!user.isValid())
        return;
    const QString account = !user.phone().isEmpty() ? user.phone() : user.email();
    if (account.isEmpty()) {
        ZorMsgBox::warning(this, tr("Unable to Reset Password"),
                           tr("Please bind a phone number or email address first to reset your password."),
                           QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    auto *dialog = new ResetPasswordDialog(this);
    dialog->setAccount(account);
    dialog->setSignInWidgetVisible(false);
    dialog->exec();
    dialog->deleteLater();
}

void UserPageWidgetGlobal::deleteAccount()
{
    QPointer<DeleteAccountDialog> dialog = new DeleteAccountDialog(this);
    const int result = dialog->exec();
    if (dialog)
        dialog->deleteLater();
    // The account is gone from the service: forget the login without
    // sending a sign-out. The container then replaces this page.
    if (result == QDialog::Accepted)
        Application::instance()->clearLoginInfo();
}
