#include "edititemautomosaic.h"

#include "automosaiccolors.h"
#include "automosaicgenerateditem.h"
#include "edititemmeta.h"
#include "markautomosaicconfig.h"
#include "scananimationitem.h"
#include "trigereditviewport.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zormsgbox.h"

#include <zorlocalstorage.h>

#include <QDateTime>
#include <QGraphicsView>
#include <QPixmap>

const QString EditItemAutoMosaic::kStateDataKey = QStringLiteral("AutoMosaic.StateData");
const QString EditItemAutoMosaic::kCachedObjectsKey = QStringLiteral("AutoMosaic.CachedObjects");
const QString EditItemAutoMosaic::kMaskGeometryKey = QStringLiteral("AutoMosaic.MaskGeometry");
const QString EditItemAutoMosaic::kMaskPosKey = QStringLiteral("AutoMosaic.MaskPos");
const QString EditItemAutoMosaic::kDetectionCompletedKey = QStringLiteral("AutoMosaic.DetectionCompleted");
const QString EditItemAutoMosaic::kStateMarkerKey = QStringLiteral("MosaicStateMarker");

namespace {

QVector<AutoMosaicState> withoutItems(QVector<AutoMosaicState> states)
{
    for (AutoMosaicState &state : states)
        state.generatedItem = nullptr;
    return states;
}

void setMaskInteractive(QGraphicsItem *mask, bool on)
{
    mask->setVisible(on);
    mask->setAcceptHoverEvents(on);
    mask->setAcceptedMouseButtons(on ? Qt::LeftButton : Qt::NoButton);
}

} // namespace

EditItemAutoMosaic::EditItemAutoMosaic(TrigerGraphicEditManage *manager)
    : EditItem(MarkAutoMosaicConfig::name(), manager), QGraphicsItem(manager)
{
    initGraphics();
}

EditItemAutoMosaic::EditItemAutoMosaic(QMap<QString, QVariant> &params, TrigerGraphicEditManage *manager)
    : EditItem(manager), QGraphicsItem(manager)
{
    initGraphics();
    loadSaveParams(params);
}

void EditItemAutoMosaic::initGraphics()
{
    mRunContext = std::make_unique<QObject>();
    mClock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setFlag(ItemIsFocusable, false);
    mItemFlags |= NoFocusAfterUnredo;
    setPos(0, 0);
    setParams(kPos, QPointF(0, 0), true);
}

EditItemAutoMosaic::~EditItemAutoMosaic()
{
    if (mOcrObject) {
        mOcrObject->deleteLater();
        mOcrObject = nullptr;
    }
    removeScanItem();
    destroyMaskItem();
    destroyGeneratedMosaicItems();
}

// ---- geometry ----

QRectF EditItemAutoMosaic::boundingRect() const
{
    QRectF bounds;
    for (const AutoMosaicState &state : mStates) {
        const QRectF scene = localStateRectToSceneRect(state.rect);
        if (ZorMosaicObjects::hasArea(scene))
            bounds = bounds.isNull() ? scene : bounds.united(scene);
    }
    return bounds;
}

QRectF EditItemAutoMosaic::detectionArea() const
{
    return QRectF(0, 0, mDetectionRect.width(), mDetectionRect.height());
}

QRectF EditItemAutoMosaic::localStateRectToSceneRect(const QRectF &rect) const
{
    return ZorMosaicObjects::hasArea(rect) ? rect.translated(mDetectionOrigin) : QRectF();
}

bool EditItemAutoMosaic::isSameRect(const QRectF &a, const QRectF &b)
{
    return ZorMosaicObjects::overlapsBoth(a, b, 0.92);
}

const EditItemAutoMosaic::CachedObject *EditItemAutoMosaic::findCachedObjectForRect(const QRectF &rect) const
{
    for (const CachedObject &object : mCachedObjects) {
        if (isSameRect(object.rect, rect))
            return &object;
    }
    return nullptr;
}

bool EditItemAutoMosaic::hasEnabledMosaicState() const
{
    return std::any_of(mStates.begin(), mStates.end(), [](const AutoMosaicState &s) { return s.enabled; });
}

bool EditItemAutoMosaic::hasRestorableDetectionData() const
{
    return !mCachedObjects.isEmpty() && ZorMosaicObjects::hasArea(mDetectionRect);
}

