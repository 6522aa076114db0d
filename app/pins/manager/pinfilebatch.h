#pragma once

// Files pinned together: their pictures decode side by side, but each pin
// is made in file order once the ones before it are, and lands a step down
// and right of the one before, so that every pin of the batch shows.

#include "pinwindowroute.h"

#include <QPoint>
#include <QVector>

#include <functional>
#include <memory>

class PinFileBatch
{
public:
    // Makes one item's pin and hands it to `placed` (not called when no pin
    // comes of it).
    using Maker = std::function<void(const PinWindowRoute::PinMade &placed)>;
    // Logical pixels between one pin and the next.
    static constexpr int kStep = 32;

    // `firstMade` gets the batch's first pin, as a single pin's caller would.
    static std::shared_ptr<PinFileBatch> create(int count, PinWindowRoute::PinMade firstMade);

    // Item `index` is ready: an empty maker when it gives no pin.
    void arrived(int index, Maker maker);

private:
    PinFileBatch(int count, PinWindowRoute::PinMade firstMade);
    void place(QWidget *pin);

    QVector<bool> m_ready;
    QVector<Maker> m_makers;
    int m_next = 0;
    int m_placed = 0;
    // The last pin's top-left corner and how often the cascade started again.
    QPoint m_last;
    int m_restarts = 0;
    PinWindowRoute::PinMade m_firstMade;
};
