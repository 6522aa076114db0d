#pragma once

// Mix-in for widgets that want trackpad pinch zooming and a two-finger double
// tap: prepare the widget once, forward its touch and gesture events, and
// override the two callbacks.

#include "zorutils_export.h"

#include <QPointF>
#include <QtGlobal>

#include <functional>

class QEvent;
class QGestureEvent;
class QObject;
class QPinchGesture;

class ZORUTILS_EXPORT ZorGestureWarp
{
public:
    ZorGestureWarp();

    void ZorGestureWarpInit(QObject *object);
    // True when the event was used.
    bool ZorGestureWarpObjectEvent(QEvent *event);
    bool gestureEvent(QGestureEvent *event);

    // Whether the host used the gesture; false here.
    virtual bool ZorGestureWarpPinchTriggered(QPinchGesture *gesture);
    virtual bool ZorGestureWarpTwoPointDoubleTapTriggered(QPointF midpoint);

    // The clock (ms since the epoch) the tap rules read; tests replace it.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

protected:
    // Not virtual: hosts own the mix-in by value, never delete through it.
    ~ZorGestureWarp();

private:
    qint64 m_lastTwoFingerTapTime = 0;
    unsigned long m_touchBeginTime = 0;
    int m_doubleTapInterval = 200;
    std::function<qint64()> m_clock;
};
