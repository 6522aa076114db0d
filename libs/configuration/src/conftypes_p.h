#pragma once

// One place that maps a runtime type tag to its program type, so the
// copy, comparison and JSON conversions share a single switch.

#include "confvalue.h"

template <typename T> struct ConfTypeTag {
    using type = T;
};

inline bool isKnownConfType(ConfValueType type) { return type >= TypeQColor && type <= TypeQStringList; }

// Calls visitor(ConfTypeTag<T>{}) for the tag's type; false for TypeNone or an unknown tag.
template <typename Visitor> bool visitConfType(ConfValueType type, Visitor &&visitor)
{
    switch (type) {
    case TypeQColor: visitor(ConfTypeTag<QColor>{}); return true;
    case TypeInt32: visitor(ConfTypeTag<qint32>{}); return true;
    case TypeQreal: visitor(ConfTypeTag<qreal>{}); return true;
    case TypeBool: visitor(ConfTypeTag<bool>{}); return true;
    case TypeQString: visitor(ConfTypeTag<QString>{}); return true;
    case TypeQFont: visitor(ConfTypeTag<QFont>{}); return true;
    case TypeQKeySequence: visitor(ConfTypeTag<QKeySequence>{}); return true;
    case TypeQJsonObject: visitor(ConfTypeTag<QJsonObject>{}); return true;
    case TypeQJsonArray: visitor(ConfTypeTag<QJsonArray>{}); return true;
    case TypeQStringList: visitor(ConfTypeTag<QStringList>{}); return true;
    case TypeNone: break;
    }
    return false;
}
