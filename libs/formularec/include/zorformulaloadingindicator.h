#pragma once

#include "zorformularec_export.h"

#include <QColor>
#include <QWidget>

class QTimer;

namespace ZorFormulaRec {

// A small spinning arc: a share of a circle that turns a few degrees every
// frame. Its look does not depend on the pixel ratio it is given.
class ZORFORMULAREC_EXPORT LoadingIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingIndicator(double pixelRatio, QWidget *parent = nullptr);
    ~LoadingIndicator() override;

    void setColor(const QColor &color);
    void setWidth(int width);
    // The arc's length in percent of the circle, 0 to 100.
    void setValue(int value);
    void setSize(int size);

    QColor color() const { return m_color; }
    int penWidth() const { return m_width; }
    int value() const { return m_value; }
    int angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void advance();

    QColor m_color{0x33, 0x88, 0xff};
    int m_width = 4;
    int m_value = 70;
    int m_size = 20;
    int m_angle = 0;
    int m_step = 5;
    int m_fps = 60;
    QTimer *m_timer;
};

} // namespace ZorFormulaRec
