#pragma once

// The custom screenshot window (size, position, delay, presets) as the
// commands see it, and the rule that keeps preset rectangles on screen. The
// capture presets register the window; until then opening it logs a warning.

#include <QRect>

#include <functional>

class CustomScreenshot
{
public:
    // Shows the one window, creating it on first use, and activates it.
    static void registerPopup(std::function<void()> popup);
    static void popup();
};

// Moves the rectangle into the screen that holds its centre (the primary
// screen when none does) and clips it there.
QRect FitCustomShotRectToScreen(const QRect &rect);
