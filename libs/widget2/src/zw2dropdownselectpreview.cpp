#include "zw2dropdownselectpreview.h"

#include "zordesktops.h"
#include "zormonitors.h"
#include "zortranslucency.h"
#include "zw2floatingpaneltransition.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>

namespace ZorWidget2 {

namespace {

int clampInto(int position, int size, int start, int extent)
{
    if (extent > size)
        return qMax(qMin(position, start + extent - size), start);
    return start;
}

} // namespace

DropdownSelectPreview::DropdownSelectPreview(QWidget *parent)
    : BaseWidget(parent),
      m_transition(nullptr)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint
                   | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_transition = new FloatingPanelTransition(parent ? parent : this);
}

QFont DropdownSelectPreview::chipFont() const
{
    QFont font = this->font();
    font.setPixelSize(qMax(1, qRound(11 * PixelRatio())));
    font.setWeight(57);
    return font;
}

void DropdownSelectPreview::showFor(QWidget *field, const QVector<DropdownItem> &items)
{
    if (!field || items.size() < 2) {
        hide();
        return;
    }
    m_anchor = field;
    m_items = items;
    rebuildGeometry();
    SetMacPopupWindowOwner(this, field->window());
    SetMacPopupWindowOwner(m_transition, field->window());
    m_transition->showPanel(this, pos(), AnimationEnable());
}

void DropdownSelectPreview::hideImmediately()
{
    m_transition->cancel();
    if (isVisible()) {
        m_animateHide = false;
        hide();
        m_animateHide = true;
    }
}

void DropdownSelectPreview::rebuildGeometry()
{
    if (!m_anchor || m_items.isEmpty())
        return;
    const double r = PixelRatio();
    const QFontMetricsF metrics(chipFont());
    const double p = 6 * r, gap = 4 * r, chipHeight = 20 * r;
    m_chips.clear();
    double widest = 0;
    for (const DropdownItem &item : qAsConst(m_items)) {
        const double w = metrics.horizontalAdvance(item.text) + 14 * r;
        widest = qMax(widest, w);
        m_chips.append({item.text, QRectF(0, 0, w, chipHeight)});
    }
    const double panelWidth = qMax(widest + 2 * p, double(m_anchor->width()));
    double x = p, y = p;
    for (int i = 0; i < m_chips.size(); ++i) {
        QRectF &chip = m_chips[i].rect;
        if (x > p && x + chip.width() > panelWidth - p) {
            x = p;
            y += chipHeight + gap;
        }
        chip.moveTopLeft(QPointF(x, y));
        x += chip.width() + gap;
    }
    const double content = y + chipHeight + p;
    const QSize size(int(std::ceil(panelWidth)), int(std::ceil(content + 3 * r)));
    resize(size);

    const QPoint global = m_anchor->mapToGlobal(QPoint(0, 0));
    QRect available = ZorMonitors::at(m_anchor->mapToGlobal(m_anchor->rect().center())).available;
    if (available.isEmpty())
        available = QRect(global, size);
    m_openedAbove = global.y() - (content + 6 * r) >= available.top();
    int windowY;
    if (m_openedAbove) {
        m_panelRect = QRectF(0, 0, panelWidth, content);
        m_arrowRect = QRectF(0, content - r, 14 * r, 4 * r);
        windowY = global.y() - qRound(2 * r) - size.height();
    } else {
        m_panelRect = QRectF(0, 3 * r, panelWidth, content);
        m_arrowRect = QRectF(0, 0, 14 * r, 4 * r);
        windowY = global.y() + m_anchor->height() + qRound(2 * r);
    }
    const int windowX = clampInto(global.x(), size.width(), available.left(), available.width());
    windowY = clampInto(windowY, size.height(), available.top(), available.height());
    move(windowX, windowY);
    for (PreviewChip &chip : m_chips)
        chip.rect.translate(m_panelRect.topLeft());
    double arrowX = (2 * global.x() + m_anchor->width() - 1) / 2 - windowX - 7 * r;
    arrowX = qMin(arrowX, m_panelRect.right() - 6 * r - 14 * r);
    arrowX = qMax(arrowX, m_panelRect.left() + 6 * r);
    m_arrowRect.moveLeft(arrowX);
    QPainterPath body;
    body.addRoundedRect(m_panelRect, 6 * r, 6 * r);
    body.addRect(m_arrowRect);
    ZorWidget::ApplyBodyMask(this, body.simplified(), ZorWidget::TranslucencyAvailable());
    update();
}

void DropdownSelectPreview::onPixelRatioChanged()
{
    if (isVisible())
        rebuildGeometry();
}

void DropdownSelectPreview::hideEvent(QHideEvent *event)
{
    m_transition->animateHiddenPanel(this, m_animateHide && AnimationEnable() && m_anchor && m_anchor->isVisible());
    BaseWidget::hideEvent(event);
}

void DropdownSelectPreview::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.divider, r));
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(m_panelRect.adjusted(r / 2, r / 2, -r / 2, -r / 2), 6 * r, 6 * r);

    painter.setFont(chipFont());
    for (const PreviewChip &chip : qAsConst(m_chips)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.surfaceTertiary);
        painter.drawRoundedRect(chip.rect, 4 * r, 4 * r);
        painter.setPen(theme.foreground);
        painter.drawText(chip.rect, Qt::AlignCenter | Qt::TextSingleLine, chip.text);
    }

    const QRectF a = m_arrowRect;
    QPointF first, tip, last;
    if (m_openedAbove) {
        first = a.topLeft();
        tip = QPointF(a.center().x(), a.bottom());
        last = a.topRight();
    } else {
        first = a.bottomLeft();
        tip = QPointF(a.center().x(), a.top());
        last = a.bottomRight();
    }
    QPainterPath triangle;
    triangle.moveTo(first);
    triangle.lineTo(tip);
    triangle.lineTo(last);
    triangle.closeSubpath();
    painter.fillPath(triangle, theme.surface);
    QPainterPath edges;
    edges.moveTo(first);
    edges.lineTo(tip);
    edges.lineTo(last);
    painter.strokePath(edges, QPen(theme.divider, r));
}

} // namespace ZorWidget2
