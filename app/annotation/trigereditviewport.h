#pragma once

// What an edit session needs of the view it annotates, implemented by the
// hosts' views so that this library does not link them.

#include <functional>

class QObject;

class TrigerEditViewPort
{
public:
    virtual ~TrigerEditViewPort() = default;

    // Whether an annotation item held the focus when the current press began.
    virtual bool editItemFocusedAtPress() const = 0;
    // Calls undo and redo on the view's undo and redo keys while context lives.
    virtual void connectUndoRedo(QObject *context, std::function<void()> undo, std::function<void()> redo) = 0;
};
