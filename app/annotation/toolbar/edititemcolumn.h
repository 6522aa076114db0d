#pragma once

// The moving pieces of the tool column editor: a tool icon that starts a
// drag of its tool's name, the grip that drags a whole column sideways, and
// one column holding its tools top to bottom. A column shows where a dropped
// tool would land and moves its icons out of the way; what a drop means is
// decided by the editor that owns the columns.

#include "zoriconlabel.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QPointer>

class QMimeData;
class QPropertyAnimation;
class QVBoxLayout;

// The drag-and-drop format of a tool name (UTF-8).
extern const char *const kEditItemMimeType;
// The tool name a drag carries: its data up to the first zero byte.
QString editItemNameFromMime(const QMimeData *mime);

class EditItemIconLabel : public ZorIconLabel
{
    Q_OBJECT
public:
    explicit EditItemIconLabel(QWidget *parent = nullptr);

    void setEditItemName(const QString &name) { mEditItemName = name; }
    QString editItemName() const { return mEditItemName; }
    void startDrag();
    static void recordDragEndTime();

Q_SIGNALS:
    void sigDragStarted(EditItemIconLabel *label);
    void sigDragFinished(EditItemIconLabel *label);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // Restarted when any tool drag ends, so that the click ending a drop
    // cannot start the next drag.
    static QElapsedTimer sLastDragEndTime;

    QString mEditItemName;
    QPoint mPressPos;
    bool mDragging = false;
    bool mPressed = false;
};

class ColumnHandle : public ZorIconLabel
{
    Q_OBJECT
public:
    explicit ColumnHandle(QWidget *parent = nullptr);

    void setIconRotation(double degrees);
    double iconRotation() const { return mIconRotation; }

Q_SIGNALS:
    void sigDragStarted();
    void sigDragging(QPoint globalPos);
    void sigDragFinished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double mIconRotation = 0;
    QPoint mPressPos;
    bool mDragging = false;
};

class EditItemColumn : public QFrame
{
    Q_OBJECT
public:
    EditItemColumn(QWidget *parent, double ratio);
    ~EditItemColumn() override;

    void setColumnIndex(int index) { mColumnIndex = index; }
    int columnIndex() const { return mColumnIndex; }

    void addEditItemIcon(EditItemIconLabel *icon);
    void insertEditItemIcon(EditItemIconLabel *icon, int index);
    void removeEditItemIcon(EditItemIconLabel *icon);
    void clearEditItemIcons();
    bool containsEditItem(const QString &name) const { return findEditItemIcon(name) != nullptr; }
    EditItemIconLabel *findEditItemIcon(const QString &name) const;
    const QList<EditItemIconLabel *> &editItemIcons() const { return mIcons; }
    ColumnHandle *handle() const { return mHandle; }
    QWidget *iconsContainer() const { return mIconsContainer; }
    int iconPlaceholderIndex() const { return mIconPlaceholderIndex; }

    // The slot a tool dropped at a point of the column would take.
    int calculateInsertIndex(const QPoint &pos) const;
    void showIconPlaceholder(int index, int height);
    void hideIconPlaceholder();
    void updateIconPositionsAnimated(int placeholderIndex, int slotHeight);
    void animateIconToPosition(QWidget *widget, const QPoint &target);
    void stopAllIconAnimations();

public Q_SLOTS:
    void onHandleDragStarted();
    void onHandleDragging(const QPoint &globalPos);
    void onHandleDragFinished();
    void onLocalIconDragStarted(EditItemIconLabel *icon);
    void onLocalIconDragFinished(EditItemIconLabel *icon);

Q_SIGNALS:
    void sigEditItemDropped(EditItemColumn *column, QString editItemName, int insertIndex);
    void sigColumnDragStarted(EditItemColumn *column);
    void sigColumnDragging(EditItemColumn *column, QPoint globalPos);
    void sigColumnDragFinished(EditItemColumn *column);
    void sigIconsContainerHeightChanged();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int metric(double value) const { return static_cast<int>(value * mRatio); }
    void connectLocalDrag(EditItemIconLabel *icon);
    void disconnectLocalDrag(EditItemIconLabel *icon);
    bool placeIcon(EditItemIconLabel *icon, int index, const char *where);

    int mColumnIndex = -1;
    double mRatio = 1;
    QVBoxLayout *mMainLayout = nullptr;
    QWidget *mHandleContainer = nullptr;
    QWidget *mIconsContainer = nullptr;
    QVBoxLayout *mIconsLayout = nullptr;
    ColumnHandle *mHandle = nullptr;
    QList<EditItemIconLabel *> mIcons;
    QWidget *mIconPlaceholder = nullptr;
    int mIconPlaceholderIndex = -1;
    QMap<QWidget *, QPointer<QPropertyAnimation>> mIconAnimations;
    QPointer<EditItemIconLabel> mLocalDragIcon;
};

// Runs a 'pos' animation of a widget to a target, replacing one that heads
// elsewhere; shared by the column's icons and the editor's columns.
void animateWidgetPosition(QMap<QWidget *, QPointer<QPropertyAnimation>> &animations, QWidget *widget,
                           const QPoint &target, int durationMs);
void stopWidgetAnimations(QMap<QWidget *, QPointer<QPropertyAnimation>> &animations);
