#include "zorpermissiondialog.h"

#include "floatpanel.h"
#include "screencaptureprotection.h"
#include "zorbelicon.h"
#include "zorflatbutton.h"
#include "zoriconlabel.h"
#include "zormonitors.h"
#include "zorpermissions.h"
#include "zorpixelratio.h"
#include "zorresourcepicture.h"
#include "zorstyletheme.h"
#include "zorwidgetutils.h"
#include "zorwindowlevel.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QChar kGlyphConfig(0xE616);

ZorPermissionDialog::Sources defaultSources()
{
    ZorPermissionDialog::Sources s;
    s.status = [](int kind, bool prompt) { return CheckPermissionWithPrompt(MacPermissionType(kind), prompt); };
    s.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    s.guardAvailable = [] { return ScreenCaptureProtection::instance()->isAvailable(); };
    s.openSettings = [](int kind) {
        switch (kind) {
        case ZorPermissionDialog::Microphone:
            return OpenMicrophoneSetting();
        case ZorPermissionDialog::Camera:
            return OpenCameraPermissionSetting();
        default:
            return OpenScreenCaptureSetting();
        }
    };
    return s;
}

ZorPermissionDialog::Sources &sources()
{
    static ZorPermissionDialog::Sources s = defaultSources();
    return s;
}

int platformKind(ZorPermissionDialog::PermissionType type)
{
    switch (type) {
    case ZorPermissionDialog::Accessibility:
    case ZorPermissionDialog::Microphone:
    case ZorPermissionDialog::Camera:
        return type;
    default:
        return ZorPermissionDialog::ScreenRecording;
    }
}

// A glyph stroked as well as filled, so it reads bolder.
class ThickIconLabel : public ZorIconLabel
{
public:
    using ZorIconLabel::ZorIconLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (iconChar().isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
        const QColor colour = iconColor().isValid() ? iconColor() : palette().color(QPalette::WindowText);
        QPainterPath path = getZorbelIconFontPath(iconChar(), iconSize());
        path.translate((width() - iconSize()) / 2.0, (height() - iconSize()) / 2.0);
        QPainterPathStroker stroker;
        stroker.setWidth(1.2);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        painter.fillPath(stroker.createStroke(path), colour);
        painter.fillPath(path, colour);
    }
};

