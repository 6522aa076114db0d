#include "zornotification.h"

#include "zornotificationsheet_p.h"
#include "zorlocalstorage.h"
#include "zorpixelratio.h"
#include "zorrichtextbudget.h"
#include "zorscreenmanager.h"
#include "zorstyletheme.h"
#include "zorwindowlevel.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

QPointer<ZorNotificationWindow> &currentWindow()
{
    static QPointer<ZorNotificationWindow> window;
    return window;
}

QString noAskAgainKey(const QString &id)
{
    return QStringLiteral("ZorNotification.NoAskAgain.%1").arg(id);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("ZorNotificationWindow", text);
}

} // namespace

struct ZorNotificationForm
{
    QWidget *centralwidget = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *lblIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QPushButton *btnCloseIcon = nullptr;
    QLabel *lblText = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *btnMain = nullptr;
    QPushButton *btnClose = nullptr;

    void setupUi(QMainWindow *window)
    {
        if (window->objectName().isEmpty())
            window->setObjectName(QStringLiteral("ZorNotificationWindow"));
        window->resize(454, 212);
        window->setWindowTitle(tr("Zorbel notification"));
        centralwidget = new QWidget(window);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        centralwidget->setAttribute(Qt::WA_StyledBackground);
        verticalLayout_2 = new QVBoxLayout(centralwidget);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        auto *top = new QHBoxLayout;
        top->setObjectName(QStringLiteral("horizontalLayout"));
        lblIcon = new QLabel(centralwidget);
        lblIcon->setObjectName(QStringLiteral("lblIcon"));
        lblIcon->setScaledContents(true);
        top->addWidget(lblIcon);
        lblTitle = new QLabel(centralwidget);
        lblTitle->setObjectName(QStringLiteral("lblTitle"));
        lblTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        lblTitle->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        lblTitle->setText(tr("Notification title"));
        top->addWidget(lblTitle);
        btnCloseIcon = new QPushButton(centralwidget);
        btnCloseIcon->setObjectName(QStringLiteral("btnCloseIcon"));
        btnCloseIcon->setFlat(false);
        btnCloseIcon->setText(QStringLiteral("x"));
        top->addWidget(btnCloseIcon);
        verticalLayout_2->addLayout(top);
        lblText = new QLabel(centralwidget);
        lblText->setObjectName(QStringLiteral("lblText"));
        lblText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lblText->setWordWrap(true);
        lblText->setText(tr("Notification text"));
        verticalLayout_2->addWidget(lblText);
        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnMain = new QPushButton(centralwidget);
        btnMain->setObjectName(QStringLiteral("btnMain"));
        btnMain->setProperty("MainButton", QStringLiteral("1"));
        btnMain->setText(tr("Main button"));
        horizontalLayout_2->addWidget(btnMain);
        btnClose = new QPushButton(centralwidget);
        btnClose->setObjectName(QStringLiteral("btnClose"));
        btnClose->setText(tr("Close"));
        horizontalLayout_2->addWidget(btnClose);
        verticalLayout_2->addLayout(horizontalLayout_2);
        window->setCentralWidget(centralwidget);
    }
};

ZorNotificationWindow::ZorNotificationWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_form(new ZorNotificationForm)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus
                   | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    m_form->setupUi(this);
    m_noAskAgain = new QCheckBox(tr("Don't ask again"), m_form->centralwidget);
    m_noAskAgain->setFocusPolicy(Qt::NoFocus);
    m_noAskAgain->hide();
    m_form->horizontalLayout_2->insertWidget(0, m_noAskAgain);

    connect(m_form->btnCloseIcon, &QPushButton::clicked, this, [this] { closeAnimated(); });
    connect(m_form->btnClose, &QPushButton::clicked, this, [this] { closeAnimated(); });
    connect(m_form->btnMain, &QPushButton::clicked, this, &ZorNotificationWindow::onBtnMainClicked);

    m_displayTimer.setSingleShot(true);
    m_displayTimer.setInterval(4000);
    connect(&m_displayTimer, &QTimer::timeout, this, [this] { closeAnimated(NotificationCloseType::Timeout); });

    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    m_fade->setDuration(200);
    connect(m_fade, &QPropertyAnimation::finished, this, &QWidget::close);

    updateQSS();
    SetWindowTopmost(this, true, ZorWindowType::Notification);
}

