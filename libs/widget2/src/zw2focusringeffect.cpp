#include "zw2focusringeffect.h"

#include <QPainter>

namespace ZorWidget2 {

FocusRingEffect::FocusRingEffect(QObject *parent)
    : QGraphicsEffect(parent)
{
    setEnabled(false);
}

FocusRingEffect::~FocusRingEffect() = default;

void FocusRingEffect::setAppearance(const QColor &color, double width, double radius, double opacity)
{
    m_color = color;
    const double previousWidth = m_width;
    m_width = qMax(width, 0.0);
    m_radius = qMax(radius, 0.0);
    m_opacity = qBound(0.0, opacity, 1.0);
    if (!qFuzzyCompare(m_width, previousWidth))
        updateBoundingRect();
    setEnabled(m_opacity > 0 && m_width > 0);
    update();
}

QRectF FocusRingEffect::boundingRectFor(const QRectF &rect) const
{
    return rect.adjusted(-m_width, -m_width, m_width, m_width);
}

void FocusRingEffect::draw(QPainter *painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    painter->drawPixmap(offset, source);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(m_opacity);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(m_color), m_width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double half = m_width / 2;
    const QRectF ring = sourceBoundingRect(Qt::LogicalCoordinates).adjusted(-half, -half, half, half);
    painter->drawRoundedRect(ring, half + m_radius, half + m_radius, Qt::AbsoluteSize);
    painter->restore();
}

} // namespace ZorWidget2
