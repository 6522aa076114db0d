#include "zortoastsmessage.h"

#include "zornotificationsheet_p.h"
#include "zorpixelratio.h"
#include "zorrichtextbudget.h"
#include "zorscreenutils.h"
#include "zorstyletheme.h"
#include "zortoaststack.h"

#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
const char *const kFrameClasses[] = {"infoSuccessWiget", "infoMessageWiget", "infoWarningWiget", "infoErrorWiget"};
const char *const kTextClasses[] = {"infoSuccessText", "infoMessageText", "infoWarningText", "infoErrorText"};

int knownType(int type)
{
    return type >= 0 && type <= 3 ? type : 1;
}

// The toasts on screen, oldest first (zortoaststack.h).
QList<QPointer<ZorToastsMessage>> &liveToasts()
{
    static QList<QPointer<ZorToastsMessage>> toasts;
    return toasts;
}
} // namespace

QString ZorToastsMessage::frameClass(int type)
{
    return QLatin1String(kFrameClasses[knownType(type)]);
}

QString ZorToastsMessage::textClass(int type)
{
    return QLatin1String(kTextClasses[knownType(type)]);
}

ZorToastsMessage::ZorToastsMessage(Params params, QWidget *parent)
    : QFrame(parent)
    , m_params(params)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZorToastsMessage"));
    resize(491, 70);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    setWindowTitle(tr("Zorbel notice"));
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_mainFrame = new QFrame(this);
    m_mainFrame->setObjectName(QStringLiteral("mainFrame"));
    m_mainFrame->setFrameShape(QFrame::StyledPanel);
    m_mainFrame->setFrameShadow(QFrame::Raised);
    outer->addWidget(m_mainFrame);
    auto *inner = new QHBoxLayout(m_mainFrame);
    inner->setObjectName(QStringLiteral("horizontalLayout"));
    m_label = new QLabel(m_mainFrame);
    m_label->setObjectName(QStringLiteral("lblMessage"));
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_label->setText(tr("This is a sample toast message."));
    inner->addWidget(m_label);
    m_closeButton = new QPushButton(m_mainFrame);
    m_closeButton->setObjectName(QStringLiteral("btnClose"));
    m_closeButton->setText(QStringLiteral("x"));
    inner->addWidget(m_closeButton);

    m_closeButton->setText(QString(QChar(0xE62E)));
    m_closeButton->setToolTip(tr("Close"));
    // Toasts tell services' and scripts' words too: rich only within the budget.
    ZorRichTextBudget::setLabelText(m_label, m_params.message);
    m_closeButton->hide();
    if (m_params.showCloseButton || m_params.duration == 0) {
        m_closeButton->show();
        connect(m_closeButton, &QPushButton::clicked, this, &ZorToastsMessage::closeToast);
    }

    setAttribute(Qt::WA_TranslucentBackground);
    if (parent) {
        setWindowFlags(Qt::WindowFlags());
    } else {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

    m_autoCloseTimer = new QTimer(this);
    m_autoCloseTimer->setSingleShot(true);
    connect(m_autoCloseTimer, &QTimer::timeout, this, &ZorToastsMessage::onAutoCloseTimeout);

    if (parent) {
        m_opacityEffect = new QGraphicsOpacityEffect(this);
        m_opacityEffect->setOpacity(0.0);
        setGraphicsEffect(m_opacityEffect);
        m_fade = new QPropertyAnimation(m_opacityEffect, "opacity", this);
    } else {
        m_fade = new QPropertyAnimation(this, "windowOpacity", this);
        setWindowOpacity(0.0);
    }
    m_fade->setDuration(300);
    connect(m_fade, &QPropertyAnimation::finished, this, &ZorToastsMessage::onFadeOutFinished);

    m_mainFrame->setProperty("class", frameClass(m_params.type));
    m_label->setProperty("class", textClass(m_params.type));

    hide();
    setAttribute(Qt::WA_DeleteOnClose);
    updateQSS();
}

ZorToastsMessage::~ZorToastsMessage()
{
    leaveStack();
}

