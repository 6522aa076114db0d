#include "zorkeymouseutils.h"

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"


void SimulateMouseClick(Qt::MouseButton button, const QPoint &pressPos, const QPoint &releasePos)
{
    const uint8_t xButton = button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 0;
    if (!xButton)
        return;
    ZorXcbConnection *conn = zorInputConnection();
    if (!conn) {
        qWarning("[SimulateMouseClick] Synthetic input is unavailable");
        return;
    }
    // The server holds the release back for 53 ms; this thread never sleeps.
    zorFakeMotion(conn->get(), conn->root(), pressPos);
    zorFakeButton(conn->get(), xButton, true);
    zorFakeMotion(conn->get(), conn->root(), releasePos, 53);
    zorFakeButton(conn->get(), xButton, false);
    xcb_flush(conn->get());
}
