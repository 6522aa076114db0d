#include "zoraccountwindows.h"

#include "binddialogs_p.h"
#include "deleteaccountdialog_p.h"
#include "devicemanagedialog_p.h"
#include "logindialog_p.h"
#include "resetpasswordwidget_p.h"

namespace ZorAuth {

QList<AccountWindow> allAccountWindows()
{
    return {AccountWindow::SignIn,      AccountWindow::ResetPassword, AccountWindow::BindPhone,
            AccountWindow::BindEmail,   AccountWindow::UnbindEmail,   AccountWindow::ChangeEmail,
            AccountWindow::BindWechat,  AccountWindow::UnbindWechat,  AccountWindow::Devices,
            AccountWindow::DeleteAccount};
}

QWidget *createAccountWindow(AccountWindow kind)
{
    switch (kind) {
    case AccountWindow::SignIn:
        return LoginDialog::ShowDialog();
    case AccountWindow::ResetPassword:
        return new ResetPasswordDialog;
    case AccountWindow::BindPhone:
        return new BindPhoneDialog;
    case AccountWindow::BindEmail:
        return new BindEmailDialog;
    case AccountWindow::UnbindEmail:
        return new UnBindEmailDialog;
    case AccountWindow::ChangeEmail:
        return new ChangeEmailDialog;
    case AccountWindow::BindWechat:
        return new BingWechatDialog;
    case AccountWindow::UnbindWechat:
        return new UnBingWechatDialog;
    case AccountWindow::Devices:
        return new DeviceManageDialog;
    case AccountWindow::DeleteAccount:
        return new DeleteAccountDialog;
    }
    return nullptr;
}

} // namespace ZorAuth
