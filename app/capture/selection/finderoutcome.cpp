#include "finderoutcome.h"

#include "trigergraphicrectselectitem.h"

int operationOutcomeOfFinderStart(int finderResult)
{
    switch (finderResult) {
    case FinderStarted:
        return TrigerGraphicRectSelectItem::OperationDone;
    case FinderItemDestroyed:
        return TrigerGraphicRectSelectItem::OperationItemDestroyed;
    case FinderSuperseded:
    default:
        // Nothing else is reported; whatever it were, the operation must stop.
        return TrigerGraphicRectSelectItem::OperationSuperseded;
    }
}
