#include "zormsgbox.h"

#include "zornotificationsheet_p.h"
#include "zorpixelratio.h"
#include "zorrichtextbudget.h"
#include "zormonitors.h"
#include "zorshadow.h"
#include "zorstyletheme.h"
#include "zorwindowlevel.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

struct ZorMsgBoxForm
{
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *centralwidget = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *lblIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QPushButton *btnCloseIcon = nullptr;
    QLabel *lblText = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QCheckBox *chkNoAskAgain = nullptr;
    QPushButton *btnConfirm = nullptr;
    QPushButton *btnClose = nullptr;

    void setupUi(QDialog *box)
    {
        if (box->objectName().isEmpty())
            box->setObjectName(QStringLiteral("ZorMsgBox"));
        box->resize(469, 219);
        box->setWindowTitle(QCoreApplication::translate("ZorMsgBox", "Dialog"));
        verticalLayout = new QVBoxLayout(box);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        centralwidget = new QWidget(box);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        centralwidget->setAttribute(Qt::WA_StyledBackground);
        verticalLayout->addWidget(centralwidget);
        verticalLayout_2 = new QVBoxLayout(centralwidget);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));

        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        lblIcon = new QLabel(centralwidget);
        lblIcon->setObjectName(QStringLiteral("lblIcon"));
        lblIcon->setScaledContents(true);
        horizontalLayout->addWidget(lblIcon);
        lblTitle = new QLabel(centralwidget);
        lblTitle->setObjectName(QStringLiteral("lblTitle"));
        lblTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        lblTitle->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        lblTitle->setText(QCoreApplication::translate("ZorMsgBox", "Notification title"));
        horizontalLayout->addWidget(lblTitle);
        btnCloseIcon = new QPushButton(centralwidget);
        btnCloseIcon->setObjectName(QStringLiteral("btnCloseIcon"));
        btnCloseIcon->setFlat(false);
        btnCloseIcon->setText(QStringLiteral("x"));
        btnCloseIcon->setToolTip(QCoreApplication::translate("ZorMsgBox", "Close"));
        btnCloseIcon->setAccessibleName(QCoreApplication::translate("ZorMsgBox", "Close"));
        horizontalLayout->addWidget(btnCloseIcon);
        verticalLayout_2->addLayout(horizontalLayout);

        lblText = new QLabel(centralwidget);
        lblText->setObjectName(QStringLiteral("lblText"));
        lblText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lblText->setWordWrap(true);
        lblText->setText(QCoreApplication::translate("ZorMsgBox", "Notification text"));
        verticalLayout_2->addWidget(lblText);

        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        chkNoAskAgain = new QCheckBox(centralwidget);
        chkNoAskAgain->setObjectName(QStringLiteral("chkNoAskAgain"));
        chkNoAskAgain->setText(QCoreApplication::translate("ZorMsgBox", "Don't ask again"));
        horizontalLayout_2->addWidget(chkNoAskAgain);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnConfirm = new QPushButton(centralwidget);
        btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
        btnConfirm->setText(QCoreApplication::translate("ZorMsgBox", "Confirm"));
        horizontalLayout_2->addWidget(btnConfirm);
        btnClose = new QPushButton(centralwidget);
        btnClose->setObjectName(QStringLiteral("btnClose"));
        btnClose->setText(QCoreApplication::translate("ZorMsgBox", "Cancel"));
        horizontalLayout_2->addWidget(btnClose);
        verticalLayout_2->addLayout(horizontalLayout_2);

        QWidget::setTabOrder(btnConfirm, btnClose);
        QWidget::setTabOrder(btnClose, chkNoAskAgain);
        QWidget::setTabOrder(chkNoAskAgain, btnCloseIcon);
        QObject::connect(btnCloseIcon, &QPushButton::clicked, box, &QDialog::reject);
        QObject::connect(btnClose, &QPushButton::clicked, box, &QDialog::reject);
    }
};

