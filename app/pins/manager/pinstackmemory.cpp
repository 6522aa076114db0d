#include "pinstackmemory.h"

#include "pindataitem.h"
#include "zorlocalstorage.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

const char kPinIdProperty[] = "zorPinStackId";

} // namespace

PinStackMemory::PinStackMemory(QObject *parent) : QObject(parent)
{
    for (const QVariant &id : LocalStorage.get(QString::fromLatin1(kStackOrderKey)).toList()) {
        bool ok = false;
        const int value = id.toInt(&ok);
        if (ok && !m_order.contains(value))
            m_order.append(value);
    }
}

void PinStackMemory::track(QWidget *pin, int id)
{
    pin->setProperty(kPinIdProperty, id);
    pin->removeEventFilter(this);
    pin->installEventFilter(this);
    if (!m_order.contains(id)) {
        m_order.append(id);
        save();
    }
}

void PinStackMemory::raise(int id)
{
    if (!m_order.isEmpty() && m_order.last() == id)
        return;
    m_order.removeAll(id);
    m_order.append(id);
    save();
}

void PinStackMemory::forget(int id)
{
    if (m_order.removeAll(id) > 0)
        save();
}

QList<PinDataItem> PinStackMemory::bottomFirst(QList<PinDataItem> rows) const
{
    std::stable_sort(rows.begin(), rows.end(), [this](const PinDataItem &a, const PinDataItem &b) {
        return m_order.indexOf(a.ID()) < m_order.indexOf(b.ID());
    });
    return rows;
}

bool PinStackMemory::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        const QVariant id = watched->property(kPinIdProperty);
        if (id.isValid())
            raise(id.toInt());
    }
    return QObject::eventFilter(watched, event);
}

void PinStackMemory::save()
{
    QVariantList ids;
    for (int id : qAsConst(m_order))
        ids.append(id);
    LocalStorage.set(QString::fromLatin1(kStackOrderKey), ids);
    LocalStorage.saveSoon();
}
