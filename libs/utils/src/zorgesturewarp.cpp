#include "zorgesturewarp.h"

#include "zortouchpadpinch.h"

#include <QDateTime>
#include <QGestureEvent>
#include <QPinchGesture>
#include <QTouchEvent>
#include <QWidget>

namespace {
// A pinch right after a two-finger tap belongs to the tap.
constexpr qint64 kPinchAfterTapMs = 100;
} // namespace

ZorGestureWarp::ZorGestureWarp()
    : m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

ZorGestureWarp::~ZorGestureWarp() = default;

void ZorGestureWarp::ZorGestureWarpInit(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return;
    widget->grabGesture(Qt::PinchGesture);
    widget->grabGesture(Qt::TapGesture);
    widget->setAttribute(Qt::WA_AcceptTouchEvents);
    // Touchpad pinches come from the window system, not from touch events.
    ZorTouchpadPinchSource::watchWindowOf(widget);
}

bool ZorGestureWarp::ZorGestureWarpPinchTriggered(QPinchGesture *)
{
    return false;
}

bool ZorGestureWarp::ZorGestureWarpTwoPointDoubleTapTriggered(QPointF)
{
    return false;
}

bool ZorGestureWarp::gestureEvent(QGestureEvent *event)
{
    auto *pinch = static_cast<QPinchGesture *>(event->gesture(Qt::PinchGesture));
    if (!pinch)
        return false;
    if (m_lastTwoFingerTapTime > 0 && m_clock() - m_lastTwoFingerTapTime < kPinchAfterTapMs)
        return true;
    ZorGestureWarpPinchTriggered(pinch);
    return event->isAccepted();
}

bool ZorGestureWarp::ZorGestureWarpObjectEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
        m_touchBeginTime = static_cast<QTouchEvent *>(event)->timestamp();
        return true;
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        const QList<QTouchEvent::TouchPoint> &points = touch->touchPoints();
        if ((touch->touchPointStates() & Qt::TouchPointReleased) && points.size() == 2) {
            const qint64 now = m_clock();
            if (m_lastTwoFingerTapTime > 0 && now - m_lastTwoFingerTapTime < m_doubleTapInterval)
                ZorGestureWarpTwoPointDoubleTapTriggered((points.at(0).pos() + points.at(1).pos()) / 2);
            m_lastTwoFingerTapTime = now;
        }
        return true;
    }
    case QEvent::Gesture:
        return gestureEvent(static_cast<QGestureEvent *>(event));
    default:
        return false;
    }
}
