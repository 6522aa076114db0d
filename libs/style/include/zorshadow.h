#pragma once

// Soft shadows for frameless, translucent windows and panels: rendered once,
// blurred, cached, and redrawn from the cache until shape, size or colour
// change. The window effect and the rounded-rectangle painter keep only the
// four corner tiles and stretch single pixel lines for the edges.

#include "zorstyle_export.h"

#include <QColor>
#include <QGraphicsEffect>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>

class ZORSTYLE_EXPORT ZorGraphicWindowShadowEffect : public QGraphicsEffect
{
    Q_OBJECT
    Q_PROPERTY(double blurRadius READ blurRadius WRITE setBlurRadius NOTIFY sigBlurRadiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY sigColorChanged)
    Q_PROPERTY(QPointF offset READ offset WRITE setOffset NOTIFY sigOffsetChanged)
public:
    explicit ZorGraphicWindowShadowEffect(QObject *parent = nullptr);
    ~ZorGraphicWindowShadowEffect() override;

    double blurRadius() const { return m_blurRadius; }
    QColor color() const { return m_color; }
    QPointF offset() const { return m_offset; }

    // Radii are kept integral: a fractional radius is rounded up.
    void setBlurRadius(double radius);
    void setColor(const QColor &color);
    void setOffset(const QPointF &offset);
    void setOffset(double x, double y) { setOffset(QPointF(x, y)); }
    void invalidateCache() { m_cacheDirty = true; }

    QRectF boundingRectFor(const QRectF &rect) const override;

    // True until the next draw rebuilds the tiles.
    bool isCacheDirty() const { return m_cacheDirty; }

Q_SIGNALS:
    void sigBlurRadiusChanged(double blurRadius);
    void sigColorChanged(const QColor &color);
    void sigOffsetChanged(const QPointF &offset);

protected:
    void draw(QPainter *painter) override;
    void sourceChanged(QGraphicsEffect::ChangeFlags flags) override;
    void rebuildShadowCache(const QPixmap &source);

private:
    double m_blurRadius = 16.0;
    QColor m_color = Qt::red;
    QPointF m_offset;
    QPixmap m_topLeft;
    QPixmap m_topRight;
    QPixmap m_bottomLeft;
    QPixmap m_bottomRight;
    bool m_cacheDirty = true;
};

// The default window shadow: blur 16, grey at alpha 160, no offset.
ZORSTYLE_EXPORT void AddShadowToWindow(QWidget *widget);
// Blur and offsets are logical pixels at ratio 1, scaled for the screen
// under the mouse.
ZORSTYLE_EXPORT void AddShadowToWindow(QWidget *widget, double blurRadius, const QColor &color, double offsetX,
                                       double offsetY);

// Kept by the caller between paint events; a default record is empty.
struct RoundedRectShadowCache
{
    QPixmap topLeft;
    QPixmap topRight;
    QPixmap bottomLeft;
    QPixmap bottomRight;
    int width = 0;
    int height = 0;
    int cornerRadius = 0;
    int blurRadius = 0;
    QColor color;
    double offsetY = 0;
};

ZORSTYLE_EXPORT void DrawRoundedRectShadow(QPainter *painter, RoundedRectShadowCache &cache, const QRectF &rect,
                                           int cornerRadius, int blurRadius, const QColor &color, double offsetY);

// A filled path on top of its own soft shadow, in logical pixels.
class ZORSTYLE_EXPORT ZorShadowCache
{
public:
    ZorShadowCache();
    ~ZorShadowCache();

    void generateShadowCache(const QPainterPath &path, int blurRadius, QColor color);
    void paintTo(QPainter *painter);
    QPixmap getShadowPixmap() const { return m_pixmap; }
    QPointF offset() const { return m_offset; }

private:
    QPixmap m_pixmap;
    QPointF m_offset;
};
