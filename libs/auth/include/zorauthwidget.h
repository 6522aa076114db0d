#pragma once

// The account page of the settings window: the sign-in form while nobody is
// signed in, the account page while a user is.

#include "zorauth_export.h"

#include <QWidget>

class QVBoxLayout;

namespace ZorAuth {

class ZORAUTH_EXPORT ZorAuthWidget : public QWidget
{
    Q_OBJECT
public:
    enum WidgetType { LoginOnly = 0, AccountPage = 1 };

    explicit ZorAuthWidget(WidgetType type, QWidget *parent = nullptr);
    QWidget *mainWidget() const { return m_mainWidget; }

    void refreshUI();

private:
    void initUI();
    void setMainWidget(QWidget *widget, bool centered);

    QWidget *m_mainWidget = nullptr;
    WidgetType m_type;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace ZorAuth
