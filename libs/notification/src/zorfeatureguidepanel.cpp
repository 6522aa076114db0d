#include "zorfeatureguidepanel.h"

#include "zoriconbutton.h"
#include "zorlocalstorage.h"
#include "zormonitors.h"
#include "zornotificationsheet_p.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

ZorFeatureGuidePanel::ZorFeatureGuidePanel(QWidget *parent)
    : FloatPanel(parent, FloatPanel::Normal)
{
    setProperty("class", QStringLiteral("ZorFeatureGuidePanel"));
    placementMode = 0;
    placementFixed = true;
    setDisplayEnable(false);
    setupUi();
    updateQSS();
    connect(m_accept, &QPushButton::clicked, this, [this] { onButton(true); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { onButton(false); });
}

ZorFeatureGuidePanel::~ZorFeatureGuidePanel() = default;

void ZorFeatureGuidePanel::setupUi()
{
    const double r = getPixelRatio(QCursor::pos());
    setObjectName(QStringLiteral("ZorFeatureGuidePanel"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ZorFeatureGuidePanelCentralWidget"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);

    auto *titleRow = new QWidget(central);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(8);
    m_title = new QLabel(titleRow);
    m_title->setObjectName(QStringLiteral("ZorFeatureGuidePanelTitle"));
    m_title->setTextFormat(Qt::RichText);
    m_title->setWordWrap(true);
    titleLayout->addWidget(m_title, 1);
    m_close = new ZorIconButton(titleRow);
    m_close->setObjectName(QStringLiteral("ZorFeatureGuidePanelCloseButton"));
    m_close->setFixedSize(qRound(24 * r), qRound(24 * r));
    m_close->setIconChar(QChar(0xE62E));
    m_close->setToolTip(tr("Close"));
    m_close->setIconSize(qRound(12 * r));
    m_close->setCursor(Qt::PointingHandCursor);
    titleLayout->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &ZorIconButton::clicked, this, &ZorFeatureGuidePanel::dismiss);
    column->addWidget(titleRow);

    m_description = new QLabel(central);
    m_description->setObjectName(QStringLiteral("ZorFeatureGuidePanelDescription"));
    m_description->setWordWrap(true);
    column->addWidget(m_description);
    m_highlight = new QLabel(central);
    m_highlight->setObjectName(QStringLiteral("ZorFeatureGuidePanelHighlight"));
    m_highlight->setTextFormat(Qt::RichText);
    m_highlight->setWordWrap(true);
    column->addWidget(m_highlight);

    m_buttonRow = new QWidget(central);
    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    m_noShow = new QCheckBox(m_buttonRow);
    m_noShow->setObjectName(QStringLiteral("ZorFeatureGuidePanelNoShowCheckBox"));
    buttons->addWidget(m_noShow);
    buttons->addStretch();
    m_accept = new QPushButton(m_buttonRow);
    m_accept->setObjectName(QStringLiteral("ZorFeatureGuidePanelAcceptButton"));
    buttons->addWidget(m_accept);
    m_cancel = new QPushButton(m_buttonRow);
    m_cancel->setObjectName(QStringLiteral("ZorFeatureGuidePanelCancelButton"));
    buttons->addWidget(m_cancel);
    column->addWidget(m_buttonRow);
    setCentralWidget(central);

    m_title->hide();
    m_description->hide();
    m_highlight->hide();
    m_noShow->hide();
    m_accept->hide();
    m_cancel->hide();
    m_buttonRow->hide();
}

void ZorFeatureGuidePanel::setAnchorWidgets(QWidget *anchor, QWidget *attach)
{
    m_anchor = anchor;
    m_attach = attach;
    if (attach)
        setAttachParentWidget(attach);
}

void ZorFeatureGuidePanel::setTitleText(const QString &text)
{
    m_title->setText(text);
    m_title->setVisible(!text.isEmpty());
}

void ZorFeatureGuidePanel::setDescriptionText(const QString &text)
{
    m_description->setText(text);
    m_description->setVisible(!text.isEmpty());
}

void ZorFeatureGuidePanel::setHighlightText(const QString &text)
{
    m_highlightText = text;
    applyHighlightText();
    m_highlight->setVisible(!text.isEmpty());
}

void ZorFeatureGuidePanel::setNoShowText(const QString &text, const QString &key)
{
    m_noShowKey = key;
    m_noShow->setText(text);
    m_noShow->setVisible(!text.isEmpty());
    refreshButtonRow();
}

void ZorFeatureGuidePanel::setButtonTexts(const QString &acceptText, const QString &cancelText)
{
    m_accept->setText(acceptText);
    m_accept->setVisible(!acceptText.isEmpty());
    m_cancel->setText(cancelText);
    m_cancel->setVisible(!cancelText.isEmpty());
    refreshButtonRow();
}

void ZorFeatureGuidePanel::refreshButtonRow()
{
    m_buttonRow->setVisible(!m_noShow->isHidden() || !m_accept->isHidden() || !m_cancel->isHidden());
}

void ZorFeatureGuidePanel::present()
{
    if (!m_noShowKey.isEmpty() && LocalStorage.get(m_noShowKey, false).toBool())
        return;
    forceVisible = true;
    prepareRefreshVisible();
    QTimer::singleShot(0, this, &ZorFeatureGuidePanel::alignToAnchorWidgets);
}

void ZorFeatureGuidePanel::dismiss()
{
    forceVisible = false;
    prepareRefreshVisible();
    hideManual();
}

void ZorFeatureGuidePanel::onButton(bool accepted)
{
    if (m_noShow->isChecked() && !m_noShowKey.isEmpty()) {
        LocalStorage.set(m_noShowKey, true);
        LocalStorage.save();
    }
    if (accepted)
        emit sigAccepted();
    else
        emit sigCancelled();
}

bool ZorFeatureGuidePanel::isNoShowChecked() const
{
    return m_noShow->isChecked();
}

void ZorFeatureGuidePanel::alignToAnchorWidgets()
{
    if (!isVisible() || !m_anchor || !m_attach)
        return;
    QRect r = geometry();
    const QPoint p = m_anchor->mapToGlobal(QPoint(0, 0));
    const QPoint c = m_attach->mapToGlobal(QPoint(m_attach->width() / 2, m_attach->height() / 2));
    const QRect a = ZorMonitors::at(c).available;
    if (a.isEmpty())
        return;
    r.moveLeft(p.x());
    if (arrowSide() == 1)
        r.moveTop(m_anchor->mapToGlobal(QPoint(0, m_anchor->height())).y() - arrowSize());
    else if (arrowSide() == 0)
        r.moveBottom(p.y() + arrowSize());
    if (r.left() < a.left())
        r.moveLeft(a.left());
    if (r.right() > a.right())
        r.moveRight(a.right());
    // Pushed off a screen edge, the arrow still points at the anchor.
    const int edge = arrowSize() + borderRadius();
    setArrowPosition(std::max(edge, std::min(c.x() - r.left(), std::max(r.width() - edge, edge))));
    updateContentMargins();
    setGeometry(r);
    update();
}

QString ZorFeatureGuidePanel::highlightHtml(const QString &text, const QColor &strong, const QColor &muted)
{
    if (text.isEmpty())
        return QString();
    static const QRegularExpression leadingBold(QStringLiteral("^\\s*<b>(.*)</b>(.*)$"),
                                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = leadingBold.match(text);
    if (match.hasMatch()) {
        return QStringLiteral("<span style=\"color:%1; font-weight:700;\">%2</span><span style=\"color:%3;\">%4</span>")
            .arg(strong.name(QColor::HexRgb), match.captured(1).toHtmlEscaped(), muted.name(QColor::HexRgb),
                 match.captured(2).toHtmlEscaped());
    }
    return QStringLiteral("<span style=\"color:%1;\">%2</span>").arg(muted.name(QColor::HexRgb), text.toHtmlEscaped());
}

void ZorFeatureGuidePanel::applyHighlightText()
{
    if (!m_highlight)
        return;
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    m_highlight->setText(highlightHtml(m_highlightText, theme->color("foreground/foreground"),
                                       theme->color("foreground/muted")));
}

void ZorFeatureGuidePanel::applyCloseButtonStyle()
{
    if (!m_close)
        return;
    const QColor muted = ZorStyleTheme::instance()->color("foreground/muted");
    const bool dark = ZorStyleTheme::instance()->themeMode == ZorStyleTheme::Dark;
    m_close->setStyleSheet(
        QStringLiteral("ZorIconButton {  background-color: transparent;  border: none;  margin: 0px;  border-radius: "
                       "%1px;  qproperty-iconColor: %2;}ZorIconButton:hover {  background-color: %3;  "
                       "border-radius: %1px;}")
            .arg(m_close->width() / 2)
            .arg(muted.name(QColor::HexArgb),
                 dark ? QStringLiteral("rgba(239, 239, 239, 28)") : QStringLiteral("rgba(239, 239, 239, 192)")));
}

void ZorFeatureGuidePanel::updateQSS()
{
    const double r = getPixelRatio(QCursor::pos());
    AppleStyleParams params;
    params.qssFiles = QStringList{
        ZorNotificationDetail::sheetPath("./res/qss/FloatPanel.qss", ":/ZorWidget/FloatPanelQss"),
        ZorNotificationDetail::sheetPath("./res/ZorFeatureGuidePanel.qss", ":/ZorNotification/ZorFeatureGuidePanel.qss")};
    params.pixelRatio = r;
    params.addCommonQss = false;
    params.themeOverride = 0;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    setStylePixelRatio(r);
    applyHighlightText();
    applyCloseButtonStyle();
}
