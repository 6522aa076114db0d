#include "toolballmenu.h"

#include "deskbarstyle.h"
#include "toolball.h"
#include "toolballdropzone.h"
#include "toolballmacbehavior.h"
#include "toolballmenuitem.h"
#include "toolballmorepanel.h"
#include "zormonitors.h"

#include "zorlocalstorage.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"
#include "zorwindowlist.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <cmath>

using namespace DeskBarRules;

namespace {
constexpr int kFadeMs = 200;
constexpr int kLeaveCheckMs = 50;
constexpr ushort kMoreGlyph = 0xE65C;
constexpr ushort kHandleGlyph = 0xE6AC;
const char *const kToolbarPosX = "ZorDesktopBar.ToolbarPosX";
const char *const kToolbarPosY = "ZorDesktopBar.ToolbarPosY";
// The place on its monitor (ZorMonitorPlace's text); the two above are kept
// for older versions and read when it is missing.
const char *const kToolbarPlace = "ZorDesktopBar.ToolbarPlace";

QRect primaryAvailable() { return ZorMonitors::primary().available; }

// Lays the shown items out in a row, the More item last; the window's size
// for them.
template <class Metrics>
QSize placeItems(const QList<ToolBallMenuItem *> &items, ToolBallMenuItem *more, const Metrics &metrics)
{
    int i = 0;
    for (ToolBallMenuItem *item : items) {
        if (!item->isHidden())
            item->setGeometry(metrics.itemRect(i++));
    }
    more->setGeometry(metrics.itemRect(i));
    return metrics.size(i + 1);
}
} // namespace

ToolBallMenu::ToolBallMenu(ToolBall *ball, QWidget *parent)
    : QWidget(parent), m_ball(ball), m_expandAnimation(this, "expandProgress")
{
    setObjectName(QStringLiteral("ToolBallMenu"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Never active (it takes no focus), yet its icon buttons show their tips.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setAcceptDrops(true);
    updatePixelRatio();
    applyStyle();
    m_expandAnimation.setDuration(kFadeMs);
    m_expandAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_expandAnimation, &QPropertyAnimation::finished, this, [this] {
        if (!m_shown) {
            hide();
            emit sigMenuHidden();
        }
    });
    qApp->installEventFilter(this);

    m_morePanel = new ToolBallMorePanel(this);
    connect(m_morePanel, &ToolBallMorePanel::sigActionTriggered, this, [this](const QString &key, const QString &script) {
        emit sigActionTriggered(key, script);
        hideMenu();
    });
    connect(m_morePanel, &ToolBallMorePanel::sigCustomizeClicked, this, &ToolBallMenu::sigCustomizeClicked);
    connect(m_morePanel, &ToolBallMorePanel::sigMouseEnter, this, &ToolBallMenu::sigMouseEnter);
    connect(m_morePanel, &ToolBallMorePanel::sigMouseLeave, this,
            [this] { QTimer::singleShot(kLeaveCheckMs, this, &ToolBallMenu::checkMouseLeave); });

    m_dropZone = new ToolBallDropZone;
    connect(m_dropZone, &ToolBallDropZone::sigDropReceived, this, &ToolBallMenu::sigDropReceived);
    connect(m_dropZone, &ToolBallDropZone::sigZoneHidden, this, [this] {
        if (m_toolbarMode && !isVisible()) {
            show();
            raise();
        }
    });
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this, [this] {
        applyStyle();
        m_shadowCache = {};
        for (ToolBallMenuItem *item : qAsConst(m_items))
            item->update();
        if (m_moreItem)
            m_moreItem->update();
        update();
    });
    setFixedSize(0, 0);
    hide();
}

ToolBallMenu::~ToolBallMenu()
{
    qApp->removeEventFilter(this);
    m_morePanel->hidePanel();
    delete m_morePanel;
    m_dropZone->hideZone();
    delete m_dropZone;
}

void ToolBallMenu::applyStyle() { ApplyDeskBarStyle(this, m_ratio * ZorStyleTheme::instance()->iconSizeScale); }

void ToolBallMenu::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void ToolBallMenu::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void ToolBallMenu::setBorderRadius(int radius)
{
    m_borderRadius = radius;
    update();
}

void ToolBallMenu::setShadowSize(int size)
{
    m_shadowSize = size;
    update();
}

