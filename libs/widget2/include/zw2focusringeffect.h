#pragma once

// Draws its source unchanged with a rounded ring around it, outside its bounds.

#include "zorwidget2_export.h"

#include <QColor>
#include <QGraphicsEffect>

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT FocusRingEffect : public QGraphicsEffect
{
public:
    explicit FocusRingEffect(QObject *parent = nullptr);
    ~FocusRingEffect() override;

    // Enabled exactly when opacity and width are positive.
    void setAppearance(const QColor &color, double width, double radius, double opacity);
    QColor color() const { return m_color; }
    double width() const { return m_width; }
    double radius() const { return m_radius; }
    double opacity() const { return m_opacity; }

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    QColor m_color;
    double m_width = 2.0;
    double m_radius = 4.0;
    double m_opacity = 0.0;
};

} // namespace ZorWidget2
