#pragma once

// Dialogs a recording window opens: placed, once they show at their own
// size, wholly on the screen of its area and clear of its toolbars where
// there is room, at the dialogs' level. The toolbars bypass the window
// manager, which cannot stack a dialog above them: they are stacked below
// the dialog, and a toolbar the dialog still overlaps is hidden while the
// dialog is open.

#include <QList>
#include <QRect>

class ActionsBar;
class QDialog;

// `frame` is the recording window's own rectangle around the area. Call
// before the dialog shows.
void PlaceRecordingDialog(QDialog *dialog, const QRect &frame, const QList<ActionsBar *> &toolbars);
