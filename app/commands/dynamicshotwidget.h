#pragma once

// A frameless top-most frame around a desktop rectangle that the user moves
// and resizes from its ring. The scrolling-screenshot and recording windows
// build on it.

#include <QMainWindow>
#include <QMap>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>

class ActionsBar;

class DynamicShotWidget : public QMainWindow
{
    Q_OBJECT
public:
    enum TransStatus {
        TransParent = 0,      // the inside lets the mouse through to the windows below
        TransAlmostClear = 1, // the inside takes the mouse but still looks clear
        TransIgnoreMouse = 2, // the whole window lets the mouse through
    };
    // Hit codes: a column (16 left, 32 middle, 48 right) plus a row (1 top,
    // 2 middle, 3 bottom); 0 the inside, 22 the whole frame.
    static constexpr int kHitInside = 0;
    static constexpr int kHitMove = 22;

    DynamicShotWidget(const QRect &rect, bool unused = false);

    void setShotRect(const QRect &rect);
    QRect getShotRect() const { return shotRect; }
    // A selection of device pixels, which a logical rectangle may not hold
    // exactly (odd device edges at ratio 2): the frame encloses it, and its
    // grabs take exactly those pixels. A drag of the ring moves or resizes
    // them by the pointer's device pixels (zordevicepointer.h), across
    // monitors of other ratios too; a logical rectangle set (setShotRect,
    // move) takes its own device pixels.
    void setShotDeviceRect(const QRect &device);
    // What the frame grabs, in device pixels.
    QRect getShotDeviceRect() const;
    // The logical frame around a selection of device pixels: its edges go
    // out to the next logical pixel, so the ring covers none of them.
    static QRect frameRectFor(const QRect &device);
    // What a bar beside the frame follows: the part of its device pixels on
    // the monitor holding most of them, in that monitor's logical points. A
    // frame across monitors of other ratios has no one logical rectangle
    // where both show it, and a bar by the whole would stand over it.
    QRect barFollowShotRect() const;
    void setTransStatus(TransStatus status);
    void setMainWidget(QWidget *widget);
    void changeBoardColor(const QColor &color);
    void adjustNegRect(QRect &rect);
    int calcBroadFlag(const QPoint &pos) const;
    void setCursorType(int code);
    int getHitCode() const { return hitCode; }
    int getBorderWidth() const { return borderWidth; }
    // The window's bounding shape: its border ring plus what the inside
    // draws; the whole window (an empty region) while the inside takes the
    // mouse, or while a main widget fills it and has said nothing of what it
    // draws.
    QRegion shapeRegion() const;
    // Where the window takes the mouse: the ring, the whole window while the
    // inside takes the mouse, nothing while the window ignores the mouse.
    // X lets a window take input only inside its bounding shape.
    QRegion inputRegion() const;
    // What the main widget draws inside, in window coordinates: the inside
    // shows only there.
    void setDrawnRegion(const QRegion &region);
    bool isMoving() const { return moving; }

    virtual void move(const QPoint &pos);
    virtual QString getPathVar(const QString &name, bool *found = nullptr) const;

    bool geometryLocked = false;
    QMap<QString, QString> pathVars;
    QPointer<ActionsBar> actionsBar;

protected:
    virtual void onShotRectChanged() {}

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeShotRect(const QRect &rect, const QRect &device);
    // A drag with Ctrl takes the frame to these device pixels, and the
    // actions bar along.
    void moveShotDeviceRect(const QRect &device);
    void updateShape();
    QRegion ringRegion() const;

    QRect shotRect;
    QRect shotDeviceRect; // null: the device pixels of shotRect
    TransStatus transStatus = TransParent;
    QRect innerRect;
    int borderWidth = 4;
    QMargins margins;
    bool moving = false;
    QWidget *mainWidget = nullptr;
    QRegion drawnRegion;
    bool drawnRegionKnown = false;
    QPainterPath framePath;
    QColor boardColor;
    int hitCode = kHitInside;
    bool pressed = false;
    bool screenFollowed = false;
    QPoint lastDevicePos; // the pointer's device pixel at the last drag step
};
