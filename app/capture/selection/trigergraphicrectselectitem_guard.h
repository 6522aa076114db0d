#pragma once

// The step check of the selection item's guarded operations: after a step
// that emits signals, the item must still exist and no newer operation may
// have begun; otherwise a warning names the method and the step.

#include "trigergraphicrectselectitem.h"

#include <QPointer>

class SelectOperationGuard
{
public:
    // Begins a new operation of the item (a new serial).
    SelectOperationGuard(TrigerGraphicRectSelectItem *item, quint64 *serial, const char *method)
        : SelectOperationGuard(item, serial, ++*serial, method)
    {
    }

    // Checks the steps of an operation that is already under way.
    static SelectOperationGuard joining(TrigerGraphicRectSelectItem *item, quint64 *serial, const char *method)
    {
        return SelectOperationGuard(item, serial, *serial, method);
    }

    quint64 serial() const { return mSerial; }

    bool held(const char *step) const
    {
        if (!mItem) {
            qWarning("[TrigerGraphicRectSelectItem::%s] Item was destroyed while %s", mMethod, step);
            return false;
        }
        if (*mSerialOf != mSerial) {
            qWarning("[TrigerGraphicRectSelectItem::%s] Operation changed while %s", mMethod, step);
            return false;
        }
        return true;
    }

    // The outcome of a step that did not hold.
    int lost() const
    {
        return mItem ? TrigerGraphicRectSelectItem::OperationSuperseded
                     : TrigerGraphicRectSelectItem::OperationItemDestroyed;
    }

private:
    SelectOperationGuard(TrigerGraphicRectSelectItem *item, quint64 *serialOf, quint64 serial, const char *method)
        : mItem(item)
        , mSerialOf(serialOf)
        , mSerial(serial)
        , mMethod(method)
    {
    }

    QPointer<TrigerGraphicRectSelectItem> mItem;
    quint64 *mSerialOf;
    quint64 mSerial;
    const char *mMethod;
};
