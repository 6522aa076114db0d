#include "trigergraphiceditmanage.h"

#include "actionsbar.h"
#include "btnedititemgroup.h"
#include "editactions.h"
#include "edititem.h"
#include "edititemmeta.h"
#include "edititemtypeparams.h"
#include "eraseractions.h"
#include "markgeometryconfig.h"
#include "trigeredititemunredo.h"
#include "trigereditviewport.h"
#include "trigergraphicscene.h"
#include "zoriconbutton.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"
#include "zortrack.h"
#include "zorwindowlevel.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QScopedValueRollback>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QStyleHints>

#include <algorithm>

namespace {

const QString kRememberedToolKey = QStringLiteral("EditTypeName");
const QString kWatermark = QStringLiteral("Watermark");

} // namespace

TrigerGraphicEditManage::TrigerGraphicEditManage(const QRectF &rect, QGraphicsView *view, CanvasType canvasType,
                                                 std::function<bool()> itemFocusTest)
    : QObject(view)
    , QGraphicsItem(nullptr)
    , mBoundRect(rect)
    , mEditLimitRect(rect)
    , mView(view)
    , mItemFocusTest(std::move(itemFocusTest))
    , mCanvasType(canvasType)
{
    mShapePath.addRect(rect);
    mUnredo = new TrigerEditItemUnredo(this);
    connect(mUnredo, &TrigerEditItemUnredo::sigAfterUnredo, this, &TrigerGraphicEditManage::refreshActionsUI);
    setFlag(ItemHasNoContents, true);
    setFlag(ItemIsFocusable, true);
    setAcceptedMouseButtons(Qt::NoButton);
    if (auto *port = dynamic_cast<TrigerEditViewPort *>(view)) {
        port->connectUndoRedo(
            this, [this] { mUnredo->undo(); }, [this] { mUnredo->redo(); });
    }
}

TrigerGraphicEditManage::~TrigerGraphicEditManage()
{
    mDestroying = true;
    qDeleteAll(mTypeParams);
    mTypeParams.clear();
    // Items go with the graphics item; they must not reach the history on the way.
    clearAltDragState();
}

void TrigerGraphicEditManage::showWindowAboveView(QWidget *window) const
{
    if (!window)
        return;
    if (auto *port = dynamic_cast<TrigerEditViewPort *>(mView))
        port->showAboveView(window);
    else
        ShowUserWindow(window);
}

void TrigerEditViewPort::showAboveView(QWidget *window)
{
    ShowUserWindow(window);
}

QRectF TrigerGraphicEditManage::contentLimitRect() const
{
    if (mCanvasType == CanvasType::ScreenShot && !gSet.markLimitContentToSelection)
        return mBoundRect;
    return mEditLimitRect;
}

bool TrigerGraphicEditManage::runViewLeftDoubleClickAction() const
{
    auto *port = dynamic_cast<TrigerEditViewPort *>(mView);
    return port && port->runLeftDoubleClickAction();
}

void TrigerGraphicEditManage::initConfig()
{
    MarkConfigInit();
    initEditItemMeta();
    initEditItemBtnActionInfoConf();
}

TrigerGraphicScene *TrigerGraphicEditManage::trigerScene() const
{
    if (mDestroying)
        return nullptr;
    return qobject_cast<TrigerGraphicScene *>(scene());
}

void TrigerGraphicEditManage::setBoundRect(const QRectF &rect)
{
    prepareGeometryChange();
    mBoundRect = rect;
    mShapePath = QPainterPath();
    mShapePath.addRect(rect);
}

void TrigerGraphicEditManage::setEditLimitRect(const QRectF &rect)
{
    if (qFuzzyCompare(rect.x() + 1, mEditLimitRect.x() + 1) && qFuzzyCompare(rect.y() + 1, mEditLimitRect.y() + 1)
        && qFuzzyCompare(rect.width() + 1, mEditLimitRect.width() + 1)
        && qFuzzyCompare(rect.height() + 1, mEditLimitRect.height() + 1))
        return;
    Q_EMIT sigEditLimitRectAboutToChange();
    mEditLimitRect = rect;
    Q_EMIT sigEditLimitRectChange();
}

void TrigerGraphicEditManage::reset(const QRectF &rect)
{
    clear();
    setBoundRect(rect);
}

void TrigerGraphicEditManage::clear()
{
    prepareGeometryChange();
    mBoundRect = QRectF();
    mShapePath = QPainterPath();
    clearAllEditItemInternal(true);
    mUnredo->clearUnredoData();
}

