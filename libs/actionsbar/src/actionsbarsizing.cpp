// Sizing the bar to its widest layer and placing it next to its reference
// rectangles.

#include "actionsbar.h"

#include "actionsbarplacement.h"
#include "zormonitors.h"
#include "zorscreenpixels.h"
#include "zortranslucency.h"
#include "zw2tooltip.h"

#include <QGraphicsView>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

void ActionsBar::readjustSize(bool force)
{
    if (!force && isHidden())
        return;
    const QRect oldRect = geometryGlobal();

    // A bar wider than the screen it must stay on would spill onto the next
    // one: its rows wrap to the limit's width instead.
    const int wrapWidth = actionsBarRectValid(m_limitRect) ? m_limitRect.width() : 0;
    QVector<int> widths;
    for (ActionsBarLayer *layer : qAsConst(m_layers)) {
        layer->setWrapWidth(wrapWidth);
        layer->reAdjustSize();
        widths.append(layer->width());
    }
    const int w0 = widths.isEmpty() ? 0 : widths.first();
    const int widest = widths.isEmpty() ? 0 : std::max(0, *std::max_element(widths.begin(), widths.end()));

    const bool narrowFirst = w0 < widest;
    bool spill = false;
    const QRect p = actionsBarEffectivePrimary(m_primaryRect, m_limitRect);
    if (narrowFirst && actionsBarRectValid(m_limitRect))
        spill = m_layers.first()->shadowSize() - widest + p.right() + 1 < m_limitRect.left();

    for (int i = 0; i < m_layers.size(); ++i) {
        Qt::Alignment align;
        if (m_mode == ActionsBarModeIndenpWindow)
            align = Qt::AlignRight;
        else if (i == 0)
            align = narrowFirst && !spill ? Qt::AlignRight : Qt::AlignLeft;
        else if (spill)
            align = Qt::AlignLeft;
        else
            align = widths.at(i) > w0 ? Qt::AlignRight : Qt::AlignLeft;
        QLayoutItem *item = m_mainLayout->itemAt(m_mainLayout->indexOf(m_layers.at(i)));
        if (item && item->alignment() != align)
            m_mainLayout->setAlignment(m_layers.at(i), align);
    }

    const int h = sizeHint().height();
    int width = widest;
    if (m_mode == ActionsBarModeIndenpWindow) {
        const int current = this->width();
        width = widest * 1.1 > current ? 2 * widest : current;
        // No wider than the monitor it stays on (see readjustPos).
        if (actionsBarRectValid(m_limitRect))
            width = std::max(widest, std::min(width, m_limitRect.width()));
        const int extra = width - widest;
        m_extraLeftMargin = extra;
        const QMargins margins = contentsMargins();
        if (extra != margins.left())
            setContentsMargins(extra, margins.top(), 0, margins.bottom());
    }
    if (size() != QSize(width, h)) {
        setMinimumWidth(width);
        resizeBar(QSize(width, h));
    }

    maskToLayers();

    if (m_posMode == PosModeManual) {
        const QRect newRect = geometryGlobal();
        if (!oldRect.isEmpty() && !newRect.isEmpty() && oldRect.size() != newRect.size())
            setPosGlobal(QPoint(oldRect.right() - (newRect.width() - 1), oldRect.top()));
    }
    readjustPos();
}

void ActionsBar::maskToLayers()
{
    // Without a compositor the transparent room beside and around the
    // panels would show black: the window is cut to what each layer fills,
    // the rounded box round its panel and the rows above or below it. A
    // row's own drawing (a seek bar's handles) stays inside that box, so no
    // click on the row falls through it.
    if (m_mode != ActionsBarModeIndenpWindow && m_mode != ActionsBarModeSubWindow)
        return;
    QPainterPath body;
    for (ActionsBarLayer *layer : qAsConst(m_layers))
        body.addPath(layer->bodyPath().translated(layer->mapTo(this, QPoint(0, 0))));
    body.setFillRule(Qt::WindingFill);
    ZorWidget::ApplyBodyMask(this, body, ZorWidget::TranslucencyAvailable());
}

bool ActionsBar::hasOwnWindow() const
{
    return isWindow() && (m_mode == ActionsBarModeIndenpWindow || m_mode == ActionsBarModeSubWindow);
}

void ActionsBar::resizeBar(const QSize &size)
{
    if (hasOwnWindow())
        ZorMonitors::setGeometryOnItsScreen(this, QRect(pos(), size));
    else
        resize(size);
}

QRect ActionsBar::layersUnion() const
{
    QRect united;
    for (ActionsBarLayer *layer : m_layers)
        united = united.united(layer->geometry());
    return united;
}

