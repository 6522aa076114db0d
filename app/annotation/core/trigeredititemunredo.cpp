#include "trigeredititemunredo.h"

#include "edititem.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorboundedreader.h"
#include "zorcommandroute.h"

#include <QDateTime>
#include <QDebug>
#include <QGraphicsItem>

namespace {

// Batch numbers are shared by every history of the process: -1, -2, ...
qint64 gBatchCounter = 0;

// The first Geometry annotation counts as a use of the shapes feature.
constexpr int kGeometryFeature = 13;

bool isStoredKind(qint32 kind)
{
    return kind == EditItemOperate::New || kind == EditItemOperate::Change || kind == EditItemOperate::Delete;
}

} // namespace

QDataStream &operator<<(QDataStream &stream, const EditItemOperate &operate)
{
    stream << operate.itemID;
    ZorBoundedReader::writeVariantMap(stream, operate.params);
    stream << operate.time << operate.kind;
    return stream;
}


TrigerEditItemUnredo::TrigerEditItemUnredo(TrigerGraphicEditManage *manager)
    : QObject(manager)
    , mManager(manager)
    , mClock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

TrigerEditItemUnredo::~TrigerEditItemUnredo() = default;

void TrigerEditItemUnredo::commitEditNew(EditItem *item)
{
    if (!item || containsItem(item))
        return;
    item->commitParams();
    EditItemOperate operate;
    operate.kind = EditItemOperate::New;
    operate.itemID = item->getParamsItemID();
    addEditItemOperate(operate);
    if (item->getParamsEditTypeName() == QLatin1String("Geometry"))
        ZorCommandRoute::instance()->reportFeatureUsed(kGeometryFeature);
}

void TrigerEditItemUnredo::commitEditChange(EditItem *item)
{
    if (!item)
        return;
    const QString id = item->getParamsItemID();
    if (!containsItem(id)) {
        qWarning() << "commitEditChange : can not find item with id:" << id;
        return;
    }
    if (item->pendingChanges().isEmpty())
        return;
    EditItemOperate operate;
    operate.kind = EditItemOperate::Change;
    operate.itemID = id;
    operate.params = item->commitParams();
    addEditItemOperate(operate);
}

void TrigerEditItemUnredo::commitEditNewOrChanage(EditItem *item)
{
    if (containsItem(item))
        commitEditChange(item);
    else
        commitEditNew(item);
}

// Every deletion is recorded with the item's whole state, also for an item
// the history has never seen (one loaded without its history), so that it
// can always be brought back.
void TrigerEditItemUnredo::commitEditDelete(EditItem *item)
{
    if (!item)
        return;
    EditItemOperate operate;
    operate.kind = EditItemOperate::Delete;
    operate.itemID = item->getParamsItemID();
    operate.params = item->dumpSaveParams();
    addEditItemOperate(operate);
}

void TrigerEditItemUnredo::commitCustomOperation(const QString &name, std::function<void()> undoCallback,
                                                 std::function<void()> redoCallback)
{
    if (!undoCallback && !redoCallback)
        return;
    EditItemOperate operate;
    operate.kind = EditItemOperate::Custom;
    operate.itemID = name;
    operate.undoCallback = std::move(undoCallback);
    operate.redoCallback = std::move(redoCallback);
    addEditItemOperate(operate);
}

void TrigerEditItemUnredo::beginBatch()
{
    if (mOpenBatch == 0)
        mOpenBatch = --gBatchCounter;
}

void TrigerEditItemUnredo::endBatch()
{
    mOpenBatch = 0;
}

