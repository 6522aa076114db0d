#include "toolball.h"

#include "deskbarstyle.h"
#include "toolballdropzone.h"
#include "toolballmacbehavior.h"
#include "toolballmenu.h"
#include "toolballmenuitem.h"
#include "zormonitors.h"

#include "zorlocalstorage.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"
#include "zorwindowlevel.h"
#include "zorwindowmapping.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

using namespace DeskBarRules;

namespace {
constexpr int kIdleMs = 3000;
constexpr ushort kBallGlyph = 0xE6AC;
const char *const kPosX = "ZorDesktopBar/ToolBallPosX";
const char *const kPosY = "ZorDesktopBar/ToolBallPosY";
// The place on its monitor (ZorMonitorPlace's text); the two above are kept
// for older versions and read when it is missing.
const char *const kPlace = "ZorDesktopBar/ToolBallPlace";
const char *const kIdleOpacity = "ZorDesktopBar/IdleOpacity";
} // namespace

ToolBall::ToolBall(QWidget *parent)
    : QWidget(parent), m_opacityAnimation(this, "opacity"), m_scaleAnimation(this, "scale"),
      m_positionAnimation(this, "pos")
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::NoDropShadowWindowHint);
    // Above the user's programs, yet no tool window the window manager keeps
    // above the program's own windows: a window lifted over it covers it.
    // No task-bar or pager entry.
    SetWindowFloatsOnItsOwn(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_MouseTracking);
    setAcceptDrops(true);
    // It slides from its place and stores it: Qt's idea of it must hold.
    KeepPlaceInStepWithServer(this);
    m_ratio = getPixelRatio(QRect(QCursor::pos(), QSize(1, 1)));
    m_idleOpacity = nearestIdleOpacity(LocalStorage.get(QLatin1String(kIdleOpacity), 0.6).toDouble());
    setFixedSize(BallMetrics(m_ratio).window, BallMetrics(m_ratio).window);
    m_opacityAnimation.setDuration(200);
    m_opacityAnimation.setEasingCurve(QEasingCurve::OutCubic);
    m_scaleAnimation.setDuration(150);
    m_scaleAnimation.setEasingCurve(QEasingCurve::OutCubic);
    m_positionAnimation.setDuration(300);
    m_positionAnimation.setEasingCurve(QEasingCurve::OutCubic);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(kIdleMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &ToolBall::onIdleTimeout);
    m_dropZone = new ToolBallDropZone;
    connect(m_dropZone, &ToolBallDropZone::sigDropReceived, this, &ToolBall::sigDropReceived);
    connect(m_dropZone, &ToolBallDropZone::sigZoneHidden, this, [this] {
        show();
        raise();
    });
    loadPosition();
    updatePixelRatio();
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this, [this] {
        m_shadowCache = {};
        update();
    });
    m_idleTimer.start();
}

ToolBall::~ToolBall()
{
    savePosition();
    m_dropZone->hideZone();
    delete m_dropZone;
}

void ToolBall::setActions(QList<ZorDesktopBar::ActionInfo> *actions, QString *alwaysShow, QString *more,
                          QString *alwaysHide)
{
    m_actions = actions;
    m_alwaysShow = alwaysShow;
    m_more = more;
    m_alwaysHide = alwaysHide;
}

