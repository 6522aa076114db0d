#pragma once

// Decorations drawn along a path (normally an image's outline): a soft shadow
// or a solid border outside it. The expensive geometry is cached until the
// path, radius or width changes, so they can be redrawn every frame.

#include "zorutils_export.h"

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>

class QPainter;

class ZORUTILS_EXPORT ZorPathPainter
{
public:
    virtual ~ZorPathPainter();
    virtual void draw(QPainter *painter) = 0;

    void setPath(const QPainterPath &path)
    {
        if (path == m_path)
            return;
        m_path = path;
        m_dirty = true;
    }
    const QPainterPath &path() const { return m_path; }

protected:
    QPainterPath m_path;
    bool m_dirty = true;
};

// A blurred shadow outside the path, tinted in one colour.
class ZORUTILS_EXPORT ZorPathPainterBlur : public ZorPathPainter
{
public:
    void setColor(const QColor &color);
    void setRadius(double radius);
    // A null painter only brings the cache up to date.
    void draw(QPainter *painter) override;

    // How many times the blur was computed, for callers that check caching.
    int rebuildCount() const { return m_rebuilds; }

private:
    void rebuild();
    void tint();

    double m_radius = 0;
    QColor m_color;
    bool m_colorDirty = true;
    QPixmap m_cache;
    QPointF m_offset;
    int m_rebuilds = 0;
};

// A solid band of a given width outside the path.
class ZORUTILS_EXPORT ZorPathPainterOutside : public ZorPathPainter
{
public:
    void setColor(const QColor &color);
    void setWidth(double width);
    void draw(QPainter *painter) override;

private:
    double m_width = 0;
    QColor m_color;
    QPainterPath m_outline;
};

// The source inside a soft shadow / a solid border along the path (the
// source's outline in its logical coordinates).
ZORUTILS_EXPORT QPixmap PixmapProcessAddShadow(const QPixmap &source, QPainterPath path, double radius, QColor color);
ZORUTILS_EXPORT QPixmap PixmapProcessAddBoard(const QPixmap &source, QPainterPath path, double width, QColor color);