void TrigerEditItemUnredo::addEditItemOperate(EditItemOperate &operate)
{
    if (mOperating)
        return;
    if (mIndex + 1 < mHistory.size())
        mHistory.resize(mIndex + 1);
    const qint64 current = now();
    const qint64 stamp = mOpenBatch != 0 ? mOpenBatch : current;
    if (operate.kind != EditItemOperate::Custom && mOpenBatch == 0 && !mHistory.isEmpty() && mIndex >= 0) {
        EditItemOperate &last = mHistory[mIndex];
        const bool sameKind = last.kind == operate.kind
            || (last.kind == EditItemOperate::New && operate.kind == EditItemOperate::Change);
        if (sameKind && last.itemID == operate.itemID && last.time > current - kMergeWindowMs) {
            for (auto it = operate.params.cbegin(); it != operate.params.cend(); ++it) {
                if (!last.params.contains(it.key()))
                    last.params.insert(it.key(), it.value());
            }
            last.time = current;
            refreshUnRedoStatus();
            return;
        }
    }
    operate.time = stamp;
    mIndex = mHistory.size();
    mHistory.append(operate);
    refreshUnRedoStatus();
}

void TrigerEditItemUnredo::undo()
{
    if (mIndex < 0 || mIndex >= mHistory.size())
        return;
    const qint64 time = mHistory.at(mIndex).time;
    EditItem *last = nullptr;
    if (time < 0) {
        while (mIndex >= 0 && mHistory.at(mIndex).time == time) {
            if (EditItem *item = undoSingleOperate(mHistory[mIndex]))
                last = item;
            --mIndex;
        }
    } else {
        last = undoSingleOperate(mHistory[mIndex]);
        --mIndex;
    }
    finishStep(last);
}

void TrigerEditItemUnredo::redo()
{
    if (mHistory.isEmpty() || mIndex >= mHistory.size() - 1)
        return;
    const qint64 time = mHistory.at(mIndex + 1).time;
    EditItem *last = nullptr;
    do {
        ++mIndex;
        if (EditItem *item = redoSingleOperate(mHistory[mIndex]))
            last = item;
    } while (time < 0 && mIndex + 1 < mHistory.size() && mHistory.at(mIndex + 1).time == time);
    finishStep(last);
}

void TrigerEditItemUnredo::finishStep(EditItem *lastItem)
{
    refreshUnRedoStatus();
    if (lastItem && mManager)
        mManager->afterItemUnredo(lastItem);
    mOperating = false;
    Q_EMIT sigAfterUnredo();
}

void TrigerEditItemUnredo::removeAndDelete(EditItem *item, bool beforeDelete)
{
    QGraphicsItem *graphics = item->graphicsItem();
    if (graphics && graphics->scene())
        graphics->scene()->removeItem(graphics);
    if (beforeDelete)
        item->beforeDeleteByUser();
    delete item;
}

EditItem *TrigerEditItemUnredo::recreate(EditItemOperate &operate)
{
    if (TrigerGraphicScene *scene = mManager->trigerScene())
        scene->setFocusItem(nullptr, Qt::OtherFocusReason);
    EditItem *item = mManager->addItemByData(operate.params);
    operate.params.clear();
    return item;
}

EditItem *TrigerEditItemUnredo::undoSingleOperate(EditItemOperate &operate)
{
    return applyStep(operate, true);
}

EditItem *TrigerEditItemUnredo::redoSingleOperate(EditItemOperate &operate)
{
    return applyStep(operate, false);
}

// Undo and redo mirror each other: undo removes what a creation made and
// brings back what a deletion took; redo the reverse. A change swaps the
// stored values with the item's either way.
EditItem *TrigerEditItemUnredo::applyStep(EditItemOperate &operate, bool undo)
{
    mOperating = true;
    if (operate.kind == EditItemOperate::Custom) {
        const std::function<void()> &callback = undo ? operate.undoCallback : operate.redoCallback;
        if (callback)
            callback();
        return nullptr;
    }
    const char *direction = undo ? "undo" : "redo";
    const qint32 removing = undo ? EditItemOperate::New : EditItemOperate::Delete;
    EditItem *item = mManager ? mManager->findEditItemWithID(operate.itemID) : nullptr;
    if (operate.kind == EditItemOperate::Change && item) {
        operate.params = item->restoreParams(operate.params);
        return item;
    }
    if (operate.kind == removing && item) {
        operate.params = item->dumpSaveParams();
        removeAndDelete(item, undo);
        return nullptr;
    }
    if (operate.kind != EditItemOperate::Change && operate.kind != removing) {
        if (!item)
            return mManager ? recreate(operate) : nullptr;
        qWarning().noquote() << direction << (undo ? ": can not delete item with id:" : ": can not new item with id:")
                             << operate.itemID << " alread has item " << item->getParamsItemID();
        mOperating = false;
        return nullptr;
    }
    qWarning().noquote() << direction << ": can not find item with id:" << operate.itemID;
    mOperating = false;
    return nullptr;
}

