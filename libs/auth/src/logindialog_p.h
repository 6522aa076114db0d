#pragma once

// The frameless sign-in window; at most one exists.

#include "framedaccountdialog_p.h"

class LoginWidget;

class ZORAUTH_TESTS_EXPORT LoginDialog : public ZorAuth::FramedAccountDialog
{
    Q_OBJECT
public:
    // Shows the sign-in window, building it when none is open.
    static QWidget *ShowDialog();
    static LoginDialog *currentDialog() { return s_instance; }

    LoginWidget *loginWidget() const { return m_loginWidget; }

public Q_SLOTS:
    void updateDialogSize();

Q_SIGNALS:
    void sigLoginSuccess();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LoginDialog(QWidget *parent = nullptr);
    void initUI();

    LoginWidget *m_loginWidget = nullptr;
    bool m_resizing = false;

    static LoginDialog *s_instance;
};