void TrigerGraphicEditManage::clearAllEditItem()
{
    clearAllEditItemInternal(true);
}

void TrigerGraphicEditManage::clearAllEditItemPreserveCustomUnredo()
{
    clearAllEditItemInternal(false);
}

void TrigerGraphicEditManage::clearAllEditItemInternal(bool resetUnredo)
{
    clearAltDragState();
    const QList<EditItem *> items = editItems();
    if (resetUnredo) {
        for (EditItem *item : items)
            item->deleteThisItem();
        mUnredo->clearUnredoData();
        return;
    }
    for (EditItem *item : items) {
        if (QGraphicsItem *graphics = item->graphicsItem(); graphics && graphics->scene())
            graphics->scene()->removeItem(graphics);
        item->beforeDeleteByUser();
        delete item;
    }
    mUnredo->clearEditItemOperateData();
}

QString TrigerGraphicEditManage::getCurrentEditTypeName() const
{
    return mCurrentEditMeta ? mCurrentEditMeta->name : QString();
}

void TrigerGraphicEditManage::rememberTool(const QString &name) const
{
    const bool remember = (mCanvasType == CanvasType::PinWindow && gSet.markRememberLastToolInPin)
        || (mCanvasType == CanvasType::ScreenShot && gSet.markRememberLastToolInScreenShot);
    if (remember && name != kWatermark)
        LocalStorage.set(kRememberedToolKey, name);
}

void TrigerGraphicEditManage::onEditBtnSelected(const QString &value)
{
    rememberTool(value);
    if (mCurrentEditMeta && mCurrentEditMeta->name == value)
        return;
    const bool entering = !mCurrentEditMeta;
    if (entering) {
        unsetCursor();
        Q_EMIT sigBeforeEnterEditMode();
    }
    mCurrentEditMeta = getEditItemMeta(value);
    if (!mCurrentEditMeta) {
        qCritical() << "TrigerGraphicEditManage::onEditBtnSelected mCurrentEditMeta is Null";
        return;
    }
    refreshItemReOperateState();
    resetEditActions();
    Q_EMIT sigActionBarChange();
    if (entering)
        Q_EMIT sigEditModeEnable(true);
    refreshCursor();
}

void TrigerGraphicEditManage::onEditBtnUnSelected(const QString &value, const QString &nextValue)
{
    if (value.isEmpty())
        return;
    if (TrigerGraphicScene *s = trigerScene())
        s->setFocusItem(nullptr, Qt::OtherFocusReason);
    Q_EMIT sigBeforeExitEditMode(mCurrentEditMeta ? mCurrentEditMeta->name : value);
    if (!nextValue.isEmpty())
        return;
    mCurrentEditMeta = nullptr;
    dropEditActions();
    if (mRememberLastTool)
        LocalStorage.remove(kRememberedToolKey);
    unsetCursor();
    Q_EMIT sigEditModeEnable(false);
    Q_EMIT sigActionBarChange();
    refreshItemReOperateState();
}

void TrigerGraphicEditManage::onConfigUpdate()
{
    QGraphicsItem *focus = getFocusQGraphicsItem();
    auto *item = dynamic_cast<EditItem *>(focus);
    if (!item && focus)
        item = dynamic_cast<EditItem *>(focus->parentItem());
    if (!item)
        return;
    item->onConfigUpdate();
    mUnredo->commitEditChange(item);
}

void TrigerGraphicEditManage::refreshActionsUI()
{
    if (mEditActions)
        mEditActions->loadConfig();
}

void TrigerGraphicEditManage::resetEditActions()
{
    delete mEditActions;
    mEditActions = nullptr;
    auto *actions = mActionsBar && mCurrentEditMeta && mCurrentEditMeta->createActions
                        ? qobject_cast<EditActions *>(mCurrentEditMeta->createActions(this))
                        : nullptr;
    if (!actions) {
        dropEditActions();
        return;
    }
    mEditActions = actions;
    mActionsBar->setUpdatesEnabled(false);
    if (mEditActionsLayer < 0)
        mEditActionsLayer = mActionsBar->addLayer();
    mActionsBar->clearLayerActions(mEditActionsLayer);
    actions->setActionsBar(mActionsBar, mEditActionsLayer);
    actions->loadConfig();
    mActionsBar->setUpdatesEnabled(true);
    mActionsBar->prepareReAdjustSize(true);
    connect(actions, &EditActions::sigConfigUpdated, this, &TrigerGraphicEditManage::onConfigUpdate);
    connect(actions, &EditActions::sigConfigUpdated, this, &TrigerGraphicEditManage::refreshCursor);
    if (auto *eraser = qobject_cast<EraserActions *>(actions))
        connect(eraser, &EraserActions::sigClearAllMark, this, &TrigerGraphicEditManage::clearAllEditItem);
}

