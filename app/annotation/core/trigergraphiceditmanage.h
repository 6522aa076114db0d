#pragma once

// The annotation session of one canvas: an invisible item over the editable
// area that turns pointer input into items of the current tool or hands it
// to the focused item, owns the items (as child items) and their undo
// history, keeps their z order, and saves and loads them as one stream.

#include <QGraphicsItem>
#include <QMap>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>

#include <functional>

class ActionsBar;
class BtnEditItemGroup;
class EditActions;
class EditItem;
class EditItemTypeParams;
class QGraphicsView;
class QIODevice;
class TrigerEditItemUnredo;
class TrigerGraphicScene;
struct EditItemMeta;

class TrigerGraphicEditManage : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    enum class CanvasType {
        ScreenShot = 0,
        PinWindow = 1,
        Record = 2,
        UnKnown = 3,
    };
    Q_ENUM(CanvasType)

    // The item's data key under which it keeps its z-value before a change.
    static constexpr int kPreviousZValueKey = 4098;

    TrigerGraphicEditManage(const QRectF &rect, QGraphicsView *view, CanvasType canvasType,
                            std::function<bool()> itemFocusTest = {});
    ~TrigerGraphicEditManage() override;

    // Declares the tools' settings and fills the tool registry; once, while
    // the program declares its settings.
    static void initConfig();

    TrigerGraphicScene *trigerScene() const;
    QGraphicsView *view() const { return mView; }
    // Shows a window opened by an annotation tool above the annotated view.
    void showWindowAboveView(QWidget *window) const;
    // The annotated view's left double-click action; false when it has none.
    bool runViewLeftDoubleClickAction() const;
    TrigerEditItemUnredo *unredo() const { return mUnredo; }
    CanvasType canvasType() const { return mCanvasType; }

    void setBoundRect(const QRectF &rect);
    QRectF boundRect() const { return mBoundRect; }
    void setEditLimitRect(const QRectF &rect);
    QRectF editLimitRect() const { return mEditLimitRect; }
    // Where annotations may reach: the edit limit, or the bound rectangle on
    // a capture whose annotations may leave the selection.
    QRectF contentLimitRect() const;
    void setAutoMarkRectFunc(std::function<QRectF(const QPointF &)> func) { mAutoMarkRectFunc = std::move(func); }
    void reset(const QRectF &rect);
    void clear();
    void clearAllEditItem();
    void clearAllEditItemPreserveCustomUnredo();

    // The tool buttons and the undo button on the host's actions bar.
    void addEditBthsToActionBar(ActionsBar *bar, bool flag, bool popupFlag);
    BtnEditItemGroup *btnEditItemGroup() const { return mBtnEditItemGroup; }
    QWidget *undoButton() const { return mUndoButton; }
    // The current tool's option object on the bar's last layer, or null.
    EditActions *editActions() const { return mEditActions; }
    // Through the tool buttons: the named tool, or none when it is current.
    void switchMarkEditTypeTo(const QString &name);
    void switchMarkEditTypeToLastUsed();
    // Leaves edit mode and keeps the remembered tool.
    void exitEditMode();
    QString getCurrentEditTypeName() const;
    bool isEditMode() const { return mCurrentEditMeta != nullptr; }
    void setOperateEnable(bool enable);
    void refreshItemReOperateState();
    // Whether finished items can be selected and edited again.
    void setReOperateEnable(bool enable) { mReOperateEnable = enable; }
    bool reOperateEnable() const { return mReOperateEnable; }
    void refreshAllItemTransformScale(bool refreshCursorToo);
    // Tells every item that what lies below it changed. Items that show what
    // is below (mosaic, blur, magnifier) render the scene to learn it, and
    // that render polishes items just added, whose visibility change may ask
    // for this again: the notice in progress already reaches every item.
    void notifyAllItemBehindZValueChanged();
    void onGraphicsItemChange(QGraphicsItem *item, GraphicsItemChange change, const QVariant &value);
    void onItemZValueChanged(QGraphicsItem *item);
    double getSceneScaleVal() const;

    EditItem *getFocusEditItem() const;
    QGraphicsItem *getFocusQGraphicsItem() const;
    bool hasEditItem(EditItem *item) const;
    EditItem *findEditItemWithID(const QString &id) const;
    QList<EditItem *> editItems() const;

    QGraphicsItem *createNewEditItem();
    QGraphicsItem *createNewEditItem(const QPointF &pos);
    QGraphicsItem *createNewEditItem(const QRectF &rect);
    void afterNewItem(EditItem *item);
    void afterAddItem(EditItem *item);
    EditItem *addItemByData(QMap<QString, QVariant> &params);
    void removeOnlyCallByEditItem(EditItem *item);
    void afterItemUnredo(EditItem *item);
    bool deleteItemCreateByDoubleClick();

    EditItemTypeParams *getEditTypeParams(const QString &name, bool create, bool *created = nullptr);
    void removeEditTypeGlobalParams(const QString &name);

    // False when the device did not take every byte.
    bool saveAllEditItemToFile(QIODevice *device);
    // Writes through a temporary file that replaces the old one only when
    // complete; false (and the old file kept) when that fails.
    bool saveAllEditItemToFile(const QString &path);
    // Replaces items and history only when the whole stream reads cleanly;
    // false (and the canvas unchanged) otherwise.
    bool loadAllEditItemFromFile(QIODevice *device);
    bool loadAllEditItemFromFile(const QString &path);
    // Whether the canvas holds something a save would write; false after a
    // failed load until the user changes something, so that the damaged file
    // is not overwritten by an empty canvas.
    bool hasChangesWorthSaving() const;

    bool handleTabKey();
    void refreshCursor();

    QRectF boundingRect() const override { return mBoundRect; }
    QPainterPath shape() const override { return mShapePath; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

public Q_SLOTS:
    void onEditBtnSelected(const QString &value);
    void onEditBtnUnSelected(const QString &value, const QString &nextValue);
    void onFocusItemChanged(QGraphicsItem *newFocusItem, QGraphicsItem *oldFocusItem, Qt::FocusReason reason);
    void onConfigUpdate();
    void refreshActionsUI();

Q_SIGNALS:
    void sigConfigUpdate();
    void sigSizeAdjust(double size);
    void sigWheelEvent(QWheelEvent *event);
    void sigActionBarChange();
    void sigEditLimitRectAboutToChange();
    void sigEditLimitRectChange();
    void sigRefreshActionBar();
    void sigEditModeEnable(bool enable);
    void sigBeforeEnterEditMode();
    void sigBeforeExitEditMode(const QString &lastToolName);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void connectSceneSignals();
    void clearAllEditItemInternal(bool resetUnredo);
    void onSceneMouseUpdate(QPointF newPt, QPointF oldPt);
    void onSceneMousePress(QGraphicsSceneMouseEvent *event);
    bool tryStartAltDragCopy(EditItem *item, QGraphicsSceneMouseEvent *event);
    bool handleAltDragCopyMove(QGraphicsSceneMouseEvent *event);
    bool handleAltDragCopyRelease(QGraphicsSceneMouseEvent *event);
    void clearAltDragState();
    bool quickMarkAllowed() const;
    QPointF clampToBound(const QPointF &point) const;
    void clampEventToBound(QGraphicsSceneMouseEvent *event, EditItem *item) const;
    void rememberTool(const QString &name) const;
    // After a load that failed, the file still holds the user's annotations:
    // saves wait until the canvas differs from what it shows now.
    void keepFileUntilCanvasChanges();
    // Replaces the option object with the current tool's, on a fresh layer.
    void resetEditActions();
    void dropEditActions();

    QRectF mBoundRect;
    QRectF mEditLimitRect;
    QPainterPath mShapePath;
    QGraphicsView *mView = nullptr;
    std::function<bool()> mItemFocusTest;
    TrigerEditItemUnredo *mUnredo = nullptr;
    bool mReOperateEnable = true;
    bool mRememberLastTool = true;
    QString mLastNewItemID;
    EditItemMeta *mCurrentEditMeta = nullptr;
    CanvasType mCanvasType = CanvasType::UnKnown;
    QMap<QString, EditItemTypeParams *> mTypeParams;
    EditItem *mDragCopyItem = nullptr;
    EditItem *mDragSourceItem = nullptr;
    EditItem *mCopyLockItem = nullptr;
    QPointF mDragStartPos;
    QPointF mDragMovedOffset;
    bool mAltDragArmed = false;
    bool mNotifyingBehindChange = false;
    bool mBehindChangePending = false;
    bool mDestroying = false;
    bool mLoadFailed = false;
    // The canvas as it stood when a load failed.
    QByteArray mFailedLoadCanvas;
    QPointer<TrigerGraphicScene> mConnectedScene;
    // Forgotten when destroyed with the host's bar.
    ActionsBar *mActionsBar = nullptr;
    BtnEditItemGroup *mBtnEditItemGroup = nullptr;
    QWidget *mUndoButton = nullptr;
    EditActions *mEditActions = nullptr;
    // The layer this session added below the tools for the options.
    int mEditActionsLayer = -1;
    std::function<QRectF(const QPointF &)> mAutoMarkRectFunc;
};