ZorNotificationWindow::~ZorNotificationWindow()
{
    if (currentWindow() == this)
        currentWindow() = nullptr;
}

void ZorNotificationWindow::updateQSS()
{
    const double r = getPixelRatio(QCursor::pos());
    m_pixelRatio = r;
    const QString sheet = ZorNotificationDetail::sheetPath("./ZorNotification/res/ZorNotificationWindow.qss",
                                                           ":/ZorNotification/ZorNotificationWindow.qss");
    ZorNotificationDetail::applySheet(this, sheet, 0);
    m_form->lblText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_form->lblText->setCursor(Qt::IBeamCursor);
    m_form->lblIcon->setFixedSize(int(20 * r), int(20 * r));
    m_form->btnCloseIcon->setText(QString(QChar(0xE62E)));
    m_form->btnCloseIcon->setToolTip(tr("Close"));
    m_form->btnCloseIcon->setAccessibleName(tr("Close"));
    m_form->btnCloseIcon->setIconSize(QSize(int(16 * r), int(16 * r)));
    const int margin = int(6 * r);
    m_form->verticalLayout_2->setContentsMargins(margin, margin, margin, margin);
    m_form->verticalLayout_2->setSpacing(int(4 * r));
    m_form->horizontalLayout_2->setSpacing(int(8 * r));
    m_form->btnMain->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_form->btnClose->setAttribute(Qt::WA_LayoutUsesWidgetRect);
}

void ZorNotificationWindow::applyParams(const ZorNotificationParams &params)
{
    m_closing = false;
    m_displayTimer.stop();
    if (m_fade->state() == QAbstractAnimation::Running)
        m_fade->stop();
    setWindowOpacity(1.0);
    m_params = params;

    m_noAskAgain->setChecked(false);
    m_noAskAgain->setVisible(!params.noAskAgainId.isEmpty());
    m_form->lblTitle->setText(params.title);
    // Notices tell the account service's words too: rich only within the budget.
    ZorRichTextBudget::setLabelText(m_form->lblText, params.message);
    m_form->btnMain->setText(params.mainButtonText);
    m_form->btnMain->setVisible(bool(params.onMainButton));

    if (!params.icon.isNull()) {
        m_form->lblIcon->setPixmap(params.icon);
        m_form->lblIcon->show();
    } else if (!QApplication::windowIcon().isNull()) {
        const int side = int(20 * m_pixelRatio);
        m_form->lblIcon->setPixmap(QApplication::windowIcon().pixmap(QSize(side, side), QIcon::Normal, QIcon::Off));
        m_form->lblIcon->show();
    } else {
        m_form->lblIcon->hide();
    }
    if (params.duration > 0)
        m_displayTimer.setInterval(params.duration);

    playNotificationSound();
    showAnimated();
    m_displayTimer.start();
}

QRect ZorNotificationWindow::endGeometryFor(const QRect &available, double ratio, int height)
{
    const int m = int(8 * ratio);
    const int w = int(350 * ratio);
    return QRect(available.right() - m - w + 1, available.top() + m, w, height);
}

QRect ZorNotificationWindow::endGeometry() const
{
    // The capture's primary screen: a RandR monitor where there are any.
    const ZorScreen screen = ZorScreenManager::instance()->primaryScreen();
    return endGeometryFor(screen.availableGeometry(), m_pixelRatio, sizeHint().height());
}

void ZorNotificationWindow::showAnimated()
{
    const QRect end = endGeometry();
    const QRect start = end.translated(end.width() - 1, 0);
    if (!m_slide) {
        m_slide = new QPropertyAnimation(this, "geometry", this);
        m_slide->setStartValue(start);
        m_slide->setEndValue(end);
        m_slide->setEasingCurve(QEasingCurve::OutCubic);
        m_slide->setDuration(250);
        m_slide->start();
        return;
    }
    if (m_slide->state() == QAbstractAnimation::Running)
        m_slide->stop();
    setGeometry(end);
}

void ZorNotificationWindow::closeAnimated()
{
    closeAnimated(NotificationCloseType::Manual);
}

