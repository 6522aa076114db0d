#pragma once

#include <QHash>
#include <QString>

#include <initializer_list>
#include <utility>

using LatexNameTable = QHash<QString, QString>;

// Adds each blank-separated name of `names` mapped to the name itself, with
// `pad` before and after.
inline void addNamesAsThemselves(LatexNameTable &table, const char *names, const char *pad = "")
{
    const QString padding = QString::fromLatin1(pad);
    const QStringList list = QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &name : list)
        table.insert(name, padding + name + padding);
}

inline void addPairs(LatexNameTable &table, std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    for (const auto &pair : pairs)
        table.insert(QString::fromUtf8(pair.first), QString::fromUtf8(pair.second));
}

inline QString lookUpOr(const LatexNameTable &table, const QString &key, const QString &fallback)
{
    const auto it = table.constFind(key);
    return it != table.constEnd() ? it.value() : fallback;
}