void TrigerGraphicEditManage::dropEditActions()
{
    delete mEditActions;
    mEditActions = nullptr;
    if (mActionsBar && mEditActionsLayer >= 0 && mEditActionsLayer == mActionsBar->layerCount() - 1) {
        mActionsBar->removeLayer();
        mActionsBar->prepareReAdjustSize(true);
    }
    mEditActionsLayer = -1;
}

void TrigerGraphicEditManage::setOperateEnable(bool enable)
{
    // Marks no one is editing take no click focus: a focus here would take
    // the canvas's Escape for leaving an edit that is not there.
    setFlag(ItemIsFocusable, enable);
    if (!enable && hasFocus())
        clearFocus();
    if (enable) {
        mReOperateEnable = gSet.markSecondaryEditing == 1;
        refreshItemReOperateState();
        prepareGeometryChange();
        mShapePath = QPainterPath();
        mShapePath.addRect(mBoundRect);
        setAcceptHoverEvents(true);
        setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton | Qt::BackButton
                                | Qt::ForwardButton);
        return;
    }
    QPainterPath shapes;
    shapes.setFillRule(Qt::WindingFill);
    for (QGraphicsItem *child : childItems())
        shapes.addPath(child->shape());
    prepareGeometryChange();
    mShapePath = shapes;
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    unsetCursor();
}

void TrigerGraphicEditManage::refreshItemReOperateState()
{
    QGraphicsItem *focus = getFocusQGraphicsItem();
    const QString current = getCurrentEditTypeName();
    for (EditItem *item : editItems()) {
        if (!item->supportReOperate() || item->graphicsItem() == focus)
            continue;
        const bool sameTool = mCurrentEditMeta && item->getParamsEditTypeName() == current;
        bool enable = false;
        if (gSet.markSecondaryEditing == 4)
            enable = sameTool && dynamic_cast<QGraphicsTextItem *>(item->graphicsItem());
        else
            enable = sameTool && mReOperateEnable;
        item->setOperateEnable(enable);
    }
}

void TrigerGraphicEditManage::refreshAllItemTransformScale(bool refreshCursorToo)
{
    for (EditItem *item : editItems())
        item->updateTransformScale();
    if (refreshCursorToo)
        refreshCursor();
}

