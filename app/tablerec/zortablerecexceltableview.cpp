#include "zortablerecexceltableview.h"

#include <zorstyletheme.h>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

const QColor kFrameColour(QStringLiteral("#21a366"));
const QColor kBeyondTable(QStringLiteral("#ffffff"));

bool darkTheme()
{
    return ZorStyleTheme::instance()->themeMode == ZorStyleTheme::Dark;
}

// A band moved inside the viewport along its thin side, keeping its size.
QRect keepInside(QRect band, const QRect &viewport, bool horizontal)
{
    if (horizontal) {
        if (band.top() < viewport.top())
            band.moveTop(viewport.top());
        if (band.bottom() > viewport.bottom())
            band.moveBottom(viewport.bottom());
    } else {
        if (band.left() < viewport.left())
            band.moveLeft(viewport.left());
        if (band.right() > viewport.right())
            band.moveRight(viewport.right());
    }
    return band.intersected(viewport);
}

} // namespace

ZorTableRecExcelTableView::ZorTableRecExcelTableView(QWidget *parent)
    : QTableView(parent)
{
}

void ZorTableRecExcelTableView::setSelectionAnchorIndex(const QModelIndex &index)
{
    if (QModelIndex(m_anchorIndex) == index)
        return;
    m_anchorIndex = index;
    viewport()->update();
}

QItemSelectionRange ZorTableRecExcelTableView::rectangularSelectionRange() const
{
    if (!model() || !selectionModel() || selectionModel()->selection().isEmpty())
        return {};
    int top = model()->rowCount();
    int left = model()->columnCount();
    int bottom = -1;
    int right = -1;
    qint64 total = 0;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        if (!range.isValid() || range.model() != model())
            continue;
        top = std::min(top, range.top());
        left = std::min(left, range.left());
        bottom = std::max(bottom, range.bottom());
        right = std::max(right, range.right());
        total += qint64(range.height()) * range.width();
    }
    if (bottom < top || right < left || qint64(right - left + 1) * (bottom - top + 1) != total)
        return {};
    return QItemSelectionRange(model()->index(top, left), model()->index(bottom, right));
}

void ZorTableRecExcelTableView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo)) {
        emit sigUndoRequested();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        emit sigRedoRequested();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Delete) {
        emit sigClearCellsRequested(false);
        return;
    }
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Backspace) {
        emit sigClearCellsRequested(true);
        return;
    }
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_Minus) {
        emit sigDeleteSelectedRowsOrColumnsRequested();
        return;
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_Z) {
        emit sigRedoRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ZorTableRecExcelTableView::selectForRightClick(const QModelIndex &index)
{
    if (selectionModel() && index.isValid() && !selectionModel()->isSelected(index))
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (index.isValid())
        setSelectionAnchorIndex(index);
}

void ZorTableRecExcelTableView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (event->button() == Qt::RightButton) {
        selectForRightClick(index);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton)
        setSelectionAnchorIndex(index);
    QTableView::mousePressEvent(event);
}

void ZorTableRecExcelTableView::contextMenuEvent(QContextMenuEvent *event)
{
    selectForRightClick(indexAt(event->pos()));
    if (selectionModel() && !selectionModel()->selection().isEmpty()) {
        emit sigCopyContextMenuRequested(event->globalPos());
        event->accept();
        return;
    }
    QTableView::contextMenuEvent(event);
}

void ZorTableRecExcelTableView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QTableView::wheelEvent(event);
        return;
    }
    int delta = event->angleDelta().y();
    if (delta == 0)
        delta = event->pixelDelta().y();
    if (delta != 0) {
        const QPoint global = event->globalPosition().toPoint();
        const QPoint local = viewport() ? viewport()->mapFromGlobal(global) : event->position().toPoint();
        emit sigZoomRequested(delta > 0 ? 1.15 : 1.0 / 1.15, local);
    }
    event->accept();
}

QRect ZorTableRecExcelTableView::rangeRect(const QItemSelectionRange &range) const
{
    const QRect first = visualRect(range.topLeft());
    const QRect last = visualRect(range.bottomRight());
    if (!first.isValid() || !last.isValid())
        return {};
    QRect rect = first.united(last);
    rect.setRight(rect.right() - 1);
    rect.setBottom(rect.bottom() - 1);
    return rect;
}

