#pragma once

// What the pin manager knows of a pin kind: its name (the row's type), its
// bit in "PinSupportedType", the order in which kinds are asked, and how to
// build a pin from mime data and from a stored row. A kind whose data takes
// long to read (picture files) may take it to read in the background: the
// pin, or a message saying why there is none, comes later.

#include <QString>

#include <functional>

class PinDataItem;
class PinWindow;
class QMimeData;
class QWidget;

struct PinWindowRouteEntry
{
    QString typeName;
    int kindFlag = 0;
    double priority = 0.0;
    // Null when the kind makes no pin of the data; it sets `declined` when it
    // asked the user, who said no, or refused the data and said why: then no
    // other kind is asked.
    std::function<PinWindow *(const QMimeData *, bool *declined)> fromQMimeData;
    // True when the kind took the data to read in the background; it calls
    // `made` (when set) with the pin once there is one.
    std::function<bool(const QMimeData *, const std::function<void(QWidget *)> &made)> readsInBackground;
    std::function<PinWindow *(PinDataItem &)> fromDataItem;
};