ZorMsgBox::ZorMsgBox(QWidget *parent)
    : QDialog(parent)
    , m_form(new ZorMsgBoxForm)
{
    if (parent) {
        setWindowFlags(Qt::Sheet | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        setWindowModality(Qt::WindowModal);
        m_topmost = false;
    } else {
        // A managed window: an override-redirect one never gets the keyboard,
        // so Enter, Escape and Tab would be lost. It is raised instead.
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        setWindowModality(Qt::ApplicationModal);
    }
    setAttribute(Qt::WA_TranslucentBackground);
    m_form->setupUi(this);
    for (QWidget *w : {static_cast<QWidget *>(m_form->lblIcon), static_cast<QWidget *>(m_form->lblTitle),
                       static_cast<QWidget *>(m_form->lblText), static_cast<QWidget *>(m_form->btnCloseIcon),
                       static_cast<QWidget *>(m_form->chkNoAskAgain)})
        w->setFocusPolicy(Qt::NoFocus);
    m_form->btnClose->hide();
    m_form->btnConfirm->hide();
    m_form->chkNoAskAgain->hide();

    connect(m_form->btnConfirm, &QPushButton::clicked, this, [this] {
        m_cancelClicked = false;
        emit sigButtonClicked(Confirm);
        if (m_confirmAutoClose)
            done(1);
    });
    connect(m_form->btnClose, &QPushButton::clicked, this, [this] {
        m_cancelClicked = true;
        emit sigButtonClicked(Cancel);
        if (m_cancelAutoClose)
            done(0);
    });
    connect(m_form->chkNoAskAgain, &QCheckBox::stateChanged, this,
            [this](int state) { m_notAskAgainChecked = state == Qt::Checked; });
}

ZorMsgBox::~ZorMsgBox() = default;

void ZorMsgBox::setTitle(const QString &title)
{
    m_form->lblTitle->setText(title);
    // The task list and the window manager show the window's own title.
    setWindowTitle(title);
}
// Messages carry services' error texts: rich only within the budget.
void ZorMsgBox::setMessage(const QString &message) { ZorRichTextBudget::setLabelText(m_form->lblText, message); }

void ZorMsgBox::setRichMessage(const QString &message)
{
    ZorRichTextBudget::setLabelText(m_form->lblText, message, Qt::RichText);
    m_form->lblText->setOpenExternalLinks(true);
}

void ZorMsgBox::setIcon(const QPixmap &pixmap)
{
    m_form->lblIcon->setPixmap(pixmap);
    m_form->lblIcon->show();
}

void ZorMsgBox::addContentWidget(QWidget *widget)
{
    if (!widget)
        return;
    widget->setParent(m_form->centralwidget);
    QVBoxLayout *rows = m_form->verticalLayout_2;
    rows->insertWidget(rows->count() < 2 ? 0 : rows->count() - 1, widget);
}

void ZorMsgBox::setNotAskAgainVisible(bool visible) { m_form->chkNoAskAgain->setVisible(visible); }
void ZorMsgBox::setNotAskAgainChecked(bool checked) { m_form->chkNoAskAgain->setChecked(checked); }
void ZorMsgBox::setNotAskAgainText(QString text) { m_form->chkNoAskAgain->setText(text); }

void ZorMsgBox::enableMacPaintedShadow(bool on)
{
    if (on == m_paintedShadow)
        return;
    m_paintedShadow = on;
    if (on) {
        winId();
        setAutoFillBackground(false);
        setAttribute(Qt::WA_NoSystemBackground, true);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        if (!qobject_cast<ZorGraphicWindowShadowEffect *>(m_form->centralwidget->graphicsEffect()))
            AddShadowToWindow(m_form->centralwidget);
    } else {
        setAttribute(Qt::WA_NoSystemBackground, false);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        m_form->centralwidget->setGraphicsEffect(nullptr);
    }
    update();
}

void ZorMsgBox::setButton(ButtonType type, const QString &text, ButtonTypeColor color)
{
    QPushButton *target = button(type);
    if (!target)
        return;
    target->show();
    target->setText(text);
    target->setProperty("MainButton", QVariant());
    target->setProperty("DangerButton", QVariant());
    if (color == Main)
        target->setProperty("MainButton", 1);
    else if (color == Danger)
        target->setProperty("DangerButton", 1);
    const bool isDefault = type == m_defaultButton;
    target->setDefault(isDefault);
    target->setAutoDefault(isDefault);
    QPushButton *other = button(type == Confirm ? Cancel : Confirm);
    other->setDefault(!isDefault);
    other->setAutoDefault(!isDefault);
}

void ZorMsgBox::setDefaultButton(ButtonType type)
{
    m_defaultButton = type;
    applyDefaultButton();
}

void ZorMsgBox::applyDefaultButton()
{
    const bool confirm = m_defaultButton == Confirm;
    m_form->btnConfirm->setDefault(confirm);
    m_form->btnConfirm->setAutoDefault(confirm);
    m_form->btnClose->setDefault(!confirm);
    m_form->btnClose->setAutoDefault(!confirm);
}

void ZorMsgBox::setButtonAutoClose(ButtonType type, bool autoClose)
{
    if (type == Cancel)
        m_cancelAutoClose = autoClose;
    else if (type == Confirm)
        m_confirmAutoClose = autoClose;
}

void ZorMsgBox::setButtonEnabled(ButtonType type, bool enabled)
{
    if (QPushButton *target = button(type))
        target->setEnabled(enabled);
}

QPushButton *ZorMsgBox::button(ButtonType type) const
{
    switch (type) {
    case Cancel:
        return m_form->btnClose;
    case Confirm:
        return m_form->btnConfirm;
    }
    return nullptr;
}

QList<QPushButton *> ZorMsgBox::actionButtons() const
{
    QList<QPushButton *> buttons;
    for (QPushButton *b : {m_form->btnConfirm, m_form->btnClose}) {
        if (!b->isHidden() && b->isEnabled())
            buttons.append(b);
    }
    return buttons;
}

bool ZorMsgBox::isActionButton(QWidget *widget) const
{
    auto *pushButton = qobject_cast<QPushButton *>(widget);
    return pushButton && actionButtons().contains(pushButton);
}

bool ZorMsgBox::toggleActionButtonFocus(Qt::FocusReason reason)
{
    const QList<QPushButton *> buttons = actionButtons();
    if (buttons.isEmpty())
        return false;
    if (buttons.size() == 1) {
        buttons.first()->setFocus(reason);
        return true;
    }
    const int current = buttons.indexOf(qobject_cast<QPushButton *>(focusWidget()));
    buttons.at(current < 0 ? 0 : (current + 1) % buttons.size())->setFocus(reason);
    return true;
}

bool ZorMsgBox::focusNextPrevChild(bool next)
{
    if (toggleActionButtonFocus(Qt::TabFocusReason))
        return true;
    return QDialog::focusNextPrevChild(next);
}

void ZorMsgBox::setVisible(bool visible)
{
    if (visible && !m_styled)
        updateQSS();
    QDialog::setVisible(visible);
}

void ZorMsgBox::updateQSS()
{
    m_styled = true;
    const double r = getPixelRatio(QCursor::pos());
    m_pixelRatio = r;
    const QString sheet = ZorNotificationDetail::sheetPath("./ZorNotification/res/ZorMsgBox.qss",
                                                           ":/ZorNotification/ZorMsgBox.qss");
    ZorNotificationDetail::applySheet(this, sheet, r);

    m_form->lblText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                             | Qt::LinksAccessibleByKeyboard);
    m_form->lblText->setCursor(Qt::IBeamCursor);
    m_form->lblIcon->setFixedSize(int(20 * r), int(20 * r));
    m_form->btnCloseIcon->setText(QString(QChar(0xE62E)));
    m_form->btnCloseIcon->setIconSize(QSize(int(16 * r), int(16 * r)));

    const int m = m_paintedShadow ? qRound(24 * r) : int(6 * r);
    m_form->verticalLayout->setContentsMargins(m, m, m, m);
    m_form->verticalLayout->setSpacing(int(4 * r));

    // As wide as the button row needs (a long check-box label), 400 at least.
    int w = int(400 * r);
    m_form->lblText->setFixedWidth(int(w - 2 * m - 40 * r));
    layout()->activate();
    w = std::max(w, layout()->minimumSize().width());
    const int labelWidth = int(w - 2 * m - 40 * r);
    m_form->lblText->setFixedWidth(labelWidth);
    layout()->activate();
    const int labelHeight = m_form->lblText->heightForWidth(labelWidth);
    if (labelHeight > 0)
        m_form->lblText->setMinimumHeight(labelHeight);
    layout()->activate();
    const int h = int(20 * r + layout()->sizeHint().height());
    setFixedSize(w, h);

    const QRect a = ZorMonitors::underPointer().available;
    if (!a.isEmpty())
        move((a.left() + a.right()) / 2 - w / 2, (a.top() + a.bottom()) / 2 - h / 2);
}

