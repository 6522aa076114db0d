#include "zorbackgroundtiles_p.h"

#include <QPaintDeviceWindow>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace ZorStyle {
namespace BackgroundInternal {

namespace {

constexpr int kTile = 2048;
constexpr double kMaxExactInteger = 9007199254740991.0;

QPainterPath rectPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// Largest length of the transform's derivative along one logical axis,
// sampled at the quad's centroid, corners and edge midpoints.
QSizeF localScale(const QTransform &q, const QPolygonF &quad)
{
    QVector<QPointF> samples;
    QPointF centroid;
    for (int i = 0; i < 4; ++i) {
        samples.append(quad.at(i));
        samples.append((quad.at(i) + quad.at((i + 1) % 4)) / 2);
        centroid += quad.at(i) / 4;
    }
    samples.append(centroid);
    double bestX = -1, bestY = -1;
    for (const QPointF &p : samples) {
        const double w = q.m13() * p.x() + q.m23() * p.y() + q.m33();
        const QPointF mapped = q.map(p);
        const double dxx = (q.m11() - mapped.x() * q.m13()) / w;
        const double dxy = (q.m12() - mapped.y() * q.m13()) / w;
        const double dyx = (q.m21() - mapped.x() * q.m23()) / w;
        const double dyy = (q.m22() - mapped.y() * q.m23()) / w;
        const double lx = std::hypot(dxx, dxy);
        const double ly = std::hypot(dyx, dyy);
        if (std::isfinite(lx))
            bestX = std::max(bestX, lx);
        if (std::isfinite(ly))
            bestY = std::max(bestY, ly);
    }
    return QSizeF(bestX, bestY);
}

QImage transparentImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

void alignedTiles(QPainter *painter, const QRect &rect, const BackgroundStyle &style, const QRect &drawExclusion,
                  const QRect &renderExclusion, const QRectF &visible, double sx, double sy)
{
    const double wd = std::ceil(sx * visible.width());
    const double hd = std::ceil(sy * visible.height());
    if (!(wd >= 1 && wd <= kMaxExactInteger && hd >= 1 && hd <= kMaxExactInteger))
        return;
    const double qx = wd / visible.width();
    const double qy = hd / visible.height();
    for (double y0 = 0; y0 < hd; y0 += kTile) {
        const double y1 = std::min(hd, y0 + kTile);
        for (double x0 = 0; x0 < wd; x0 += kTile) {
            const double x1 = std::min(wd, x0 + kTile);
            const QRectF tile(visible.left() + x0 / qx, visible.top() + y0 / qy, (x1 - x0) / qx, (y1 - y0) / qy);
            if (renderExclusion.isValid() && QRectF(renderExclusion).contains(tile))
                continue;
            // One device pixel of the neighbours on every side keeps seams clean.
            const double ix0 = std::max(0.0, x0 - 1), ix1 = std::min(wd, x1 + 1);
            const double iy0 = std::max(0.0, y0 - 1), iy1 = std::min(hd, y1 + 1);
            QImage image = transparentImage(int(ix1 - ix0), int(iy1 - iy0));
            if (image.isNull())
                continue;
            const QRectF logical(visible.left() + ix0 / qx, visible.top() + iy0 / qy, (ix1 - ix0) / qx, (iy1 - iy0) / qy);
            {
                QPainter p(&image);
                p.setTransform(QTransform(qx, 0, 0, qy, -logical.left() * qx, -logical.top() * qy));
                clipOutExcluded(&p, rect, renderExclusion);
                BackgroundRenderer::paint(&p, QRectF(rect), style, QSizeF(qx, qy), logical);
            }
            painter->save();
            painter->setClipRect(tile, Qt::IntersectClip);
            clipOutExcluded(painter, rect, drawExclusion);
            painter->drawImage(logical, image);
            painter->restore();
        }
    }
}

void transformedTiles(QPainter *painter, const QRect &rect, const BackgroundStyle &style, const QRect &drawExclusion,
                      const QTransform &m, const QTransform &n, double ratio)
{
    const QPainterPath deviceArea = deviceAreaPath(painter, ratio);
    QPainterPath visiblePath = m.map(rectPath(rect)).intersected(deviceArea);
    if (painter->hasClipping())
        visiblePath = visiblePath.intersected(m.map(painter->clipPath()));
    QPainterPath paintPath = visiblePath;
    if (drawExclusion.isValid())
        paintPath = paintPath.subtracted(m.map(rectPath(drawExclusion)));
    if (paintPath.isEmpty())
        return;
    const QRectF areaBounds = deviceArea.boundingRect();
    const QRectF paintBounds = paintPath.boundingRect().intersected(areaBounds);
    const QRectF visibleBounds = visiblePath.boundingRect().intersected(areaBounds);
    const double left = std::floor(paintBounds.left());
    const double top = std::floor(paintBounds.top());
    for (double y = top; y < paintBounds.bottom(); y += kTile) {
        for (double x = left; x < paintBounds.right(); x += kTile) {
            const QRectF tile(x, y, kTile, kTile);
            if (!paintPath.intersects(tile))
                continue;
            const QRectF grown = tile.adjusted(-1, -1, 1, 1).intersected(visibleBounds);
            if (grown.isEmpty() || !visiblePath.intersects(grown))
                continue;
            QImage image = transparentImage(int(std::ceil(grown.width())), int(std::ceil(grown.height())));
            if (image.isNull())
                return;
            const QPolygonF logicalQuad = n.map(QPolygonF(grown));
            const QPolygonF quad(logicalQuad.mid(0, 4));
            const QPolygonF imageQuad(QRectF(QPointF(0, 0), QSizeF(image.size())));
            QTransform q;
            if (!QTransform::quadToQuad(quad, QPolygonF(imageQuad.mid(0, 4)), q))
                return;
            const QPainterPath logicalClip = n.map(visiblePath.intersected(rectPath(grown)));
            {
                QPainter p(&image);
                p.setTransform(q);
                p.setClipPath(logicalClip, Qt::ReplaceClip);
                BackgroundRenderer::paint(&p, QRectF(rect), style, localScale(q, quad),
                                          QRectF(rect).intersected(logicalClip.boundingRect()));
            }
            QTransform toLogical;
            if (!QTransform::quadToQuad(QPolygonF(imageQuad.mid(0, 4)), quad, toLogical))
                return;
            QBrush brush(image);
            brush.setTransform(toLogical);
            const QPainterPath part = n.map(paintPath.intersected(rectPath(tile)));
            painter->save();
            painter->setBrushOrigin(0, 0);
            painter->setClipPath(part, Qt::IntersectClip);
            painter->fillPath(part, brush);
            painter->restore();
        }
    }
}

} // namespace

bool isComplexTransform(const QTransform &m)
{
    const double sx = std::hypot(m.m11(), m.m12());
    const double sy = std::hypot(m.m21(), m.m22());
    const double product = sx * sy;
    if (m.type() >= QTransform::TxProject || !std::isfinite(product) || !(product > 0))
        return true;
    // Orthogonal axes are not enough: a rotated rectangle is no device rectangle.
    return std::abs(m.m11() * m.m21() + m.m12() * m.m22()) > product * 1e-6 || std::abs(m.m12()) > sx * 1e-6
        || std::abs(m.m21()) > sy * 1e-6;
}

void clipOutExcluded(QPainter *painter, const QRect &rect, const QRect &excluded)
{
    const QRect overlap = rect & excluded;
    if (overlap.isEmpty())
        return;
    painter->setClipRegion(QRegion(rect).subtracted(QRegion(overlap)), Qt::IntersectClip);
}

QPainterPath deviceAreaPath(QPainter *painter, double ratio)
{
    QPaintEngine *engine = painter->paintEngine();
    if (engine && !engine->systemClip().isEmpty()) {
        QPainterPath path;
        path.addRegion(engine->systemClip());
        return path;
    }
    QPaintDevice *device = engine && engine->paintDevice() ? engine->paintDevice() : painter->device();
    if (!device)
        return QPainterPath();
    const bool window = device->devType() == QInternal::Widget || dynamic_cast<QPaintDeviceWindow *>(device);
    const double k = window ? ratio : 1.0;
    return rectPath(QRectF(0, 0, device->width() * k, device->height() * k));
}

void renderTiledDirect(QPainter *painter, const QRect &rect, const BackgroundStyle &style, const QRect &drawExclusion,
                       const QRect &renderExclusion, double ratio)
{
    if (!painter->device())
        return;
    const QTransform m = painter->deviceTransform();
    bool invertible = false;
    const QTransform n = m.inverted(&invertible);
    if (!invertible)
        return;
    QRectF visible = QRectF(rect).intersected(n.mapRect(deviceAreaPath(painter, ratio).boundingRect()));
    if (painter->hasClipping())
        visible = visible.intersected(painter->clipBoundingRect());
    if (!(visible.width() > 0) || !(visible.height() > 0))
        return;
    const double sx = std::hypot(m.m11(), m.m12());
    const double sy = std::hypot(m.m21(), m.m22());
    QPaintEngine *engine = painter->paintEngine();
    const bool severalClipRects = engine && engine->systemClip().rectCount() > 1;
    if (isComplexTransform(m) || severalClipRects)
        transformedTiles(painter, rect, style, drawExclusion, m, n, ratio);
    else
        alignedTiles(painter, rect, style, drawExclusion, renderExclusion, visible, sx, sy);
}

} // namespace BackgroundInternal
} // namespace ZorStyle
