// Synthetic scrolling through XTest: a wheel click is a press and release of
// button 4 (up), 5 (down), 6 (left) or 7 (right).

#include "zorshellintegration.h"

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"

#include <QCursor>

namespace {

// Pixels one wheel click scrolls in common toolkits.
constexpr int kPixelsPerClick = 10;

void clickWheel(uint8_t button, int clicks)
{
    ZorXcbConnection *conn = zorInputConnection();
    if (!conn)
        return;
    for (int i = 0; i < clicks; ++i) {
        zorFakeButton(conn->get(), button, true);
        zorFakeButton(conn->get(), button, false);
    }
    xcb_flush(conn->get());
}

} // namespace

void SimulateMouseScroll(bool vertical, bool reverse, int distance)
{
    const int amount = scrollAmountForDistance(reverse, distance);
    const int clicks = (std::abs(amount) + kPixelsPerClick - 1) / kPixelsPerClick;
    // A positive amount scrolls up (vertical) or left (horizontal).
    const uint8_t button = vertical ? (amount > 0 ? 4 : 5) : (amount > 0 ? 6 : 7);
    clickWheel(button, clicks);
}

void SimulateMouseWheel(QPoint pos, int lines)
{
    ZorXcbConnection *conn = zorInputConnection();
    if (!conn)
        return;
    zorFakeMotion(conn->get(), conn->root(), pos);
    clickWheel(lines > 0 ? 4 : 5, std::abs(lines));
}