QPainterPath EditItemAutoMosaic::buildSceneObjectPathForRect(const QRectF &rect) const
{
    QPainterPath path;
    if (const CachedObject *object = findCachedObjectForRect(rect)) {
        if (object->originalGeometry.size() > 2) {
            path.addPolygon(QPolygonF(object->originalGeometry));
            path.closeSubpath();
        } else if (ZorMosaicObjects::hasArea(object->rect)) {
            path.addRect(object->rect);
        }
        return path.translated(mDetectionOrigin);
    }
    if (ZorMosaicObjects::hasArea(rect))
        path.addRect(rect.translated(mDetectionOrigin));
    return path;
}

// ---- the selection ----

bool EditItemAutoMosaic::checkHasMosaic(const QVector<QRectF> &rects) const
{
    if (!ZorMosaicObjects::hasArea(mDetectionRect))
        return false;
    for (const QRectF &rect : rects) {
        if (!ZorMosaicObjects::hasArea(rect))
            continue;
        const QRectF clipped = rect.intersected(detectionArea());
        if (clipped.isEmpty())
            continue;
        for (const AutoMosaicState &state : mStates) {
            if (state.enabled && ZorMosaicObjects::hasArea(state.rect) && isSameRect(state.rect, clipped))
                return true;
        }
    }
    return false;
}

void EditItemAutoMosaic::setMosaic(const QVector<QRectF> &rects, bool on)
{
    prepareGeometryChange();
    if (rects.isEmpty())
        return;
    bool changed = false;
    for (const QRectF &rect : rects) {
        if (!ZorMosaicObjects::hasArea(rect) || !ZorMosaicObjects::hasArea(mDetectionRect))
            continue;
        const QRectF clipped = rect.intersected(detectionArea());
        if (clipped.isEmpty())
            continue;
        auto found = std::find_if(mStates.begin(), mStates.end(),
                                  [&clipped](const AutoMosaicState &s) { return isSameRect(s.rect, clipped); });
        if (found != mStates.end()) {
            if (found->enabled != on) {
                found->enabled = on;
                changed = true;
            }
        } else {
            mStates.append(AutoMosaicState{clipped, on, nullptr});
            changed = true;
        }
    }
    if (!changed)
        return;
    syncGeneratedMosaicItems(false);
    storeStateParams();
    update();
    if (mDetectionCompleted && undoStackHasThis())
        recordUndoStepInBatch();
}

void EditItemAutoMosaic::onDetectedObjectsChanged(const QVector<CachedObject> &objects)
{
    if (objects.size() != mCachedObjects.size())
        return;
    for (int i = 0; i < objects.size(); ++i) {
        if (isSameRect(objects[i].rect, mCachedObjects[i].rect))
            continue;
        if (!mPreResizeSaved) {
            mPreResizeObjects = mCachedObjects;
            mPreResizeSaved = true;
        }
        mResizingIndex = i;
        if (i < mStates.size() && mStates[i].generatedItem)
            mStates[i].generatedItem->hide();
        break;
    }
    prepareGeometryChange();
    mCachedObjects = objects;
    for (int i = 0; i < mStates.size() && i < mCachedObjects.size(); ++i) {
        mStates[i].rect = mCachedObjects[i].rect;
        if (AutoMosaicGeneratedItem *item = mStates[i].generatedItem; item && !item->isPath())
            item->setRect(localStateRectToSceneRect(mStates[i].rect));
    }
    storeStateParams();
    syncGeneratedMosaicItems(true);
    update();
}

void EditItemAutoMosaic::onDetectedObjectsResizeStarted(int index)
{
    mResizingIndex = index;
    if (index >= 0 && index < mStates.size() && mStates[index].generatedItem)
        mStates[index].generatedItem->hide();
}

void EditItemAutoMosaic::onDetectedObjectsResizeFinished()
{
    if (mResizingIndex >= 0 && mResizingIndex < mStates.size()) {
        if (AutoMosaicGeneratedItem *item = mStates[mResizingIndex].generatedItem) {
            if (!item->isPath())
                item->setRect(localStateRectToSceneRect(mStates[mResizingIndex].rect));
            item->show();
            item->refreshBrush();
        }
    }
    syncGeneratedMosaicItems(false);
    if (mDetectionCompleted && undoStackHasThis())
        recordUndoStepInBatch();
    mPreResizeObjects.clear();
    mPreResizeSaved = false;
    mResizingIndex = -1;
    update();
}

