// The folder tree's interaction: inline naming, the add, rename and remove
// commands, keys, the mouse and dragging folders to move or delete them.

#include "zw2foldertree.h"

#include "zw2foldertreeparts.h"
#include "zw2singlerowinput.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QUuid>

namespace ZorWidget2 {

namespace {

constexpr double kDragDistance = 4;
constexpr double kBeforeZone = 8;
constexpr double kAfterZone = 24;

} // namespace

void ZorFolderTree::triggerAddFolder()
{
    if (!isEnabled())
        return;
    if (m_groupLabelVisible && !m_sectionLabel->isExpanded())
        setGroupExpanded(true);
    clearSearch();
    QString parentId;
    QString beforeId;
    if (m_folders.contains(m_selectedId)) {
        parentId = node(m_selectedId).parentId;
        const QStringList &list = *siblings(parentId);
        const int at = list.indexOf(m_selectedId);
        if (at >= 0 && at + 1 < list.size())
            beforeId = list.at(at + 1);
    }
    Folder created;
    created.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    created.parentId = parentId;
    created.name = tr("New folder");
    if (!addFolder(created, beforeId))
        return;
    setSelectedFolder(created.id);
    m_previousSelectedId.clear();
    startEditing(created.id, true);
}

bool ZorFolderTree::beginRenameSelectedFolder()
{
    if (!isEnabled() || groupCollapsed() || !m_folders.contains(m_selectedId) || !node(m_selectedId).enabled)
        return false;
    startEditing(m_selectedId, false);
    return true;
}

void ZorFolderTree::triggerRemoveSelectedFolder()
{
    if (!isEnabled() || m_selectedId.isEmpty())
        return;
    const QString id = m_selectedId;
    if (removeFolder(id))
        Q_EMIT sigFolderRemoved(id);
}

void ZorFolderTree::startEditing(const QString &id, bool newFolder)
{
    if (!m_editingId.isEmpty())
        finishEditing(true);
    m_editingId = id;
    m_editingNewFolder = newFolder;
    ensureRowVisible(id);
    m_nameEditor->setText(node(id).name);
    updateEditorGeometry();
    m_nameEditor->show();
    m_nameEditor->raise();
    m_nameEditor->setFocus(Qt::OtherFocusReason);
    m_nameEditor->selectAll();
    update();
}

void ZorFolderTree::finishEditing(bool commit)
{
    if (m_editingId.isEmpty() || m_finishingEdit)
        return;
    m_finishingEdit = true;
    const QString id = m_editingId;
    const bool newFolder = m_editingNewFolder;
    const QString text = m_nameEditor->text().trimmed();
    m_editingId.clear();
    m_editingNewFolder = false;
    m_nameEditor->hide();
    if (newFolder) {
        if (commit) {
            renameFolder(id, text.isEmpty() ? tr("New folder") : text);
            setSelectedFolder(id);
            Q_EMIT sigFolderAdded(id);
        } else {
            removeFolder(id);
        }
    } else if (commit && !text.isEmpty() && text != node(id).name) {
        renameFolder(id, text);
        Q_EMIT sigFolderRenamed(id);
    }
    setFocus(Qt::OtherFocusReason);
    m_finishingEdit = false;
    update();
}

void ZorFolderTree::commitAfterFocusLoss()
{
    if (m_editingId.isEmpty() || m_nameEditor->hasFocus())
        return;
    const QWidget *proxy = m_nameEditor->focusProxy();
    if (proxy && proxy->hasFocus())
        return;
    finishEditing(true);
}

void ZorFolderTree::updateEditorGeometry()
{
    if (m_editingId.isEmpty())
        return;
    const int row = rowIndex(m_editingId);
    if (row < 0 || groupCollapsed()) {
        m_nameEditor->hide();
        return;
    }
    const double r = PixelRatio();
    const QRectF rect = rowRect(row);
    const double indent = rowIndent(row);
    const double left = indent + 34 * r;
    m_nameEditor->setGeometry(qRound(left), qRound(rect.top() + 2 * r),
                              qMax(1, qRound(indent + qMax(0.0, rect.width() - indent) - left - 8 * r)),
                              qRound(rect.height() - 4 * r));
}

bool ZorFolderTree::eventFilter(QObject *watched, QEvent *event)
{
    const bool editor = watched == m_nameEditor || watched == m_nameEditor->focusProxy();
    if (editor && event->type() == QEvent::KeyPress && !m_editingId.isEmpty()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_nameEditor->isComposing()) {
            finishEditing(true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            finishEditing(false);
            return true;
        }
    }
    return BaseWidget::eventFilter(watched, event);
}

void ZorFolderTree::selectRowStep(int step)
{
    const int from = rowIndex(m_selectedId);
    if (from < 0 && step < 0)
        return;
    for (int i = from < 0 ? 0 : from + step; i >= 0 && i < m_rows.size(); i += step) {
        if (node(m_rows.at(i).id).enabled) {
            setSelectedFolder(m_rows.at(i).id);
            return;
        }
    }
}

void ZorFolderTree::keyPressEvent(QKeyEvent *event)
{
    if (m_dragging && event->key() == Qt::Key_Escape) {
        resetDrag();
        event->accept();
        return;
    }
    if (!isEnabled() || groupCollapsed() || !m_editingId.isEmpty()) {
        BaseWidget::keyPressEvent(event);
        return;
    }
    const int row = rowIndex(m_selectedId);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        beginRenameSelectedFolder();
        break;
    case Qt::Key_Insert:
        triggerAddFolder();
        break;
    case Qt::Key_Delete:
        triggerRemoveSelectedFolder();
        break;
    case Qt::Key_Up:
        selectRowStep(-1);
        break;
    case Qt::Key_Down:
        selectRowStep(1);
        break;
    case Qt::Key_Right:
        if (row < 0) {
            BaseWidget::keyPressEvent(event);
            return;
        }
        if (isFolderExpanded(m_selectedId)) {
            if (row + 1 < m_rows.size() && m_rows.at(row + 1).depth > m_rows.at(row).depth)
                setSelectedFolder(m_rows.at(row + 1).id);
        } else {
            setFolderExpanded(m_selectedId, true);
        }
        break;
    case Qt::Key_Left:
        if (row < 0) {
            BaseWidget::keyPressEvent(event);
            return;
        }
        if (isFolderExpanded(m_selectedId))
            setFolderExpanded(m_selectedId, false);
        else
            setSelectedFolder(node(m_selectedId).parentId);
        break;
    default:
        BaseWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ZorFolderTree::focusInEvent(QFocusEvent *event)
{
    BaseWidget::focusInEvent(event);
    m_keyboardFocusVisible = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

void ZorFolderTree::focusOutEvent(QFocusEvent *event)
{
    BaseWidget::focusOutEvent(event);
    m_keyboardFocusVisible = false;
    update();
}

void ZorFolderTree::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        BaseWidget::mousePressEvent(event);
        return;
    }
    const QPoint position = event->localPos().toPoint();
    m_keyboardFocusVisible = false;
    update();
    if (expandAnimating()) {
        const int expanding = m_firstAnimatedRow - 1;
        if (position.y() >= rowRect(expanding).bottom())
            rebuildRows();
    }
    const int row = rowAt(position);
    if (row < 0) {
        setSelectedFolder(QString());
        return;
    }
    const QString id = m_rows.at(row).id;
    if (!node(id).enabled)
        return;
    if (isDisclosureHit(row, position)) {
        setFolderExpanded(id, !isFolderExpanded(id));
        return;
    }
    setFocus(Qt::MouseFocusReason);
    setSelectedFolder(id);
    m_pressedId = id;
    m_pressPosition = position;
    event->accept();
}

void ZorFolderTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        BaseWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint position = event->localPos().toPoint();
    const int row = rowAt(position);
    event->accept();
    if (row < 0 || !node(m_rows.at(row).id).enabled)
        return;
    const QString id = m_rows.at(row).id;
    if (isDisclosureHit(row, position)) {
        setFolderExpanded(id, !isFolderExpanded(id));
        return;
    }
    m_keyboardFocusVisible = false;
    resetDrag();
    setFocus(Qt::MouseFocusReason);
    setSelectedFolder(id);
    if (m_rows.at(row).hasChildren)
        setFolderExpanded(id, !isFolderExpanded(id));
}