void ToolBallMenu::setActions(const QList<ZorDesktopBar::ActionInfo> &actions, const QString &alwaysShow,
                              const QString &more, const QString &alwaysHide)
{
    m_actions = actions;
    m_alwaysShow = alwaysShow;
    m_more = more;
    m_alwaysHide = alwaysHide;
    for (ToolBallMenuItem *item : qAsConst(m_items))
        item->deleteLater();
    m_items.clear();
    if (m_moreItem) {
        m_moreItem->deleteLater();
        m_moreItem = nullptr;
    }
    auto actionOf = [&](const QString &key, ZorDesktopBar::ActionInfo *found) {
        bool ok = false;
        for (const ZorDesktopBar::ActionInfo &action : actions) {
            if (action.key == key) {
                *found = action;
                ok = true;
            }
        }
        return ok;
    };
    for (const QString &key : uniqueKeys(alwaysShow)) {
        ZorDesktopBar::ActionInfo action;
        if (actionOf(key, &action))
            addItem(action);
    }
    const QStringList listed = splitLayout(alwaysShow) + splitLayout(more) + splitLayout(alwaysHide);
    for (const ZorDesktopBar::ActionInfo &action : actions) {
        if (!listed.contains(action.key))
            addItem(action);
    }
    m_moreItem = new ToolBallMenuItem({QStringLiteral("__more__"), tr("More"), QString(), QString(QChar(kMoreGlyph)),
                                       tr("More Tools")},
                                      this);
    m_moreItem->setObjectName(QStringLiteral("ToolBallMenuMoreButton"));
    m_moreItem->installEventFilter(this);
    m_morePanel->setActions(actions, more);
    updateLayout();
}

void ToolBallMenu::addItem(const ZorDesktopBar::ActionInfo &action)
{
    auto *item = new ToolBallMenuItem(action, this);
    item->show();
    connect(item, &ToolBallMenuItem::sigClicked, this, [this, action] {
        emit sigActionTriggered(action.key, action.script);
        hideMenu();
    });
    m_items.append(item);
}

bool ToolBallMenu::hasMoreActions() const
{
    const QStringList keys = splitLayout(m_more);
    for (const ZorDesktopBar::ActionInfo &action : m_actions) {
        if (keys.contains(action.key))
            return true;
    }
    return false;
}

void ToolBallMenu::updatePixelRatio()
{
    if (m_toolbarMode)
        return;
    double ratio;
    if (m_ball)
        ratio = m_ball->pixelRatio();
    else
        ratio = getPixelRatio(geometry().isValid() ? geometry() : QRect(QCursor::pos(), QSize(1, 1)));
    if (!qFuzzyCompare(ratio, m_ratio)) {
        m_ratio = ratio;
        applyStyle();
    }
}

void ToolBallMenu::updateLayout()
{
    updatePixelRatio();
    ensurePolished();
    for (ToolBallMenuItem *item : qAsConst(m_items))
        item->ensurePolished();
    if (m_items.isEmpty() && !m_moreItem) {
        setFixedSize(0, 0);
        return;
    }
    m_moreItem->ensurePolished();
    m_moreItem->show();
    updateLinearLayout();
}

void ToolBallMenu::updateLinearLayout()
{
    m_opensRight = false;
    if (m_toolbarMode) {
        updateToolbarLayout();
        return;
    }
    if (m_ball) {
        const QPoint centre = m_ball->ballVisualCenter();
        QRect area = availableAt(centre);
        m_opensRight = menuOpensRight(centre.x(), area);
    }
    setFixedSize(placeItems(m_items, m_moreItem, MenuMetrics(m_ratio, m_shadowSize, !m_ball.isNull())));
    m_shadowCache = {};
    updateWindowShape();
}

QRect ToolBallMenu::availableAt(const QPoint &point) const
{
    // RandR monitors count; a point on none goes to the primary monitor.
    for (const ZorMonitor &monitor : ZorMonitors::all()) {
        if (monitor.geometry.contains(point))
            return monitor.available;
    }
    return primaryAvailable();
}

QPoint ToolBallMenu::calculateMenuPosition() const
{
    if (!m_ball)
        return QPoint(0, 0);
    const QPoint c = m_ball->ballVisualCenter();
    QRect area = availableAt(c);
    if (area.isNull())
        area = QRect(QPoint(0, 0), QPoint(-1, -1));
    return menuPosition(size(), m_shadowSize, c, m_ball->getBallVisualGlobalRect(), area, m_opensRight, m_ratio);
}

void ToolBallMenu::updateMenuPosition()
{
    if (m_ball)
        move(calculateMenuPosition());
}

