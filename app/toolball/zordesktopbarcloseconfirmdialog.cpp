#include "zordesktopbarcloseconfirmdialog.h"

#include "deskbarrules.h"
#include "deskbarstyle.h"
#include "toolballmacbehavior.h"
#include "zordesktopbar.h"
#include "zormonitors.h"

#include "zoriconbutton.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

QPointer<ZorDesktopBarCloseConfirmDialog> ZorDesktopBarCloseConfirmDialog::sActiveDialog;

namespace {
constexpr ushort kWarningGlyph = 0xE71B;
constexpr ushort kCloseGlyph = 0xE62E;
constexpr int kDefaultPictureWidth = 328;
constexpr int kDefaultPictureHeight = 122;
} // namespace

ZorDesktopBarCloseConfirmDialog::ZorDesktopBarCloseConfirmDialog(double scale, Mode mode, QWidget *parent)
    : QDialog(parent), m_scale(scale), m_mode(mode)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground, ToolBallMacBehavior::refreshCompositing());
    setWindowModality(mode == UpgradePrompt ? Qt::NonModal : Qt::ApplicationModal);
    buildUi();
}

ZorDesktopBarCloseConfirmDialog::~ZorDesktopBarCloseConfirmDialog()
{
    if (sActiveDialog == this)
        sActiveDialog = nullptr;
}

void ZorDesktopBarCloseConfirmDialog::buildUi()
{
    const double s = m_scale;
    auto n = [s](double v) { return int(v * s); };
    // The picture for the screen's device pixels (the interface scale times
    // Qt's), shown at the interface's size: sharp where Qt scales the screen.
    const double device = s * getDevicePixelRatio(QCursor::pos());
    m_picturePath = DeskBarRules::closeDialogPicture(device);
    QPixmap picture(m_picturePath);
    if (!picture.isNull())
        picture.setDevicePixelRatio(std::max(1.0, double(picture.width()) / n(kDefaultPictureWidth)));
    const int w = picture.isNull() ? n(kDefaultPictureWidth)
                                   : qRound(picture.width() / picture.devicePixelRatio());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("centralwidget"));
    m_central->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(m_central);
    auto *layout = new QVBoxLayout(m_central);
    layout->setContentsMargins(n(16), n(16), n(16), n(16));
    layout->setSpacing(0);

    QFont lineFont;
    lineFont.setPixelSize(std::max(1, n(14)));
    const int line = QFontMetrics(lineFont).lineSpacing();
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    auto *icon = new QLabel(QString(QChar(kWarningGlyph)), m_central);
    icon->setObjectName(QStringLiteral("closeConfirmIcon"));
    QFont iconFont(QStringLiteral("ZorbelIconfont"));
    iconFont.setPixelSize(std::max(1, n(20)));
    icon->setFont(iconFont);
    icon->setFixedSize(n(24), n(24));
    icon->setAlignment(Qt::AlignCenter);
    icon->setContentsMargins(0, std::max(0, (n(24) - line) / 2), 0, 0);
    header->addWidget(icon, 0, Qt::AlignTop);
    header->addSpacing(n(8));
    m_message = new QLabel(m_central);
    m_message->setObjectName(QStringLiteral("closeConfirmMessage"));
    m_message->setWordWrap(true);
    m_message->setMinimumHeight(2 * line);
    header->addWidget(m_message, 1, Qt::AlignTop);
    header->addSpacing(n(2));
    auto *close = new ZorIconButton(m_central);
    close->setObjectName(QStringLiteral("closeBtn"));
    close->setFixedSize(n(28), n(28));
    close->setIconChar(QChar(kCloseGlyph));
    close->setIconSize(n(16));
    close->setToolTip(tr("Close"));
    close->setCursor(Qt::PointingHandCursor);
    m_closeButton = close;
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    layout->addSpacing(n(16));
    m_image = new QLabel(m_central);
    m_image->setObjectName(QStringLiteral("closeConfirmImage"));
    m_image->setAlignment(Qt::AlignCenter);
    if (picture.isNull())
        m_image->setFixedSize(n(kDefaultPictureWidth), n(kDefaultPictureHeight));
    else
        m_image->setPixmap(picture);
    layout->addWidget(m_image, 0, Qt::AlignCenter);
    layout->addSpacing(n(12));

    QFont hintFont;
    hintFont.setPixelSize(std::max(1, n(12)));
    m_hint = new QLabel(m_central);
    m_hint->setObjectName(QStringLiteral("closeConfirmHint"));
    m_hint->setWordWrap(true);
    m_hint->setMinimumHeight(2 * QFontMetrics(hintFont).lineSpacing());
    layout->addWidget(m_hint);
    layout->addSpacing(n(12));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(n(12));
    m_primaryButton = new QPushButton(m_central);
    m_primaryButton->setObjectName(QStringLiteral("closeConfirmBtnClose"));
    m_secondaryButton = new QPushButton(m_central);
    m_secondaryButton->setObjectName(QStringLiteral("closeConfirmBtnGoBack"));
    buttons->addStretch();
    buttons->addWidget(m_primaryButton);
    buttons->addWidget(m_secondaryButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    applyTexts();
    ApplyDeskBarStyle(this, s);
    // Half the picture's width each, or more where a text needs it (a large
    // scale, a longer translation); the dialog widens with them.
    int buttonWidth = int((w - 12 * s) * 0.5);
    for (QPushButton *button : {m_primaryButton, m_secondaryButton}) {
        button->ensurePolished();
        buttonWidth = std::max(buttonWidth, button->fontMetrics().horizontalAdvance(button->text()) + 2 * n(16) + 2 * n(1) + 2);
    }
    m_primaryButton->setFixedSize(buttonWidth, n(36));
    m_secondaryButton->setFixedSize(buttonWidth, n(36));
    m_central->setFixedWidth(std::max(w, 2 * buttonWidth + n(12)) + 2 * n(16));
    m_central->adjustSize();
    m_central->setFixedSize(m_central->sizeHint());
    setFixedSize(m_central->sizeHint());

    connect(m_primaryButton, &QPushButton::clicked, this, [this] {
        setPendingTrack(QStringLiteral("PermanentClose"), QStringLiteral("PrimaryButton"));
        accept();
    });
    connect(m_secondaryButton, &QPushButton::clicked, this, [this] {
        setPendingTrack(QStringLiteral("Keep"), QStringLiteral("SecondaryButton"));
        reject();
    });
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        setPendingTrack(QStringLiteral("CloseDialog"), QStringLiteral("CloseButton"));
        reject();
    });
}

