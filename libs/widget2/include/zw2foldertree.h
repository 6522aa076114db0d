#pragma once

// The kit's folder tree: one painted widget showing a host's folder hierarchy
// as rows, with selection, expansion, a name filter, inline naming, drag and
// drop and an optional collapsible section heading. The host owns the
// folders; it loads them here and mirrors the user's changes from the signals.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

class QVariantAnimation;

namespace ZorWidget2 {

class ScrollBar;
class SingleRowInput;
class ZorFolderDragPreview;
class ZorFolderTreeSectionLabel;

class ZORWIDGET2_EXPORT ZorFolderTree : public BaseWidget
{
    Q_OBJECT
public:
    struct Folder
    {
        QString id;
        QString parentId;
        QString name;
        int count = 0;
        bool expanded = false;
        bool enabled = true;
        QChar icon;
    };

    enum ScrollMode { Internal = 0, External = 1 };
    Q_ENUM(ScrollMode)
    enum DropPosition { NoDrop = 0, Before = 1, Inside = 2, After = 3, DeleteTarget = 4 };
    Q_ENUM(DropPosition)

    explicit ZorFolderTree(QWidget *parent = nullptr);
    ~ZorFolderTree() override;

    // The folder set.
    bool setFolders(const QVector<Folder> &folders);
    bool addFolder(const Folder &folder, const QString &beforeId = QString());
    bool renameFolder(const QString &id, const QString &name);
    bool moveFolder(const QString &id, const QString &newParentId, const QString &beforeId = QString());
    bool removeFolder(const QString &id);
    void clear();
    bool containsFolder(const QString &id) const;
    Folder folder(const QString &id) const;
    QStringList childIds(const QString &parentId) const;
    void setFolderCount(const QString &id, int count);
    void setFolderEnabled(const QString &id, bool enabled);
    bool isDescendantOf(const QString &id, const QString &ancestorId) const;
    void setHierarchyChangesAllowed(bool allowed);
    bool hierarchyChangesAllowed() const { return m_hierarchyChangesAllowed; }

    // Selection, expansion and the name filter.
    bool setSelectedFolder(const QString &id);
    QString selectedFolderId() const { return m_selectedId; }
    bool setFolderExpanded(const QString &id, bool expanded);
    bool isFolderExpanded(const QString &id) const;
    void setSearchText(const QString &text);
    QString searchText() const { return m_filterText; }
    void clearSearch();

    // The visible rows.
    int rowCount() const { return m_rows.size(); }
    int rowIndex(const QString &id) const;
    QString rowFolderId(int row) const;
    int rowDepth(int row) const;
    bool rowHasChildren(int row) const;
    // The connector entries of a row, one per level below the top.
    QVector<bool> rowGuides(int row) const;
    bool rowsVisible() const;

    // Layout and scrolling.
    void setScrollMode(ScrollMode mode);
    ScrollMode scrollMode() const { return m_scrollMode; }
    void setGroupLabelVisible(bool visible);
    bool isGroupLabelVisible() const { return m_groupLabelVisible; }
    void setGroupExpanded(bool expanded);
    bool isGroupExpanded() const;
    void setGroupLabelText(const QString &text);
    QString groupLabelText() const;
    int groupLabelHeight() const;
    double rowHeight() const;
    double visibleRowCount() const;
    QRectF rowRect(int row) const;
    int rowIndexAt(double y) const;
    int rowAt(const QPoint &point) const;
    QRectF selectionRect(int row) const;
    bool isDisclosureHit(int row, const QPoint &point) const;
    QRectF deleteTargetRect() const;
    void ensureRowVisible(const QString &id);
    void updateScrollBar();
    void updateSizePolicy();
    QSize sizeHint() const override;

    // Editing and dragging.
    void triggerAddFolder();
    bool beginRenameSelectedFolder();
    void triggerRemoveSelectedFolder();
    void startEditing(const QString &id, bool newFolder);
    void finishEditing(bool commit);
    QString editingFolderId() const { return m_editingId; }
    bool isDragging() const { return m_dragging; }
    QString dropTargetId() const { return m_dropTargetId; }
    DropPosition dropPosition() const { return m_dropPosition; }

