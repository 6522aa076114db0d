// The folder tree's visible side: geometry of rows, heading and scroll bar,
// the two scroll modes, the heading's collapse, fades and painting.

#include "zw2foldertree.h"

#include "zw2foldertreeparts.h"
#include "zw2inputsupport_p.h"
#include "zw2scrollbar.h"
#include "zw2singlerowinput.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

namespace ZorWidget2 {

namespace {

constexpr double kRowHeight = 32;
constexpr double kIndent = 16;
constexpr QChar kArrowGlyph(0xE6F6);
constexpr QChar kFolderGlyph(0xE6F8);
constexpr QChar kDeleteGlyph(0xE6EB);

QFont pixelFont(QFont font, double pixels)
{
    font.setPixelSize(qMax(1, qRound(pixels)));
    return font;
}

} // namespace

bool ZorFolderTree::groupCollapsed() const
{
    return m_groupLabelVisible && !m_sectionLabel->isExpanded();
}

bool ZorFolderTree::isGroupExpanded() const
{
    return m_sectionLabel->isExpanded();
}

int ZorFolderTree::groupLabelHeight() const
{
    return m_groupLabelVisible ? m_sectionLabel->sizeHint().height() : 0;
}

double ZorFolderTree::rowHeight() const
{
    return kRowHeight * PixelRatio();
}

double ZorFolderTree::expandShift() const
{
    return expandAnimating() ? (1 - m_expandProgress) * m_animatedRowCount : 0;
}

double ZorFolderTree::visibleRowCount() const
{
    return m_rows.size() - expandShift();
}

int ZorFolderTree::scrollBarSpace() const
{
    return m_scrollBar->isVisibleTo(this) ? m_scrollBar->sizeHint().width() : 0;
}

double ZorFolderTree::rowIndent(int row) const
{
    return (m_rows.at(row).depth * kIndent + kIndent) * PixelRatio();
}

QRectF ZorFolderTree::rowRect(int row) const
{
    const bool shifted = expandAnimating() && row >= m_firstAnimatedRow + m_animatedRowCount;
    const double shift = shifted ? expandShift() : 0;
    return QRectF(0, (row - shift) * rowHeight() + groupLabelHeight() - m_scrollBar->value(),
                  width() - scrollBarSpace(), rowHeight());
}

int ZorFolderTree::rowIndexAt(double y) const
{
    const double v = (y - groupLabelHeight() + m_scrollBar->value()) / rowHeight();
    if (v < 0)
        return -1;
    if (!expandAnimating())
        return v >= m_rows.size() ? -1 : int(std::floor(v));
    const double e = expandShift();
    if (v >= m_rows.size() - e)
        return -1;
    if (v >= m_firstAnimatedRow + m_animatedRowCount * m_expandProgress)
        return int(std::floor(v + e));
    return int(std::floor(v));
}

int ZorFolderTree::rowAt(const QPoint &point) const
{
    if (groupCollapsed())
        return -1;
    if ((m_groupLabelVisible && point.y() < groupLabelHeight()) || point.y() < 0)
        return -1;
    if (point.y() >= height() || point.x() < 0 || point.x() >= width() - scrollBarSpace())
        return -1;
    const int row = rowIndexAt(point.y());
    if (expandAnimating() && row >= m_firstAnimatedRow && row < m_firstAnimatedRow + m_animatedRowCount)
        return -1;
    return row;
}

QRectF ZorFolderTree::selectionRect(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return QRectF();
    const double r = PixelRatio();
    const QRectF rect = rowRect(row);
    const double indent = rowIndent(row);
    return QRectF(indent, rect.top() + 2 * r, qMax(0.0, rect.width() - indent), rect.height() - 4 * r);
}

bool ZorFolderTree::isDisclosureHit(int row, const QPoint &point) const
{
    if (row < 0 || row >= m_rows.size())
        return false;
    const double left = m_rows.at(row).depth * kIndent * PixelRatio();
    return point.x() >= left && point.x() < left + kIndent * PixelRatio();
}

QRectF ZorFolderTree::deleteTargetRect() const
{
    const double r = PixelRatio();
    QRectF area = m_scrollMode == External ? QRectF(visibleRegion().boundingRect()).intersected(QRectF(rect()))
                                           : QRectF(rect());
    if (m_groupLabelVisible) {
        const int label = groupLabelHeight();
        area = area.intersected(QRectF(0, label, width(), qMax(0, height() - label)));
    }
    const double usableWidth = qMax(0.0, area.width() - scrollBarSpace());
    const double usableHeight = qMax(0.0, area.height());
    const double d = qMin(usableWidth, usableHeight);
    const double margin = qMin(8 * r, 0.25 * d);
    const double side = qMin(36 * r, d - 2 * margin);
    return QRectF(area.left() + usableWidth - side - margin, area.top() + area.height() - side - margin, side, side);
}

void ZorFolderTree::updateSizePolicy()
{
    const bool fixed = m_scrollMode == External || groupCollapsed()
                       || m_groupAnimation->state() == QAbstractAnimation::Running;
    setSizePolicy(QSizePolicy::Preferred, fixed ? QSizePolicy::Fixed : QSizePolicy::Expanding);
}

QSize ZorFolderTree::sizeHint() const
{
    const double r = PixelRatio();
    const int label = groupLabelHeight();
    const double g = m_groupLabelVisible ? m_groupProgress : 1;
    double content;
    if (m_scrollMode == External) {
        double n = m_rows.size() - expandShift();
        if (!m_groupLabelVisible)
            n = qMax(n, 1.0);
        content = kRowHeight * r * n;
    } else {
        const bool collapsing = m_groupAnimation->state() == QAbstractAnimation::Running && m_heightBeforeCollapse > 0;
        content = (collapsing ? m_heightBeforeCollapse : qRound(320 * r)) - label;
    }
    return QSize(qRound(256 * r), int(std::ceil(content * g + label)));
}

void ZorFolderTree::updateScrollBar()
{
    const int label = groupLabelHeight();
    m_sectionLabel->setGeometry(0, 0, width(), label);
    const bool fixHeight = m_scrollMode == External || m_groupAnimation->state() == QAbstractAnimation::Running;
    if (fixHeight) {
        const int preferred = sizeHint().height();
        if (minimumHeight() != preferred || maximumHeight() != preferred)
            setFixedHeight(preferred);
    }
    if (m_scrollMode == External) {
        m_scrollBar->setRange(0, 0);
        m_scrollBar->hide();
        return;
    }
    const double r = PixelRatio();
    const int page = qMax(0, height() - label);
    const double rows = m_groupProgress == 0 ? 0 : m_rows.size() - expandShift();
    const int overflow = int(std::ceil(kRowHeight * r * rows - page));
    m_scrollBar->setPageStep(page);
    m_scrollBar->setSingleStep(qRound(kRowHeight * r));
    m_scrollBar->setRange(0, qMax(0, overflow));
    m_scrollBar->setVisible(overflow > 0);
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - barWidth, label, barWidth, page);
    m_scrollBar->raise();
}

