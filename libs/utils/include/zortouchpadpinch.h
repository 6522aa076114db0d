#pragma once

// Touchpad pinches that the window system reports itself (Qt 5 on X11 turns
// none into gestures). The platform layer hands each step to the widget
// under the fingers; Qt's gesture machinery turns the steps into the
// QPinchGesture a ZorGestureWarp host already handles.

#include "zorutils_export.h"

#include <QPointF>

#include <memory>

class QWidget;

struct ZorTouchpadPinch
{
    enum class Phase { Begin, Update, End, Cancel };
    Phase phase = Phase::Begin;
    // The scale since the pinch began (1 at the start).
    double scale = 1.0;
    // The point between the fingers, in global coordinates.
    QPointF globalPosition;
};

// The platform side: reports pinches over the windows of gesture hosts. This
// library knows no window system; the platform layer registers its back end.
class ZORUTILS_EXPORT ZorTouchpadPinchBackend
{
public:
    virtual ~ZorTouchpadPinchBackend();
    // The host widget wants pinches over its window.
    virtual void watchWindowOf(QWidget *widget) = 0;
};

class ZORUTILS_EXPORT ZorTouchpadPinchSource
{
public:
    // Installs the platform's back end; null removes it. Widgets prepared
    // before keep their windows unwatched.
    static void setBackend(std::shared_ptr<ZorTouchpadPinchBackend> backend);
    // Called by ZorGestureWarpInit; nothing without a back end.
    static void watchWindowOf(QWidget *widget);
    // Hands one step to the widget (the deepest one under the fingers): the
    // nearest widget up its parents that grabbed the pinch gesture receives
    // it as a QPinchGesture, started, updated and finished or cancelled.
    static void deliver(QWidget *widget, const ZorTouchpadPinch &pinch);
};
