#pragma once

// Dialogs a recording window opens: placed, once they show at their own
// size, wholly on the screen of its area and clear of its toolbars where
// there is room, at the dialogs' level. The toolbars bypass the window
// manager, so no dialog can be stacked above them: the toolbars the dialog
// still overlaps are handed to `covering`, for the caller to move out of
// its way while it is open.

#include <QList>
#include <QRect>

#include <functional>

class QWidget;

// `frame` is the recording window's own rectangle around the area. Call
// before the dialog shows.
void PlaceRecordingDialog(QWidget *dialog, const QRect &frame, const QList<QWidget *> &toolbars,
                          const std::function<void(const QList<QWidget *> &)> &covering);
