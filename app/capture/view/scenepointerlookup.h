#pragma once

// The items a pointer event of a graphics scene reaches are the ones drawn
// under that event's view point, on every monitor of every layout.
//
// The scene finds the items under a press, double click, hover, wheel turn
// or context menu by mapping the event's screen position into its view with
// Qt's mapFromGlobal. For a point on a monitor of another ratio than the
// view's window that map is no inverse of the view's own, and no screen
// position may map back to the point at all (the ratio-1 monitor's part
// past twice the size of a ratio-2 monitor the window starts on): the
// lookup then lands on what lies under another point, and a click on a bar
// reaches the selection under it.
//
// Invariant: an event whose screen position maps back further than a point
// from the view point of its scene position is handed on without its widget, so that the
// scene takes the items at its scene position; every other event is left
// as it is. The views keep no transformation and no item ignores them, for
// which the widget would be needed.
//
// Installed on its scene by TrigerGraphicView, the view under the capture
// (with the auxiliary views that forward to it), the pins, the recording
// frame and the playback window.

#include <QObject>

class ScenePointerLookup : public QObject
{
    Q_OBJECT
public:
    explicit ScenePointerLookup(QObject *scene);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