void EditItemAutoMosaic::confirmCopyAndCloseOnBlankDoubleClick()
{
    TrigerGraphicEditManage *session = manager();
    auto *port = session ? dynamic_cast<TrigerEditViewPort *>(session->view()) : nullptr;
    if (!port || port->captureStatus() < 0) {
        qWarning("[EditItemAutoMosaic::confirmCopyAndCloseOnBlankDoubleClick] ScreenShotView is null");
        return;
    }
    const QString noAskKey = QStringLiteral("AutoMosaic.CopyCloseNoAsk");
    if (!LocalStorage.get(noAskKey, false).toBool()) {
        ZorMsgBox box(session->view()->window());
        box.setTitle(QObject::tr("Copy and close"));
        box.setMessage(QObject::tr("Do you want to copy the current screenshot and close it?"));
        box.setButton(ZorMsgBox::Confirm, QObject::tr("Confirm"), ZorMsgBox::Main);
        box.setButton(ZorMsgBox::Cancel, QObject::tr("Cancel"), ZorMsgBox::Normal);
        box.setNotAskAgainVisible(true);
        box.setNotAskAgainText(QObject::tr("Don't ask again"));
        if (box.exec() != QDialog::Accepted)
            return;
        if (box.isNotAskAgainChecked()) {
            LocalStorage.set(noAskKey, true);
            LocalStorage.save();
        }
    }
    port->runCopyAndClose();
}

// ---- undo ----

bool EditItemAutoMosaic::undoStackHasThis() const
{
    TrigerGraphicEditManage *session = manager();
    return session && session->unredo() && session->unredo()->containsItem(const_cast<EditItemAutoMosaic *>(this));
}

void EditItemAutoMosaic::recordUndoStepInBatch()
{
    TrigerEditItemUnredo *unredo = manager()->unredo();
    unredo->beginBatch();
    unredo->commitEditChange(this);
    unredo->endBatch();
}

void EditItemAutoMosaic::storeStateParams() { setParams(kStateMarkerKey, mClock()); }

QMap<QString, QVariant> EditItemAutoMosaic::commitParams()
{
    EditItemParams::commitParams();
    QMap<QString, QVariant> before;
    before.insert(kStateDataKey, serializeStates(mCommittedStates));
    if (mPreResizeSaved) {
        before.insert(kCachedObjectsKey, serializeCachedObjects(mPreResizeObjects));
        mPreResizeObjects.clear();
        mPreResizeSaved = false;
    }
    mCommittedStates = withoutItems(mStates);
    return before;
}

QMap<QString, QVariant> EditItemAutoMosaic::restoreParams(const QMap<QString, QVariant> &values)
{
    QMap<QString, QVariant> current;
    current.insert(kStateDataKey, serializeStates(mCommittedStates));
    if (values.contains(kCachedObjectsKey)) {
        current.insert(kCachedObjectsKey, serializeCachedObjects(mCachedObjects));
        mCachedObjects = deserializeCachedObjects(values.value(kCachedObjectsKey).toByteArray());
    }
    prepareGeometryChange();
    destroyGeneratedMosaicItems();
    mStates = deserializeStates(values.value(kStateDataKey).toByteArray());
    normalizeStoredStatesToLocal();
    mCommittedStates = withoutItems(mStates);
    syncGeneratedMosaicItems(false);
    update();
    rebuildMaskItem(mDetectionCompleted, false);
    onItemZValueChanged();
    if (mDetectionCompleted && mMaskItem)
        showMask(false);
    return current;
}

void EditItemAutoMosaic::afterUnredo()
{
    if (hasRestorableDetectionData())
        mDetectionCompleted = true;
    if (!mDetectionCompleted)
        return;
    if (!mMaskItem)
        rebuildMaskItem(false, false);
    if (mMaskItem)
        showMask(false);
}

// ---- saving ----

QMap<QString, QVariant> &EditItemAutoMosaic::dumpSaveParams()
{
    setParams(kPos, QPointF(0, 0), true);
    setParams(kStateDataKey, serializeStates(mStates), true);
    setParams(kCachedObjectsKey, serializeCachedObjects(mCachedObjects), true);
    setParams(kMaskGeometryKey, mDetectionRect, true);
    setParams(kMaskPosKey, mDetectionOrigin, true);
    setParams(kDetectionCompletedKey, mDetectionCompleted, true);
    return EditItemParams::dumpSaveParams();
}