void ZorToastsMessage::popup()
{
    if (!liveToasts().contains(this))
        liveToasts() << this;
    restack();
    show();
    fadeIn();
    if (m_params.duration > 0)
        m_autoCloseTimer->start(m_params.duration);
}

ZorToastsMessage *ZorToastsMessage::showMessage(Params params, QWidget *parent)
{
    auto *toast = new ZorToastsMessage(params, parent);
    toast->popup();
    return toast;
}

void ZorToastsMessage::setDisplayScreen(QScreen *screen)
{
    m_displayScreen = screen;
    updateQSS();
}

void ZorToastsMessage::updateQSS()
{
    QScreen *screen = m_displayScreen;
    if (!screen)
        screen = ZorScreenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_pixelRatio = getPixelRatio(screen);
    m_placeScreen = screen;

    const QString sheet = ZorNotificationDetail::sheetPath("./res/ZorToastsMessage.qss",
                                                           ":/ZorNotification/ZorToastsMessage.qss");
    ZorNotificationDetail::applySheet(this, sheet, m_pixelRatio);

    const QRect available = screen ? screen->availableGeometry() : QRect();
    QWidget *parent = parentWidget();
    const int base = parent ? parent->width() : available.width();
    const double factor = parent ? 0.8 : 0.2;
    m_label->setFixedWidth(std::min(m_label->sizeHint().width(), int(factor * base)));
    m_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_label->setWordWrap(true);

    resize(sizeHint());
    restack();
}

QRect ZorToastsMessage::placeArea() const
{
    if (QWidget *parent = parentWidget())
        return parent->rect();
    return m_placeScreen ? m_placeScreen->availableGeometry() : QRect();
}

bool ZorToastsMessage::sharesPlaceWith(const ZorToastsMessage *other) const
{
    return other->parentWidget() == parentWidget() && (parentWidget() || other->m_placeScreen == m_placeScreen);
}

void ZorToastsMessage::restack()
{
    QList<ZorToastsMessage *> stack;
    for (const QPointer<ZorToastsMessage> &toast : qAsConst(liveToasts())) {
        if (toast && sharesPlaceWith(toast))
            stack << toast;
    }
    if (!stack.contains(this))
        stack = {this};
    QList<QSize> sizes;
    for (const ZorToastsMessage *toast : qAsConst(stack))
        sizes << toast->size();
    const QList<QRect> rects = ZorToastStack::place(placeArea(), sizes);
    for (int i = 0; i < stack.size(); ++i) {
        if (rects.at(i).isValid()) {
            stack.at(i)->setGeometry(rects.at(i));
        } else {
            stack.at(i)->leaveStack();
            stack.at(i)->close();
        }
    }
}

void ZorToastsMessage::leaveStack()
{
    if (!liveToasts().removeAll(this))
        return;
    for (const QPointer<ZorToastsMessage> &toast : qAsConst(liveToasts())) {
        if (toast && sharesPlaceWith(toast)) {
            toast->restack();
            return;
        }
    }
}

void ZorToastsMessage::runFade(double from, double to)
{
    m_fade->stop();
    m_fade->setStartValue(from);
    m_fade->setEndValue(to);
    m_fade->start();
}

void ZorToastsMessage::fadeIn() { runFade(0.0, 1.0); }
void ZorToastsMessage::fadeOut() { runFade(1.0, 0.0); }

void ZorToastsMessage::closeToast()
{
    m_manuallyClosed = true;
    if (m_autoCloseTimer->isActive())
        m_autoCloseTimer->stop();
    fadeOut();
}

void ZorToastsMessage::onAutoCloseTimeout()
{
    fadeOut();
}

void ZorToastsMessage::onFadeOutFinished()
{
    if (m_fade->endValue().toDouble() != 0.0)
        return;
    leaveStack();
    close();
    if (m_manuallyClosed)
        emit sigMessageManuallyClosed();
    else
        emit sigMessageAutoClosed();
}

void ZorToastsMessage::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
}

void ZorToastsMessage::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    ZorNotificationDetail::maskToBody(this, m_mainFrame, 4 * m_pixelRatio);
}

void ZorToastsMessage::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    ZorNotificationDetail::maskToBody(this, m_mainFrame, 4 * m_pixelRatio);
}
