#include "logindialog_p.h"

#include "loginwidget_p.h"
#include "zorauthapplication.h"
#include "zorauthresources_p.h"
#include "zoriconbutton.h"
#include "zorpixelratio.h"
#include "zorscreenutils.h"
#include "zorshadow.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCursor>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>
#include <QTextEdit>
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
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    m_ratio = getPixelRatio(QCursor::pos());
    m_margin = int(24 * m_ratio);
    m_composited = ZorWidget::TranslucencyAvailable();
    initUI();
    createCloseButton();
    connect(ZorAuth::Application::instance(), &ZorAuth::Application::sigUserLogined, this, [this] {
        emit sigLoginSuccess();
        close();
    });
    m_loginWidget->installEventFilter(this);
}

void LoginDialog::initUI()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(m_margin, m_margin, m_margin, m_margin);
    outer->setSpacing(0);
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("LoginDialogCentral"));
    m_central->setAttribute(Qt::WA_StyledBackground, true);
    // Without a compositor the shadow band would be black: the window is cut
    // to the frame instead.
    if (m_composited)
        AddShadowToWindow(m_central);
    auto *inner = new QVBoxLayout(m_central);
    inner->setContentsMargins(0, qRound(24 * m_ratio), 0, qRound(24 * m_ratio));
    inner->setSpacing(0);
    m_loginWidget = new LoginWidget(m_central);
    inner->addWidget(m_loginWidget);
    outer->addWidget(m_central);
    AppleStyleParams params;
    params.qssFiles = QStringList{ZorAuth::styleSheetPath(QStringLiteral("LoginDialog.qss"))};
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    updateDialogSize();
    if (QScreen *screen = ZorScreenAt(QCursor::pos())) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void LoginDialog::createCloseButton()
{
    m_closeButton = new ZorIconButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    const int side = int(32 * m_ratio);
    m_closeButton->setFixedSize(side, side);
    m_closeButton->setIconChar(QChar(0xE62E));
    m_closeButton->setIconSize(int(16 * m_ratio));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setGeometry(int(int(400 * m_ratio) + m_margin - side - 12 * m_ratio), int(m_margin + 12 * m_ratio),
                               side, side);
    m_closeButton->raise();
    connect(m_closeButton, &ZorIconButton::clicked, this, &LoginDialog::close);
}

void LoginDialog::updateDialogSize()
{
    if (m_resizing)
        return;
    m_resizing = true;
    const int w = int(400 * m_ratio);
    m_central->setFixedWidth(w);
    m_loginWidget->setFixedWidth(w);
    if (m_loginWidget->layout())
        m_loginWidget->layout()->activate();
    if (m_central->layout())
        m_central->layout()->activate();
    const int h = qMax(m_central->sizeHint().height(), qRound(620 * m_ratio));
    setFixedSize(w + 2 * m_margin, h + 2 * m_margin);
    m_resizing = false;
}

bool LoginDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_loginWidget && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, "updateDialogSize", Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (QWidget *w = childAt(event->pos()); w && w != this; w = w->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w)
            || qobject_cast<QComboBox *>(w))
            return;
    }
    m_dragging = true;
    m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void LoginDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
    }
}

void LoginDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
    }
}

void LoginDialog::applyTranslucency()
{
    QPainterPath body;
    const double radius = 12 * m_ratio;
    body.addRoundedRect(QRectF(m_central->geometry()), radius, radius);
    ZorWidget::ApplyBodyMask(this, body, m_composited);
}

void LoginDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    applyTranslucency();
}

void LoginDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    applyTranslucency();
}
