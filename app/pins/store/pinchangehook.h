#pragma once

// What a set of values calls when one of them changes, so its owner acts on
// the change instead of looking on a clock. It belongs to the owner, not to
// the values: a copy of the values has none, and values assigned over keep
// the owner's. Callers: DataItem (a pin's row), PinWindowData (its meta
// values); PinWindowBase schedules its save with it.

#include <functional>

class PinChangeHook
{
public:
    PinChangeHook() = default;
    PinChangeHook(const PinChangeHook &) {}
    PinChangeHook &operator=(const PinChangeHook &) { return *this; }

    void set(std::function<void()> call) { m_call = std::move(call); }
    void operator()() const
    {
        if (m_call)
            m_call();
    }

private:
    std::function<void()> m_call;
};
