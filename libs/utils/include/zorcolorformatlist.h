#pragma once

// The user's ordered list of named colour format templates, its one-line
// stored text and the rules for picking the first and next enabled format.

#include "zorutils_export.h"

#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QString>

struct ZORUTILS_EXPORT ColorFormatItem
{
    bool enabled = true;
    QString name;
    QString pattern;

    bool operator==(const ColorFormatItem &other) const
    {
        return enabled == other.enabled && name == other.name && pattern == other.pattern;
    }
};
Q_DECLARE_METATYPE(ColorFormatItem)

ZORUTILS_EXPORT QDataStream &operator<<(QDataStream &stream, const ColorFormatItem &item);
ZORUTILS_EXPORT QDataStream &operator>>(QDataStream &stream, ColorFormatItem &item);

class ZORUTILS_EXPORT ZorColorFormatManager
{
public:
    ZorColorFormatManager() = delete;

    // Never empty: a text without usable items gives the default list.
    static QList<ColorFormatItem> parseFromString(const QString &text);
    static QString serializeToString(const QList<ColorFormatItem> &items);
    static QList<ColorFormatItem> getDefaultFormats();
    static QList<ColorFormatItem> getEnabledFormats(const QList<ColorFormatItem> &items);
    static ColorFormatItem getFirstEnabledFormat(const QList<ColorFormatItem> &items);
    static ColorFormatItem getNextEnabledFormat(const QList<ColorFormatItem> &items, const ColorFormatItem &current);
};