int ZorMsgBox::exec()
{
    QPointer<ZorMsgBox> guard(this);
    QCoreApplication::processEvents();
    if (!guard)
        return 0;
    updateQSS();
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull()) {
        const int side = int(20 * m_pixelRatio);
        m_form->lblIcon->setPixmap(appIcon.pixmap(QSize(side, side), QIcon::Normal, QIcon::Off));
        m_form->lblIcon->show();
    }
    if (m_topmost && !parentWidget())
        QTimer::singleShot(0, this, [this] { SetWindowTopmost(this, true, ZorWindowType::Notification); });
    m_cancelClicked = false;
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
        QPushButton *preferred = button(m_defaultButton);
        QWidget *target = nullptr;
        if (preferred && !preferred->isHidden() && preferred->isEnabled())
            target = preferred;
        else if (!actionButtons().isEmpty())
            target = actionButtons().first();
        if (target)
            target->setFocus(Qt::TabFocusReason);
    });
    return QDialog::exec();
}

void ZorMsgBox::keyPressEvent(QKeyEvent *event)
{
    if (isActionButton(focusWidget())) {
        switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            if (toggleActionButtonFocus(Qt::TabFocusReason)) {
                event->accept();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            static_cast<QPushButton *>(focusWidget())->click();
            event->accept();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void ZorMsgBox::mousePressEvent(QMouseEvent *event)
{
    if (!ZorNotificationDetail::dragPress(this, event, m_dragStartPoint, m_dragStartPos))
        QDialog::mousePressEvent(event);
}

void ZorMsgBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!ZorNotificationDetail::dragMove(this, event, m_dragStartPoint, m_dragStartPos))
        QDialog::mouseMoveEvent(event);
}

void ZorMsgBox::paintEvent(QPaintEvent *event)
{
    if (!m_paintedShadow) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
}

namespace {

QString boxText(const char *text)
{
    return QCoreApplication::translate("ZorMsgBox", text);
}

QString standardButtonText(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        return boxText("Yes");
    case QMessageBox::No:
        return boxText("No");
    case QMessageBox::Abort:
        return boxText("Abort");
    case QMessageBox::Retry:
        return boxText("Retry");
    case QMessageBox::Ignore:
        return boxText("Ignore");
    case QMessageBox::Cancel:
        return boxText("Cancel");
    default:
        return boxText("OK");
    }
}

void prepare(ZorMsgBox &box, const QString &title, const QString &text)
{
    box.setTitle(title);
    box.setMessage(text);
}

void setOkCancel(ZorMsgBox &box, QMessageBox::StandardButtons buttons, ZorMsgBox::ButtonTypeColor okColor)
{
    if (buttons & QMessageBox::Ok)
        box.setButton(ZorMsgBox::Confirm, boxText("OK"), okColor);
    if (buttons & QMessageBox::Cancel)
        box.setButton(ZorMsgBox::Cancel, boxText("Cancel"), ZorMsgBox::Normal);
}

// Yes or Ok for the confirm button, No or Cancel for the cancel one.
QMessageBox::StandardButton answerOf(int result, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton otherwise)
{
    if (result == 1)
        return buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
    if (result == 0)
        return buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Cancel;
    return otherwise;
}

} // namespace