void TrigerGraphicEditManage::notifyAllItemBehindZValueChanged()
{
    if (mNotifyingBehindChange)
        return;
    // A change seen from inside a draw (an item polished as it is first
    // drawn) is passed on once the draw is over: rendering the scene again
    // from there would draw and polish the same items once more.
    TrigerGraphicScene *scene = trigerScene();
    if (scene && scene->isDrawing()) {
        if (!mBehindChangePending) {
            mBehindChangePending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    mBehindChangePending = false;
                    notifyAllItemBehindZValueChanged();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    const QScopedValueRollback<bool> notifying(mNotifyingBehindChange, true);
    for (EditItem *item : editItems())
        item->onItemBehindZValueChanged();
}

void TrigerGraphicEditManage::onGraphicsItemChange(QGraphicsItem *item, GraphicsItemChange change,
                                                   const QVariant &value)
{
    Q_UNUSED(value)
    if (!item)
        return;
    if (change == ItemZValueChange)
        item->setData(kPreviousZValueKey, item->zValue());
    else if (change == ItemZValueHasChanged)
        onItemZValueChanged(item);
}

void TrigerGraphicEditManage::onItemZValueChanged(QGraphicsItem *item)
{
    const double old = item->data(kPreviousZValueKey).toDouble();
    if (old == 0)
        return;
    const double threshold = qMin(old, item->zValue());
    for (QGraphicsItem *other : item->collidingItems(Qt::IntersectsItemShape)) {
        auto *editItem = dynamic_cast<EditItem *>(other);
        if (editItem && other->zValue() > threshold)
            editItem->onItemBehindZValueChanged();
    }
    if (auto *editItem = dynamic_cast<EditItem *>(item))
        editItem->onItemZValueChanged();
}

double TrigerGraphicEditManage::getSceneScaleVal() const
{
    TrigerGraphicScene *s = trigerScene();
    QGraphicsView *v = s ? s->firstView() : mView;
    if (!v)
        return 1.0;
    return QLineF(v->transform().map(QPointF(0, 0)), v->transform().map(QPointF(1, 0))).length();
}

EditItem *TrigerGraphicEditManage::getFocusEditItem() const
{
    return dynamic_cast<EditItem *>(getFocusQGraphicsItem());
}

QGraphicsItem *TrigerGraphicEditManage::getFocusQGraphicsItem() const
{
    TrigerGraphicScene *s = trigerScene();
    return s ? s->focusItem() : nullptr;
}

bool TrigerGraphicEditManage::hasEditItem(EditItem *item) const
{
    if (!item)
        return false;
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        if (dynamic_cast<EditItem *>(child) == item)
            return true;
    }
    return false;
}

QList<EditItem *> TrigerGraphicEditManage::editItems() const
{
    QList<EditItem *> items;
    for (QGraphicsItem *child : childItems()) {
        if (auto *item = dynamic_cast<EditItem *>(child))
            items.append(item);
    }
    return items;
}

EditItem *TrigerGraphicEditManage::findEditItemWithID(const QString &id) const
{
    for (EditItem *item : editItems()) {
        if (item->getParamsItemID() == id)
            return item;
    }
    return nullptr;
}

QGraphicsItem *TrigerGraphicEditManage::createNewEditItem()
{
    if (!mCurrentEditMeta) {
        qCritical() << "TrigerGraphicEditManage::createNewEditItem mCurrentEditMeta is Null";
        return nullptr;
    }
    if (!mCurrentEditMeta->createDefault) {
        qCritical() << "TrigerGraphicEditManage::createNewEditItem mCurrentEditMeta->create is Null";
        return nullptr;
    }
    EditItem *item = mCurrentEditMeta->createDefault(this);
    if (!item)
        return nullptr;
    afterNewItem(item);
    return item->graphicsItem();
}

QGraphicsItem *TrigerGraphicEditManage::createNewEditItem(const QPointF &pos)
{
    if (!mCurrentEditMeta) {
        qCritical() << "TrigerGraphicEditManage::createNewEditItem mCurrentEditMeta is Null";
        return nullptr;
    }
    if (!mCurrentEditMeta->create) {
        qCritical() << "TrigerGraphicEditManage::createNewEditItem mCurrentEditMeta->create is Null";
        return nullptr;
    }
    EditItem *item = mCurrentEditMeta->create(this, pos);
    if (!item)
        return nullptr;
    afterNewItem(item);
    return item->graphicsItem();
}

QGraphicsItem *TrigerGraphicEditManage::createNewEditItem(const QRectF &rect)
{
    if (!mCurrentEditMeta) {
        qCritical() << "TrigerGraphicEditManage::createNewEditItem mCurrentEditMeta is Null";
        return nullptr;
    }
    if (!(rect.width() > 0 && rect.height() > 0) || !mCurrentEditMeta->createInRect)
        return nullptr;
    EditItem *item = mCurrentEditMeta->createInRect(this, rect);
    if (!item)
        return nullptr;
    afterNewItem(item);
    return item->graphicsItem();
}

void TrigerGraphicEditManage::afterNewItem(EditItem *item)
{
    QGraphicsItem *graphics = item->graphicsItem();
    if (graphics && !(item->itemFlags() & EditItem::OutsideEditOrder)) {
        graphics->setFlag(ItemIsFocusable, true);
        graphics->setFocus(Qt::OtherFocusReason);
        if (TrigerGraphicScene *s = trigerScene())
            graphics->setZValue(s->genEditZValue());
        item->onItemZValueChanged();
    }
    afterAddItem(item);
    const char *canvas = QMetaEnum::fromType<CanvasType>().valueToKey(int(mCanvasType));
    ZorTrack::instance()->trackEvent(
        QStringLiteral("CreateEditItem"),
        QJsonObject{{QStringLiteral("Type"), item->getParamsEditTypeName()},
                    {QStringLiteral("CanvasType"), QString::fromLatin1(canvas ? canvas : "UnKnown")}});
    mLastNewItemID = item->getParamsItemID();
}

void TrigerGraphicEditManage::afterAddItem(EditItem *item)
{
    item->setPixelRatio();
    QGraphicsItem *graphics = item->graphicsItem();
    TrigerGraphicScene *s = trigerScene();
    if (graphics && s && !(item->itemFlags() & EditItem::OutsideEditOrder))
        s->setMaxZValue(graphics->zValue());
}

EditItem *TrigerGraphicEditManage::addItemByData(QMap<QString, QVariant> &params)
{
    const QString legacyKey = QStringLiteral("EditType");
    if (params.contains(legacyKey)) {
        const QString name = EditItem::editTypeNameFromLegacyId(params.value(legacyKey).toInt());
        params.remove(legacyKey);
        params.insert(QStringLiteral("EditTypeName"), name);
    }
    EditItemMeta *meta = getEditItemMeta(params.value(QStringLiteral("EditTypeName")).toString());
    if (!meta) {
        qCritical() << "TrigerGraphicEditManage::addItemByData editMeta is Null";
        return nullptr;
    }
    if (!meta->createByData) {
        qCritical() << "TrigerGraphicEditManage::addItemByData createByData is Null";
        return nullptr;
    }
    EditItem *item = meta->createByData(params, this);
    if (!item) {
        qCritical() << "TrigerGraphicEditManage::addItemByData create item failed";
        return nullptr;
    }
    if (item->supportReOperate())
        item->setOperateEnable(false);
    afterAddItem(item);
    return item;
}

void TrigerGraphicEditManage::removeOnlyCallByEditItem(EditItem *item)
{
    if (!item)
        return;
    if (item == mDragCopyItem || item == mDragSourceItem || item == mCopyLockItem)
        clearAltDragState();
    if (QGraphicsItem *graphics = item->graphicsItem(); graphics && graphics->scene())
        graphics->scene()->removeItem(graphics);
    item->beforeDeleteByUser();
    delete item;
}

void TrigerGraphicEditManage::afterItemUnredo(EditItem *item)
{
    if (!hasEditItem(item)) {
        qWarning() << "[TrigerGraphicEditManage::afterItemUnredo] Item is no longer managed";
        return;
    }
    TrigerGraphicScene *s = trigerScene();
    if (!s)
        return;
    const QString name = item->getParamsEditTypeName();
    if (!mCurrentEditMeta || mCurrentEditMeta->name != name) {
        if (mBtnEditItemGroup)
            mBtnEditItemGroup->setSelectedValue(name);
        else if (getEditItemMeta(name))
            onEditBtnSelected(name);
    }
    QGraphicsItem *graphics = item->graphicsItem();
    if (QGraphicsView *v = s->firstView(); v && v->window() && !v->window()->isActiveWindow() && v->isVisible())
        v->window()->activateWindow();
    if (item->itemFlags() & EditItem::NoFocusAfterUnredo) {
        s->setFocusItem(nullptr, Qt::OtherFocusReason);
    } else if (graphics && !graphics->hasFocus()) {
        graphics->setFlag(ItemIsFocusable, true);
        graphics->setFocus(Qt::OtherFocusReason);
    }
    if (item->supportReOperate())
        item->setOperateEnable(true);
    if (graphics)
        graphics->update();
    item->afterUnredo();
}

bool TrigerGraphicEditManage::deleteItemCreateByDoubleClick()
{
    if (mLastNewItemID.isEmpty())
        return false;
    EditItem *item = findEditItemWithID(mLastNewItemID);
    if (!item || item->isDeleted())
        return false;
    const qint64 age = QDateTime::currentMSecsSinceEpoch() - item->createTime();
    if (age >= QGuiApplication::styleHints()->mouseDoubleClickInterval())
        return false;
    item->deleteThisItem();
    return true;
}

EditItemTypeParams *TrigerGraphicEditManage::getEditTypeParams(const QString &name, bool create, bool *created)
{
    if (EditItemTypeParams *params = mTypeParams.value(name, nullptr)) {
        if (created)
            *created = false;
        return params;
    }
    if (!create)
        return nullptr;
    EditItemMeta *meta = getEditItemMeta(name);
    if (!meta || !meta->createTypeParams) {
        qWarning() << "TrigerGraphicEditManage::getEditTypeParams createTypeParams is Null" << name;
        return nullptr;
    }
    EditItemTypeParams *params = meta->createTypeParams();
    mTypeParams.insert(name, params);
    if (created)
        *created = true;
    return params;
}

void TrigerGraphicEditManage::removeEditTypeGlobalParams(const QString &name)
{
    delete mTypeParams.take(name);
}

QVariant TrigerGraphicEditManage::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSceneHasChanged)
        connectSceneSignals();
    return QGraphicsItem::itemChange(change, value);
}