QList<QRect> ZorTableRecExcelTableView::selectionFrameBands(const QRect &r, const QRect &viewport)
{
    QList<QRect> bands;
    if (!r.isValid())
        return bands;
    const int t = r.width() >= 2 && r.height() >= 2 ? 2 : 1;
    const int h = t / 2;
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    const QRect top(QPoint(x1 - h, y1 - h), QPoint(x2 + t - h, y1 - h + t - 1));
    const QRect bottom(QPoint(x1 - h, y2 - t + h + 1), QPoint(x2 + t - h, y2 + h));
    const QRect left(QPoint(x1 - h, y1 - h), QPoint(x1 - h + t - 1, y2 + t - h));
    const QRect right(QPoint(x2 - t + h + 1, y1 - h), QPoint(x2 + h, y2 + t - h));
    for (const QRect &band : {keepInside(top, viewport, true), keepInside(bottom, viewport, true),
                              keepInside(left, viewport, false), keepInside(right, viewport, false)}) {
        if (!band.isEmpty())
            bands.append(band);
    }
    return bands;
}

void ZorTableRecExcelTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!model())
        return;
    QPainter painter(viewport());
    painter.setPen(Qt::NoPen);
    int rightEdge = -1;
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (!isColumnHidden(c) && columnWidth(c) > 0)
            rightEdge = std::max(rightEdge, columnViewportPosition(c) + columnWidth(c) - 1);
    }
    int bottomEdge = -1;
    for (int r = 0; r < model()->rowCount(); ++r) {
        if (!isRowHidden(r) && rowHeight(r) > 0)
            bottomEdge = std::max(bottomEdge, rowViewportPosition(r) + rowHeight(r) - 1);
    }
    const QRect area = viewport()->rect();
    painter.setBrush(kBeyondTable);
    if (rightEdge < area.right())
        painter.drawRect(QRect(QPoint(rightEdge + 1, 0), QPoint(area.right(), area.bottom())));
    if (bottomEdge < area.bottom())
        painter.drawRect(QRect(QPoint(0, bottomEdge + 1), QPoint(area.right(), area.bottom())));

    if (!selectionModel() || selectionModel()->selection().isEmpty())
        return;
    QList<QItemSelectionRange> ranges;
    const QItemSelectionRange rectangle = rectangularSelectionRange();
    if (rectangle.isValid())
        ranges.append(rectangle);
    else
        ranges = selectionModel()->selection();
    painter.setBrush(kFrameColour);
    for (const QItemSelectionRange &range : ranges) {
        for (const QRect &band : selectionFrameBands(rangeRect(range), area))
            painter.drawRect(band);
    }
}

void ZorTableRecExcelTableView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (!selectionModel())
        return;
    if (selectionModel()->selection().isEmpty())
        m_anchorIndex = QModelIndex();
    else if (!m_anchorIndex.isValid() || !selectionModel()->isSelected(m_anchorIndex))
        m_anchorIndex = currentIndex();
    viewport()->update();
}

void ZorTableRecExcelTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!m_anchorIndex.isValid())
        m_anchorIndex = current;
    viewport()->update();
}

ZorTableRecExcelHeaderView::ZorTableRecExcelHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setHighlightSections(true);
    setSectionsClickable(true);
    setDefaultAlignment(Qt::AlignCenter);
}

QTableView *ZorTableRecExcelHeaderView::tableView() const
{
    return qobject_cast<QTableView *>(parentWidget());
}

int ZorTableRecExcelHeaderView::sectionAtPointer(const QPoint &pos) const
{
    return logicalIndexAt(orientation() == Qt::Horizontal ? pos.x() : pos.y());
}

