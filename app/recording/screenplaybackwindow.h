#pragma once

// The playback window as the commands see it: the player derives its window
// from this class, which makes it the current instance while it lives.

class ScreenPlaybackWindow
{
public:
    static ScreenPlaybackWindow *getCurrentInstance();

    virtual ~ScreenPlaybackWindow();
    ScreenPlaybackWindow(const ScreenPlaybackWindow &) = delete;
    ScreenPlaybackWindow &operator=(const ScreenPlaybackWindow &) = delete;

    // A video export is running.
    virtual bool isExporting() const = 0;

protected:
    ScreenPlaybackWindow();
};
