#include "zorauthwidget.h"

#include "loginwidget_p.h"
#include "userpagewidgetglobal_p.h"
#include "zorauthapplication.h"

#include <QVBoxLayout>

namespace ZorAuth {

ZorAuthWidget::ZorAuthWidget(WidgetType type, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
{
    initUI();
    refreshUI();
    Application *session = Application::instance();
    connect(session, &Application::sigUserLogout, this, &ZorAuthWidget::refreshUI);
    connect(session, &Application::sigLoginInfoExpired, this, &ZorAuthWidget::refreshUI);
    connect(session, &Application::sigUserLogined, this, &ZorAuthWidget::refreshUI);
    if (session->isLogined())
        session->fetchUserInfo(false);
}

void ZorAuthWidget::initUI()
{
    m_layout = new QVBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setLayout(m_layout);
}

void ZorAuthWidget::refreshUI()
{
    const bool signedIn = Application::instance()->isLogined();
    if (signedIn && m_type == AccountPage) {
        if (!qobject_cast<UserPageWidgetGlobal *>(m_mainWidget))
            setMainWidget(new UserPageWidgetGlobal(this), false);
        return;
    }
    if (!signedIn || m_type == LoginOnly) {
        if (!qobject_cast<LoginWidget *>(m_mainWidget))
            setMainWidget(new LoginWidget(this), true);
    }
}

void ZorAuthWidget::setMainWidget(QWidget *widget, bool centered)
{
    if (m_mainWidget) {
        m_layout->removeWidget(m_mainWidget);
        m_mainWidget->hide();
        m_mainWidget->deleteLater();
    }
    m_layout->addWidget(widget, 0, centered ? Qt::AlignCenter : Qt::Alignment());
    m_mainWidget = widget;
}

} // namespace ZorAuth