void ToolBall::setOpacity(double opacity)
{
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void ToolBall::setScale(double scale)
{
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    // Without a compositor the window is cut to the painted ball.
    if (!ToolBallMacBehavior::compositing())
        updateInputMask();
    update();
}

void ToolBall::animate(QPropertyAnimation &animation, const QVariant &target)
{
    animation.stop();
    // Without a compositor a fade cannot show: it jumps to the end.
    if (!ToolBallMacBehavior::compositing() && &animation == &m_opacityAnimation) {
        setOpacity(1.0);
        return;
    }
    animation.setStartValue(property(animation.propertyName().constData()));
    animation.setEndValue(target);
    animation.start();
}

QRect ToolBall::availableAtCentre() const
{
    return ZorMonitors::at(geometry().center()).available;
}

QRect ToolBall::getBallVisualGlobalRect() const
{
    if (m_menu && m_menu->isToolbarMode())
        return m_menu->getToolbarContentGlobalRect();
    const BallMetrics b(m_ratio);
    return QRect(mapToGlobal(QPoint(b.margin, b.margin)), QSize(b.visual, b.visual));
}

QPoint ToolBall::ballVisualCenter() const
{
    if (m_menu && m_menu->isToolbarMode()) {
        const QRect c = m_menu->getToolbarContentGlobalRect();
        return QPoint((c.left() + c.right()) / 2, (c.top() + c.bottom()) / 2);
    }
    const BallMetrics b(m_ratio);
    return mapToGlobal(QPoint(b.margin + b.visual / 2, b.margin + b.visual / 2));
}

void ToolBall::moveBallCenterTo(const QPoint &point)
{
    const BallMetrics b(m_ratio);
    move(point - QPoint(b.margin + b.visual / 2, b.margin + b.visual / 2));
    savePosition();
}

void ToolBall::setExternalHovered(bool hovered)
{
    if (hovered == m_externalHovered)
        return;
    m_externalHovered = hovered;
    if (hovered) {
        m_idleTimer.stop();
        animate(m_opacityAnimation, 1.0);
        if (!m_hovered)
            animate(m_scaleAnimation, 1.1);
    } else if (!m_hovered && !m_dragging) {
        animate(m_scaleAnimation, 1.0);
        m_idleTimer.start();
    }
    update();
}

void ToolBall::setIdleOpacity(double value)
{
    const double chosen = nearestIdleOpacity(std::max(std::min(value, 1.0), 0.2));
    if (qFuzzyCompare(chosen, m_idleOpacity))
        return;
    m_idleOpacity = chosen;
    LocalStorage.set(QLatin1String(kIdleOpacity), chosen);
    LocalStorage.saveSoon();
    if (!m_hovered && !m_externalHovered && !m_dragging)
        animate(m_opacityAnimation, chosen);
}

void ToolBall::onIdleTimeout()
{
    if (m_hovered || m_dragging)
        return;
    if (ToolBallMacBehavior::compositing())
        animate(m_opacityAnimation, m_idleOpacity);
    if (!m_edgeHidden)
        animateToEdgeHidden();
}

void ToolBall::animateToEdgeHidden()
{
    if (m_menu && m_menu->isToolbarMode())
        return;
    const QRect area = availableAtCentre();
    const Edge edge = ballNearestEdge(getBallVisualGlobalRect(), area, m_ratio);
    if (edge == Edge::None)
        return;
    m_savedPosition = pos();
    m_savedScreen = area;
    const QPoint target = ballEdgeHiddenPosition(edge, pos(), area, m_ratio);
    m_positionAnimation.stop();
    m_positionAnimation.setStartValue(pos());
    m_positionAnimation.setEndValue(target);
    m_edgeHidden = true;
    updateInputMask();
    m_positionAnimation.start();
}

void ToolBall::animateFromEdgeHidden()
{
    m_positionAnimation.stop();
    m_edgeHidden = false;
    m_savedScreen = QRect(0, 0, -1, -1);
    updateInputMask();
    move(m_savedPosition);
}

void ToolBall::snapToEdge() { move(ballClampedPosition(pos(), availableAtCentre(), m_ratio)); }

// A position stored under other pixel ratios is checked against the
// monitors as they are now; the window is made at the ratio of the monitor
// it lands on.
void ToolBall::loadPosition()
{
    QPoint position;
    const ZorMonitorPlace place = ZorMonitorPlace::fromText(LocalStorage.get(QLatin1String(kPlace)).toString());
    if (ZorMonitors::topLeftAt(place, size(), &position)) {
        // Sized at the ratio of the monitor it lands on, then placed at
        // that size.
        applyRatio(getPixelRatio(QRect(position, size())));
        ZorMonitors::topLeftAt(place, size(), &position);
    } else if (LocalStorage.contains(QLatin1String(kPosX)) && LocalStorage.contains(QLatin1String(kPosY))) {
        position = ZorMonitors::keptOnMonitor(
            QPoint(LocalStorage.get(QLatin1String(kPosX)).toInt(), LocalStorage.get(QLatin1String(kPosY)).toInt()),
            size());
    } else if (const QRect primary = ZorMonitors::primary().available; !primary.isEmpty()) {
        position = ballDefaultPosition(primary, m_ratio);
    } else {
        return;
    }
    ZorMonitors::setGeometryOnItsScreen(this, QRect(position, size()));
    // An older form is kept in the new one from now on, as it reads here.
    if (place.isNull() && LocalStorage.contains(QLatin1String(kPosX)))
        savePosition();
}

void ToolBall::savePosition()
{
    LocalStorage.set(QLatin1String(kPosX), x());
    LocalStorage.set(QLatin1String(kPosY), y());
    LocalStorage.set(QLatin1String(kPlace), ZorMonitors::placeOf(geometry()).toText());
    LocalStorage.saveSoon();
}

void ToolBall::refreshPosition()
{
    if (m_edgeHidden)
        animateFromEdgeHidden();
    applyRatio(getPixelRatio(geometry().isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : geometry()));
    bool onScreen = false;
    for (const ZorMonitor &monitor : ZorMonitors::all())
        onScreen = onScreen || monitor.available.intersects(geometry());
    if (!onScreen) {
        const QRect primary = ZorMonitors::primary().available;
        if (primary.isEmpty())
            return;
        move(ballDefaultPosition(primary, m_ratio));
        savePosition();
        return;
    }
    const QPoint clamped = ballClampedPosition(pos(), availableAtCentre(), m_ratio);
    if (clamped == pos())
        return;
    move(clamped);
    savePosition();
}

void ToolBall::applyRatio(double ratio)
{
    m_ratio = ratio;
    const BallMetrics b(ratio);
    setFixedSize(b.window, b.window);
    updateInputMask();
    m_shadowCache = {};
    update();
}

void ToolBall::updatePixelRatio()
{
    applyRatio(getPixelRatio(geometry().isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : geometry()));
}

bool ToolBall::closeButtonOnLeft() const
{
    if (m_menu)
        return m_menu->opensToRight();
    const QRect area = availableAtCentre();
    if (area.isNull())
        return false;
    return geometry().center().x() < area.center().x();
}

bool ToolBall::onCloseButton(const QPoint &pos) const
{
    return BallMetrics(m_ratio).closeHitRect(closeButtonOnLeft()).contains(pos);
}

QPainterPath ToolBall::ballPath() const
{
    const double side = 44 * m_ratio * m_scale;
    const double c = 52 * m_ratio;
    const double radius = 12 * m_ratio * m_scale;
    QPainterPath path;
    path.addRoundedRect(QRectF(c - side / 2, c - side / 2, side, side), radius, radius);
    return path;
}

QPainterPath ToolBall::bridgePath() const
{
    const BallMetrics b(m_ratio);
    const bool left = closeButtonOnLeft();
    const QRectF square = ballPath().boundingRect();
    const QRectF catcher(b.closeCatcher(left));
    const QPointF p0 = left ? square.topLeft() : square.topRight();
    const QPointF p1 = p0 + QPointF(0, 0.3 * square.height());
    QPainterPath bridge;
    bridge.moveTo(p0);
    bridge.lineTo(catcher.topLeft());
    bridge.lineTo(catcher.topRight());
    bridge.lineTo(catcher.bottomRight());
    bridge.lineTo(p1);
    bridge.closeSubpath();
    const double grow = 20 * m_ratio;
    QPainterPath rounded;
    rounded.addRoundedRect(square.adjusted(-grow, -grow, grow, grow), grow + 12 * m_ratio * m_scale,
                           grow + 12 * m_ratio * m_scale);
    QPainterPath catcherPath;
    catcherPath.addRect(catcher);
    return catcherPath.united(bridge.subtracted(rounded));
}

void ToolBall::updateInputMask()
{
    const BallMetrics b(m_ratio);
    QRegion input = QRegion(b.visualRect().adjusted(-int(2 * m_ratio), -int(2 * m_ratio), int(2 * m_ratio),
                                                    int(2 * m_ratio))) +
                    QRegion(bridgePath().toFillPolygon().toPolygon());
    QPainterPath body = ballPath();
    if (m_hovered)
        body = body.united(bridgePath());
    if (m_edgeHidden && !m_savedScreen.isNull()) {
        const QRect inside = m_savedScreen.intersected(geometry()).translated(-pos());
        input &= inside;
        QPainterPath clip;
        clip.addRect(QRectF(inside));
        body = body.intersected(clip);
    }
    ToolBallMacBehavior::ApplyWindowShape(this, input, body);
}

bool ToolBall::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        update();
    return QWidget::event(event);
}