void TrigerGraphicEditManage::connectSceneSignals()
{
    TrigerGraphicScene *s = trigerScene();
    if (mConnectedScene && mConnectedScene != s)
        disconnect(mConnectedScene, nullptr, this, nullptr);
    mConnectedScene = s;
    if (!s)
        return;
    setZValue(s->genEditZValue());
    setFlag(ItemHasNoContents, true);
    connect(s, &TrigerGraphicScene::sigFocusItemChanged, this, &TrigerGraphicEditManage::onFocusItemChanged,
            Qt::UniqueConnection);
    connect(s, &TrigerGraphicScene::sigSceneMouseUpdate, this, &TrigerGraphicEditManage::onSceneMouseUpdate,
            Qt::UniqueConnection);
    connect(s, &TrigerGraphicScene::sigSceneMousePress, this, &TrigerGraphicEditManage::onSceneMousePress,
            Qt::UniqueConnection);
}

void TrigerGraphicEditManage::onFocusItemChanged(QGraphicsItem *newFocusItem, QGraphicsItem *oldFocusItem,
                                                 Qt::FocusReason reason)
{
    Q_UNUSED(reason)
    Q_UNUSED(newFocusItem)
    auto *old = dynamic_cast<EditItem *>(oldFocusItem);
    if (!old || !old->supportReOperate() || !hasEditItem(old))
        return;
    const bool keep = gSet.markSecondaryEditing == 4 ? dynamic_cast<QGraphicsTextItem *>(oldFocusItem) != nullptr
                                                      : mReOperateEnable;
    if (!keep)
        old->setOperateEnable(false);
}

