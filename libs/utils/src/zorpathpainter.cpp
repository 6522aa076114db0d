#include "zorpathpainter.h"

#include <QImage>
#include <QtWidgets/qtwidgetsglobal.h>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <memory>

QT_BEGIN_NAMESPACE
Q_WIDGETS_EXPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                   int transposed = 0);
QT_END_NAMESPACE

namespace {

bool isCurved(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (path.elementAt(i).isCurveTo())
            return true;
    }
    return false;
}

QPixmap decorate(ZorPathPainter &decoration, const QPixmap &source, QPainterPath path, double d)
{
    const QRectF bounds = path.boundingRect();
    path.translate(d - bounds.x(), d - bounds.y());
    decoration.setPath(path);
    const double dpr = source.devicePixelRatio();
    const int grow = int(d * 2 * dpr);
    QPixmap result(source.width() + grow, source.height() + grow);
    result.setDevicePixelRatio(dpr);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    decoration.draw(&painter);
    painter.drawPixmap(QPointF(d, d), source);
    return result;
}

} // namespace

ZorPathPainter::~ZorPathPainter() = default;

void ZorPathPainterBlur::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_colorDirty = true;
}

void ZorPathPainterBlur::setRadius(double radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    m_dirty = true;
}

void ZorPathPainterBlur::rebuild()
{
    const QRectF b = m_path.boundingRect();
    const int left = qRound(b.x());
    const int top = qRound(b.y());
    const int right = qRound(b.x() + b.width());
    const int bottom = qRound(b.y() + b.height());
    const int m = int(std::ceil(m_radius));
    m_offset = QPointF(b.x() - m, b.y() - m);
    const QPointF shift(m - b.x(), m - b.y());

    QImage image(2 * m + right - left, 2 * m + bottom - top, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPen pen(Qt::black, 0.25 * m_radius);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::black);
        p.translate(shift);
        p.drawPath(m_path);
    }
    m_cache = QPixmap(image.size());
    m_cache.fill(Qt::transparent);
    QPainter p(&m_cache);
    qt_blurImage(&p, image, m_radius, false, true);
    // A wide blur leaves the painter scaled by the half-size image it blurred.
    p.resetTransform();
    // The shadow exists only outside the shape.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.translate(shift);
    p.fillPath(m_path, Qt::transparent);
    ++m_rebuilds;
}

void ZorPathPainterBlur::tint()
{
    QPainter p(&m_cache);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(m_cache.rect(), m_color);
}

void ZorPathPainterBlur::draw(QPainter *painter)
{
    if (m_dirty || m_cache.isNull()) {
        rebuild();
        tint();
        m_dirty = false;
        m_colorDirty = false;
    } else if (m_colorDirty) {
        tint();
        m_colorDirty = false;
    }
    if (painter)
        painter->drawPixmap(m_offset, m_cache);
}

void ZorPathPainterOutside::setColor(const QColor &color)
{
    m_color = color;
}

void ZorPathPainterOutside::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    m_dirty = true;
}

void ZorPathPainterOutside::draw(QPainter *painter)
{
    const bool curved = isCurved(m_path);
    if (m_outline.isEmpty() || m_dirty) {
        QPainterPathStroker stroker;
        stroker.setWidth(2 * m_width);
        stroker.setCapStyle(curved ? Qt::RoundCap : Qt::SquareCap);
        stroker.setJoinStyle(curved ? Qt::RoundJoin : Qt::MiterJoin);
        m_outline = stroker.createStroke(m_path).subtracted(m_path);
        m_dirty = false;
    }
    if (!painter)
        return;
    // Straight outlines such as rectangles stay pixel-sharp.
    painter->setRenderHint(QPainter::Antialiasing, curved);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, curved);
    painter->fillPath(m_outline, m_color);
}

QPixmap PixmapProcessAddShadow(const QPixmap &source, QPainterPath path, double radius, QColor color)
{
    ZorPathPainterBlur shadow;
    shadow.setColor(color);
    shadow.setRadius(radius);
    return decorate(shadow, source, path, radius);
}

QPixmap PixmapProcessAddBoard(const QPixmap &source, QPainterPath path, double width, QColor color)
{
    ZorPathPainterOutside border;
    border.setColor(color);
    border.setWidth(width);
    return decorate(border, source, path, width);
}
