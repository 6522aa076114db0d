#include "logindialog_p.h"

#include "loginwidget_p.h"
#include "zorauthapplication.h"
#include "zorauthresources_p.h"
#include "zoriconbutton.h"
#include "zorstyletheme.h"

#include <QEvent>
#include <QVBoxLayout>

LoginDialog *LoginDialog::s_instance = nullptr;

void ZorAuth::Application::openLoginDialog(QWidget *parent, const QString &source)
{
    Q_UNUSED(parent)
    Q_UNUSED(source)
    LoginDialog::ShowDialog();
}

QWidget *LoginDialog::ShowDialog()
{
    if (!s_instance) {
        s_instance = new LoginDialog;
        connect(s_instance, &QObject::destroyed, [] { s_instance = nullptr; });
    }
    s_instance->show();
    s_instance->activateWindow();
    s_instance->raise();
    return s_instance;
}

LoginDialog::LoginDialog(QWidget *parent)
    : FramedAccountDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    initUI();
    createCloseButton();
    connect(closeButton(), &ZorIconButton::clicked, this, &LoginDialog::close);
    connect(ZorAuth::Application::instance(), &ZorAuth::Application::sigUserLogined, this, [this] {
        emit sigLoginSuccess();
        close();
    });
    m_loginWidget->installEventFilter(this);
}

void LoginDialog::initUI()
{
    const int band = qRound(24 * pixelRatio());
    m_frameLayout->setContentsMargins(0, band, 0, band);
    m_loginWidget = new LoginWidget(centralFrame());
    m_frameLayout->addWidget(m_loginWidget);
    AppleStyleParams params;
    params.qssFiles = QStringList{ZorAuth::styleSheetPath(QStringLiteral("LoginDialog.qss"))};
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    updateDialogSize();
    centerOnScreen();
}

void LoginDialog::updateDialogSize()
{
    if (m_resizing)
        return;
    m_resizing = true;
    fitToFrame(m_loginWidget, qRound(620 * pixelRatio()));
    m_resizing = false;
}

bool LoginDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_loginWidget && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, "updateDialogSize", Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}
