#include "pinfilebatch.h"

#include "pinarrange.h"
#include "pinwindow.h"
#include "zormonitors.h"

std::shared_ptr<PinFileBatch> PinFileBatch::create(int count, PinWindowRoute::PinMade firstMade)
{
    return std::shared_ptr<PinFileBatch>(new PinFileBatch(count, std::move(firstMade)));
}

PinFileBatch::PinFileBatch(int count, PinWindowRoute::PinMade firstMade)
    : m_ready(count, false)
    , m_makers(count)
    , m_firstMade(std::move(firstMade))
{
}

void PinFileBatch::arrived(int index, Maker maker)
{
    if (index < 0 || index >= m_ready.size() || m_ready.at(index))
        return;
    m_ready[index] = true;
    m_makers[index] = std::move(maker);
    for (; m_next < m_ready.size() && m_ready.at(m_next); ++m_next) {
        Maker make = std::exchange(m_makers[m_next], Maker());
        if (make)
            make([this](QWidget *pin) { place(pin); });
    }
}

void PinFileBatch::place(QWidget *pin)
{
    auto *window = qobject_cast<PinWindow *>(pin);
    if (!window)
        return;
    if (m_placed == 0) {
        m_last = window->pos();
        if (m_firstMade)
            m_firstMade(pin);
    } else {
        // Each pin stays inside the monitor of the one before it.
        const QRect available = ZorMonitors::holdingMost(QRect(m_last, window->size())).available;
        m_last = nextCascadeTopLeft(m_last, window->size(), available, kStep, &m_restarts);
        movePinWindowTo(window, m_last);
    }
    ++m_placed;
}