    ScrollBar *scrollBar() const { return m_scrollBar; }
    SingleRowInput *nameEditor() const { return m_nameEditor; }
    ZorFolderDragPreview *dragPreview() const { return m_dragPreview; }
    ZorFolderTreeSectionLabel *sectionLabel() const { return m_sectionLabel; }
    QVariantAnimation *groupAnimation() const { return m_groupAnimation; }
    QVariantAnimation *expandAnimation() const { return m_expandAnimation; }

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void sigFolderSelected(const QString &id);
    void sigFolderExpanded(const QString &id);
    void sigFolderCollapsed(const QString &id);
    void sigFolderAdded(const QString &id);
    void sigFolderRemoved(const QString &id);
    void sigFolderRenamed(const QString &id);
    void sigFolderMoved(const QString &id, const QString &newParentId);
    void sigFolderMovedDetailed(const QString &id, const QString &newParentId, const QString &beforeId);
    void sigGroupExpandedChanged(bool expanded);
    void sigEnsureRowVisible(const QRect &rowRect);

protected:
    void onPixelRatioChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Node : Folder
    {
        QStringList childIds;
    };
    // One visible row. Connector entries are not copied into every row (a
    // deep chain would need memory quadratic in its depth): a row keeps its
    // own last entry and the index of its parent's row, which holds the rest.
    struct Row
    {
        QString id;
        int depth = 0;
        int parentRow = -1;
        bool followedBySibling = false;
        bool hasChildren = false;
    };

    // Model
    const Node &node(const QString &id) const;
    QStringList *siblings(const QString &parentId);
    const QStringList *siblings(const QString &parentId) const;
    void replaceFolders(QHash<QString, Node> folders, const QStringList &topLevelIds);
    void removeSubtree(const QString &id);
    void rebuildRows();
    void appendVisibleRows(const QString &topLevelId);
    bool appendSearchMatches(const QString &id);
    QStringList visibleChildren(const QString &id) const;
    bool nameMatches(const QString &name) const;
    bool filterActive() const { return !m_filterText.isEmpty(); }
    void finishExpandAnimation();
    bool expandAnimating() const { return !m_expandingId.isEmpty(); }

    // View
    bool groupCollapsed() const;
    double expandShift() const;
    int scrollBarSpace() const;
    double rowIndent(int row) const;
    void setHoveredFolder(const QString &id);
    void onGroupAnimationFinished();
    void applyOpenHeight();
    void refreshLayout();
    void paintRow(QPainter &painter, int row);
    void paintDragIndicators(QPainter &painter);

    // Interaction
    void updateEditorGeometry();
    void updateDropTarget(const QPoint &point);
    void resetDrag();
    void commitAfterFocusLoss();
    void selectRowStep(int step);

    QHash<QString, Node> m_folders;
    QStringList m_topLevelIds;
    QVector<Row> m_rows;
    QHash<QString, int> m_rowOfId;
    QSet<QString> m_filterVisibleIds;
    QSet<QString> m_filterCollapsedIds;
    QHash<QString, bool> m_savedExpansion;
    ScrollBar *m_scrollBar;
    SingleRowInput *m_nameEditor;
    ZorFolderDragPreview *m_dragPreview;
    ZorFolderTreeSectionLabel *m_sectionLabel;
    QVariantAnimation *m_hoverAnimation;
    QVariantAnimation *m_selectionAnimation;
    QVariantAnimation *m_groupAnimation;
    QVariantAnimation *m_expandAnimation;
    QString m_selectedId;
    QString m_previousSelectedId;
    QString m_hoveredId;
    QString m_previousHoveredId;
    QString m_editingId;
    QString m_filterText;
    QString m_savedSelection;
    QString m_pressedId;
    QString m_dropTargetId;
    QString m_expandingId;
    QPoint m_pressPosition;
    DropPosition m_dropPosition = NoDrop;
    ScrollMode m_scrollMode = Internal;
    double m_hoverProgress = 1;
    double m_hoverStartOpacity = 0;
    double m_previousHoverStartOpacity = 0;
    double m_selectionProgress = 1;
    double m_groupProgress = 1;
    double m_expandProgress = 1;
    int m_firstAnimatedRow = 0;
    int m_animatedRowCount = 0;
    int m_heightBeforeCollapse = 0;
    int m_savedScrollValue = 0;
    bool m_editingNewFolder = false;
    bool m_dragging = false;
    bool m_hierarchyChangesAllowed = true;
    bool m_groupLabelVisible = false;
    bool m_keyboardFocusVisible = false;
    bool m_finishingEdit = false;
};

} // namespace ZorWidget2
