#pragma once

// The undo and redo history of one edit session. Items report their
// creation, changes and deletion; the host reports operations of its own as
// two callbacks. Changes of one item that follow each other within a second
// collapse into one step; a batch undoes as one step. The item records are
// written into the annotation file with the canvas.

#include <QDataStream>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>

class EditItem;
class TrigerGraphicEditManage;
namespace ZorBoundedReader {
class ZorBoundedStream;
}

struct EditItemOperate
{
    enum Kind {
        New = 0,
        Change = 1,
        Delete = 2,
        Custom = 3,
    };
    qint32 kind = New;
    QString itemID;
    QVariantMap params;
    // Milliseconds since the epoch of the last commit, or the negative number of the batch.
    qint64 time = 0;
    std::function<void()> undoCallback;
    std::function<void()> redoCallback;
};

QDataStream &operator<<(QDataStream &stream, const EditItemOperate &operate);

class TrigerEditItemUnredo : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMergeWindowMs = 1000;

    explicit TrigerEditItemUnredo(TrigerGraphicEditManage *manager);
    ~TrigerEditItemUnredo() override;

    // The clock of the merge window; the system clock unless replaced.
    void setClock(std::function<qint64()> clock) { mClock = std::move(clock); }

    void commitEditNew(EditItem *item);
    void commitEditChange(EditItem *item);
    void commitEditNewOrChanage(EditItem *item);
    void commitEditDelete(EditItem *item);
    void commitCustomOperation(const QString &name, std::function<void()> undoCallback,
                               std::function<void()> redoCallback);
    void beginBatch();
    void endBatch();
    bool inBatch() const { return mOpenBatch != 0; }

    void undo();
    void redo();
    bool undoEnable() const;
    bool redoEnable() const;
    void refreshUnRedoStatus();

    bool containsItem(const QString &itemID) const;
    bool containsItem(EditItem *item) const;
    void clearUnredoData();
    // Drops the item records and keeps the host's own operations.
    void clearEditItemOperateData();

    void dumpToDataStream(QDataStream &stream) const;
    // Reads a history written by dumpToDataStream into the outputs; false on
    // damaged bytes. Records of unknown kinds are dropped and the index is
    // clamped to the records kept.
    static bool readFromStream(ZorBoundedReader::ZorBoundedStream &stream, QVector<EditItemOperate> *history,
                               int *index);
    // Replaces the history with one read beforehand.
    void replaceHistory(const QVector<EditItemOperate> &history, int index);

    int count() const { return mHistory.size(); }
    int currentIndex() const { return mIndex; }
    const EditItemOperate &operateAt(int index) const { return mHistory.at(index); }

Q_SIGNALS:
    void sigUndoEnable(bool enable);
    void sigRedoEnable(bool enable);
    void sigAfterUnredo();

private:
    void addEditItemOperate(EditItemOperate &operate);
    EditItem *undoSingleOperate(EditItemOperate &operate);
    EditItem *redoSingleOperate(EditItemOperate &operate);
    EditItem *applyStep(EditItemOperate &operate, bool undo);
    void finishStep(EditItem *lastItem);
    void removeAndDelete(EditItem *item, bool beforeDelete);
    EditItem *recreate(EditItemOperate &operate);
    qint64 now() const { return mClock(); }

    QVector<EditItemOperate> mHistory;
    int mIndex = -1;
    TrigerGraphicEditManage *mManager = nullptr;
    qint64 mOpenBatch = 0;
    bool mOperating = false;
    std::function<qint64()> mClock;
};