// A picture scaled to fit, centred, with rounded corners.
class RoundedImageLabel : public QLabel
{
public:
    explicit RoundedImageLabel(QWidget *parent = nullptr) : QLabel(parent)
    {
        setScaledContents(false);
        setAlignment(Qt::AlignCenter);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setImage(const QPixmap &pixmap)
    {
        m_pixmap = pixmap;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (m_pixmap.isNull()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        painter.setClipPath(clip);
        QPixmap copy = m_pixmap;
        const double dpr = devicePixelRatioF();
        copy.setDevicePixelRatio(dpr);
        // At the label's device pixels: a pixmap's size counts pixels.
        const QPixmap scaled = copy.scaled(size() * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QSizeF logical = QSizeF(scaled.size()) / dpr;
        painter.drawPixmap(QPointF(int((width() - logical.width()) / 2), int((height() - logical.height()) / 2)),
                           scaled);
    }

private:
    QPixmap m_pixmap;
};

QLabel *plainLabel(const QString &text, const char *name, bool wrap)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(wrap);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

void ZorPermissionDialog::setSources(const Sources &s)
{
    const Sources defaults = defaultSources();
    sources().status = s.status ? s.status : defaults.status;
    sources().clock = s.clock ? s.clock : defaults.clock;
    sources().guardAvailable = s.guardAvailable ? s.guardAvailable : defaults.guardAvailable;
    sources().openSettings = s.openSettings ? s.openSettings : defaults.openSettings;
}

void ZorPermissionDialog::resetSources()
{
    sources() = defaultSources();
}

QString ZorPermissionDialog::pictureSuffix(double ratio)
{
    if (ratio < 1.25)
        return QStringLiteral("1x");
    if (ratio < 1.75)
        return QStringLiteral("1.5x");
    return QStringLiteral("2x");
}

ZorPermissionDialog::ZorPermissionDialog(const QList<PermissionType> &types, const QString &featureName,
                                         QWidget *parent)
    // The flat buttons take their look from the window's sheets.
    : ZorDialog(parent, {QStringLiteral(":/ZorWidget/ZorFlatButtonQss"), QStringLiteral(":/ZorWidget/ZorPermissionDialogQss")})
    , m_featureName(featureName.isEmpty() ? tr("Screenshot") : featureName)
    , m_ratio(std::max(1.0, getPixelRatio(QCursor::pos())))
{
    for (PermissionType type : types) {
        if (!m_requestedTypes.contains(type))
            m_requestedTypes.append(type);
    }
    // Raising every dialog would put this one above the settings the user
    // is sent to; the earlier setting comes back when the dialog goes.
    m_autoDialogTopmostBefore = isAutoDialogTopmost();
    setAutoDialogTopmost(false);
    SetWindowTopmost(this, false, ZorWindowType(0));

    setWindowTitle(tr("Zorbel Permission Manager"));
    // The sizes are the body's; the dialog base adds its shadow band around
    // it. Both within the monitor's available area, band included: at Qt's
    // scale of 1.75 a 1920x1200 screen has 686 logical pixels of height.
    const int band = 2 * s(24);
    const QRect area = ZorMonitors::underPointer().available;
    resize(ZorWidget::LimitSizeToArea(QSize(s(960) + band, s(680) + band), area, 0));
    setMinimumSize(ZorWidget::LimitSizeToArea(QSize(s(900) + band, s(620) + band), area, 0));
    m_items = BuildPermissionItems(m_requestedTypes, m_featureName);

    auto *main = new QWidget;
    main->setObjectName("permissionDialogMainWidget");
    auto *layout = new QVBoxLayout(main);
    layout->setContentsMargins(s(32), s(20), s(32), s(32));
    layout->setSpacing(s(20));
    auto *top = new QHBoxLayout;
    m_tipsLabel = plainLabel(
        tr("The 「%1」 feature requires the following permissions. Please grant access first, then try again.")
            .arg(m_featureName),
        "permissionDialogTipsLabel", true);
    m_tipsLabel->setAlignment(Qt::AlignCenter);
    auto *again = new ZorFlatButton(QChar(), tr("Check Again"));
    connect(again, &ZorFlatButton::clicked, this, &ZorPermissionDialog::onRecheckPermissions);
    top->addWidget(m_tipsLabel, 1);
    top->addWidget(again, 0);
    layout->addLayout(top);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(s(0), s(0), s(0), s(0));
    body->setSpacing(s(28));
    body->addWidget(createLeftPanel(), 1);
    body->addWidget(createRightPanel(), 0);
    layout->addLayout(body, 1);
    // Where to look when no settings program of the desktop was found.
    m_settingsHint = plainLabel(QString(), "permissionSettingsHint", true);
    m_settingsHint->hide();
    layout->addWidget(m_settingsHint);
    setMainWidget(main);
    // The dialog base clears a main widget's margins; this page keeps its own.
    layout->setContentsMargins(s(32), s(20), s(32), s(32));
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &ZorPermissionDialog::onApplicationStateChanged);
}

ZorPermissionDialog::~ZorPermissionDialog()
{
    setAutoDialogTopmost(m_autoDialogTopmostBefore);
}

QList<ZorPermissionDialog::PermissionType>
ZorPermissionDialog::BuildOrderedPermissionTypes(const QList<PermissionType> &types)
{
    QList<PermissionType> ordered;
    for (PermissionType type : types) {
        if (!ordered.contains(type))
            ordered.append(type);
    }
    for (PermissionType type : {ScreenRecording, Accessibility, Microphone, Camera}) {
        if (!ordered.contains(type))
            ordered.append(type);
    }
    return ordered;
}

QList<ZorPermissionDialog::PermissionItem> ZorPermissionDialog::BuildPermissionItems(const QList<PermissionType> &types,
                                                                                   const QString &)
{
    QList<PermissionItem> items;
    for (PermissionType type : BuildOrderedPermissionTypes(types)) {
        switch (type) {
        case ScreenRecording:
            items.append({type, QChar(0xE6B5), tr("Screen Recording & System Audio"),
                          tr("Zorbel needs Screen Recording permission to take screenshots, record the screen, and "
                             "capture system audio.")});
            break;
        case Accessibility:
            items.append({type, QChar(0xE6B4), tr("Accessibility"),
                          tr("Zorbel needs Accessibility permission to recognize UI element bounds and control mouse "
                             "movement precisely.")});
            break;
        case Microphone:
            items.append({type, QChar(0xE6B6), tr("Microphone"),
                          tr("Zorbel needs Microphone permission to record your voice narration during screen "
                             "recording.")});
            break;
        case Camera:
            items.append({type, QChar(0xE6B3), tr("Camera"),
                          tr("Zorbel needs Camera permission to embed the camera feed during screen recording.")});
            break;
        }
    }
    return items;
}

int ZorPermissionDialog::checkPermissionStatus(PermissionType type)
{
    return sources().status(platformKind(type), false);
}

int ZorPermissionDialog::checkPermissionStatusWithDialog(const QList<PermissionType> &types,
                                                         const QString &featureName, QWidget *parent)
{
    QList<PermissionType> unique;
    for (PermissionType type : types) {
        if (!unique.contains(type))
            unique.append(type);
    }
    for (PermissionType type : qAsConst(unique)) {
        if (checkPermissionStatus(type) != 3) {
            ZorPermissionDialog dialog(types, featureName, parent);
            return dialog.exec() == QDialog::Accepted ? 3 : 2;
        }
    }
    return 3;
}

QString ZorPermissionDialog::firstUnauthorizedPermissionName() const
{
    for (const PermissionItem &item : m_items) {
        if (m_statusCache.value(item.type, -1) != 3)
            return item.title;
    }
    return tr("Accessibility");
}

QWidget *ZorPermissionDialog::createLeftPanel()
{
    auto *panel = new QFrame;
    panel->setObjectName("permissionLeftPanel");
    panel->setMinimumWidth(s(390));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(s(18), s(16), s(18), s(16));
    layout->setSpacing(s(12));

    auto *pathRow = new QWidget;
    pathRow->setObjectName("permissionPathRow");
    auto *rowLayout = new QHBoxLayout(pathRow);
    rowLayout->setContentsMargins(s(0), s(0), s(0), s(0));
    rowLayout->setSpacing(s(8));
    auto *icon = new ThickIconLabel;
    icon->setObjectName("permissionPathIcon");
    icon->setIconChar(kGlyphConfig);
    icon->setIconSize(s(18));
    icon->setFixedSize(s(18), s(18));
    rowLayout->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(s(0), s(0), s(0), s(0));
    texts->setSpacing(s(2));
    texts->addWidget(plainLabel(tr("Desktop Settings > Accessibility >"), "permissionPathPrefixLabel", true));
    m_pathPermissionLabel = plainLabel(firstUnauthorizedPermissionName(), "permissionPathPermissionLabel", true);
    texts->addWidget(m_pathPermissionLabel);
    rowLayout->addLayout(texts, 1);
    layout->addWidget(pathRow);

    // The picture made for the pixels the screen draws: the interface's
    // scale times the screen's device pixel ratio.
    const QString suffix = pictureSuffix(getPixelRatio(this) * devicePixelRatioF());
    auto *picture = new RoundedImageLabel;
    // Shorter than the picture itself so that the help link below it keeps
    // its room in a dialog of the minimum size; the picture scales to fit.
    picture->setMinimumSize(s(350), s(300));
    picture->setImage(
        ZorResourcePicture::pixmap(QString(":/ZorWidget/ZorPermissionDialog/MacSettingsMock%1.png").arg(suffix)));
    layout->addWidget(picture, 1);

    auto *link = plainLabel(tr("Settings not working?"), "permissionHelpLink", false);
    link->setAlignment(Qt::AlignCenter);
    link->setCursor(Qt::PointingHandCursor);
    link->setProperty("NoWindowDrag", true);
    layout->addWidget(link);
    setupHelpPanel(link);
    return panel;
}

void ZorPermissionDialog::setupHelpPanel(QLabel *link)
{
    m_helpPanel = new FloatPanel(nullptr, FloatPanel::InfoBar);
    m_helpPanel->setParent(this, m_helpPanel->windowFlags());
    m_helpPanel->setObjectName("permissionHelpPanel");
    m_helpPanel->placementMode = 1;
    m_helpPanel->placementFixed = true;
    m_helpPanel->setPadding(0);
    m_helpPanel->setShadowSize(s(8));
    m_helpPanel->setBorderRadius(s(8));

    auto *content = new QWidget;
    content->setObjectName("permissionHelpPanelContent");
    content->setFixedSize(s(280), s(294));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(s(14), s(20), s(14), s(16));
    layout->setSpacing(s(2));
    auto *title = plainLabel(tr("Permission Settings Not Working?"), "permissionHelpPanelTitle", true);
    title->setFixedSize(s(252), s(22));
    layout->addWidget(title);
    auto *text = plainLabel(QString(), "permissionHelpPanelText", true);
    text->setTextFormat(Qt::RichText);
    text->setFixedWidth(s(252));
    text->setObjectName("permissionHelpPanelText");
    layout->addWidget(text);
    layout->addSpacing(s(8));
    auto *image = new RoundedImageLabel;
    image->setObjectName("permissionHelpPanelImage");
    image->setFixedSize(s(252), s(132));
    image->setImage(ZorResourcePicture::pixmap(
        QString(":/ZorWidget/ZorPermissionDialog/Container%1.png")
            .arg(pictureSuffix(getPixelRatio(this) * devicePixelRatioF()))));
    layout->addWidget(image);
    layout->addStretch();
    m_helpPanel->setCentralWidget(content);
    m_helpPanel->setAttachParentWidget(link);
    applyHelpPanelStyle();
    connect(m_helpPanel, &FloatPanel::sigVisibleChanged, this, &ZorPermissionDialog::applyHelpPanelStyle);
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this,
            &ZorPermissionDialog::applyHelpPanelStyle);
}

void ZorPermissionDialog::applyHelpPanelStyle()
{
    auto *theme = ZorStyleTheme::instance();
    const QString surface = theme->color("surface/surface").name();
    const QString f = theme->color("foreground/foreground").name();
    const QString m = theme->color("foreground/muted").name();
    m_helpPanel->setBackgroundColor(QColor(surface));
    QPalette palette = m_helpPanel->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QColor(surface));
    m_helpPanel->setPalette(palette);
    m_helpPanel->setStyleSheet(
        QString("FloatPanel#permissionHelpPanel {qproperty-backgroundColor: %1;border: none;}").arg(surface));
    if (auto *content = m_helpPanel->findChild<QWidget *>("permissionHelpPanelContent"))
        content->setStyleSheet("QWidget#permissionHelpPanelContent {background-color: transparent;}");
    if (auto *title = m_helpPanel->findChild<QLabel *>("permissionHelpPanelTitle"))
        title->setStyleSheet(
            QString("QLabel#permissionHelpPanelTitle {color: %1;font-size: %2px;font-weight: 600;background-color: "
                    "transparent;}")
                .arg(f)
                .arg(s(15)));
    if (auto *text = m_helpPanel->findChild<QLabel *>("permissionHelpPanelText")) {
        text->setText(tr("<span style=\"color:%1;\">The desktop sometimes applies a changed setting only to programs "
                         "started afterwards.<br>Quit </span><span style=\"color:%2;\">Zorbel</span><span "
                         "style=\"color:%1;\">, sign out and back in if assistive technologies were just switched "
                         "on, then start </span><span style=\"color:%2;\">Zorbel</span><span style=\"color:%1;\"> "
                         "again.</span>")
                          .arg(m, f));
        text->setStyleSheet(
            QString("QLabel#permissionHelpPanelText {color: %1;font-size: %2px;background-color: transparent;}")
                .arg(m)
                .arg(s(12)));
        text->setFixedHeight(text->heightForWidth(s(252)));
    }
    if (auto *image = m_helpPanel->findChild<QLabel *>("permissionHelpPanelImage"))
        image->setStyleSheet("QLabel#permissionHelpPanelImage {background-color: transparent;}");
}

