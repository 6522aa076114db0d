#include "zorshadow.h"

#include "zorpixelratio.h"

#include <QCursor>
#include <QDebug>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

QT_BEGIN_NAMESPACE
Q_WIDGETS_EXPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                   int transposed = 0);
QT_END_NAMESPACE

namespace {

QPixmap blurredPixmap(QImage &image, double radius)
{
    QPixmap blurred(image.size());
    blurred.fill(Qt::transparent);
    QPainter painter(&blurred);
    qt_blurImage(&painter, image, radius, false, false);
    return blurred;
}

struct CornerTiles
{
    QPixmap topLeft, topRight, bottomLeft, bottomRight;
};

CornerTiles cutCorners(const QPixmap &pixmap, int tw, int th)
{
    const int w = pixmap.width();
    const int h = pixmap.height();
    return {pixmap.copy(0, 0, tw, th), pixmap.copy(w - tw, 0, tw, th), pixmap.copy(0, h - th, tw, th),
            pixmap.copy(w - tw, h - th, tw, th)};
}

// Draws the four corners and the edges stretched from each tile's last
// column or row; the interior is left alone.
void drawTiledFrame(QPainter *painter, const CornerTiles &tiles, const QRectF &frame, double tileW, double tileH,
                    double tilePxW, double tilePxH)
{
    const double x0 = frame.x();
    const double y0 = frame.y();
    const double right = frame.right() - tileW;
    const double bottom = frame.bottom() - tileH;
    painter->drawPixmap(QPointF(x0, y0), tiles.topLeft);
    painter->drawPixmap(QPointF(right, y0), tiles.topRight);
    painter->drawPixmap(QPointF(x0, bottom), tiles.bottomLeft);
    painter->drawPixmap(QPointF(right, bottom), tiles.bottomRight);
    const double edgeW = frame.width() - 2 * tileW;
    const double edgeH = frame.height() - 2 * tileH;
    if (edgeW > 0) {
        const QRectF lastColumn(tilePxW - 1, 0, 1, tilePxH);
        painter->drawPixmap(QRectF(x0 + tileW, y0, edgeW, tileH), tiles.topLeft, lastColumn);
        painter->drawPixmap(QRectF(x0 + tileW, bottom, edgeW, tileH), tiles.bottomLeft, lastColumn);
    }
    if (edgeH > 0) {
        const QRectF lastRow(0, tilePxH - 1, tilePxW, 1);
        painter->drawPixmap(QRectF(x0, y0 + tileH, tileW, edgeH), tiles.topLeft, lastRow);
        painter->drawPixmap(QRectF(right, y0 + tileH, tileW, edgeH), tiles.topRight, lastRow);
    }
}

} // namespace

ZorGraphicWindowShadowEffect::ZorGraphicWindowShadowEffect(QObject *parent)
    : QGraphicsEffect(parent)
{
}

ZorGraphicWindowShadowEffect::~ZorGraphicWindowShadowEffect() = default;

void ZorGraphicWindowShadowEffect::setBlurRadius(double radius)
{
    // A negative radius means no blur.
    const double rounded = std::max(0.0, std::ceil(radius));
    if (qFuzzyCompare(rounded + 1.0, m_blurRadius + 1.0))
        return;
    m_blurRadius = rounded;
    m_cacheDirty = true;
    updateBoundingRect();
    emit sigBlurRadiusChanged(rounded);
}

void ZorGraphicWindowShadowEffect::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_cacheDirty = true;
    update();
    emit sigColorChanged(color);
}

void ZorGraphicWindowShadowEffect::setOffset(const QPointF &offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    m_cacheDirty = true;
    updateBoundingRect();
    emit sigOffsetChanged(offset);
}

QRectF ZorGraphicWindowShadowEffect::boundingRectFor(const QRectF &rect) const
{
    return rect.united(QRectF(rect.x() + m_offset.x() - m_blurRadius, rect.y() + m_offset.y() - m_blurRadius,
                              rect.width() + 2 * m_blurRadius, rect.height() + 2 * m_blurRadius));
}

void ZorGraphicWindowShadowEffect::sourceChanged(QGraphicsEffect::ChangeFlags)
{
    m_cacheDirty = true;
    updateBoundingRect();
}

void ZorGraphicWindowShadowEffect::rebuildShadowCache(const QPixmap &source)
{
    const double dpr = source.devicePixelRatio();
    const int pad = int(std::ceil(m_blurRadius) * dpr);
    const int W = source.width() + 2 * pad;
    const int H = source.height() + 2 * pad;

    QImage silhouette(W, H, QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        QPainter painter(&silhouette);
        painter.setRenderHint(QPainter::Antialiasing);
        QPixmap plain = source;
        plain.setDevicePixelRatio(1);
        painter.drawPixmap(pad, pad, plain);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(silhouette.rect(), m_color);
    }
    const QPixmap blurred = blurredPixmap(silhouette, pad);
    const int tw = int(std::min(W * 0.5, 64 * dpr));
    const int th = int(std::min(H * 0.5, 64 * dpr));
    const CornerTiles tiles = cutCorners(blurred, tw, th);
    m_topLeft = tiles.topLeft;
    m_topRight = tiles.topRight;
    m_bottomLeft = tiles.bottomLeft;
    m_bottomRight = tiles.bottomRight;
    for (QPixmap *tile : {&m_topLeft, &m_topRight, &m_bottomLeft, &m_bottomRight})
        tile->setDevicePixelRatio(dpr);
    m_cacheDirty = false;
}

