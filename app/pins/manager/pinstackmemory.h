#pragma once

// The front-to-back order of the pins on screen, kept across starts: a pin
// made or brought to the front (activated) goes on top, and the pins a start
// brings back are made bottom first in that order.

#include <QList>
#include <QObject>

class PinDataItem;

class PinStackMemory : public QObject
{
public:
    static constexpr const char *kStackOrderKey = "PinStackOrder";

    explicit PinStackMemory(QObject *parent = nullptr);

    // Watches `pin` (a window whose pin row has `id`) for being activated.
    void track(QWidget *pin, int id);
    void raise(int id);
    void forget(int id);
    // Ids bottom first.
    QList<int> order() const { return m_order; }
    // The rows bottom first: rows never stacked before go first, by id.
    QList<PinDataItem> bottomFirst(QList<PinDataItem> rows) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save();

    QList<int> m_order;
};