QWidget *ZorPermissionDialog::createRightPanel()
{
    auto *panel = new QWidget;
    panel->setMinimumWidth(s(450));
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_cardsLayout = new QVBoxLayout(panel);
    m_cardsLayout->setContentsMargins(s(0), s(0), s(0), s(0));
    m_cardsLayout->setSpacing(s(12));
    refreshPermissionContent();
    // Where the monitor has no room for every card at its height (a scaled
    // screen's few logical pixels), the cards scroll instead of being cut.
    m_cardsScroll = new QScrollArea;
    m_cardsScroll->setObjectName("permissionCardsScroll");
    m_cardsScroll->setFrameShape(QFrame::NoFrame);
    m_cardsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardsScroll->setWidgetResizable(true);
    m_cardsScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_cardsScroll->setWidget(panel);
    m_cardsScroll->viewport()->setAutoFillBackground(false);
    panel->setAutoFillBackground(false);
    m_cardsScroll->setMinimumWidth(s(450) + m_cardsScroll->verticalScrollBar()->sizeHint().width());
    return m_cardsScroll;
}

QWidget *ZorPermissionDialog::createPermissionCard(const PermissionItem &item)
{
    auto *card = new QFrame;
    card->setObjectName("permissionCard");
    // At least 96 high: a description that wraps to a third line grows the
    // card instead of being cut off.
    card->setMinimumHeight(s(96));
    // Its height follows its width: a hint taken at another width would give
    // the wrapped description too few lines. The list's stretch below takes
    // the room left over.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    card->setSizePolicy(policy);
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(s(16), s(14), s(12), s(14));
    layout->setSpacing(s(12));
    auto *iconBg = new QFrame;
    iconBg->setObjectName("permissionIconBg");
    iconBg->setFixedSize(s(44), s(44));
    auto *iconLayout = new QHBoxLayout(iconBg);
    iconLayout->setContentsMargins(s(0), s(0), s(0), s(0));
    iconLayout->setSpacing(s(0));
    auto *icon = new ZorIconLabel;
    icon->setIconChar(item.glyph);
    icon->setIconSize(s(26));
    icon->setIconColor(QColor("#3388ff"));
    icon->setFixedSize(s(30), s(30));
    iconLayout->addWidget(icon, 0, Qt::AlignCenter);
    layout->addWidget(iconBg, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(s(0), s(0), s(0), s(0));
    texts->setSpacing(s(4));
    texts->addWidget(plainLabel(item.title, "permissionCardTitle", false));
    auto *description = plainLabel(item.description, "permissionCardDescription", true);
    description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    texts->addWidget(description);
    layout->addLayout(texts, 1);
    auto *button = new ZorFlatButton(kGlyphConfig, tr("Settings"));
    button->setObjectName("permissionSettingButton");
    button->setPrimary(true);
    button->setFixedWidth(s(90));
    button->setProperty("NoWindowDrag", true);
    const PermissionType type = item.type;
    connect(button, &ZorFlatButton::clicked, this, [this, type] { openPermissionSetting(type); });
    layout->addWidget(button, 0, Qt::AlignVCenter);
    return card;
}

QWidget *ZorPermissionDialog::createOtherPermissionsDivider()
{
    auto *divider = new QWidget;
    divider->setObjectName("permissionOtherDivider");
    auto *layout = new QHBoxLayout(divider);
    layout->setContentsMargins(s(0), s(0), s(0), s(0));
    layout->setSpacing(s(8));
    const auto line = [] {
        auto *frame = new QFrame;
        frame->setObjectName("permissionDividerLine");
        frame->setFrameShape(QFrame::HLine);
        return frame;
    };
    layout->addWidget(line(), 1);
    layout->addWidget(
        plainLabel(tr("Other Zorbel features also require the following permissions"), "permissionDividerText", false));
    layout->addWidget(line(), 1);
    return divider;
}

void ZorPermissionDialog::refreshPermissionContent()
{
    if (m_pathPermissionLabel)
        m_pathPermissionLabel->setText(firstUnauthorizedPermissionName());
    QList<PermissionType> pending;
    QList<PermissionItem> requested;
    QList<PermissionItem> others;
    for (const PermissionItem &item : qAsConst(m_items)) {
        if (m_statusCache.value(item.type, -1) == 3)
            continue;
        pending.append(item.type);
        (m_requestedTypes.contains(item.type) ? requested : others).append(item);
    }
    bool allRequestedGranted = !m_requestedTypes.isEmpty();
    for (PermissionType type : qAsConst(m_requestedTypes))
        allRequestedGranted = allRequestedGranted && m_statusCache.value(type, -1) == 3;
    if (allRequestedGranted) {
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
        return;
    }
    if (pending == m_shownPendingTypes && m_cardsLayout->count() > 0)
        return;
    m_shownPendingTypes = pending;
    while (QLayoutItem *item = m_cardsLayout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (const PermissionItem &item : qAsConst(requested))
        m_cardsLayout->addWidget(createPermissionCard(item));
    if (!requested.isEmpty() && !others.isEmpty())
        m_cardsLayout->addWidget(createOtherPermissionsDivider());
    for (const PermissionItem &item : qAsConst(others))
        m_cardsLayout->addWidget(createPermissionCard(item));
    m_cardsLayout->addStretch();
}

void ZorPermissionDialog::onRecheckPermissions()
{
    if (!isVisible() || m_rechecking)
        return;
    const qint64 now = sources().clock();
    if (m_lastRecheck >= 0 && now - m_lastRecheck < 1000)
        return;
    if (!sources().guardAvailable())
        return;
    const bool before = m_rechecking;
    m_rechecking = true;
    m_lastRecheck = now;
    for (const PermissionItem &item : qAsConst(m_items))
        m_statusCache[item.type] = sources().status(platformKind(item.type), false);
    refreshPermissionContent();
    m_rechecking = before;
}

void ZorPermissionDialog::openPermissionSetting(PermissionType type)
{
    if (type == Accessibility) {
        // No settings page to send the user to here: asking with prompting
        // allowed switches the accessibility bus on; then look again.
        sources().status(Accessibility, true);
        m_lastRecheck = -1;
        onRecheckPermissions();
        return;
    }
    if (!sources().openSettings(platformKind(type))) {
        m_settingsHint->setText(settingsHint(type));
        m_settingsHint->show();
        return;
    }
    m_settingsHint->hide();
    m_settingsOpened = true;
    if (m_hideWhenOpeningSettings) {
        hide();
    } else {
        setTopmost(false);
        SetWindowTopmost(this, false, ZorWindowType(0));
    }
}

QString ZorPermissionDialog::settingsHint(PermissionType type)
{
    switch (type) {
    case Microphone:
        return tr("No settings program of your desktop was found. Open your desktop's sound settings and check "
                  "that an input device is present and not muted; Zorbel records through the sound server "
                  "(PulseAudio or PipeWire).");
    case Camera:
        return tr("No settings program of your desktop was found. Check that a camera is connected and that your "
                  "user may open it (on most systems, as a member of the \"video\" group).");
    default:
        return tr("No settings program of your desktop was found. On X11 every program may capture the screen: "
                  "check that you are logged in to an X11 (Xorg) session.");
    }
}

void ZorPermissionDialog::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive || !m_settingsOpened)
        return;
    m_settingsOpened = false;
    if (isHidden())
        show();
    else
        onRecheckPermissions();
}

