// The folder tree's model: the folder map, selection, expansion, the name
// filter and the list of visible rows. Hierarchies are walked with explicit
// stacks, so a host's chain of any depth cannot exhaust the call stack.

#include "zw2foldertree.h"

#include "zw2foldertreeparts.h"
#include "zw2scrollbar.h"
#include "zw2singlerowinput.h"

#include <QDebug>
#include <QTimer>
#include <QVariantAnimation>

namespace ZorWidget2 {

ZorFolderTree::ZorFolderTree(QWidget *parent)
    : BaseWidget(parent),
      m_scrollBar(new ScrollBar(Qt::Vertical, this)),
      m_nameEditor(new SingleRowInput(this)),
      m_dragPreview(new ZorFolderDragPreview(this)),
      m_sectionLabel(new ZorFolderTreeSectionLabel(this)),
      m_hoverAnimation(new QVariantAnimation(this)),
      m_selectionAnimation(new QVariantAnimation(this)),
      m_groupAnimation(new QVariantAnimation(this)),
      m_expandAnimation(new QVariantAnimation(this))
{
    setAccessibleName(tr("Folder tree"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    m_scrollBar->hide();
    m_sectionLabel->hide();
    connect(m_sectionLabel, &ZorFolderTreeSectionLabel::sigExpandedChanged, this, &ZorFolderTree::setGroupExpanded);
    connect(m_sectionLabel, &ZorFolderTreeSectionLabel::sigAddRequested, this, &ZorFolderTree::triggerAddFolder);
    connect(m_scrollBar, &ScrollBar::sigValueChanged, this, [this] {
        updateEditorGeometry();
        update();
    });

    m_nameEditor->setEmbedded(true);
    m_nameEditor->setInputAccessibleName(tr("Folder name"));
    m_nameEditor->hide();
    m_nameEditor->installEventFilter(this);
    if (QWidget *proxy = m_nameEditor->focusProxy())
        proxy->installEventFilter(this);
    connect(m_nameEditor, &SingleRowInput::sigReturnPressed, this, [this] { finishEditing(true); });
    connect(m_nameEditor, &SingleRowInput::sigFocusChanged, this, [this](bool focused) {
        if (!focused && !m_editingId.isEmpty())
            QTimer::singleShot(0, this, &ZorFolderTree::commitAfterFocusLoss);
    });

    for (QVariantAnimation *animation : {m_hoverAnimation, m_selectionAnimation}) {
        animation->setDuration(120);
        animation->setEasingCurve(QEasingCurve::OutCubic);
    }
    for (QVariantAnimation *animation : {m_groupAnimation, m_expandAnimation}) {
        animation->setDuration(180);
        animation->setEasingCurve(QEasingCurve::OutCubic);
    }
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverProgress = value.toDouble();
        update();
    });
    connect(m_hoverAnimation, &QVariantAnimation::finished, this, [this] { m_previousHoveredId.clear(); });
    connect(m_selectionAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_selectionProgress = value.toDouble();
        update();
    });
    connect(m_selectionAnimation, &QVariantAnimation::finished, this, [this] { m_previousSelectedId.clear(); });
    connect(m_groupAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_groupProgress = value.toDouble();
        updateScrollBar();
        updateGeometry();
        update();
    });
    connect(m_groupAnimation, &QVariantAnimation::finished, this, &ZorFolderTree::onGroupAnimationFinished);
    connect(m_expandAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_expandProgress = value.toDouble();
        updateScrollBar();
        updateEditorGeometry();
        updateGeometry();
        update();
    });
    connect(m_expandAnimation, &QVariantAnimation::finished, this, [this] {
        m_expandingId.clear();
        rebuildRows();
    });
}

ZorFolderTree::~ZorFolderTree() = default;

const ZorFolderTree::Node &ZorFolderTree::node(const QString &id) const
{
    static const Node absent;
    const auto it = m_folders.constFind(id);
    return it == m_folders.constEnd() ? absent : *it;
}

