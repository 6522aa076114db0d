#pragma once

// The graphics view under every canvas the user points at, selects on and
// annotates. It shows one annotation scene without scrolling, gives the scene
// the first claim on every key, hands the keys the scene leaves to a
// key-sequence handler installed by its owner (the built-in shortcuts), and
// delivers mouse releases and wheel turns straight to the scene.

#include "trigereditviewport.h"
#include "zorkeypresses.h"

#include <QGraphicsView>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>

#include <functional>
#include <optional>

class PointInfoWidget;
class TrigerGraphicScene;

class TrigerGraphicView : public QGraphicsView, public TrigerEditViewPort
{
    Q_OBJECT
public:
    using KeySequenceHandler = std::function<bool(const QKeySequence &sequence, bool pressed)>;

    TrigerGraphicView(bool flag, QWidget *parent, TrigerGraphicScene *scene = nullptr);
    ~TrigerGraphicView() override;

    TrigerGraphicScene *graphicScene() const { return mScene; }
    bool isHover() const { return mHover; }
    void setIgnoreMouseMenuEvent(bool ignore) { mIgnoreMouseMenu = ignore; }
    qint64 lastReleaseTime() const { return mLastReleaseTime; }
    // The device pixel of the X root under the pointer at the last mouse
    // event (zordevicepointer.h); hasPointerDevicePos() is false before one.
    QPoint pointerDevicePos() const { return mPointerDevice; }
    bool hasPointerDevicePos() const { return mHasPointerDevice; }
    // A view spanning several monitors (the capture's) takes each mouse
    // event where the pointer's device pixel is, whichever window got it and
    // whatever that window's ratio: the event the scene sees is moved there.
    void setPointerFromDevicePixel(bool on) { mPointerFromDevice = on; }
    // The device pixel of a mouse event an auxiliary view forwards to this
    // view (it moves the event's position into this view), told just before
    // it sends that event.
    void setForwardedPointerDevicePos(const QMouseEvent *forwarded, const QPoint &device);
    // The view point of the pointer at the last mouse event.
    QPoint pointerViewPos() const;

    // TrigerEditViewPort
    bool editItemFocusedAtPress() const override { return mFocusItemAtPress; }
    void connectUndoRedo(QObject *context, std::function<void()> undo, std::function<void()> redo) override;

    // Installed by the owner; an empty handler counts as none.
    KeySequenceHandler keySequenceHandler;

    // The cursor magnifier, owned by the view while it is shown.
    virtual void setPointInfoVisible(bool visible);
    bool isPointInfoVisible() const;
    void raisePointInfoVisible();
    // Kept hidden while a window is open over the capture, which it would
    // cover: it follows the pointer no more there.
    void setPointInfoHeldHidden(bool held);
    bool isPointInfoHeldHidden() const { return mPointInfoHeld; }
    PointInfoWidget *pointInfo() const;
    void setPointInfoScreenOffset(const QPoint &offset, bool followCursor);
    QPoint pointInfoScreenOffset() const { return mPointInfoScreenOffset; }
    void setPointInfoFocusPoint(const QPoint &point);
    // The point the magnifier enlarges, kept while it is hidden too.
    QPoint pointInfoFocusPoint() const { return mPointInfoFocusPoint; }
    void refreshPointInfo();
    bool copyPointInfoColorText();
    bool copyPointInfoCoordinateText();
    QString formatPointInfoColorText(const QColor &color) const;
    bool switchPointInfoFormat();

Q_SIGNALS:
    void sigUndo();
    void sigRedo();

public Q_SLOTS:
    void simulateWheel(int delta);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

public:
    // The last key press went elsewhere (a menu or popup took it): its
    // release is no shortcut of this view.
    void forgetPendingKey();

private:
    // Runs the handler under guards; false when the view is gone afterwards.
    bool callHandler(const QKeySequence &sequence, bool pressed, QKeyEvent *event);

    // The event at the pointer's device pixel (see setPointerFromDevicePixel),
    // or the event itself; records the pointer's position either way.
    std::optional<QMouseEvent> atDevicePointer(const QMouseEvent *event);
    // The screen position Qt maps back to the viewport's point `local` of
    // the device pixel `device`, or to the nearest one on that pixel's
    // monitor where none maps back to it exactly.
    QPoint screenPosOf(const QPoint &local, const QPoint &device) const;

    QPoint mPressPos;
    QPointF mPointerGlobal;
    QPoint mPointerDevice;
    bool mHasPointerDevice = false;
    bool mPointerFromDevice = false;
    const QMouseEvent *mForwardedEvent = nullptr;
    QPoint mForwardedDevice;
    bool mIgnoreMouseMenu = false;
    int mLastKey = 0;
    bool mKeyConsumed = false;
    // Releases and repeats act only for keys first pressed here.
    ZorKeyPresses mPresses;
    TrigerGraphicScene *mScene = nullptr;
    bool mHover = false;
    bool mPointInfoHeld = false;
    bool mPointInfoShownBeforeHeld = false;
    bool mFocusItemAtPress = false;
    qint64 mLastReleaseTime = 0;
    // The magnifier is a child of the top-level window, which may go first.
    QPointer<PointInfoWidget> mPointInfo;
    QPoint mPointInfoScreenOffset;
    bool mPointInfoFollowsCursor = true;
    QPoint mPointInfoFocusPoint;
};