void ZorTableRecExcelHeaderView::selectSectionRange(int first, int last)
{
    QTableView *view = tableView();
    if (first < 0 || last < 0 || !view || !view->model() || !view->selectionModel())
        return;
    QAbstractItemModel *m = view->model();
    const int rows = m->rowCount();
    const int columns = m->columnCount();
    if (rows <= 0 || columns <= 0)
        return;
    const bool horizontal = orientation() == Qt::Horizontal;
    const int count = horizontal ? columns : rows;
    const int lo = std::clamp(std::min(first, last), 0, count - 1);
    const int hi = std::clamp(std::max(first, last), 0, count - 1);
    const QModelIndex topLeft = horizontal ? m->index(0, lo) : m->index(lo, 0);
    const QModelIndex bottomRight = horizontal ? m->index(rows - 1, hi) : m->index(hi, columns - 1);
    const QModelIndex anchor = horizontal ? m->index(0, first) : m->index(first, 0);
    if (auto *grid = qobject_cast<ZorTableRecExcelTableView *>(view))
        grid->setSelectionAnchorIndex(anchor);
    view->selectionModel()->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
    view->selectionModel()->setCurrentIndex(anchor, QItemSelectionModel::NoUpdate);
    view->viewport()->update();
    viewport()->update();
}

bool ZorTableRecExcelHeaderView::sectionSelected(int section) const
{
    QTableView *view = tableView();
    if (!view || !view->selectionModel())
        return false;
    for (const QItemSelectionRange &range : view->selectionModel()->selection()) {
        const bool inside = orientation() == Qt::Horizontal ? section >= range.left() && section <= range.right()
                                                            : section >= range.top() && section <= range.bottom();
        if (inside)
            return true;
    }
    return false;
}

bool ZorTableRecExcelHeaderView::sectionCurrent(int section) const
{
    QTableView *view = tableView();
    if (!view || !view->selectionModel())
        return false;
    const QModelIndex current = view->selectionModel()->currentIndex();
    return current.isValid() && (orientation() == Qt::Horizontal ? current.column() : current.row()) == section;
}

void ZorTableRecExcelHeaderView::mousePressEvent(QMouseEvent *event)
{
    const int section = sectionAtPointer(event->pos());
    if (event->button() == Qt::LeftButton && section >= 0) {
        m_pressedSection = section;
        selectSectionRange(section, section);
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void ZorTableRecExcelHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && m_pressedSection >= 0) {
        const int section = sectionAtPointer(event->pos());
        if (section >= 0) {
            selectSectionRange(m_pressedSection, section);
            event->accept();
            return;
        }
    }
    QHeaderView::mouseMoveEvent(event);
}

void ZorTableRecExcelHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressedSection >= 0) {
        m_pressedSection = -1;
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void ZorTableRecExcelHeaderView::contextMenuEvent(QContextMenuEvent *event)
{
    const int section = sectionAtPointer(event->pos());
    if (section < 0) {
        QHeaderView::contextMenuEvent(event);
        return;
    }
    if (!sectionSelected(section))
        selectSectionRange(section, section);
    emit sigContextMenuRequested(event->globalPos());
    event->accept();
}

void ZorTableRecExcelHeaderView::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    int end = 0;
    for (int i = 0; i < count(); ++i) {
        if (!isSectionHidden(i))
            end = std::max(end, sectionViewportPosition(i) + sectionSize(i));
    }
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    const QColor normal(darkTheme() ? QStringLiteral("#111111") : QStringLiteral("#f3f3f3"));
    if (orientation() == Qt::Horizontal && end <= area.right())
        painter.fillRect(QRect(QPoint(end, 0), QPoint(area.right(), area.bottom())), normal);
    else if (orientation() == Qt::Vertical && end <= area.bottom())
        painter.fillRect(QRect(QPoint(0, end), QPoint(area.right(), area.bottom())), normal);
}

void ZorTableRecExcelHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!painter || !rect.isValid() || !model())
        return;
    const bool dark = darkTheme();
    const bool current = sectionCurrent(logicalIndex);
    const bool selected = !current && sectionSelected(logicalIndex);
    QColor background(dark ? "#111111" : "#f3f3f3");
    QColor label(dark ? "#ffffff" : "#444444");
    if (current) {
        background = QColor(dark ? "#666666" : "#d0d0d0");
        label = QColor(dark ? "#ffffff" : "#107c41");
    } else if (selected) {
        background = QColor(dark ? "#666666" : "#e0e0e0");
        label = QColor(dark ? "#ffffff" : "#107c41");
    }
    painter->save();
    painter->fillRect(rect, background);
    painter->setPen(QColor(dark ? "#4a4a4a" : "#d0d7de"));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->setPen(label);
    painter->drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                      model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString());
    painter->restore();
}