QStringList *ZorFolderTree::siblings(const QString &parentId)
{
    if (parentId.isEmpty())
        return &m_topLevelIds;
    const auto it = m_folders.find(parentId);
    return it == m_folders.end() ? nullptr : &it->childIds;
}

const QStringList *ZorFolderTree::siblings(const QString &parentId) const
{
    if (parentId.isEmpty())
        return &m_topLevelIds;
    const auto it = m_folders.constFind(parentId);
    return it == m_folders.constEnd() ? nullptr : &it->childIds;
}

bool ZorFolderTree::setFolders(const QVector<Folder> &folders)
{
    QHash<QString, Node> map;
    map.reserve(folders.size());
    for (const Folder &f : folders) {
        const QString name = f.name.trimmed();
        if (f.id.isEmpty() || name.isEmpty() || map.contains(f.id)) {
            qWarning("[ZorFolderTree::setFolders] Invalid or duplicate folder");
            return false;
        }
        Node stored{f, {}};
        stored.name = name;
        map.insert(f.id, stored);
    }
    QStringList topLevel;
    for (const Folder &f : folders) {
        if (f.parentId.isEmpty()) {
            topLevel.append(f.id);
            continue;
        }
        const auto parent = map.find(f.parentId);
        if (parent == map.end()) {
            qWarning("[ZorFolderTree::setFolders] Parent not found");
            return false;
        }
        parent->childIds.append(f.id);
    }
    // Walks upward from every folder; chains already known to reach the top
    // are not walked again, so the check is linear in the number of folders.
    QSet<QString> proven;
    for (const Folder &f : folders) {
        QSet<QString> seen;
        QString current = f.id;
        while (!current.isEmpty() && !proven.contains(current)) {
            if (seen.contains(current)) {
                qWarning("[ZorFolderTree::setFolders] Folder cycle detected");
                return false;
            }
            seen.insert(current);
            current = map.value(current).parentId;
        }
        proven.unite(seen);
    }

    replaceFolders(std::move(map), topLevel);
    m_scrollBar->setValue(0);
    return true;
}

void ZorFolderTree::replaceFolders(QHash<QString, Node> folders, const QStringList &topLevelIds)
{
    finishEditing(false);
    m_folders = std::move(folders);
    m_topLevelIds = topLevelIds;
    m_selectedId.clear();
    m_previousSelectedId.clear();
    m_filterText.clear();
    m_filterCollapsedIds.clear();
    m_savedExpansion.clear();
    rebuildRows();
}

bool ZorFolderTree::addFolder(const Folder &folder, const QString &beforeId)
{
    const QString name = folder.name.trimmed();
    if (folder.id.isEmpty() || name.isEmpty() || m_folders.contains(folder.id)) {
        qWarning("[ZorFolderTree::addFolder] Invalid or duplicate folder ID/name");
        return false;
    }
    QStringList *list = siblings(folder.parentId);
    if (!list || (!beforeId.isEmpty() && !list->contains(beforeId))) {
        qWarning("[ZorFolderTree::addFolder] Invalid parent or insertion target");
        return false;
    }
    if (beforeId.isEmpty())
        list->append(folder.id);
    else
        list->insert(list->indexOf(beforeId), folder.id);
    Node stored{folder, {}};
    stored.name = name;
    m_folders.insert(folder.id, stored);
    rebuildRows();
    return true;
}

bool ZorFolderTree::renameFolder(const QString &id, const QString &name)
{
    const QString trimmed = name.trimmed();
    const auto it = m_folders.find(id);
    if (it == m_folders.end() || trimmed.isEmpty()) {
        qWarning("[ZorFolderTree::renameFolder] Invalid folder or name");
        return false;
    }
    it->name = trimmed;
    rebuildRows();
    return true;
}

