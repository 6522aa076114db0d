#pragma once

// Counts the queued calls (QMetaObject::invokeMethod, queued signals) that
// reach the objects it is installed on as an event filter.

#include <QEvent>
#include <QObject>

class ZorTestQueuedCalls : public QObject
{
public:
    int calls = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++calls;
        return false;
    }
};
