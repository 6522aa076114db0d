#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QSharedPointer>

class ZorCursorPixmap;
class ZorScreen;

// One screen's frozen picture, placed at the screen's desktop rectangle.
class ScreenPixmapItem : public QGraphicsItem
{
public:
    explicit ScreenPixmapItem(QGraphicsItem *parent = nullptr);

    // Grabs the whole screen; a refused grab leaves a null pixmap.
    void syncPixmap(const ZorScreen &screen);
    void setScreenRect(const QRect &rect);
    // Shows a picture kept from another moment at the rectangle.
    void showPicture(const QRect &rect, const QPixmap &pixmap);
    // Drops the picture and hides the item: its screen is gone.
    void retire();

    QRect screenRect() const { return m_screenRect; }
    const QPixmap &pixmap() const { return m_pixmap; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPixmap m_pixmap;
    QRect m_screenRect;
};

// The mouse cursor as it was when the capture started.
class ScreenMouseItem : public QGraphicsItem
{
public:
    explicit ScreenMouseItem(QGraphicsItem *parent = nullptr);

    // Hides the item and takes a fresh record of the system cursor; the
    // capture view decides whether to show it.
    void refreshCursor();
    void setCursorRecord(QSharedPointer<ZorCursorPixmap> record);
    QSharedPointer<ZorCursorPixmap> cursorRecord() const { return m_cursor; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QSharedPointer<ZorCursorPixmap> m_cursor;
};

// The still picture of the whole desktop a capture works on: one screen item
// per screen and the cursor item, in desktop coordinates. The layer sits at
// minus the desktop's top-left, so scene (0,0) is the desktop's top-left.
class ScreenShotBgLayer : public QGraphicsItem
{
public:
    explicit ScreenShotBgLayer(QGraphicsItem *parent = nullptr);

    // Matches the screen items to the screen list; with grab, each screen is
    // grabbed and the cursor recorded. Items of screens that are gone stay
    // (pointers to them remain valid) but lose their picture and hide, so an
    // old picture never reaches an output.
    void syncScreens(bool grab);

    const QList<ScreenPixmapItem *> &screenItems() const { return m_screenItems; }
    // The item of screen `index`, made (below the cursor) when missing.
    ScreenPixmapItem *screenItemAt(int index);
    ScreenMouseItem *mouseItem() const { return m_mouseItem; }
    QGraphicsPixmapItem *historyPictureItem() const { return m_historyItem; }
    void setHistoryPictureItem(QGraphicsPixmapItem *item) { m_historyItem = item; }

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

private:
    QList<ScreenPixmapItem *> m_screenItems;
    ScreenMouseItem *m_mouseItem = nullptr;
    QGraphicsPixmapItem *m_historyItem = nullptr;
};