bool ZorFolderTree::moveFolder(const QString &id, const QString &newParentId, const QString &beforeId)
{
    if (!m_folders.contains(id) || id == newParentId
        || (!newParentId.isEmpty() && (!m_folders.contains(newParentId) || isDescendantOf(newParentId, id)))) {
        qWarning("[ZorFolderTree::moveFolder] Invalid folder relationship");
        return false;
    }
    const QString oldParentId = node(id).parentId;
    if (!m_hierarchyChangesAllowed && newParentId != oldParentId) {
        qWarning("[ZorFolderTree::moveFolder] Hierarchy changes are disabled");
        return false;
    }
    const QStringList *target = siblings(newParentId);
    if (!target || (!beforeId.isEmpty() && beforeId != id && !target->contains(beforeId))) {
        qWarning("[ZorFolderTree::moveFolder] Invalid insertion target");
        return false;
    }
    if (beforeId == id)
        return true;
    if (QStringList *old = siblings(oldParentId))
        old->removeAll(id);
    QStringList *list = siblings(newParentId);
    if (beforeId.isEmpty())
        list->append(id);
    else
        list->insert(list->indexOf(beforeId), id);
    m_folders[id].parentId = newParentId;
    if (!newParentId.isEmpty())
        m_folders[newParentId].expanded = true;
    rebuildRows();
    ensureRowVisible(id);
    return true;
}

bool ZorFolderTree::removeFolder(const QString &id)
{
    if (!m_folders.contains(id))
        return false;
    if (QStringList *list = siblings(node(id).parentId))
        list->removeAll(id);
    if (!m_selectedId.isEmpty() && (m_selectedId == id || isDescendantOf(m_selectedId, id))) {
        m_selectionAnimation->stop();
        m_selectedId.clear();
        m_previousSelectedId.clear();
        Q_EMIT sigFolderSelected(QString());
    }
    if (!m_editingId.isEmpty() && (m_editingId == id || isDescendantOf(m_editingId, id))) {
        m_editingId.clear();
        m_editingNewFolder = false;
        m_nameEditor->hide();
    }
    removeSubtree(id);
    m_filterCollapsedIds.remove(id);
    rebuildRows();
    return true;
}

void ZorFolderTree::removeSubtree(const QString &id)
{
    QStringList pending{id};
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        const auto it = m_folders.find(current);
        if (it == m_folders.end())
            continue;
        pending.append(it->childIds);
        m_folders.erase(it);
    }
}

void ZorFolderTree::clear()
{
    replaceFolders({}, {});
}

bool ZorFolderTree::containsFolder(const QString &id) const
{
    return m_folders.contains(id);
}

ZorFolderTree::Folder ZorFolderTree::folder(const QString &id) const
{
    return node(id);
}

QStringList ZorFolderTree::childIds(const QString &parentId) const
{
    const QStringList *list = siblings(parentId);
    return list ? *list : QStringList();
}

void ZorFolderTree::setFolderCount(const QString &id, int count)
{
    const auto it = m_folders.find(id);
    if (it == m_folders.end())
        return;
    it->count = count;
    update();
}

void ZorFolderTree::setFolderEnabled(const QString &id, bool enabled)
{
    const auto it = m_folders.find(id);
    if (it == m_folders.end() || it->enabled == enabled)
        return;
    it->enabled = enabled;
    if (!enabled && id == m_selectedId)
        setSelectedFolder(QString());
    if (!enabled && id == m_editingId)
        finishEditing(false);
    update();
}

bool ZorFolderTree::isDescendantOf(const QString &id, const QString &ancestorId) const
{
    auto it = m_folders.constFind(id);
    while (it != m_folders.constEnd() && !it->parentId.isEmpty()) {
        if (it->parentId == ancestorId)
            return true;
        it = m_folders.constFind(it->parentId);
    }
    return false;
}

void ZorFolderTree::setHierarchyChangesAllowed(bool allowed)
{
    if (allowed == m_hierarchyChangesAllowed)
        return;
    resetDrag();
    m_hierarchyChangesAllowed = allowed;
}