void ToolBall::paintEvent(QPaintEvent *)
{
    const BallMetrics b(m_ratio);
    const bool composited = ToolBallMacBehavior::compositing();
    const bool left = closeButtonOnLeft();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QColor ballColor = DeskBarThemeColor("ColorBg0");
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    // Almost transparent pixels keep the pointer between ball and close
    // button; without a compositor they are painted in the ball's colour.
    painter.fillPath(bridgePath(), composited ? QColor(0, 0, 0, 1) : ballColor);
    painter.restore();

    painter.setOpacity(composited ? m_opacity : 1.0);
    const QPainterPath ball = ballPath();
    const QRectF square = ball.boundingRect();
    if (composited)
        DrawRoundedRectShadow(&painter, m_shadowCache, square, int(12 * m_ratio * m_scale), int(16 * m_ratio),
                              DeskBarShadowColor(), 0);
    painter.setPen(Qt::NoPen);
    painter.fillPath(ball, ballColor);
    const int u = int(std::lround(32 * m_ratio * m_scale));
    const int w = int(std::lround(52 * m_ratio - u / 2.0));
    PaintGlyph(painter, QString(QChar(kBallGlyph)), QRectF(w, w, u, u), ZorStyleTheme::instance()->mainColor());
    if (!m_hovered)
        return;
    PaintCloseCross(painter, b.closeButton(left), m_ratio, m_closeHovered);
}

