#pragma once

// The ignore list of the global mouse: wildcard entries (`*`, `?`, bracket
// sets) matched against the path of the front process. Entries are compiled
// once, when the list is set, because the list is checked for every mouse
// event while a combination is held.

#include <QRegularExpression>
#include <QString>
#include <QVector>

class ZorProcessPathPatterns
{
public:
    ZorProcessPathPatterns() = default;
    // Entries are separated by commas, semicolons or line breaks;
    // backslashes count as slashes.
    explicit ZorProcessPathPatterns(const QString &list);

    bool isEmpty() const { return m_entries.isEmpty(); }
    // True when an entry matches the whole path or its end, without case.
    // The answer for the last path is kept: the front process rarely changes.
    bool matches(const QString &path) const;

private:
    struct Entry
    {
        QRegularExpression anywhere;
        QRegularExpression whole;
    };
    static bool entryMatches(const Entry &entry, const QString &path);

    QVector<Entry> m_entries;
    mutable QString m_lastPath;
    mutable bool m_lastMatched = false;
    mutable bool m_hasLast = false;
};
