#pragma once

// The linear undo history of table edits. Operations may carry snapshot
// bytes; beyond a budget of snapshot bytes the oldest operations go.

#include <QList>

#include <functional>

struct ZorTableRecUndoOperation
{
    std::function<bool()> undo;
    std::function<bool()> redo;
    // Bytes the operation keeps alive (a workbook snapshot), for the budget.
    qint64 snapshotBytes = 0;
};

class ZorTableRecUndoManager
{
public:
    static constexpr qint64 kDefaultSnapshotBudget = 64 * 1024 * 1024;

    explicit ZorTableRecUndoManager(qint64 snapshotBudget = kDefaultSnapshotBudget);

    void addOperation(const ZorTableRecUndoOperation &operation);
    bool canUndo() const;
    bool canRedo() const;
    bool undo();
    bool redo();
    void clear();

    int size() const { return m_operations.size(); }
    int currentIndex() const { return m_currentIndex; }
    bool isBusy() const { return m_busy; }

private:
    void dropOldestBeyondBudget();

    QList<ZorTableRecUndoOperation> m_operations;
    int m_currentIndex = -1;
    bool m_busy = false;
    qint64 m_snapshotBudget;
};