void ToolBallMenu::resetItems()
{
    for (ToolBallMenuItem *item : qAsConst(m_items))
        item->resetLook();
    if (m_moreItem)
        m_moreItem->resetLook();
}

void ToolBallMenu::showMenu()
{
    if (m_shown)
        return;
    emit sigMenuAboutToShow();
    m_shown = true;
    ToolBallMacBehavior::refreshCompositing();
    resetItems();
    updateLayout();
    if (m_toolbarMode) {
        loadToolbarPosition();
        snapToolbarToEdge();
    } else if (m_ball) {
        move(calculateMenuPosition());
    }
    show();
    if (!m_toolbarMode) {
        const QPoint again = calculateMenuPosition();
        if (again != pos())
            move(again);
    }
    raise();
    if (!m_toolbarMode && m_ball)
        m_ball->setExternalHovered(true);
    if (m_behavior)
        m_behavior->onMenuShown();
    updateWindowShape();
    if (m_toolbarMode || !ToolBallMacBehavior::compositing()) {
        m_expandAnimation.stop();
        setExpandProgress(1.0);
        return;
    }
    m_expandAnimation.stop();
    m_expandAnimation.setStartValue(0.0);
    m_expandAnimation.setEndValue(1.0);
    m_expandAnimation.start();
}

void ToolBallMenu::hideMenu()
{
    if (!m_shown)
        return;
    if (m_toolbarMode) {
        hideMorePanel();
        return;
    }
    m_shown = false;
    m_mouseOverItem = false;
    hideMorePanel();
    if (m_ball)
        m_ball->setExternalHovered(false);
    resetItems();
    m_expandAnimation.stop();
    if (!ToolBallMacBehavior::compositing()) {
        setExpandProgress(0.0);
        hide();
        emit sigMenuHidden();
        return;
    }
    m_expandAnimation.setStartValue(1.0);
    m_expandAnimation.setEndValue(0.0);
    m_expandAnimation.start();
}

void ToolBallMenu::forceHideImmediate()
{
    m_expandAnimation.stop();
    hideMorePanel();
    m_shown = false;
    m_mouseOverItem = false;
    setExpandProgress(0.0);
    hide();
    emit sigMenuHidden();
}

void ToolBallMenu::setExpandProgress(double progress)
{
    if (qFuzzyCompare(progress, m_expandProgress))
        return;
    m_expandProgress = progress;
    const double opacity = std::clamp(progress, 0.0, 1.0);
    for (ToolBallMenuItem *item : qAsConst(m_items))
        item->setItemOpacity(opacity);
    if (m_moreItem)
        m_moreItem->setItemOpacity(opacity);
    update();
}

void ToolBallMenu::onDisplayChanged()
{
    hideMorePanel();
    if (!m_toolbarMode) {
        updateLayout();
        if (m_shown && m_ball)
            move(calculateMenuPosition());
        return;
    }
    const QRect old = getToolbarContentGlobalRect();
    const bool usable = old.width() >= 0 && old.height() >= 0;
    if (usable) {
        const double ratio = getPixelRatio(old);
        if (!qFuzzyCompare(ratio, m_ratio)) {
            m_ratio = ratio;
            applyStyle();
        }
    }
    updateLayout();
    if (usable) {
        const ToolbarMetrics t = toolbarMetrics();
        const int contentWidth = getToolbarContentLocalRect().width();
        move(old.center().x() - t.m - contentWidth / 2, old.center().y() - t.m - t.H / 2 - t.T);
        saveToolbarPosition();
    } else {
        loadToolbarPosition();
    }
    snapToolbarToEdge();
}

void ToolBallMenu::setWindowNotRecordRecursive(bool on)
{
    SetWindowNotRecord(this, on);
    SetWindowNotRecord(m_morePanel, on);
}

void ToolBallMenu::showMorePanel()
{
    if (!m_morePanel || !m_moreItem)
        return;
    const int m = m_shadowSize;
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const QPoint anchor(m_moreItem->mapToGlobal(QPoint(0, 0)).x() + m_moreItem->width() / 2,
                        topLeft.y() + height() - m + int(4 * m_ratio));
    const QRect avoid = m_toolbarMode ? getToolbarContentGlobalRect()
                                      : QRect(topLeft.x() + m, topLeft.y() + m, width() - 2 * m, height() - 2 * m);
    m_morePanel->showPanel(anchor, avoid);
}

void ToolBallMenu::hideMorePanel()
{
    if (m_morePanel && m_morePanel->isPanelVisible())
        m_morePanel->hidePanel();
}