bool TrigerEditItemUnredo::undoEnable() const
{
    return mIndex >= 0 && mIndex < mHistory.size();
}

bool TrigerEditItemUnredo::redoEnable() const
{
    return !mHistory.isEmpty() && mIndex < mHistory.size() - 1;
}

void TrigerEditItemUnredo::refreshUnRedoStatus()
{
    Q_EMIT sigUndoEnable(undoEnable());
    Q_EMIT sigRedoEnable(redoEnable());
}

bool TrigerEditItemUnredo::containsItem(const QString &itemID) const
{
    for (const EditItemOperate &operate : mHistory) {
        if (operate.itemID == itemID)
            return true;
    }
    return false;
}

bool TrigerEditItemUnredo::containsItem(EditItem *item) const
{
    return item && containsItem(item->getParamsItemID());
}

void TrigerEditItemUnredo::clearUnredoData()
{
    mHistory.clear();
    mIndex = -1;
    mOpenBatch = 0;
    refreshUnRedoStatus();
}

void TrigerEditItemUnredo::clearEditItemOperateData()
{
    QVector<EditItemOperate> kept;
    int index = -1;
    for (int i = 0; i < mHistory.size(); ++i) {
        if (mHistory.at(i).kind != EditItemOperate::Custom)
            continue;
        kept.append(mHistory.at(i));
        if (i <= mIndex)
            ++index;
    }
    mHistory = kept;
    mIndex = index;
    mOpenBatch = 0;
    refreshUnRedoStatus();
}

void TrigerEditItemUnredo::dumpToDataStream(QDataStream &stream) const
{
    QVector<const EditItemOperate *> kept;
    int index = -1;
    for (int i = 0; i < mHistory.size(); ++i) {
        if (mHistory.at(i).kind == EditItemOperate::Custom)
            continue;
        kept.append(&mHistory.at(i));
        if (i <= mIndex)
            ++index;
    }
    stream << quint32(kept.size());
    for (const EditItemOperate *operate : kept)
        stream << *operate;
    stream << qint32(index);
}

void TrigerEditItemUnredo::replaceHistory(const QVector<EditItemOperate> &history, int index)
{
    mHistory = history;
    mIndex = qBound(-1, index, mHistory.size() - 1);
    refreshUnRedoStatus();
}

bool TrigerEditItemUnredo::readFromStream(ZorBoundedReader::ZorBoundedStream &stream,
                                          QVector<EditItemOperate> *history, int *index)
{
    // Item id, parameter count, time and kind at the least.
    constexpr qint64 kMinRecordBytes = 4 + 4 + 8 + 4;
    quint32 n = 0;
    if (!stream.readCount(&n, kMinRecordBytes))
        return false;
    QVector<EditItemOperate> records;
    qint32 storedIndex = -1;
    QVector<int> keptBefore;   // records kept up to each stored position
    for (quint32 i = 0; i < n; ++i) {
        EditItemOperate operate;
        if (!stream.readString(&operate.itemID) || !stream.readVariantMap(&operate.params)
            || !stream.readInt64(&operate.time) || !stream.readInt32(&operate.kind))
            return false;
        if (isStoredKind(operate.kind))
            records.append(operate);
        keptBefore.append(records.size());
    }
    if (!stream.readInt32(&storedIndex))
        return false;
    int kept = -1;
    if (storedIndex >= 0 && !keptBefore.isEmpty())
        kept = keptBefore.at(qMin(int(storedIndex), keptBefore.size() - 1)) - 1;
    *history = records;
    *index = qBound(-1, kept, records.size() - 1);
    return true;
}
