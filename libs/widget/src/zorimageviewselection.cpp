// Recognised text laid over the image: hit tests, selection by drag and
// double-click, copying, and the highlight and selection bands.

#include "zorimageview.h"

#include "zorstyletheme.h"
#include "zortranslucency.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QPoint roundedPoint(const QPointF &p)
{
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}

double squaredDistanceToRect(const QPointF &q, const QRectF &r)
{
    double dx = 0;
    if (q.x() < r.left())
        dx = r.left() - q.x();
    else if (q.x() > r.right())
        dx = q.x() - r.right();
    double dy = 0;
    if (q.y() < r.top())
        dy = r.top() - q.y();
    else if (q.y() > r.bottom())
        dy = q.y() - r.bottom();
    return dx * dx + dy * dy;
}

} // namespace

void ZorImageView::setTextSelectable(bool selectable)
{
    if (m_textSelectable == selectable)
        return;
    m_textSelectable = selectable;
    if (selectable) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_MouseTracking);
        viewport()->setAttribute(Qt::WA_MouseTracking);
        return;
    }
    clearTextSelection();
    viewport()->unsetCursor();
    refreshDragCursor(true);
}

void ZorImageView::setTextHighlightEnabled(bool enabled)
{
    if (m_textHighlightEnabled == enabled)
        return;
    m_textHighlightEnabled = enabled;
    if (!enabled)
        m_highlightedRegions.clear();
    viewport()->update();
}

void ZorImageView::setTextSelectionData(const TextSelectionData &data)
{
    clearTextSelection();
    m_highlightedRegions.clear();
    m_selectionData = data;
    viewport()->update();
}

void ZorImageView::clearTextSelectionData()
{
    clearTextSelection();
    m_highlightedRegions.clear();
    m_selectionData.text.clear();
    m_selectionData.regions.clear();
    m_selectionData.lineCount = 0;
    viewport()->update();
}

void ZorImageView::setTextHighlightedCharacters(const QList<int> &indexes)
{
    m_highlightedRegions.clear();
    if (m_textHighlightEnabled) {
        for (int i = 0; i < m_selectionData.regions.size(); ++i) {
            if (indexes.contains(i))
                m_highlightedRegions.append(i);
        }
    }
    viewport()->update();
}

void ZorImageView::clearTextSelection()
{
    const bool hadSelection = m_selectionStart >= 0 || m_selectionEnd >= 0;
    m_selectionStart = -1;
    m_selectionEnd = -1;
    m_pressIndex = -1;
    m_selecting = false;
    if (hadSelection)
        viewport()->update();
}

QString ZorImageView::selectedText() const
{
    const int count = m_selectionData.regions.size();
    if (!hasSelection() || count == 0)
        return QString();
    const int low = std::min(m_selectionStart, m_selectionEnd);
    const int high = std::min(std::max(m_selectionStart, m_selectionEnd), count - 1);
    if (low >= count)
        return QString();
    const int first = m_selectionData.regions.at(low).textIndex;
    if (first < 0)
        return QString();
    const TextSelectionRegion &last = m_selectionData.regions.at(high);
    const int end = last.textEnd >= 0 ? last.textEnd : last.textIndex + 1;
    if (end <= first)
        return QString();
    return m_selectionData.text.mid(first, end - first);
}

void ZorImageView::copySelectedText()
{
    const QString text = selectedText();
    if (text.isEmpty())
        return;
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
    emit sigSelectedTextCopied(text);
}

int ZorImageView::textSelectionCharacterIndexAt(const QPointF &viewportPoint, bool nearest) const
{
    const QList<TextSelectionRegion> &regions = m_selectionData.regions;
    if (!m_textSelectable || regions.isEmpty())
        return -1;
    const QPointF q = mapToScene(roundedPoint(viewportPoint));
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < regions.size(); ++i) {
        const QPolygonF &polygon = regions.at(i).polygon;
        if (polygon.containsPoint(q, Qt::OddEvenFill))
            return i;
        if (nearest) {
            const double d = squaredDistanceToRect(q, polygon.boundingRect());
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
    }
    return nearest ? best : -1;
}

void ZorImageView::mousePressEvent(QMouseEvent *event)
{
    if (m_textSelectable && event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        const int index = textSelectionCharacterIndexAt(event->localPos(), false);
        if (index >= 0) {
            m_pressIndex = index;
            event->accept();
            return;
        }
        clearTextSelection();
    }
    if (event->button() == Qt::MiddleButton && middleButtonToggleEnabled) {
        const QPointF p = roundedPoint(event->localPos());
        if (shouldHandleToggleViewAction(Qt::MiddleButton, p)) {
            handleToggleViewAction(p);
            event->accept();
            return;
        }
    }
    QGraphicsView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && dragMode() == QGraphicsView::ScrollHandDrag) {
        m_dragging = true;
        refreshDragCursor(true);
    }
}

void ZorImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_textSelectable) {
        if ((event->buttons() & Qt::LeftButton) && m_pressIndex >= 0) {
            if (!m_selecting) {
                m_selecting = true;
                m_selectionStart = m_pressIndex;
                m_selectionEnd = m_pressIndex;
                viewport()->update();
            }
            const int index = textSelectionCharacterIndexAt(event->localPos(), true);
            if (index >= 0 && index != m_selectionEnd) {
                m_selectionEnd = index;
                viewport()->update();
            }
            event->accept();
            return;
        }
        if (event->buttons() == Qt::NoButton) {
            if (textSelectionCharacterIndexAt(event->localPos(), false) >= 0) {
                viewport()->setCursor(Qt::IBeamCursor);
            } else {
                viewport()->unsetCursor();
                refreshDragCursor(true);
            }
        }
    }
    QGraphicsView::mouseMoveEvent(event);
}

void ZorImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_textSelectable && event->button() == Qt::LeftButton && m_pressIndex >= 0) {
        const bool dragged = m_selecting;
        m_pressIndex = -1;
        m_selecting = false;
        if (!dragged)
            clearTextSelection();
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && dragMode() == QGraphicsView::ScrollHandDrag) {
        m_dragging = false;
        refreshDragCursor(true);
    }
}

void ZorImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_textSelectable && event->button() == Qt::LeftButton) {
        const int index = textSelectionCharacterIndexAt(event->localPos(), false);
        if (index >= 0) {
            const QList<TextSelectionRegion> &regions = m_selectionData.regions;
            const int block = regions.at(index).blockIndex;
            int low = index;
            int high = index;
            for (int i = 0; i < regions.size(); ++i) {
                if (regions.at(i).blockIndex == block) {
                    low = std::min(low, i);
                    high = std::max(high, i);
                }
            }
            m_selectionStart = low;
            m_selectionEnd = high;
            m_pressIndex = -1;
            m_selecting = false;
            viewport()->update();
            event->accept();
            return;
        }
    }
    if (event->button() == Qt::LeftButton && doubleClickToggleEnabled) {
        const QPointF p = roundedPoint(event->localPos());
        if (shouldHandleToggleViewAction(Qt::LeftButton, p)) {
            handleToggleViewAction(p);
            event->accept();
            return;
        }
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void ZorImageView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && m_textSelectable && !selectedText().isEmpty()) {
        copySelectedText();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void ZorImageView::leaveEvent(QEvent *event)
{
    if (m_textSelectable) {
        viewport()->unsetCursor();
        refreshDragCursor(true);
    }
    QGraphicsView::leaveEvent(event);
}

void ZorImageView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_textSelectable || selectedText().isEmpty()) {
        QGraphicsView::contextMenuEvent(event);
        return;
    }
    QMenu menu;
    ZorWidget::PrepareThemedMenu(&menu, false);
    QAction *copy = menu.addAction(tr("Copy"));
    if (menu.exec(event->globalPos()) == copy)
        copySelectedText();
    event->accept();
}

void ZorImageView::paintRegionBands(QPainter *painter, const QList<int> &indexes) const
{
    const QList<TextSelectionRegion> &regions = m_selectionData.regions;
    bool active = false;
    QRectF bandRect;
    QTransform bandTransform;
    int bandLine = -1;
    int previous = -2;
    auto flush = [&] {
        if (active && !bandRect.isEmpty())
            painter->drawPolygon(bandTransform.map(QPolygonF(bandRect)));
        active = false;
    };
    for (int index : indexes) {
        if (index < 0 || index >= regions.size())
            continue;
        const TextSelectionRegion &region = regions.at(index);
        if (region.lineIndex < 0 || region.rect.width() <= 0 || region.rect.height() <= 0) {
            flush();
            if (!region.polygon.isEmpty())
                painter->drawPolygon(region.polygon);
        } else if (active && index == previous + 1 && region.lineIndex == bandLine) {
            // One band per run of a line: no darker seams where boxes overlap.
            bandRect = bandRect.united(region.rect);
        } else {
            flush();
            bandRect = region.rect;
            bandTransform = region.transform;
            bandLine = region.lineIndex;
            active = true;
        }
        previous = index;
    }
    flush();
}

void ZorImageView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawForeground(painter, rect);
    if (!painter || (!m_textSelectable && !m_textHighlightEnabled))
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    if (m_textHighlightEnabled) {
        painter->setBrush(QColor(255, 196, 0, 110));
        paintRegionBands(painter, m_highlightedRegions);
    }
    if (hasSelection()) {
        painter->setBrush(QColor(22, 131, 255, 80));
        const int low = std::min(m_selectionStart, m_selectionEnd);
        const int high = std::min(std::max(m_selectionStart, m_selectionEnd), m_selectionData.regions.size() - 1);
        QList<int> indexes;
        for (int i = low; i <= high; ++i)
            indexes.append(i);
        paintRegionBands(painter, indexes);
    }
    painter->restore();
}
