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
    // The byte form: a QDataStream of a QVariantMap with "pos", "rect",
    // "hotSpot" and, with an image, "pixmap" (fast-codec PNG) and
    // "pixmapDevicePixelRatio". Bytes that are not such a stream, and records
    // with an area no cursor has or a pixel ratio that is not positive, load
    // as an empty record.
    static QSharedPointer<ZorCursorPixmap> load(const QByteArray &bytes);
    QByteArray dump();

    QPoint pos;
    QRect rect;
    QPoint hotSpot;
    QPixmap pixmap;
};

ZORSCREENMANAGER_EXPORT QDebug operator<<(QDebug debug, const ZorCursorPixmap &cursor);
