#pragma once

// The kit's dashed separator line.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT Divider : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY sigOrientationChanged)
    Q_PROPERTY(double lineOpacity READ lineOpacity WRITE setLineOpacity NOTIFY sigLineOpacityChanged)
public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);
    double lineOpacity() const { return m_lineOpacity; }
    void setLineOpacity(double opacity);
    void updateSizePolicy();
    // The drawn segment, or a null line when the widget is too short.
    QLineF lineSegment() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void sigOrientationChanged(Qt::Orientation orientation);
    void sigLineOpacityChanged(double opacity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize arrange(int length) const;

    Qt::Orientation m_orientation;
    double m_lineOpacity = 1.0;
};

} // namespace ZorWidget2