QMessageBox::StandardButton ZorMsgBox::information(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton)
{
    ZorMsgBox box(parent);
    prepare(box, title, text);
    setOkCancel(box, buttons, Main);
    return box.exec() != 0 ? QMessageBox::Ok : QMessageBox::Cancel;
}

QMessageBox::StandardButton ZorMsgBox::critical(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton)
{
    ZorMsgBox box(parent);
    prepare(box, title, text);
    setOkCancel(box, buttons, Danger);
    return box.exec() == 1 ? QMessageBox::Ok : QMessageBox::Cancel;
}

QMessageBox::StandardButton ZorMsgBox::warning(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons, QMessageBox::StandardButton)
{
    ZorMsgBox box(parent);
    prepare(box, title, text);
    setOkCancel(box, buttons, Main);
    if (buttons & QMessageBox::Yes)
        box.setButton(Confirm, tr("Yes"), Main);
    if (buttons & QMessageBox::No)
        box.setButton(Cancel, tr("No"), Normal);
    return answerOf(box.exec(), buttons, QMessageBox::Cancel);
}

QMessageBox::StandardButton ZorMsgBox::warning(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButton button0,
                                               QMessageBox::StandardButton button1)
{
    ZorMsgBox box(parent);
    prepare(box, title, text);
    box.setButton(Confirm, standardButtonText(button0), Main);
    if (button1 != QMessageBox::NoButton)
        box.setButton(Cancel, standardButtonText(button1), Normal);
    if (box.exec() == 0 && button1 != QMessageBox::NoButton)
        return button1;
    return button0;
}

QMessageBox::StandardButton ZorMsgBox::question(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton)
{
    ZorMsgBox box(parent);
    prepare(box, title, text);
    if (buttons & QMessageBox::Yes)
        box.setButton(Confirm, tr("Yes"), Main);
    else if (buttons & QMessageBox::Ok)
        box.setButton(Confirm, tr("OK"), Main);
    if (buttons & QMessageBox::No)
        box.setButton(Cancel, tr("No"), Normal);
    else if (buttons & QMessageBox::Cancel)
        box.setButton(Cancel, tr("Cancel"), Normal);
    return answerOf(box.exec(), buttons, QMessageBox::No);
}

void ZorMsgBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ZorNotificationDetail::maskToBody(this, m_form->centralwidget, 6 * m_pixelRatio);
}

void ZorMsgBox::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ZorNotificationDetail::maskToBody(this, m_form->centralwidget, 6 * m_pixelRatio);
}