void ActionsBar::readjustPos()
{
    ActionsBarPlacementInput in;
    in.manual = m_posMode == PosModeManual;
    in.primary = m_primaryRect;
    in.limit = m_limitRect;
    in.secondary = m_secondaryRect;
    in.layersUnion = layersUnion();
    in.shadowSize = m_layers.isEmpty() ? 0 : m_layers.first()->shadowSize();
    in.barSize = size();
    const ActionsBarPlacement placement = computeActionsBarPlacement(in);
    if (!placement.place)
        return;
    setArrangeType(placement.arrangeType);
    QPoint topLeft = placement.topLeft;
    // The room a window of its own keeps left of the panels to grow into
    // ends at the limit's left edge: reaching onto the next monitor, of
    // another ratio on a mixed desk, the window is sized and placed at that
    // monitor's ratio, far from its panels and with its labels cut.
    const int over = std::min(m_limitRect.left() - topLeft.x(), m_extraLeftMargin);
    if (m_mode == ActionsBarModeIndenpWindow && actionsBarRectValid(m_limitRect) && over > 0) {
        m_extraLeftMargin -= over;
        const QMargins margins = contentsMargins();
        setContentsMargins(m_extraLeftMargin, margins.top(), margins.right(), margins.bottom());
        setMinimumWidth(width() - over);
        resizeBar(QSize(width() - over, height()));
        if (layout())
            layout()->activate();
        maskToLayers();
        topLeft.rx() += over;
    }
    setPosGlobal(topLeft);
    emit sigGeometryChanged();
}

void ActionsBar::updatePrimaryRefRectGlobal(QRect rect)
{
    if (rect == m_primaryRect)
        return;
    m_primaryRect = rect;
    readjustPos();
}

void ActionsBar::updateSecondaryRefRectGlobal(QRect rect)
{
    if (rect == m_secondaryRect)
        return;
    m_secondaryRect = rect;
    if (geometryGlobal().intersects(rect))
        readjustPos();
}

void ActionsBar::updateLimitRefRectGlobal(QRect rect)
{
    if (rect == m_limitRect)
        return;
    const bool newWidth = rect.width() != m_limitRect.width();
    m_limitRect = rect;
    // Another width may wrap the rows otherwise.
    if (newWidth && !isHidden()) {
        readjustSize(false);
        return;
    }
    // Callers set the primary rectangle right after the limit, which places
    // the bar; only a limit that now lies wholly inside the bar does it here.
    const QRect bar = geometryGlobal();
    if (actionsBarRectValid(rect) && bar.contains(rect, true))
        readjustPos();
}

void ActionsBar::setArrangeType(int type)
{
    if (type != m_arrangeType) {
        m_arrangeType = type;
        m_mainLayout->setDirection(type != 0 ? QBoxLayout::BottomToTop : QBoxLayout::TopToBottom);
    }
    setProperty("ActionsBarArrangeType", QVariant(m_arrangeType));
}

void ActionsBar::setPosMode(PosMode mode)
{
    if (mode == m_posMode)
        return;
    m_posMode = mode;
    if (mode == PosModeAuto)
        readjustPos();
}

void ActionsBar::setPosGlobal(QPoint point)
{
    QPoint target = point;
    if (m_mode == ActionsBarModeSubWidget && !isWindow() && parentWidget()) {
        target = parentWidget()->mapFromGlobal(point);
    } else if (m_mode == ActionsBarModeGraphicsProxyWidget && m_view) {
        // The view's scene may span monitors of other ratios than its
        // window's, where Qt's own mapping is off.
        const QPointF scene = m_view->mapToScene(zorWidgetFromGlobal(m_view, point));
        target = QPoint(qRound(scene.x()), qRound(scene.y()));
    }
    if (target == pos())
        return;
    ZorWidget2::ZorTooltip::hideText();
    // A bar of its own window takes the ratio of the monitor it goes to.
    if (hasOwnWindow())
        ZorMonitors::setGeometryOnItsScreen(this, QRect(target, size()));
    else
        move(target);
}

QPoint ActionsBar::getPosGlobal() const
{
    if (m_mode == ActionsBarModeGraphicsProxyWidget && m_view)
        return zorGlobalFromWidget(m_view, m_view->mapFromScene(QPointF(pos())));
    if (m_mode == ActionsBarModeSubWidget && !isWindow() && parentWidget())
        return parentWidget()->mapToGlobal(pos());
    return pos();
}

QRect ActionsBar::geometryGlobal() const
{
    return QRect(getPosGlobal(), size());
}

QRect ActionsBar::calcRealGlobalGeometry() const
{
    const QPoint origin = getPosGlobal();
    if (m_layers.isEmpty())
        return QRect(origin, QSize(0, 0));
    const QRect united = layersUnion();
    return QRect(origin + united.topLeft(), united.size());
}