void ZorNotificationWindow::closeAnimated(NotificationCloseType closeType)
{
    if (m_closing)
        return;
    saveNoAskAgainSelection();
    m_closing = true;
    m_displayTimer.stop();
    if (currentWindow() == this)
        currentWindow() = nullptr;

    QPointer<ZorNotificationWindow> guard(this);
    if (closeType == NotificationCloseType::Timeout && m_params.onTimeout)
        m_params.onTimeout();
    else if (closeType == NotificationCloseType::Manual && m_params.onClose)
        m_params.onClose();
    if (!guard)
        return;
    if (m_slide && m_slide->state() == QAbstractAnimation::Running)
        m_slide->stop();
    if (m_fade->state() == QAbstractAnimation::Running)
        m_fade->stop();
    setWindowOpacity(1.0);
    m_fade->start();
}

void ZorNotificationWindow::closeImmediately()
{
    if (m_closing)
        return;
    m_closing = true;
    m_displayTimer.stop();
    if (currentWindow() == this)
        currentWindow() = nullptr;
    if (m_slide && m_slide->state() == QAbstractAnimation::Running)
        m_slide->stop();
    if (m_fade->state() == QAbstractAnimation::Running)
        m_fade->stop();
    close();
}

void ZorNotificationWindow::saveNoAskAgainSelection()
{
    if (!m_noAskAgain->isHidden() && m_noAskAgain->isChecked() && !m_params.noAskAgainId.isEmpty()) {
        LocalStorage.set(noAskAgainKey(m_params.noAskAgainId), true);
        LocalStorage.save();
    }
}

void ZorNotificationWindow::onBtnMainClicked()
{
    // Not current any more before the callback runs, so a notification it
    // shows opens in a window of its own instead of this closing one.
    if (currentWindow() == this)
        currentWindow() = nullptr;
    if (m_params.onMainButton) {
        QPointer<ZorNotificationWindow> guard(this);
        const std::function<void()> callback = m_params.onMainButton;
        callback();
        if (!guard)
            return;
    }
    closeAnimated(NotificationCloseType::MainButton);
}

void ZorNotificationWindow::mousePressEvent(QMouseEvent *event)
{
    if (!ZorNotificationDetail::dragPress(this, event, m_dragStartPoint, m_dragStartPos))
        QMainWindow::mousePressEvent(event);
}

void ZorNotificationWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!ZorNotificationDetail::dragMove(this, event, m_dragStartPoint, m_dragStartPos))
        QMainWindow::mouseMoveEvent(event);
}

void ZorNotificationWindow::enterEvent(QEvent *event)
{
    m_displayTimer.stop();
    QMainWindow::enterEvent(event);
}

void ZorNotificationWindow::leaveEvent(QEvent *event)
{
    if (!m_closing)
        m_displayTimer.start();
    QMainWindow::leaveEvent(event);
}

void ZorNotificationShow(ZorNotificationParams params)
{
    if (!params.noAskAgainId.isEmpty() && LocalStorage.get(noAskAgainKey(params.noAskAgainId), false).toBool())
        return;
    if (!currentWindow())
        currentWindow() = new ZorNotificationWindow;
    ZorNotificationWindow *window = currentWindow();
    window->applyParams(params);
    // A notice comes while the user works elsewhere: it never covers
    // another program's full screen.
    ShowWindowOnItsOwn(window);
}

bool ZorNotificationExists()
{
    return currentWindow() && currentWindow()->isVisible();
}

void ZorNotificationClear()
{
    if (!currentWindow())
        return;
    currentWindow()->closeImmediately();
    currentWindow() = nullptr;
    QThread::msleep(100);
}

QPoint getNotificationRightPosition(NotificationPosition &position, int margin)
{
    position = NotificationPositionTopRight;
    const QRect a = ZorScreenManager::instance()->primaryScreen().availableGeometry();
    return QPoint(a.right() - margin, a.top() + margin);
}

namespace ZorNotification {
ZorNotificationWindow *CurrentWindow()
{
    return currentWindow();
}
} // namespace ZorNotification

void ZorNotificationWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    ZorNotificationDetail::maskToBody(this, m_form->centralwidget, 4 * m_pixelRatio);
}

void ZorNotificationWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    ZorNotificationDetail::maskToBody(this, m_form->centralwidget, 4 * m_pixelRatio);
}