void EditItemAutoMosaic::loadSaveParams(QMap<QString, QVariant> &values)
{
    EditItemParams::loadSaveParams(values);
    setPos(0, 0);
    setParams(kPos, QPointF(0, 0), true);
    destroyGeneratedMosaicItems();
    mStates = deserializeStates(values.value(kStateDataKey).toByteArray());
    mCachedObjects = deserializeCachedObjects(values.value(kCachedObjectsKey).toByteArray());
    mDetectionRect = values.value(kMaskGeometryKey).toRectF();
    mDetectionOrigin = values.contains(kMaskPosKey) ? values.value(kMaskPosKey).toPointF() : QPointF();
    mDetectionCompleted = values.value(kDetectionCompletedKey, false).toBool();
    mDetecting = false;
    normalizeStoredStatesToLocal();
    mCommittedStates = withoutItems(mStates);
    syncGeneratedMosaicItems(false);
    if (hasRestorableDetectionData()) {
        mDetectionCompleted = true;
        rebuildMaskItem(false, false);
    }
    update();
}

void EditItemAutoMosaic::normalizeStoredStatesToLocal()
{
    if (!ZorMosaicObjects::hasArea(mDetectionRect))
        return;
    QVector<AutoMosaicState> kept;
    for (const AutoMosaicState &state : mStates) {
        const QRectF local = normalizeStoredStateRect(state.rect, mDetectionRect, mDetectionOrigin);
        if (ZorMosaicObjects::hasArea(local))
            kept.append(AutoMosaicState{local, state.enabled, nullptr});
    }
    mStates = kept;
}

// ---- reactions to the session ----

void EditItemAutoMosaic::onItemZValueChanged()
{
    if (mMaskItem)
        mMaskItem->setZValue(kMaskZValue);
    syncGeneratedMosaicItems(false);
    update();
}

void EditItemAutoMosaic::onItemBehindZValueChanged()
{
    syncGeneratedMosaicItems(false);
    update();
}

void EditItemAutoMosaic::onConfigUpdate()
{
    if (isMaskVisible())
        mMaskItem->skipTipsAndEnableInteraction();
    syncGeneratedMosaicItems(false);
    update();
}

void EditItemAutoMosaic::coverConfig() { MarkAutoMosaicConfigApp.setMosaicMode(MarkAutoMosaicConfigApp.effectiveMode()); }

QVariant EditItemAutoMosaic::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSceneChange && !value.value<QGraphicsScene *>()) {
        destroyMaskItem();
        destroyGeneratedMosaicItems();
        removeScanItem();
    }
    return QGraphicsItem::itemChange(change, value);
}

// ---- the mask and the generated items ----

ZorMosaicObjDetGraphicItem::Params EditItemAutoMosaic::maskParams() const
{
    ZorMosaicObjDetGraphicItem::Params params;
    params.rect = mDetectionRect;
    params.tipsText = QObject::tr("Click to add/remove mosaic");
    params.tipsInterval = 1000;
    params.selectMode = MarkAutoMosaicConfigApp.syncEnabled ? ZorMosaicObjDetGraphicItem::Sync
                                                            : ZorMosaicObjDetGraphicItem::Single;
    fillAutoMosaicOverlayStyle(&params);
    return params;
}

void EditItemAutoMosaic::rebuildMaskItem(bool show, bool withTips)
{
    destroyMaskItem();
    if (mCachedObjects.isEmpty() || !ZorMosaicObjects::hasArea(mDetectionRect) || !scene())
        return;
    ZorMosaicObjDetGraphicItem::Params params = maskParams();
    auto *triger = qobject_cast<TrigerGraphicScene *>(scene());
    params.pixelRatio = triger ? triger->getPixelRatioByScenePt(mDetectionRect.center() + mDetectionOrigin) : 1.0;
    params.checkHasMosaic = [this](const QVector<QRectF> &rects) { return checkHasMosaic(rects); };
    params.setMosaic = [this](const QVector<QRectF> &rects, bool on) { setMosaic(rects, on); };
    params.onDetectedObjectsChanged = [this](const QVector<CachedObject> &objects) {
        onDetectedObjectsChanged(objects);
    };
    params.onDetectedObjectsResizeFinished = [this] { onDetectedObjectsResizeFinished(); };
    params.onDetectedObjectsResizeStarted = [this](int index) { onDetectedObjectsResizeStarted(index); };
    params.onBlankDoubleClick = [this] { confirmCopyAndCloseOnBlankDoubleClick(); };
    params.useCachedObjects = true;
    params.cachedObjects = mCachedObjects;
    params.skipTips = !withTips;
    mMaskItem = new ZorMosaicObjDetGraphicItem(std::move(params));
    mMaskItem->setPos(mDetectionOrigin);
    mMaskItem->setZValue(kMaskZValue);
    setMaskInteractive(mMaskItem, false);
    mMaskItem->setFlag(ItemIsSelectable, false);
    mMaskItem->setFlag(ItemIsMovable, false);
    scene()->addItem(mMaskItem);
    if (show)
        showMask(withTips);
}

