#pragma once

#include "zorscreenmanager_export.h"

#include <QByteArray>
#include <QDebug>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSharedPointer>
#include <QString>

class QPaintDevice;

// The system mouse cursor at one moment: position, image, hot spot and the
// desktop area the image covers.
class ZORSCREENMANAGER_EXPORT ZorCursorPixmap
{
public:
    ZorCursorPixmap();
    virtual ~ZorCursorPixmap();

    virtual int cursorHandle() const;
    virtual QString cursorName() const;
    virtual QString cursorHash() const;
    virtual QPixmap &getMousePixmap();
    virtual void drawTo(QPaintDevice *device, QPoint offset);

    // The current system cursor; the rectangle argument is not used here.
    static QSharedPointer<ZorCursorPixmap> GetCursor(QRect rect);

    QPoint pos;
    QRect rect;
    QPoint hotSpot;
    QPixmap pixmap;
};

ZORSCREENMANAGER_EXPORT QDebug operator<<(QDebug debug, const ZorCursorPixmap &cursor);