void ZorFolderTree::refreshLayout()
{
    updateSizePolicy();
    updateScrollBar();
    updateEditorGeometry();
    updateGeometry();
    update();
}

void ZorFolderTree::setScrollMode(ScrollMode mode)
{
    if (mode == m_scrollMode)
        return;
    resetDrag();
    finishExpandAnimation();
    m_groupAnimation->stop();
    m_groupProgress = groupCollapsed() ? 0 : 1;
    m_heightBeforeCollapse = 0;
    m_scrollMode = mode;
    if (mode == Internal) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    updateSizePolicy();
    m_scrollBar->setValue(0);
    refreshLayout();
}

void ZorFolderTree::ensureRowVisible(const QString &id)
{
    const int row = rowIndex(id);
    if (row < 0 || groupCollapsed())
        return;
    if (m_scrollMode == External) {
        Q_EMIT sigEnsureRowVisible(rowRect(row).toAlignedRect());
        return;
    }
    const int label = groupLabelHeight();
    const int value = m_scrollBar->value();
    const int top = qRound(value + rowRect(row).y() - label);
    if (top < value)
        m_scrollBar->setValue(top);
    else if (top + rowHeight() > value + height() - label)
        m_scrollBar->setValue(int(std::ceil(top + rowHeight() - height() + label)));
}

void ZorFolderTree::applyOpenHeight()
{
    if (m_scrollMode != Internal)
        return;
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    if (m_heightBeforeCollapse > 0)
        resize(width(), m_heightBeforeCollapse);
}