void EditItemAutoMosaic::showMask(bool withTips)
{
    if (!mMaskItem)
        return;
    setMaskInteractive(mMaskItem, true);
    if (withTips)
        mMaskItem->restartTipsTimer();
    else
        mMaskItem->skipTipsAndEnableInteraction();
}

void EditItemAutoMosaic::hideMask()
{
    if (mMaskItem)
        setMaskInteractive(mMaskItem, false);
}

bool EditItemAutoMosaic::isMaskVisible() const { return mMaskItem && mMaskItem->isVisible(); }

void EditItemAutoMosaic::setMaskSelectMode(ZorMosaicObjDetGraphicItem::SelectMode mode)
{
    if (mMaskItem)
        mMaskItem->setSelectMode(mode);
}

void EditItemAutoMosaic::destroyMaskItem()
{
    if (!mMaskItem)
        return;
    if (mMaskItem->scene())
        mMaskItem->scene()->removeItem(mMaskItem);
    delete mMaskItem;
    mMaskItem = nullptr;
}

void EditItemAutoMosaic::deleteGeneratedItem(AutoMosaicState *state)
{
    if (!state->generatedItem)
        return;
    state->generatedItem->setParentItem(nullptr);
    if (state->generatedItem->scene())
        state->generatedItem->scene()->removeItem(state->generatedItem);
    delete state->generatedItem;
    state->generatedItem = nullptr;
}

void EditItemAutoMosaic::destroyGeneratedMosaicItems()
{
    for (AutoMosaicState &state : mStates)
        deleteGeneratedItem(&state);
}

void EditItemAutoMosaic::syncGeneratedMosaicItems(bool keepMaskState)
{
    const bool maskVisible = mMaskItem && mMaskItem->isVisible();
    const bool maskHover = mMaskItem && mMaskItem->acceptHoverEvents();
    const Qt::MouseButtons maskButtons = mMaskItem ? mMaskItem->acceptedMouseButtons() : Qt::NoButton;
    // The mask must not show in the picture the brushes render.
    if (mMaskItem && !keepMaskState)
        setMaskInteractive(mMaskItem, false);
    for (AutoMosaicState &state : mStates) {
        const QRectF sceneRect = localStateRectToSceneRect(state.rect);
        QPainterPath path;
        bool asPath = false;
        if (const CachedObject *object = findCachedObjectForRect(state.rect)) {
            path = buildSceneObjectPathForRect(state.rect);
            asPath = object->originalGeometry.size() >= 3 && !path.isEmpty();
        }
        if (!state.enabled || sceneRect.isEmpty()) {
            deleteGeneratedItem(&state);
            continue;
        }
        if (!state.generatedItem || state.generatedItem->isPath() != asPath) {
            deleteGeneratedItem(&state);
            if (!asPath) {
                path = QPainterPath();
                path.addRect(sceneRect);
            }
            state.generatedItem = new AutoMosaicGeneratedItem(path, asPath, this);
        }
        state.generatedItem->setZValue(zValue());
        state.generatedItem->refreshBrush();
    }
    if (mMaskItem && !keepMaskState) {
        mMaskItem->setVisible(maskVisible);
        mMaskItem->setAcceptHoverEvents(maskHover);
        mMaskItem->setAcceptedMouseButtons(maskButtons);
    }
}

// ---- registration ----

void EditItemAutoMosaic::fillEditItemMeta(EditItemMeta *meta)
{
    meta->createByData = [](QMap<QString, QVariant> &params, TrigerGraphicEditManage *session) -> EditItem * {
        return new EditItemAutoMosaic(params, session);
    };
}