bool ZorFolderTree::setSelectedFolder(const QString &id)
{
    if (!id.isEmpty()) {
        const auto it = m_folders.constFind(id);
        if (it == m_folders.constEnd() || !it->enabled)
            return false;
    }
    if (id == m_selectedId)
        return true;
    m_previousSelectedId = m_selectedId;
    m_selectedId = id;
    m_selectionAnimation->stop();
    m_selectionProgress = 1;
    if (AnimationEnable() && isVisible()) {
        m_selectionProgress = 0;
        m_selectionAnimation->setStartValue(0.0);
        m_selectionAnimation->setEndValue(1.0);
        m_selectionAnimation->start();
    } else {
        m_previousSelectedId.clear();
    }
    ensureRowVisible(id);
    update();
    Q_EMIT sigFolderSelected(id);
    return true;
}

bool ZorFolderTree::isFolderExpanded(const QString &id) const
{
    const auto it = m_folders.constFind(id);
    if (it == m_folders.constEnd())
        return false;
    if (filterActive())
        return !m_filterCollapsedIds.contains(id);
    return it->expanded;
}

void ZorFolderTree::finishExpandAnimation()
{
    if (expandAnimating())
        rebuildRows();
}

bool ZorFolderTree::setFolderExpanded(const QString &id, bool expanded)
{
    if (expandAnimating() && m_expandingId != id)
        rebuildRows();
    const auto it = m_folders.find(id);
    if (it == m_folders.end() || it->childIds.isEmpty() || visibleChildren(id).isEmpty())
        return false;
    if (isFolderExpanded(id) == expanded)
        return true;
    if (!filterActive())
        it->expanded = expanded;
    else if (expanded)
        m_filterCollapsedIds.remove(id);
    else
        m_filterCollapsedIds.insert(id);
    if (!expanded && !m_selectedId.isEmpty() && isDescendantOf(m_selectedId, id))
        setSelectedFolder(id);

    if (m_expandingId != id) {
        if (expanded)
            rebuildRows();
        const int row = rowIndex(id);
        m_firstAnimatedRow = row + 1;
        m_animatedRowCount = 0;
        if (row >= 0) {
            const int depth = m_rows[row].depth;
            for (int i = row + 1; i < m_rows.size() && m_rows[i].depth > depth; ++i)
                ++m_animatedRowCount;
        }
        m_expandProgress = expanded ? 0 : 1;
    }
    m_expandAnimation->stop();
    if (m_animatedRowCount > 0 && AnimationEnable() && isVisible() && rowsVisible()) {
        m_expandingId = id;
        m_expandAnimation->setStartValue(m_expandProgress);
        m_expandAnimation->setEndValue(expanded ? 1.0 : 0.0);
        m_expandAnimation->start();
        updateScrollBar();
        updateGeometry();
        update();
    } else {
        m_expandingId.clear();
        rebuildRows();
    }
    if (expanded)
        Q_EMIT sigFolderExpanded(id);
    else
        Q_EMIT sigFolderCollapsed(id);
    return true;
}

void ZorFolderTree::setSearchText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        clearSearch();
        return;
    }
    if (trimmed == m_filterText)
        return;
    if (!filterActive()) {
        m_savedSelection = m_selectedId;
        m_savedScrollValue = m_scrollBar->value();
        m_savedExpansion.clear();
        for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it)
            m_savedExpansion.insert(it.key(), it->expanded);
    }
    m_filterText = trimmed;
    m_filterCollapsedIds.clear();
    rebuildRows();
    m_scrollBar->setValue(0);
}

void ZorFolderTree::clearSearch()
{
    if (!filterActive())
        return;
    m_filterText.clear();
    m_filterCollapsedIds.clear();
    for (auto it = m_savedExpansion.cbegin(); it != m_savedExpansion.cend(); ++it) {
        const auto folder = m_folders.find(it.key());
        if (folder != m_folders.end())
            folder->expanded = it.value();
    }
    m_savedExpansion.clear();
    rebuildRows();
    m_scrollBar->setValue(m_savedScrollValue);
    setSelectedFolder(m_savedSelection);
    m_savedSelection.clear();
}

bool ZorFolderTree::nameMatches(const QString &name) const
{
    return name.contains(m_filterText, Qt::CaseInsensitive);
}

