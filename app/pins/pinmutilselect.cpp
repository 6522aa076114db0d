#include "pinmutilselect.h"

#include "pinwindowbase.h"

void PinMutilSelect::toggle(PinWindowBase *pin)
{
    if (contains(pin))
        remove(pin);
    else
        m_pins.append(pin);
}

int PinMutilSelect::count() const
{
    return int(selected().size());
}

bool PinMutilSelect::contains(const PinWindowBase *pin) const
{
    for (const QPointer<PinWindowBase> &p : m_pins) {
        if (p && p.data() == pin)
            return true;
    }
    return false;
}

void PinMutilSelect::remove(const PinWindowBase *pin)
{
    m_pins.erase(std::remove_if(m_pins.begin(), m_pins.end(),
                                [pin](const QPointer<PinWindowBase> &p) { return !p || p.data() == pin; }),
                 m_pins.end());
}

QList<PinWindowBase *> PinMutilSelect::selected() const
{
    QList<PinWindowBase *> pins;
    for (const QPointer<PinWindowBase> &p : m_pins) {
        if (p)
            pins.append(p.data());
    }
    return pins;
}

void PinMutilSelect::closeAllSelected(PinWindowBase *)
{
    const QList<PinWindowBase *> pins = selected();
    clear();
    for (PinWindowBase *pin : pins)
        pin->closePinNoConfirm();
}

void PinMutilSelect::destoryAllSelected(PinWindowBase *)
{
    const QList<PinWindowBase *> pins = selected();
    clear();
    for (PinWindowBase *pin : pins)
        pin->destoryPinNoConfirm();
}
