#include "toolballmorepanel.h"

#include "deskbarstyle.h"
#include "toolballmacbehavior.h"
#include "toolballmenu.h"
#include "toolballmenuitem.h"
#include "zormonitors.h"

#include "zorflatbutton.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

using namespace DeskBarRules;

namespace {
constexpr ushort kAdjustGlyph = 0xE695;
} // namespace

ToolBallMorePanel::ToolBallMorePanel(ToolBallMenu *owner, QWidget *parent)
    : QWidget(parent), m_owner(owner)
{
    setObjectName(QStringLiteral("ToolBallMorePanel"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Never active (it takes no focus), yet its icon buttons show their tips.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_ratio = m_owner ? m_owner->pixelRatio() : getPixelRatio(QRect(QCursor::pos(), QSize(1, 1)));
    ApplyDeskBarStyle(this, m_ratio * ZorStyleTheme::instance()->iconSizeScale);
    m_button = new ZorFlatButton(QChar(kAdjustGlyph), tr("Adjust"), this);
    m_button->setObjectName(QStringLiteral("ToolBallMorePanelCustomizeBtn"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_button->installEventFilter(this);
    updateCustomizeButtonIcon();
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        hidePanel();
        emit sigCustomizeClicked();
    });
    qApp->installEventFilter(this);
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this, [this] {
        ApplyDeskBarStyle(this, m_ratio * ZorStyleTheme::instance()->iconSizeScale);
        m_shadowCache = {};
        for (ToolBallMenuItem *item : qAsConst(m_items))
            item->update();
        updateCustomizeButtonIcon();
        update();
    });
    hide();
}

ToolBallMorePanel::~ToolBallMorePanel() { qApp->removeEventFilter(this); }

void ToolBallMorePanel::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void ToolBallMorePanel::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void ToolBallMorePanel::setBorderRadius(int radius)
{
    m_borderRadius = radius;
    update();
}

void ToolBallMorePanel::setShadowSize(int size)
{
    m_shadowSize = size;
    update();
}

void ToolBallMorePanel::setActions(const QList<ZorDesktopBar::ActionInfo> &actions, const QString &more)
{
    for (ToolBallMenuItem *item : qAsConst(m_items))
        item->deleteLater();
    m_items.clear();
    for (const QString &key : uniqueKeys(more)) {
        const ZorDesktopBar::ActionInfo *found = nullptr;
        for (const ZorDesktopBar::ActionInfo &action : actions) {
            if (action.key == key)
                found = &action;
        }
        if (!found)
            continue;
        const ZorDesktopBar::ActionInfo action = *found;
        auto *item = new ToolBallMenuItem(action, this);
        item->show();
        connect(item, &ToolBallMenuItem::sigClicked, this, [this, action] {
            emit sigActionTriggered(action.key, action.script);
            hidePanel();
        });
        m_items.append(item);
    }
    m_button->setTitle(tr("Adjust"));
    updateLayout();
}

MorePanelMetrics ToolBallMorePanel::metrics() const
{
    int shown = 0;
    for (const ToolBallMenuItem *item : m_items)
        shown += item->isHidden() ? 0 : 1;
    return MorePanelMetrics(m_ratio, m_shadowSize, shown, m_button->sizeHint().width());
}

void ToolBallMorePanel::updateLayout()
{
    updatePixelRatio();
    ensurePolished();
    const MorePanelMetrics metrics = this->metrics();
    int i = 0;
    for (ToolBallMenuItem *item : qAsConst(m_items)) {
        if (item->isHidden())
            continue;
        item->ensurePolished();
        item->setGeometry(metrics.itemRect(i++));
    }
    m_button->setGeometry(metrics.buttonRect());
    m_button->show();
    setFixedSize(metrics.size());
}

void ToolBallMorePanel::updatePixelRatio()
{
    const double ratio = m_owner ? m_owner->pixelRatio()
                                 : getPixelRatio(geometry().isValid() ? geometry() : QRect(QCursor::pos(), QSize(1, 1)));
    const bool changed = !qFuzzyCompare(ratio, m_ratio);
    m_ratio = ratio;
    if (changed) {
        ApplyDeskBarStyle(this, m_ratio * ZorStyleTheme::instance()->iconSizeScale);
        m_shadowCache = {};
        updateCustomizeButtonIcon();
    }
}

void ToolBallMorePanel::updateCustomizeButtonIcon()
{
    m_button->setIconColor(DeskBarThemeColor("foreground/muted"));
    m_button->setHoverIconColor(ZorStyleTheme::instance()->mainColor());
    m_button->setPixelRatio(m_ratio);
}

void ToolBallMorePanel::showPanel(const QPoint &anchor, const QRect &avoid)
{
    ToolBallMacBehavior::refreshCompositing();
    updatePixelRatio();
    updateLayout();
    const QRect area = ZorMonitors::at(anchor).available;
    const QPoint at = morePanelPosition(size(), m_shadowSize, anchor, avoid, area, m_ratio);
    move(at);
    const int m = m_shadowSize;
    const QRect card(m, m, width() - 2 * m, height() - 2 * m);
    QPainterPath body;
    body.addRoundedRect(QRectF(card), m_borderRadius, m_borderRadius);
    ToolBallMacBehavior::ApplyWindowShape(this, QRegion(card), body);
    show();
    raise();
    m_visible = true;
    if (pos() != at)
        move(at);
    ToolBallMacBehavior::ApplyPanelProperties(this);
}

void ToolBallMorePanel::hidePanel()
{
    if (!m_visible)
        return;
    m_visible = false;
    m_mouseOver = false;
    for (ToolBallMenuItem *item : qAsConst(m_items))
        item->resetLook();
    hide();
    emit sigPanelHidden();
}

bool ToolBallMorePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        updateCustomizeButtonIcon();
    if (m_visible && m_owner && event->type() == QEvent::MouseButtonPress) {
        const QPoint global = static_cast<QMouseEvent *>(event)->screenPos().toPoint();
        if (!geometry().contains(global) && !m_owner->geometry().contains(global))
            hidePanel();
    }
    return QWidget::eventFilter(watched, event);
}

void ToolBallMorePanel::enterEvent(QEvent *)
{
    m_mouseOver = true;
    emit sigMouseEnter();
}

void ToolBallMorePanel::leaveEvent(QEvent *)
{
    m_mouseOver = false;
    emit sigMouseLeave();
}

void ToolBallMorePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int m = m_shadowSize;
    const QRectF card(m, m, width() - 2 * m, height() - 2 * m);
    if (m > 0 && ToolBallMacBehavior::compositing())
        DrawRoundedRectShadow(&painter, m_shadowCache, card, m_borderRadius, int(16 * m_ratio), DeskBarShadowColor(), 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_backgroundColor.isValid() ? m_backgroundColor : DeskBarThemeColor("surface/surface"));
    painter.drawRoundedRect(card, m_borderRadius, m_borderRadius);
    if (m_items.isEmpty())
        return;
    const MorePanelMetrics metrics(m_ratio, m, m_items.size(), m_button->width());
    const int y = metrics.dividerY();
    QPen pen(m_borderColor.isValid() ? m_borderColor : DeskBarThemeColor("divider"), 1.0);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawLine(QPointF(m + int(6 * m_ratio), y), QPointF(width() - m - int(6 * m_ratio), y));
}