void ZorDesktopBarCloseConfirmDialog::applyTexts()
{
    if (m_mode == UpgradePrompt) {
        m_message->setText(tr("Zorbel's new floating ball enables quick screenshots and lets you drag images and "
                              "text onto it for instant pinning. Would you like to keep it?"));
        m_hint->setText(tr("You can close it anytime by clicking the close button on the floating ball."));
        m_secondaryButton->setText(tr("Try it out!"));
    } else {
        m_message->setText(tr("Drag images and text to the floating ball to quickly pin them. Are you sure you want "
                              "to close this feature?"));
        m_hint->setText(tr("To re-enable the floating ball, go to right-click icon Settings -> System -> Desktop "
                           "Toolbar Display."));
        m_secondaryButton->setText(tr("Keep"));
    }
    m_primaryButton->setText(tr("Close Permanently"));
}

QString ZorDesktopBarCloseConfirmDialog::modeToTrackValue() const
{
    switch (m_mode) {
    case UpgradePrompt: return QStringLiteral("UpgradePrompt");
    case CloseConfirm: return QStringLiteral("CloseConfirm");
    }
    return QStringLiteral("Unknown");
}

void ZorDesktopBarCloseConfirmDialog::setPendingTrack(const QString &action, const QString &source)
{
    m_pendingAction = action;
    m_pendingSource = source;
}

void ZorDesktopBarCloseConfirmDialog::dismissOthers(bool becomeActive)
{
    if (sActiveDialog && sActiveDialog != this) {
        ZorDesktopBarCloseConfirmDialog *previous = sActiveDialog;
        previous->m_superseded = true;
        previous->reject();
    }
    if (becomeActive)
        sActiveDialog = this;
}

void ZorDesktopBarCloseConfirmDialog::closeExistingDialog() { dismissOthers(false); }

bool ZorDesktopBarCloseConfirmDialog::confirmClose(const QRect &anchor)
{
    dismissOthers(true);
    positionDialog(anchor);
    return exec() == QDialog::Accepted;
}

void ZorDesktopBarCloseConfirmDialog::showDialog(const QRect &anchor)
{
    dismissOthers(true);
    positionDialog(anchor);
    show();
    raise();
    activateWindow();
}

void ZorDesktopBarCloseConfirmDialog::positionDialog(const QRect &anchor)
{
    const bool nullAnchor = anchor.width() == 0 && anchor.height() == 0;
    const QPoint reference = nullAnchor ? QCursor::pos() : anchor.center();
    const QRect area = ZorMonitors::at(reference).available;
    if (area.isEmpty())
        return;
    move(DeskBarRules::closeDialogPosition(size(), anchor, reference, area, m_scale));
}

void ZorDesktopBarCloseConfirmDialog::done(int result)
{
    if (!m_tracked && !m_superseded) {
        QString action = m_pendingAction;
        QString source = m_pendingSource;
        if (action.isEmpty())
            action = result == QDialog::Accepted ? QStringLiteral("PermanentClose") : QStringLiteral("CloseDialog");
        if (source.isEmpty() && action == QLatin1String("CloseDialog"))
            source = QStringLiteral("Programmatic");
        QJsonObject properties{{QStringLiteral("Mode"), modeToTrackValue()}, {QStringLiteral("Action"), action}};
        if (!source.isEmpty())
            properties.insert(QStringLiteral("Source"), source);
        ZorDesktopBar::track(QStringLiteral("DesktopBarCloseConfirmDialogAction"), properties);
        m_tracked = true;
    }
    QDialog::done(result);
}

void ZorDesktopBarCloseConfirmDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        setPendingTrack(QStringLiteral("CloseDialog"), QStringLiteral("EscKey"));
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ZorDesktopBarCloseConfirmDialog::closeEvent(QCloseEvent *event)
{
    if (m_pendingAction.isEmpty())
        setPendingTrack(QStringLiteral("CloseDialog"), QStringLiteral("WindowClose"));
    QDialog::closeEvent(event);
}

void ZorDesktopBarCloseConfirmDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void ZorDesktopBarCloseConfirmDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void ZorDesktopBarCloseConfirmDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}
