#pragma once

// A pointer event on a capture view's last device column or row goes to
// that view. Qt hands a window its pointer events in logical points with
// the fractions a ratio leaves, and finds the widget under an event at the
// rounded point: at ratio 2 a view's last device column lies half a
// logical point in from its right edge, which rounds to the first point
// past the view, and a press there reached the window and started nothing
// (the same for the last row, and for any ratio whose last column's point
// rounds past the view's edge). The filter, on the window's native window,
// moves the local position of an event whose exact point lies inside the
// view onto the view's last logical point before Qt looks for the widget;
// the global position, from which the view reads the device pixel
// (zorDevicePointerOf), stays as it came.
// Callers: ScreenShotWindow and AuxiliaryShotWindow, each over its own view;
// test_capture_devicepixels_x11 (drags from every corner pixel of every
// monitor at every ratio) holds it.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

class CaptureViewEdgeInput : public QObject
{
    Q_OBJECT
public:
    // `view` names the window's view now (a window's view may change from
    // one session to the next); null while it has none.
    CaptureViewEdgeInput(QWidget *window, std::function<QWidget *()> view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Onto the window's native window, once it has one (again).
    void follow();

    QWidget *mWindow;
    std::function<QWidget *()> mView;
    QPointer<QWindow> mFollowed;
};
