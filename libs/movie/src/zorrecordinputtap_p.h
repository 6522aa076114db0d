#pragma once

// The keyboard and the mouse buttons and wheel of a multi-track recording,
// heard through the desktop's key and mouse tap on the GUI thread. Each
// event is stamped with the logical frame the recording is at; nothing is
// kept while the recording is paused, and keys only when the keyboard
// track records (they include whatever is typed, passwords too).

#include "zorkeymousehook.h"
#include "zorrecordfolder.h"

#include <QRect>
#include <QVector>

#include <functional>
#include <utility>

class ZorRecordInputTap : public ZorKeyMouseHook
{
public:
    // The logical frame now; -1 while paused.
    using FrameNow = std::function<int()>;
    // The recorded rectangle now, in logical desktop pixels.
    using AreaNow = std::function<QRect()>;

    ZorRecordInputTap(bool mouse, bool keyboard, FrameNow frameNow, AreaNow areaNow);

    // The events heard since the last call; the recorder writes them out.
    QVector<MouseTrackEvent> takeClicks() { return std::exchange(m_clicks, {}); }
    QVector<ZorKeyRecord> takeKeys() { return std::exchange(m_keys, {}); }

    bool OnKeyboardEvent(ZorKeyboardEvent event) override;
    bool OnMouseEvent(ZorMouseEvent event) override;
    bool OnMouseWheelEvent(ZorWheelEvent event) override;

    static QString buttonName(int qtButton);

private:
    FrameNow m_frameNow;
    AreaNow m_areaNow;
    QVector<MouseTrackEvent> m_clicks;
    QVector<ZorKeyRecord> m_keys;
};