bool ToolBallMenu::isMorePanelVisible() const { return m_morePanel && m_morePanel->isPanelVisible(); }

bool ToolBallMenu::isMorePanelMouseOver() const { return m_morePanel && m_morePanel->isMouseOver(); }

QRect ToolBallMenu::morePanelGeometry() const { return isMorePanelVisible() ? m_morePanel->geometry() : QRect(); }

void ToolBallMenu::setMouseOverItem(bool over)
{
    m_mouseOverItem = over;
    if (over)
        emit sigMouseEnter();
}

void ToolBallMenu::checkMouseLeave()
{
    if (!m_mouseInside && !m_mouseOverItem && !isMorePanelMouseOver() && !m_shown)
        emit sigMouseLeave();
}

bool ToolBallMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_moreItem && event->type() == QEvent::MouseButtonRelease) {
        if (isMorePanelVisible())
            hideMorePanel();
        else
            showMorePanel();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && m_shown && !m_toolbarMode) {
        const QPoint global = static_cast<QMouseEvent *>(event)->screenPos().toPoint();
        const bool onMenu = geometry().contains(global);
        const bool onBall = m_ball && m_ball->isVisible() && m_ball->geometry().contains(global);
        const bool onPanel = isMorePanelVisible() && m_morePanel->geometry().contains(global);
        if (!onMenu && !onBall && !onPanel)
            hideMenu();
    }
    return QWidget::eventFilter(watched, event);
}

void ToolBallMenu::enterEvent(QEvent *)
{
    m_mouseInside = true;
    if (m_toolbarMode) {
        m_hovered = true;
        updateWindowShape();
        update();
    }
    emit sigMouseEnter();
}

void ToolBallMenu::leaveEvent(QEvent *)
{
    m_mouseInside = false;
    if (m_toolbarMode) {
        m_hovered = false;
        m_closeHovered = false;
        updateWindowShape();
        update();
    }
}