bool ZorPermissionDialog::event(QEvent *event)
{
    const bool handled = ZorDialog::event(event);
    // Laid out again (cards replaced, fonts polished): sized to the result.
    if (event->type() == QEvent::LayoutRequest)
        fitHeightToCards();
    return handled;
}

// The cards' height follows their width, and their wrapped descriptions do
// not scale with the screen's ratio as the fixed sizes do (fonts round to
// whole pixels, lines break at other words): they may need more height than
// the default size leaves them. The dialog grows to what they need, within
// the screen, and keeps that as its least height.
void ZorPermissionDialog::fitHeightToCards()
{
    QWidget *panel = m_cardsLayout ? m_cardsLayout->parentWidget() : nullptr;
    if (!panel || !isVisible())
        return;
    const int shown = m_cardsScroll ? m_cardsScroll->viewport()->height() : panel->height();
    const int missing = panel->heightForWidth(panel->width()) - shown;
    if (missing <= 0)
        return;
    const QRect place = ZorMonitors::holdingMost(frameGeometry()).available;
    const int room = place.isEmpty() ? QWIDGETSIZE_MAX : place.height() - (frameGeometry().height() - height());
    const int wanted = std::min(height() + missing, room);
    if (wanted <= height())
        return;
    setMinimumHeight(std::max(minimumHeight(), wanted));
    resize(width(), wanted);
}

void ZorPermissionDialog::showEvent(QShowEvent *event)
{
    ZorDialog::showEvent(event);
    QTimer::singleShot(0, this, &ZorPermissionDialog::onRecheckPermissions);
}