void ZorFolderTree::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->localPos().toPoint();
    if (!m_pressedId.isEmpty() && !(event->buttons() & Qt::LeftButton))
        resetDrag();
    if (!m_pressedId.isEmpty() && !m_dragging) {
        const QPoint moved = position - m_pressPosition;
        if (qAbs(moved.x()) + qAbs(moved.y()) >= kDragDistance * PixelRatio()) {
            m_dragging = true;
            const Node &dragged = node(m_pressedId);
            m_dragPreview->setFolder(dragged.name, dragged.icon);
        }
    }
    if (m_dragging) {
        m_dragPreview->showAt(mapToGlobal(position));
        updateDropTarget(position);
        return;
    }
    const int row = rowAt(position);
    QString hovered;
    if (row >= 0 && !isDisclosureHit(row, position) && node(m_rows.at(row).id).enabled)
        hovered = m_rows.at(row).id;
    setHoveredFolder(hovered);
}

void ZorFolderTree::leaveEvent(QEvent *event)
{
    if (!m_dragging)
        setHoveredFolder(QString());
    BaseWidget::leaveEvent(event);
}

void ZorFolderTree::updateDropTarget(const QPoint &point)
{
    m_dropTargetId.clear();
    m_dropPosition = NoDrop;
    if (deleteTargetRect().contains(point)) {
        m_dropPosition = DeleteTarget;
        update();
        return;
    }
    const int row = rowAt(point);
    const QString id = row >= 0 ? m_rows.at(row).id : QString();
    if (row >= 0 && id != m_pressedId && !isDescendantOf(id, m_pressedId) && node(id).enabled) {
        const double r = PixelRatio();
        const double offset = point.y() - rowRect(row).top();
        const DropPosition position = offset < kBeforeZone * r ? Before : (offset > kAfterZone * r ? After : Inside);
        const bool allowed = m_hierarchyChangesAllowed
                             || (position != Inside && node(id).parentId == node(m_pressedId).parentId);
        if (allowed) {
            m_dropTargetId = id;
            m_dropPosition = position;
        }
    }
    update();
}