void ToolBall::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moved by the window manager onto a monitor of another ratio, the ball
    // takes that monitor's size and shape, as one shown there; a drag and
    // the ball's own animations size it themselves.
    if (!m_dragging && isVisible() && !m_ratioCheckPending) {
        m_ratioCheckPending = true;
        // Once the move's own change of screen and size is through: Qt keeps
        // the device size, which reads as another size at the new ratio.
        QTimer::singleShot(0, this, [this] {
            m_ratioCheckPending = false;
            if (m_dragging || !isVisible())
                return;
            const double ratio = getPixelRatio(geometry());
            const QSize side(BallMetrics(ratio).window, BallMetrics(ratio).window);
            if (qFuzzyCompare(ratio, m_ratio) && size() == side)
                return;
            applyRatio(ratio);
            if (size() != side)
                resize(side);
            updateInputMask();
        });
    }
    if (m_edgeHidden)
        updateInputMask();
}

void ToolBall::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ToolBallMacBehavior::refreshCompositing();
    const double ratio = getPixelRatio(geometry().isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : geometry());
    if (!qFuzzyCompare(ratio, m_ratio)) {
        applyRatio(ratio);
        if (!m_dragging)
            snapToEdge();
    }
    updateInputMask();
    ToolBallMacBehavior::ApplyPanelProperties(this);
}

void ToolBall::enterEvent(QEvent *)
{
    m_hovered = true;
    m_idleTimer.stop();
    m_closeHovered = onCloseButton(mapFromGlobal(QCursor::pos()));
    animate(m_opacityAnimation, 1.0);
    animate(m_scaleAnimation, 1.1);
    updateInputMask();
    update();
}

void ToolBall::leaveEvent(QEvent *)
{
    m_hovered = false;
    m_closeHovered = false;
    if (!m_externalHovered) {
        animate(m_scaleAnimation, 1.0);
        m_idleTimer.start();
    }
    updateInputMask();
    update();
}

void ToolBall::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        showContextMenu(event->globalPos(), false);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->pos();
        if (m_hovered && onCloseButton(event->pos()))
            return;
        m_dragging = false;
        m_lastGlobal = event->globalPos();
        m_idleTimer.stop();
    }
    QWidget::mousePressEvent(event);
}

void ToolBall::mouseMoveEvent(QMouseEvent *event)
{
    if (m_hovered) {
        const bool overClose = onCloseButton(event->pos());
        if (overClose != m_closeHovered) {
            m_closeHovered = overClose;
            update();
        }
    }
    if (!(event->buttons() & Qt::LeftButton) || onCloseButton(m_pressPos)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (!m_dragging) {
        if (!ballDragStarts(m_lastGlobal, event->globalPos())) {
            QWidget::mouseMoveEvent(event);
            return;
        }
        m_dragging = true;
        if (m_edgeHidden)
            animateFromEdgeHidden();
        emit sigDragStarted();
    }
    move(pos() + event->globalPos() - m_lastGlobal);
    m_lastGlobal = event->globalPos();
}

void ToolBall::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_hovered && onCloseButton(event->pos())) {
        const QRect close = BallMetrics(m_ratio).closeButton(closeButtonOnLeft());
        showCloseMenuAt(mapToGlobal(close.bottomRight()), false);
        return;
    }
    if (m_dragging) {
        m_dragging = false;
        snapToEdge();
        savePosition();
        emit sigDragEnded();
    } else {
        emit sigClicked();
    }
    m_idleTimer.start();
    QWidget::mouseReleaseEvent(event);
}

void ToolBall::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_dragging)
            return;
        emit sigDoubleClicked();
    }
    QWidget::mouseDoubleClickEvent(event);
}

void ToolBall::dragEnterEvent(QDragEnterEvent *event)
{
    if (!ToolBallDropZone::accepts(event->mimeData()))
        return;
    if (m_menu && m_menu->isShown())
        m_menu->hideMenu();
    m_dropZone->showOverBall(geometry(), getBallVisualGlobalRect(), m_ratio);
    hide();
    event->acceptProposedAction();
}

void ToolBall::dragMoveEvent(QDragMoveEvent *event) { event->acceptProposedAction(); }

void ToolBall::dragLeaveEvent(QDragLeaveEvent *) { m_dropZone->scheduleHide(); }

void ToolBall::dropEvent(QDropEvent *event)
{
    event->ignore();
    m_dropZone->hideZone();
}