bool ZorFolderTree::appendSearchMatches(const QString &id)
{
    // Post-order walk: a folder is visible when it or any descendant matches.
    struct Frame
    {
        QString id;
        int nextChild;
        bool matched;
    };
    QVector<Frame> stack{{id, 0, nameMatches(node(id).name)}};
    bool result = false;
    while (!stack.isEmpty()) {
        Frame &top = stack.last();
        const QStringList &children = node(top.id).childIds;
        if (top.nextChild < children.size()) {
            const QString child = children.at(top.nextChild++);
            stack.append(Frame{child, 0, nameMatches(node(child).name)});
            continue;
        }
        const Frame done = stack.takeLast();
        if (done.matched)
            m_filterVisibleIds.insert(done.id);
        if (stack.isEmpty())
            result = done.matched;
        else
            stack.last().matched = stack.last().matched || done.matched;
    }
    return result;
}

QStringList ZorFolderTree::visibleChildren(const QString &id) const
{
    const QStringList &children = node(id).childIds;
    if (!filterActive())
        return children;
    QStringList visible;
    for (const QString &child : children) {
        if (m_filterVisibleIds.contains(child))
            visible.append(child);
    }
    return visible;
}

void ZorFolderTree::appendVisibleRows(const QString &topLevelId)
{
    struct Frame
    {
        int row;
        QStringList children;
        int nextChild;
    };
    QVector<Frame> stack;
    auto append = [&](const QString &id, int depth, int parentRow, bool followed) {
        if (filterActive() && !m_filterVisibleIds.contains(id))
            return;
        const QStringList children = visibleChildren(id);
        m_rowOfId.insert(id, m_rows.size());
        m_rows.append(Row{id, depth, parentRow, followed, !children.isEmpty()});
        if (!children.isEmpty() && isFolderExpanded(id))
            stack.append(Frame{m_rows.size() - 1, children, 0});
    };
    append(topLevelId, 0, -1, false);
    while (!stack.isEmpty()) {
        Frame &top = stack.last();
        if (top.nextChild >= top.children.size()) {
            stack.removeLast();
            continue;
        }
        const int i = top.nextChild++;
        const QString child = top.children.at(i);
        const bool followed = i < top.children.size() - 1;
        const int parentRow = top.row;
        append(child, m_rows.at(parentRow).depth + 1, parentRow, followed);
    }
}

void ZorFolderTree::rebuildRows()
{
    m_expandAnimation->stop();
    m_expandingId.clear();
    m_rows.clear();
    m_rowOfId.clear();
    m_filterVisibleIds.clear();
    if (filterActive()) {
        for (const QString &id : qAsConst(m_topLevelIds))
            appendSearchMatches(id);
    }
    for (const QString &id : qAsConst(m_topLevelIds))
        appendVisibleRows(id);
    m_sectionLabel->setCount(m_folders.size());
    updateScrollBar();
    updateEditorGeometry();
    if (m_scrollMode == External)
        updateGeometry();
    update();
}

int ZorFolderTree::rowIndex(const QString &id) const
{
    return m_rowOfId.value(id, -1);
}

QString ZorFolderTree::rowFolderId(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : QString();
}

int ZorFolderTree::rowDepth(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).depth : -1;
}

bool ZorFolderTree::rowHasChildren(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).hasChildren;
}

QVector<bool> ZorFolderTree::rowGuides(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    QVector<bool> guides(m_rows.at(row).depth);
    for (int r = row; r >= 0 && m_rows.at(r).depth > 0; r = m_rows.at(r).parentRow)
        guides[m_rows.at(r).depth - 1] = m_rows.at(r).followedBySibling;
    return guides;
}

bool ZorFolderTree::rowsVisible() const
{
    return !m_groupLabelVisible || m_sectionLabel->isExpanded();
}

void ZorFolderTree::setGroupLabelText(const QString &text)
{
    m_sectionLabel->setLabelText(text);
}

QString ZorFolderTree::groupLabelText() const
{
    return m_sectionLabel->labelText();
}

} // namespace ZorWidget2