void ZorFolderTree::setGroupLabelVisible(bool visible)
{
    if (visible == m_groupLabelVisible)
        return;
    if (visible && !m_sectionLabel->isExpanded())
        finishEditing(true);
    finishExpandAnimation();
    m_groupAnimation->stop();
    m_groupLabelVisible = visible;
    if (visible) {
        m_groupProgress = m_sectionLabel->isExpanded() ? 1 : 0;
        m_sectionLabel->show();
    } else {
        m_groupProgress = 1;
        m_sectionLabel->hide();
        if (m_scrollMode == Internal) {
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }
    refreshLayout();
}

void ZorFolderTree::setGroupExpanded(bool expanded)
{
    if (expanded == m_sectionLabel->isExpanded())
        return;
    if (!expanded) {
        finishExpandAnimation();
        finishEditing(true);
        resetDrag();
        if (m_scrollMode == Internal && m_groupProgress >= 1)
            m_heightBeforeCollapse = height();
    }
    m_sectionLabel->setExpanded(expanded);
    m_groupAnimation->stop();
    if (m_groupLabelVisible) {
        const double target = expanded ? 1 : 0;
        if (AnimationEnable() && isVisible()) {
            m_groupAnimation->setStartValue(m_groupProgress);
            m_groupAnimation->setEndValue(target);
            m_groupAnimation->start();
        } else {
            m_groupProgress = target;
            if (expanded)
                applyOpenHeight();
            else if (m_scrollMode == Internal)
                setFixedHeight(groupLabelHeight());
        }
    } else {
        m_groupProgress = 1;
        applyOpenHeight();
    }
    refreshLayout();
    Q_EMIT sigGroupExpandedChanged(expanded);
}

void ZorFolderTree::onGroupAnimationFinished()
{
    if (m_scrollMode == Internal && !groupCollapsed()) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    updateSizePolicy();
    updateScrollBar();
    updateGeometry();
}

void ZorFolderTree::onPixelRatioChanged()
{
    finishExpandAnimation();
    m_groupAnimation->stop();
    m_groupProgress = groupCollapsed() ? 0 : 1;
    m_heightBeforeCollapse = 0;
    if (m_scrollMode == Internal) {
        if (groupCollapsed()) {
            setFixedHeight(groupLabelHeight());
        } else {
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }
    updateGeometry();
    updateScrollBar();
    updateEditorGeometry();
}

void ZorFolderTree::resizeEvent(QResizeEvent *event)
{
    BaseWidget::resizeEvent(event);
    updateScrollBar();
    updateEditorGeometry();
}

void ZorFolderTree::hideEvent(QHideEvent *event)
{
    resetDrag();
    finishExpandAnimation();
    BaseWidget::hideEvent(event);
}

void ZorFolderTree::wheelEvent(QWheelEvent *event)
{
    if (m_scrollMode == External) {
        event->ignore();
        return;
    }
    if (m_scrollBar->isVisibleTo(this) && m_scrollBar->scrollByWheel(*event)) {
        event->accept();
        return;
    }
    BaseWidget::wheelEvent(event);
}

void ZorFolderTree::setHoveredFolder(const QString &id)
{
    if (id == m_hoveredId)
        return;
    const double current = m_hoveredId.isEmpty() ? 0 : m_hoverStartOpacity + (1 - m_hoverStartOpacity) * m_hoverProgress;
    const double start = id == m_previousHoveredId ? (1 - m_hoverProgress) * m_previousHoverStartOpacity : 0;
    m_previousHoveredId = m_hoveredId;
    m_previousHoverStartOpacity = current;
    m_hoveredId = id;
    m_hoverStartOpacity = start;
    m_hoverAnimation->stop();
    m_hoverProgress = 0;
    if (AnimationEnable() && isVisible()) {
        m_hoverAnimation->setStartValue(0.0);
        m_hoverAnimation->setEndValue(1.0);
        m_hoverAnimation->start();
    } else {
        m_hoverProgress = 1;
        update();
    }
}

void ZorFolderTree::paintEvent(QPaintEvent *event)
{
    const int label = groupLabelHeight();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setClipRect(QRect(0, label, width(), height() - label));

    if (m_groupProgress > 0 && m_rows.isEmpty() && filterActive()) {
        painter.setFont(pixelFont(font(), 13 * PixelRatio()));
        painter.setPen(ColorTheme().muted);
        painter.setOpacity(m_groupProgress);
        painter.drawText(QRectF(0, label, width(), height() - label), Qt::AlignCenter, tr("No matching folders"));
        painter.setOpacity(1);
        painter.setPen(Qt::NoPen);
    }

    if (m_groupProgress > 0 && !m_rows.isEmpty()) {
        const QRect area = event->rect();
        const double scrolled = m_scrollBar->value() - label;
        int first = rowIndexAt(area.top());
        if (first < 0)
            first = area.top() + scrolled < 0 ? 0 : m_rows.size();
        int end = rowIndexAt(area.bottom());
        if (end < 0)
            end = area.bottom() + scrolled < 0 ? 0 : m_rows.size();
        else
            end = qMin(int(m_rows.size()), end + 1);
        const int blockEnd = m_firstAnimatedRow + m_animatedRowCount;
        for (int i = first; i < end; ++i) {
            const bool inBlock = expandAnimating() && i >= m_firstAnimatedRow && i < blockEnd;
            if (inBlock
                && rowRect(i).top() >= label + (m_firstAnimatedRow + m_animatedRowCount * m_expandProgress) * rowHeight()
                                           - m_scrollBar->value()) {
                i = blockEnd - 1;
                continue;
            }
            paintRow(painter, i);
        }
    }

    if (m_dragging) {
        painter.setOpacity(1);
        paintDragIndicators(painter);
    }
}

void ZorFolderTree::paintRow(QPainter &painter, int i)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const Row &row = m_rows.at(i);
    const Node &folder = node(row.id);
    const QRectF rect = rowRect(i);
    const QRectF selection = selectionRect(i);
    const double indent = rowIndent(i);
    const bool editing = row.id == m_editingId;

    painter.save();
    // Within the area below the heading, so that rows scrolled under it stay hidden.
    painter.setClipRect(rect, Qt::IntersectClip);
    double share = 1;
    if (expandAnimating() && i >= m_firstAnimatedRow && i < m_firstAnimatedRow + m_animatedRowCount) {
        painter.setClipRect(QRectF(0, groupLabelHeight() + m_firstAnimatedRow * rowHeight() - m_scrollBar->value(),
                                   width(), m_animatedRowCount * rowHeight() * m_expandProgress),
                            Qt::IntersectClip);
        share = m_expandProgress;
    }
    double opacity = share * m_groupProgress * (folder.enabled ? 1.0 : 0.5);
    if (m_dragging && row.id == m_pressedId)
        opacity *= 0.4;
    painter.setOpacity(opacity);

    // Connector lines; only the levels that fall inside the widget are drawn.
    if (row.depth > 0) {
        painter.setPen(QPen(theme.divider, qMax(1.0, r)));
        const QVector<bool> guides = rowGuides(i);
        for (int k = 0; k < guides.size(); ++k) {
            const double x = (k * kIndent + 8) * r;
            if (x > width())
                break;
            const bool last = k == guides.size() - 1;
            if (guides.at(k))
                painter.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
            else if (last)
                painter.drawLine(QPointF(x, rect.top()), QPointF(x, rect.center().y()));
        }
        painter.setPen(Qt::NoPen);
    }

    double fill = 0;
    QColor fillColor = theme.surfaceQuaternary;
    if (editing)
        fill = 1;
    else if (row.id == m_selectedId)
        fill = m_selectionProgress;
    else if (row.id == m_previousSelectedId)
        fill = 1 - m_selectionProgress;
    else if (row.id == m_hoveredId || row.id == m_previousHoveredId) {
        fillColor = theme.surfaceTertiary;
        fill = row.id == m_hoveredId ? m_hoverStartOpacity + (1 - m_hoverStartOpacity) * m_hoverProgress
                                     : (1 - m_hoverProgress) * m_previousHoverStartOpacity;
    }
    if (fill > 0) {
        painter.setOpacity(opacity * fill);
        painter.setBrush(fillColor);
        painter.drawRoundedRect(selection, 4 * r, 4 * r);
        painter.setOpacity(opacity);
    }
    // The editing box goes under the glyphs, which stay visible while naming.
    if (editing) {
        painter.setBrush(theme.surface);
        painter.drawRoundedRect(selection, 4 * r, 4 * r);
    }

    if (row.hasChildren) {
        const double angle = row.id == m_expandingId ? 90 * m_expandProgress : (isFolderExpanded(row.id) ? 90 : 0);
        const QPointF centre(row.depth * kIndent * r + 2 * r + 6 * r, rect.center().y());
        Internal::fillGlyph(painter, kArrowGlyph, 12 * r, centre, theme.muted, angle);
    }
    Internal::fillGlyph(painter, folder.icon.isNull() ? kFolderGlyph : folder.icon, 18 * r,
                        QPointF(indent + 8 * r + 9 * r, rect.center().y()), theme.foreground);

    if (editing) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.accent, 2 * r));
        painter.drawRoundedRect(QRectF(m_nameEditor->geometry()).adjusted(r, r, -r, -r), 3 * r, 3 * r);
        painter.setPen(Qt::NoPen);
    } else {
        double right = selection.right() - 8 * r;
        if (folder.count != 0) {
            const QFont countFont = pixelFont(font(), 12 * r);
            const QString text = QString::number(folder.count);
            const double advance = QFontMetricsF(countFont).horizontalAdvance(text);
            painter.setFont(countFont);
            painter.setPen(theme.muted);
            painter.drawText(QRectF(right - advance, rect.top(), advance, rect.height()),
                             Qt::AlignRight | Qt::AlignVCenter, text);
            right -= advance + 8 * r;
        }
        const QFont nameFont = pixelFont(font(), 13 * r);
        const QFontMetricsF metrics(nameFont);
        const double x0 = indent + 34 * r;
        const double w = qMax(0.0, right - x0);
        const QString elided = metrics.elidedText(folder.name, Qt::ElideRight, std::floor(w));
        painter.setFont(nameFont);
        painter.setPen(theme.foreground);
        painter.drawText(QRectF(x0, rect.top(), w, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, elided);
        const int match = filterActive() ? folder.name.indexOf(m_filterText, 0, Qt::CaseInsensitive) : -1;
        if (match >= 0 && elided == folder.name) {
            const QString part = folder.name.mid(match, m_filterText.size());
            const double at = x0 + metrics.horizontalAdvance(folder.name.left(match));
            painter.setPen(theme.accent);
            painter.drawText(QRectF(at, rect.top(), metrics.horizontalAdvance(part), rect.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, part);
        }
        painter.setPen(Qt::NoPen);
    }

    if (m_keyboardFocusVisible && hasFocus() && row.id == m_selectedId) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.focus, 2 * r));
        painter.drawRoundedRect(selection.adjusted(r, r, -r, -r), 4 * r, 4 * r);
    }
    painter.restore();
}

