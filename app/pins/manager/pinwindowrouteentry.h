#pragma once

// What the pin manager knows of a pin kind: its name (the row's type), its
// bit in "PinSupportedType", the order in which kinds are asked, and how to
// build a pin from mime data and from a stored row.

#include <QString>

#include <functional>

class PinDataItem;
class PinWindow;
class QMimeData;

struct PinWindowRouteEntry
{
    QString typeName;
    int kindFlag = 0;
    double priority = 0.0;
    std::function<PinWindow *(const QMimeData *)> fromQMimeData;
    std::function<PinWindow *(PinDataItem &)> fromDataItem;
};
