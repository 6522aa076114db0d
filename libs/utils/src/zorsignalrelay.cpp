#include "zorsignalrelay.h"

bool ZorSignalRelay::connect(QObject *sender, const char *signal, QObject *context, std::function<void()> call)
{
    auto *relay = new ZorSignalRelay(context, std::move(call));
    if (QObject::connect(sender, signal, relay, SLOT(relay())))
        return true;
    delete relay;
    return false;
}

ZorSignalRelay::ZorSignalRelay(QObject *context, std::function<void()> call)
    : QObject(context)
    , m_call(std::move(call))
{
}

void ZorSignalRelay::relay()
{
    if (m_call)
        m_call();
}