void ZorFolderTree::paintDragIndicators(QPainter &painter)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const int target = rowIndex(m_dropTargetId);
    if (target >= 0) {
        const QRectF t = selectionRect(target);
        const QRectF row = rowRect(target);
        if (m_dropPosition == Inside) {
            painter.setBrush(theme.accentSoft);
            painter.setPen(QPen(theme.accent, r));
            painter.drawRoundedRect(t, 4 * r, 4 * r);
        } else if (m_dropPosition == Before || m_dropPosition == After) {
            const double y = m_dropPosition == Before ? row.top() : row.top() + row.height();
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(theme.accent, 2 * r));
            painter.drawLine(QPointF(t.left(), y), QPointF(t.right(), y));
        }
    }

    const QRectF square = deleteTargetRect();
    if (square.width() <= 0)
        return;
    const bool active = m_dropPosition == DeleteTarget;
    QColor fill = theme.danger;
    if (!active) {
        const double a = theme.dangerSoft.alphaF();
        fill = QColor::fromRgbF(theme.surface.redF() * (1 - a) + theme.dangerSoft.redF() * a,
                                theme.surface.greenF() * (1 - a) + theme.dangerSoft.greenF() * a,
                                theme.surface.blueF() * (1 - a) + theme.dangerSoft.blueF() * a, 1);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const double radius = qMin(4 * r, square.width() / 2);
    painter.drawRoundedRect(square, radius, radius);
    const double glyph = qMin(18 * r, square.width() - 2 * r);
    if (glyph > 0)
        Internal::fillGlyph(painter, kDeleteGlyph, glyph, square.center(),
                            active ? theme.dangerForeground : theme.danger);
}

} // namespace ZorWidget2
