#include "zw2divider.h"

#include <QCoreApplication>
#include <QPainter>
#include <QtMath>

namespace ZorWidget2 {

Divider::Divider(Qt::Orientation orientation, QWidget *parent)
    : BaseWidget(parent), m_orientation(orientation)
{
    setObjectName(QStringLiteral("divider"));
    setAccessibleName(QCoreApplication::translate("ZorWidget2::Divider", "Separator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    updateSizePolicy();
}

void Divider::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    updateSizePolicy();
    updateGeometry();
    update();
    Q_EMIT sigOrientationChanged(orientation);
}

void Divider::setLineOpacity(double opacity)
{
    opacity = qIsFinite(opacity) ? qBound(0.0, opacity, 1.0) : 1.0;
    if (opacity == m_lineOpacity || qFuzzyCompare(opacity, m_lineOpacity))
        return;
    m_lineOpacity = opacity;
    update();
    Q_EMIT sigLineOpacityChanged(opacity);
}

void Divider::updateSizePolicy()
{
    if (m_orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize Divider::arrange(int length) const
{
    const int thickness = qMax(1, qRound(PixelRatio()));
    return m_orientation == Qt::Horizontal ? QSize(length, thickness) : QSize(thickness, length);
}

QSize Divider::sizeHint() const
{
    return arrange(qMax(1, qRound(120 * PixelRatio())));
}

QSize Divider::minimumSizeHint() const
{
    return arrange(qMax(1, qCeil(25 * PixelRatio())));
}

QLineF Divider::lineSegment() const
{
    const double r = PixelRatio();
    const double w = width(), h = height();
    const double length = m_orientation == Qt::Horizontal ? w : h;
    const double margin = qMin(12 * r, length / 2);
    if (length <= 2 * margin)
        return QLineF();
    if (m_orientation == Qt::Horizontal)
        return QLineF(margin, h / 2, w - margin, h / 2);
    return QLineF(w / 2, margin, w / 2, h - margin);
}

void Divider::paintEvent(QPaintEvent *)
{
    const QLineF line = lineSegment();
    if (line.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(m_lineOpacity * (isEnabled() ? 1.0 : 0.5));
    QPen pen(QBrush(ColorTheme().divider), PixelRatio(), Qt::CustomDashLine, Qt::FlatCap, Qt::BevelJoin);
    pen.setDashPattern({3, 4});
    painter.setPen(pen);
    painter.drawLine(line);
}

} // namespace ZorWidget2