void ZorGraphicWindowShadowEffect::draw(QPainter *painter)
{
    if (m_blurRadius <= 0 && m_offset.isNull()) {
        drawSource(painter);
        return;
    }
    QPoint sourceOffset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &sourceOffset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull())
        return;
    if (m_cacheDirty)
        rebuildShadowCache(source);

    const double dpr = source.devicePixelRatio();
    const double r = std::ceil(m_blurRadius);
    const QSizeF logicalSize(source.width() / dpr + 2 * r, source.height() / dpr + 2 * r);
    const QPointF origin(m_offset.x() + sourceOffset.x() - r, m_offset.y() + sourceOffset.y() - r);

    // Logical coordinates keep the painter's transform: a widget inside a
    // window is painted with its offset in that window.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const CornerTiles tiles{m_topLeft, m_topRight, m_bottomLeft, m_bottomRight};
    drawTiledFrame(painter, tiles, QRectF(origin, logicalSize), m_topLeft.width() / dpr, m_topLeft.height() / dpr,
                   m_topLeft.width(), m_topLeft.height());
    painter->drawPixmap(sourceOffset, source);
    painter->restore();
}

void AddShadowToWindow(QWidget *widget)
{
    AddShadowToWindow(widget, 16, QColor(128, 128, 128, 160), 0, 0);
}

void AddShadowToWindow(QWidget *widget, double blurRadius, const QColor &color, double offsetX, double offsetY)
{
    if (!widget)
        return;
    widget->window()->setWindowFlag(Qt::NoDropShadowWindowHint);
    if (qobject_cast<ZorGraphicWindowShadowEffect *>(widget->graphicsEffect())) {
        qWarning() << "[ShadowUtils::AddShadowToWindow] Widget already has a shadow effect, skipping:" << widget;
        return;
    }
    const double ratio = getPixelRatio(QCursor::pos());
    auto *effect = new ZorGraphicWindowShadowEffect(widget);
    effect->setBlurRadius(blurRadius * ratio);
    effect->setColor(color);
    effect->setOffset(offsetX * ratio, offsetY * ratio);
    widget->setGraphicsEffect(effect);
}

void DrawRoundedRectShadow(QPainter *painter, RoundedRectShadowCache &cache, const QRectF &rect, int cornerRadius,
                           int blurRadius, const QColor &color, double offsetY)
{
    if (blurRadius < 1 || color.alpha() == 0)
        return;
    const int w = qRound(rect.width());
    const int h = qRound(rect.height());
    const int W = w + 2 * blurRadius;
    const int H = h + 2 * blurRadius;
    const bool reusable = cache.width == w && cache.height == h && cache.cornerRadius == cornerRadius
        && cache.blurRadius == blurRadius && cache.color == color && qFuzzyCompare(cache.offsetY + 1.0, offsetY + 1.0)
        && !cache.topLeft.isNull();
    if (!reusable) {
        QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(QRectF(blurRadius, blurRadius, w, h), cornerRadius, cornerRadius);
        }
        const QPixmap blurred = blurredPixmap(image, blurRadius);
        const CornerTiles tiles = cutCorners(blurred, std::min(W / 2, 64), std::min(H / 2, 64));
        cache.topLeft = tiles.topLeft;
        cache.topRight = tiles.topRight;
        cache.bottomLeft = tiles.bottomLeft;
        cache.bottomRight = tiles.bottomRight;
        cache.width = w;
        cache.height = h;
        cache.cornerRadius = cornerRadius;
        cache.blurRadius = blurRadius;
        cache.color = color;
        cache.offsetY = offsetY;
    }
    const int tw = cache.topLeft.width();
    const int th = cache.topLeft.height();
    const QRectF frame(rect.x() - blurRadius, rect.y() - blurRadius + offsetY, W, H);
    drawTiledFrame(painter, {cache.topLeft, cache.topRight, cache.bottomLeft, cache.bottomRight}, frame, tw, th, tw, th);
}

ZorShadowCache::ZorShadowCache() = default;
ZorShadowCache::~ZorShadowCache() = default;

void ZorShadowCache::generateShadowCache(const QPainterPath &path, int blurRadius, QColor color)
{
    const QRectF bounds = path.boundingRect();
    const QSize size(qRound(bounds.width()) + 4 * blurRadius, qRound(bounds.height()) + 4 * blurRadius);
    m_offset = QPointF(bounds.x() - 2 * blurRadius, bounds.y() - 2 * blurRadius);

    const double luminance = 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
    const QColor shadow = luminance <= 0.5 ? QColor(255, 255, 255, 60) : QColor(0, 0, 0, 80);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-m_offset);
        p.fillPath(path, shadow);
    }
    m_pixmap = blurredPixmap(image, blurRadius);
    QPainter p(&m_pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.translate(-m_offset);
    p.fillPath(path, color);
}

void ZorShadowCache::paintTo(QPainter *painter)
{
    if (!m_pixmap.isNull())
        painter->drawPixmap(m_offset, m_pixmap);
}