void TrigerGraphicEditManage::addEditBthsToActionBar(ActionsBar *bar, bool flag, bool popupFlag)
{
    Q_UNUSED(flag)
    if (!bar)
        return;
    mActionsBar = bar;
    connect(bar, &QObject::destroyed, this, [this] {
        mActionsBar = nullptr;
        mEditActionsLayer = -1;
    });
    connect(this, &TrigerGraphicEditManage::sigWheelEvent, bar, &ActionsBar::onWheelEventRecived);
    auto *group = new BtnEditItemGroup(bar, mCanvasType == CanvasType::Record, popupFlag);
    mBtnEditItemGroup = group;
    group->setWindowShower([this](QWidget *window) { showWindowAboveView(window); });
    connect(group, &QObject::destroyed, this, [this] { mBtnEditItemGroup = nullptr; });
    connect(group, &BtnEditItemGroup::sigRefreshActionBar, this, &TrigerGraphicEditManage::sigRefreshActionBar);
    connect(group, &BtnEditItemGroup::sigSelected, this, &TrigerGraphicEditManage::onEditBtnSelected);
    connect(group, &BtnEditItemGroup::sigUnSelected, this, &TrigerGraphicEditManage::onEditBtnUnSelected);
    bar->addGapLine(0, 2, 4, 0.5);
    ZorIconButton *undo = bar->addButton(QChar(0xE627), tr("Undo"), 0);
    mUndoButton = undo;
    connect(undo, &QObject::destroyed, this, [this] { mUndoButton = nullptr; });
    connect(mUnredo, &TrigerEditItemUnredo::sigUndoEnable, undo, &QWidget::setEnabled);
    connect(undo, &QAbstractButton::clicked, mUnredo, &TrigerEditItemUnredo::undo);
    undo->setEnabled(mUnredo->undoEnable());
}

void TrigerGraphicEditManage::switchMarkEditTypeTo(const QString &name)
{
    if (!mActionsBar || !mBtnEditItemGroup)
        return;
    if (mBtnEditItemGroup->getSelectedValue() == name)
        mBtnEditItemGroup->clearSelectedButton();
    else
        mBtnEditItemGroup->setSelectedValue(name);
    refreshCursor();
}

void TrigerGraphicEditManage::switchMarkEditTypeToLastUsed()
{
    const QString name = LocalStorage.get(kRememberedToolKey).toString();
    if (name.isEmpty() || name == kWatermark || name == getCurrentEditTypeName())
        return;
    switchMarkEditTypeTo(name);
}

void TrigerGraphicEditManage::exitEditMode()
{
    mRememberLastTool = false;
    if (mBtnEditItemGroup)
        mBtnEditItemGroup->clearSelectedButton();
    mRememberLastTool = true;
}
