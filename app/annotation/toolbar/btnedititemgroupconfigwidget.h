#pragma once

// The window in which the user arranges the annotation tools of the
// toolbar: one column per toolbar button, a zone that makes a new column and
// a recycle area whose tools the toolbar hides. Tools are dragged between
// them, columns are reordered by their grip, and every completed change is
// stored at once in "Mark.EditItemOrder". One editor exists at a time.

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QSet>

class ColumnHandle;
class EditItemColumn;
class EditItemIconLabel;
class QHBoxLayout;
class QJsonObject;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QVBoxLayout;
class ZorIconLabel;

class BtnEditItemGroupConfigWidget : public QFrame
{
    Q_OBJECT
public:
    // ratio 0: the ratio of the screen under the pointer.
    explicit BtnEditItemGroupConfigWidget(QWidget *parent, bool recordingRestricted, double ratio = 0);
    ~BtnEditItemGroupConfigWidget() override;

    static constexpr const char *kSingleColumnTipKey = "EditItemGroup.SingleColumnTip.DontAsk";

    void updateQSS();
    void loadConfig();
    void saveConfig();

    void moveEditItemToColumn(const QString &name, EditItemColumn *column, int index);
    void moveEditItemToRecycle(const QString &name);
    void newColumn_dropEditItem(const QString &name);
    bool isEditItemRestricted(const QString &name) const;
    double currentPixelRatio() const { return mPixelRatio > 0 ? mPixelRatio : 1; }

    const QList<EditItemColumn *> &columns() const { return mColumns; }
    const QList<EditItemIconLabel *> &recycle_editItemIcons() const { return mRecycleIcons; }
    bool recycle_containsEditItem(const QString &name) const { return recycle_findEditItemIcon(name) != nullptr; }
    EditItemIconLabel *recycle_findEditItemIcon(const QString &name) const;
    QWidget *newColumnZone() const { return mNewColumn; }
    QWidget *recycleArea() const { return mRecycleColumn; }
    QPushButton *restoreButton() const { return mBtnRestore; }

Q_SIGNALS:
    void sigConfigChanged();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int metric(double value) const { return static_cast<int>(value * currentPixelRatio()); }
    void setupUi();
    void setupRecycleArea(QVBoxLayout *contentLayout);
    void createColumn(const QJsonObject &column, int index, EditItemIconLabel *reuse);
    EditItemIconLabel *createEditItemIcon(const QString &name);
    EditItemIconLabel *takeIconToPlace(const QString &name);
    void updateIconDragRule(EditItemIconLabel *icon);
    void applyRecordingRestrictions();
    void removeEmptyColumns();
    EditItemColumn *findColumnContainingItem(const QString &name) const;
    bool isIconPlacedAnywhere(const QString &name) const;
    void restoreIconToOriginalPosition();
    void finishMove();
    void updateWindowSize();
    void onRestoreDefaults();
    void clearDragSource();

    void recycle_addEditItemIcon(EditItemIconLabel *icon);
    void recycle_removeEditItemIcon(EditItemIconLabel *icon);
    void recycle_clearEditItemIcons();
    void recycle_connectIconSignals(EditItemIconLabel *icon);
    void recycle_updateIconsWidgetSize();
    void recycle_onIconDragStarted(EditItemIconLabel *icon);
    void recycle_onIconDragFinished(EditItemIconLabel *icon);

    void onIconDragStarted(EditItemIconLabel *icon);
    void onIconDragFinished(EditItemIconLabel *icon);
    void onColumnDragStarted(EditItemColumn *column);
    void onColumnDragging(EditItemColumn *column, const QPoint &globalPos);
    void updatePlaceholderPosition(const QPoint &globalPos);
    void finishColumnDrag();
    bool confirmSingleColumns();

    QWidget *mColumnsContainer = nullptr;
    QHBoxLayout *mColumnsLayout = nullptr;
    QWidget *mNewColumn = nullptr;
    QWidget *mNewColumnIcons = nullptr;
    ZorIconLabel *mPlusIcon = nullptr;
    QWidget *mRecycleColumn = nullptr;
    QWidget *mRecycleIconsWidget = nullptr;
    QHBoxLayout *mRecycleIconsLayout = nullptr;
    QLabel *mHintLabel = nullptr;
    QWidget *mFooter = nullptr;
    QWidget *mBottomSpacer = nullptr;
    QPushButton *mBtnRestore = nullptr;
    QList<EditItemIconLabel *> mRecycleIcons;
    QPointer<EditItemIconLabel> mRecycleDragIcon;
    QList<EditItemColumn *> mColumns;
    bool mRecordingRestricted = false;
    double mPixelRatio = 1;
    QSet<QString> mRestrictedTools;
    EditItemColumn *mDraggedColumn = nullptr;
    int mStartColumnIndex = -1;
    int mPlaceholderColumnIndex = -1;
    QWidget *mColumnPlaceholder = nullptr;
    QLabel *mDragPreview = nullptr;
    QPoint mGrabOffset;
    QMap<QWidget *, QPointer<QPropertyAnimation>> mColumnAnimations;
    QPointer<EditItemIconLabel> mDragSourceIcon;
    QPointer<EditItemColumn> mDragSourceColumn;
    int mDragSourceIndex = -1;
    bool mDragSourceIsRecycle = false;
};

// Where the group's editor keeps the single instance.
BtnEditItemGroupConfigWidget *findBtnEditItemGroupConfigWidget();