void ZorFolderTree::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        resetDrag();
        BaseWidget::mouseReleaseEvent(event);
        return;
    }
    updateDropTarget(event->localPos().toPoint());
    const QString source = m_pressedId;
    const QString target = m_dropTargetId;
    const DropPosition position = m_dropPosition;
    resetDrag();
    event->accept();
    if (position == DeleteTarget) {
        if (removeFolder(source))
            Q_EMIT sigFolderRemoved(source);
        return;
    }
    if (target.isEmpty() || position == NoDrop)
        return;
    QString parentId = target;
    QString beforeId;
    if (position != Inside) {
        parentId = node(target).parentId;
        beforeId = target;
        if (position == After) {
            const QStringList &list = *siblings(parentId);
            const int at = list.indexOf(target);
            beforeId = at + 1 < list.size() ? list.at(at + 1) : QString();
        }
    }
    if (moveFolder(source, parentId, beforeId)) {
        Q_EMIT sigFolderMoved(source, parentId);
        Q_EMIT sigFolderMovedDetailed(source, parentId, beforeId);
    }
}

void ZorFolderTree::resetDrag()
{
    m_dragPreview->hide();
    m_pressedId.clear();
    m_dropTargetId.clear();
    m_dropPosition = NoDrop;
    m_dragging = false;
    update();
}

} // namespace ZorWidget2
