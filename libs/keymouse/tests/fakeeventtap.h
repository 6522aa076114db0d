#pragma once

// A tap back end that records what it was asked to listen to; events are fed
// straight into the tap callback.

#include "zoreventtap_p.h"

struct FakeTapLog
{
    int installs = 0;
    int removes = 0;
    bool failInstall = false;
};

class FakeEventTap final : public ZorEventTapBackend
{
public:
    explicit FakeEventTap(FakeTapLog *log) : m_log(log) {}
    bool install(quint64) override
    {
        ++m_log->installs;
        return !m_log->failInstall;
    }
    void remove() override { ++m_log->removes; }

private:
    FakeTapLog *m_log;
};

inline ZorRawInputEvent rawKey(quint32 type, int key, quint64 flags = 0)
{
    ZorRawInputEvent e;
    e.type = type;
    e.key = key;
    e.flags = flags;
    return e;
}

inline ZorRawInputEvent rawMouse(quint32 type, QPointF pos, int buttonNumber = 0)
{
    ZorRawInputEvent e;
    e.type = type;
    e.location = pos;
    e.buttonNumber = buttonNumber;
    return e;
}

inline ZorRawInputEvent rawWheel(double delta, quint64 flags = 0)
{
    ZorRawInputEvent e;
    e.type = ZorRawScrollWheel;
    e.scrollDelta = delta;
    e.flags = flags;
    return e;
}
