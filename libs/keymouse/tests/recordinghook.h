#pragma once

// A hook that records what it is given and answers with fixed results.

#include "zorkeymousehook.h"

#include <QVector>

class RecordingHook : public ZorKeyMouseHook
{
public:
    explicit RecordingHook(int type) : ZorKeyMouseHook(type) {}
    bool OnKeyboardEvent(ZorKeyboardEvent e) override { keys << e; return swallowKeys; }
    bool OnMouseEvent(ZorMouseEvent e) override { mice << e; return swallowMouse; }
    bool ShouldIgnoreMouseEvent(ZorMouseEvent) override { return ignoreMouse; }
    bool OnMouseWheelEvent(ZorWheelEvent e) override { wheels << e; return swallowWheel; }

    QVector<ZorKeyboardEvent> keys;
    QVector<ZorMouseEvent> mice;
    QVector<ZorWheelEvent> wheels;
    bool swallowKeys = false, swallowMouse = false, ignoreMouse = false, swallowWheel = false;
};