void ToolBallMenu::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        emit sigContextMenuRequested(event->globalPos());
        return;
    }
    if (m_toolbarMode && event->button() == Qt::LeftButton) {
        const QPoint pos = event->pos();
        if (m_hovered && isOnToolbarCloseButton(pos))
            return;
        if (isOnDragHandle(pos)) {
            m_dragging = true;
            m_lastDragGlobal = event->globalPos();
            setCursor(Qt::ClosedHandCursor);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void ToolBallMenu::mouseMoveEvent(QMouseEvent *event)
{
    if (m_toolbarMode) {
        if (m_dragging) {
            move(pos() + event->globalPos() - m_lastDragGlobal);
            m_lastDragGlobal = event->globalPos();
            return;
        }
        if (m_hovered) {
            const bool overClose = isOnToolbarCloseButton(event->pos());
            if (overClose != m_closeHovered) {
                m_closeHovered = overClose;
                update();
            }
            setCursor(overClose ? Qt::PointingHandCursor
                                : isOnDragHandle(event->pos()) ? Qt::OpenHandCursor : Qt::ArrowCursor);
        } else {
            setCursor(Qt::ArrowCursor);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void ToolBallMenu::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_toolbarMode && event->button() == Qt::LeftButton) {
        if (m_dragging) {
            m_dragging = false;
            setCursor(Qt::ArrowCursor);
            snapToolbarToEdge();
            saveToolbarPosition();
            return;
        }
        if (m_hovered && isOnToolbarCloseButton(event->pos())) {
            emit sigToolbarCloseClicked();
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void ToolBallMenu::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    updateWindowShape();
}

void ToolBallMenu::updateWindowShape()
{
    QPainterPath body;
    QRegion input;
    if (m_toolbarMode) {
        const QRect content = getToolbarContentLocalRect();
        const int radius = int(12 * m_ratio);
        body.addRoundedRect(QRectF(content), radius, radius);
        const int c4 = int(4 * m_ratio);
        const QRect closeArea = getToolbarCloseButtonRect().adjusted(-c4, -c4, c4, c4);
        if (m_hovered)
            body.addRect(QRectF(closeArea));
        input = QRegion(content) + QRegion(closeArea);
    } else {
        const int m = m_shadowSize;
        const QRect card(m, m, width() - 2 * m, height() - 2 * m);
        body.addRoundedRect(QRectF(card), m_borderRadius, m_borderRadius);
        input = QRegion(card);
    }
    ToolBallMacBehavior::ApplyWindowShape(this, input, body);
}

void ToolBallMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool composited = ToolBallMacBehavior::compositing();
    painter.setOpacity(composited ? m_expandProgress : 1.0);
    if (m_toolbarMode) {
        paintToolbarMode(painter);
        return;
    }
    const int m = m_shadowSize;
    const QRectF card(m, m, width() - 2 * m, height() - 2 * m);
    const QColor color = m_backgroundColor.isValid() ? m_backgroundColor : DeskBarThemeColor("surface/surface");
    if (m > 0 && composited)
        DrawRoundedRectShadow(&painter, m_shadowCache, card, m_borderRadius, int(16 * m_ratio), DeskBarShadowColor(), 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(card, m_borderRadius, m_borderRadius);
}

// ---- Toolbar form ---------------------------------------------------------

ToolbarMetrics ToolBallMenu::toolbarMetrics() const { return ToolbarMetrics(m_ratio, m_shadowSize); }

void ToolBallMenu::setToolbarMode(bool on)
{
    if (on == m_toolbarMode)
        return;
    m_toolbarMode = on;
    if (!on) {
        m_shown = false;
        hide();
        unsetCursor();
        return;
    }
    updateLayout();
    loadToolbarPosition();
}

void ToolBallMenu::restoreToolbar()
{
    if (!m_toolbarMode || m_shown)
        return;
    emit sigMenuAboutToShow();
    m_shown = true;
    ToolBallMacBehavior::refreshCompositing();
    resetItems();
    updateLayout();
    snapToolbarToEdge();
    show();
    raise();
    setExpandProgress(1.0);
    updateWindowShape();
}

void ToolBallMenu::updateToolbarLayout()
{
    setFixedSize(placeItems(m_items, m_moreItem, toolbarMetrics()));
    m_shadowCache = {};
    updateWindowShape();
}

QRect ToolBallMenu::getToolbarContentLocalRect() const { return toolbarMetrics().contentRect(size()); }

QRect ToolBallMenu::getToolbarContentGlobalRect() const
{
    const QRect local = getToolbarContentLocalRect();
    return QRect(mapToGlobal(local.topLeft()), local.size());
}

QRect ToolBallMenu::getDragHandleRect() const { return m_toolbarMode ? toolbarMetrics().dragHandle() : QRect(); }

QRect ToolBallMenu::getToolbarCloseButtonRect() const
{
    return m_toolbarMode ? toolbarMetrics().closeButton(size()) : QRect();
}

bool ToolBallMenu::isOnToolbarCloseButton(const QPoint &pos) const
{
    if (!m_toolbarMode)
        return false;
    const int grow = int(2 * m_ratio);
    return getToolbarCloseButtonRect().adjusted(-grow, -grow, grow, grow).contains(pos);
}

bool ToolBallMenu::isOnDragHandle(const QPoint &pos) const { return m_toolbarMode && getDragHandleRect().contains(pos); }

void ToolBallMenu::loadToolbarPosition()
{
    const ToolbarMetrics t = toolbarMetrics();
    const int contentWidth = getToolbarContentLocalRect().width();
    const QRect primary = primaryAvailable();
    const QPoint fallback = primary.isNull() ? QPoint(0, 0) : toolbarDefaultPosition(primary, t, contentWidth);
    QPoint position = fallback;
    const ZorMonitorPlace place =
        ZorMonitorPlace::fromText(LocalStorage.get(QLatin1String(kToolbarPlace)).toString());
    if (!ZorMonitors::topLeftAt(place, size(), &position) && LocalStorage.contains(QLatin1String(kToolbarPosX))
        && LocalStorage.contains(QLatin1String(kToolbarPosY)))
        position = QPoint(LocalStorage.get(QLatin1String(kToolbarPosX)).toInt(),
                          LocalStorage.get(QLatin1String(kToolbarPosY)).toInt());
    const QPoint centre(position.x() + t.m + contentWidth / 2, position.y() + t.T + t.m + t.H / 2);
    if (!ZorMonitors::at(centre).geometry.contains(centre) && !primary.isNull())
        position = fallback;
    const QPoint newCentre(position.x() + t.m + contentWidth / 2, position.y() + t.T + t.m + t.H / 2);
    const QRect area = availableAt(newCentre);
    if (!area.isNull())
        position = toolbarClampedPosition(position, size(), area, t);
    // Made at the ratio of the monitor it lands on.
    ZorMonitors::setGeometryOnItsScreen(this, QRect(position, size()));
}

void ToolBallMenu::saveToolbarPosition()
{
    LocalStorage.set(QLatin1String(kToolbarPosX), x());
    LocalStorage.set(QLatin1String(kToolbarPosY), y());
    LocalStorage.set(QLatin1String(kToolbarPlace), ZorMonitors::placeOf(geometry()).toText());
    LocalStorage.saveSoon();
}

void ToolBallMenu::snapToolbarToEdge()
{
    const QRect area = availableAt(geometry().center());
    if (area.isNull())
        return;
    move(toolbarSnappedPosition(pos(), size(), area, toolbarMetrics()));
}

void ToolBallMenu::setToolbarPosition(const QPoint &point)
{
    updateLayout();
    QRect area = availableAt(point);
    move(toolbarPositionAt(point, size(), area, toolbarMetrics()));
    saveToolbarPosition();
}

void ToolBallMenu::paintToolbarMode(QPainter &painter)
{
    const ToolbarMetrics t = toolbarMetrics();
    const bool composited = ToolBallMacBehavior::compositing();
    const int m = t.m;
    const int H = t.H;
    const double y0 = m + t.T;
    const double X = m + (width() - 2 * m - t.T);
    const double R = int(12 * m_ratio);
    const int c4 = t.c4;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    // Almost transparent round the close button, so the pointer stays on
    // the bar on its way there; without a compositor the area is shown only
    // with the cross, on the bar's colour.
    painter.fillRect(getToolbarCloseButtonRect().adjusted(-c4, -c4, c4, c4),
                     composited ? QColor(0, 0, 0, 1) : DeskBarThemeColor("surface/surface"));
    painter.restore();
    const QRect content = getToolbarContentLocalRect();
    if (m > 0 && composited)
        DrawRoundedRectShadow(&painter, m_shadowCache, QRectF(content), int(R), int(16 * m_ratio), DeskBarShadowColor(),
                              0);
    QPainterPath handle;
    handle.moveTo(m + H, y0);
    handle.lineTo(m + R, y0);
    handle.arcTo(QRectF(m, y0, 2 * R, 2 * R), 90, 90);
    handle.lineTo(m, y0 + H - R);
    handle.arcTo(QRectF(m, y0 + H - 2 * R, 2 * R, 2 * R), 180, 90);
    handle.lineTo(m + H, y0 + H);
    handle.closeSubpath();
    painter.fillPath(handle, DeskBarThemeColor("surface/surface"));
    QPainterPath actions;
    actions.moveTo(m + H, y0);
    actions.lineTo(X - R, y0);
    actions.arcTo(QRectF(X - 2 * R, y0, 2 * R, 2 * R), 90, -90);
    actions.lineTo(X, y0 + H - R);
    actions.arcTo(QRectF(X - 2 * R, y0 + H - 2 * R, 2 * R, 2 * R), 0, -90);
    actions.lineTo(m + H, y0 + H);
    actions.closeSubpath();
    painter.fillPath(actions, DeskBarThemeColor("background/background"));
    const int G = int(std::lround(34 * m_ratio));
    const QRectF glyph(std::lround(m + H / 2.0 - G / 2.0), std::lround(y0 + H / 2.0 - G / 2.0), G, G);
    PaintGlyph(painter, QString(QChar(kHandleGlyph)), glyph, ZorStyleTheme::instance()->mainColor());
    if (!m_hovered)
        return;
    PaintCloseCross(painter, getToolbarCloseButtonRect(), m_ratio, m_closeHovered);
}

// ---- Drag and drop --------------------------------------------------------

void ToolBallMenu::dragEnterEvent(QDragEnterEvent *event)
{
    if (!ToolBallDropZone::accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (m_toolbarMode) {
        m_dropZone->showOverToolbar(getToolbarContentGlobalRect(), int(12 * m_ratio), m_ratio);
        hide();
    }
}

void ToolBallMenu::dragMoveEvent(QDragMoveEvent *event) { event->acceptProposedAction(); }

void ToolBallMenu::dragLeaveEvent(QDragLeaveEvent *)
{
    if (m_toolbarMode)
        m_dropZone->scheduleHide();
}

void ToolBallMenu::dropEvent(QDropEvent *event)
{
    if (m_toolbarMode) {
        event->ignore();
        m_dropZone->hideZone();
        return;
    }
    if (event->mimeData()) {
        emit sigDropReceived(event->mimeData());
        event->acceptProposedAction();
        hideMenu();
    }
}
