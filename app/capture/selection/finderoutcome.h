#pragma once

// Starting the element finder for a capture waits for its first answer, and
// meanwhile the selection item's operation may be overtaken or the item
// destroyed. The finder start reports that in its own numbers; the item's
// guarded operations report it as their OperationOutcome.

enum FinderStartResult {
    FinderStarted = 0,
    FinderSuperseded = 1,
    FinderItemDestroyed = 2,
};

// FinderStarted gives OperationDone (0), FinderSuperseded
// OperationSuperseded (2), FinderItemDestroyed OperationItemDestroyed (3).
int operationOutcomeOfFinderStart(int finderResult);
