#include "zortablerecundomanager.h"

ZorTableRecUndoManager::ZorTableRecUndoManager(qint64 snapshotBudget)
    : m_snapshotBudget(snapshotBudget)
{
}

void ZorTableRecUndoManager::addOperation(const ZorTableRecUndoOperation &operation)
{
    if (m_busy || !operation.undo || !operation.redo)
        return;
    while (m_operations.size() > m_currentIndex + 1)
        m_operations.removeLast();
    m_operations.append(operation);
    m_currentIndex = m_operations.size() - 1;
    dropOldestBeyondBudget();
}

// The newest operation always stays, however large.
void ZorTableRecUndoManager::dropOldestBeyondBudget()
{
    qint64 total = 0;
    for (const ZorTableRecUndoOperation &operation : m_operations)
        total += operation.snapshotBytes;
    while (total > m_snapshotBudget && m_operations.size() > 1) {
        total -= m_operations.first().snapshotBytes;
        m_operations.removeFirst();
        --m_currentIndex;
    }
}

bool ZorTableRecUndoManager::canUndo() const
{
    return m_currentIndex >= 0 && m_currentIndex < m_operations.size();
}

bool ZorTableRecUndoManager::canRedo() const
{
    return m_currentIndex + 1 < m_operations.size();
}

bool ZorTableRecUndoManager::undo()
{
    if (m_busy || !canUndo())
        return false;
    m_busy = true;
    const bool ok = m_operations.at(m_currentIndex).undo();
    if (ok)
        --m_currentIndex;
    m_busy = false;
    return ok;
}

bool ZorTableRecUndoManager::redo()
{
    if (m_busy || !canRedo())
        return false;
    m_busy = true;
    const bool ok = m_operations.at(m_currentIndex + 1).redo();
    if (ok)
        ++m_currentIndex;
    m_busy = false;
    return ok;
}

void ZorTableRecUndoManager::clear()
{
    if (m_busy)
        return;
    m_operations.clear();
    m_currentIndex = -1;
}
