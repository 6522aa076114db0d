#pragma once

// The selection-area history: the byte records of earlier selections, oldest
// first, kept in the local store under "HistoryShotRectDatas" up to the count
// set in the screenshot settings (0 turns it off). One per process, built
// from the store on first use and let go at about-to-quit.

#include <QByteArray>
#include <QRect>
#include <QVector>

class HistoryShotAreas
{
public:
    static HistoryShotAreas *instance();
    // Lets the history go (at about-to-quit); the next instance() reads the store again.
    static void release();

    // Appends the entry unless it equals the newest one; prunes to the limit.
    void push(const QByteArray &entry);
    // Index 0 is the oldest, -1 the newest; empty outside the list or while
    // the history is off.
    QByteArray getData(int index) const;
    int size() const { return m_entries.size(); }
    void clear();

    // The newest selection's rectangle relative to the desktop's top-left;
    // invalid when there is none.
    QRect newestRect() const;

    // The stored form: a data stream of the vector (count, then each entry).
    static QByteArray serialize(const QVector<QByteArray> &entries);
    // Empty for anything that is not that form.
    static QVector<QByteArray> deserialize(const QByteArray &bytes);

private:
    HistoryShotAreas();
    void save() const;

    QVector<QByteArray> m_entries;
};
