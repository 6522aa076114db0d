#pragma once

// Every window of the account library by kind, for the checks that open
// each window of the program: the classes themselves stay private to the
// library.

#include "zorauth_export.h"

#include <QList>

class QWidget;

namespace ZorAuth {

enum class AccountWindow {
    SignIn,
    ResetPassword,
    BindPhone,
    BindEmail,
    UnbindEmail,
    ChangeEmail,
    BindWechat,
    UnbindWechat,
    Devices,
    DeleteAccount,
};

ZORAUTH_TESTS_EXPORT QList<AccountWindow> allAccountWindows();

// A new window of that kind, not yet shown, owned by the caller; the sign-in
// window, of which at most one exists, is the open one and shows already.
ZORAUTH_TESTS_EXPORT QWidget *createAccountWindow(AccountWindow kind);

} // namespace ZorAuth
