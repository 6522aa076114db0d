#pragma once

// The pins the user selected together. Only the list lives here for now;
// the joint operations act on each selected pin in turn.

#include <QList>
#include <QPointer>

class PinWindowBase;

class PinMutilSelect
{
public:
    // Adds the pin, or removes it when it is selected already.
    void toggle(PinWindowBase *pin);
    int count() const;
    bool contains(const PinWindowBase *pin) const;
    void clear() { m_pins.clear(); }
    void remove(const PinWindowBase *pin);
    QList<PinWindowBase *> selected() const;

    // Closes (or destroys) every selected pin and empties the selection.
    void closeAllSelected(PinWindowBase *from);
    void destoryAllSelected(PinWindowBase *from);

private:
    QList<QPointer<PinWindowBase>> m_pins;
};
