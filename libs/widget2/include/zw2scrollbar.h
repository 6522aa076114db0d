#pragma once

// The kit's own scroll bar: a thin pill thumb that thickens when hovered or
// dragged, arrow glyphs at both ends, paging, keys and the wheel.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

class QPropertyAnimation;
class QWheelEvent;

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT ScrollBar : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY sigValueChanged)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(int singleStep READ singleStep WRITE setSingleStep)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY sigOrientationChanged)
    Q_PROPERTY(double interactionProgress READ interactionProgress WRITE setInteractionProgress)
public:
    explicit ScrollBar(QWidget *parent = nullptr);
    explicit ScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int value() const { return m_value; }
    int pageStep() const { return m_pageStep; }
    int singleStep() const { return m_singleStep; }
    Qt::Orientation orientation() const { return m_orientation; }
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setRange(int minimum, int maximum);
    void setValue(int value);
    void setPageStep(int step);
    void setSingleStep(int step);
    void setOrientation(Qt::Orientation orientation);
    bool isSliderDown() const { return m_sliderDown; }
    bool isHovered() const { return m_hovered; }
    bool isScrollable() const { return m_minimum < m_maximum; }
    bool scrollByWheel(const QWheelEvent &event);

    double interactionProgress() const { return m_interactionProgress; }
    void setInteractionProgress(double progress);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void updateMetrics();

    QRectF thumbRect() const;
    int valueFromThumbStart(double start) const;
    QRectF pageDecrementRect() const;
    QRectF pageIncrementRect() const;

Q_SIGNALS:
    void sigValueChanged(int value);
    void sigRangeChanged(int minimum, int maximum);
    void sigSliderPressed();
    void sigSliderReleased();
    void sigOrientationChanged(Qt::Orientation orientation);

protected:
    void onPixelRatioChanged() override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    double axisCoordinate(const QPointF &point) const;
    QRectF makeAxisRect(double along, double across, double alongLength, double acrossLength) const;
    double axisLength() const;
    double crossLength() const;
    void reclampValue();
    void updateInteractionState();

    QPropertyAnimation *m_animation;
    Qt::Orientation m_orientation;
    double m_interactionProgress = 0;
    double m_dragOffset = 0;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_value = 0;
    int m_pageStep = 10;
    int m_singleStep = 20;
    bool m_hovered = false;
    bool m_sliderDown = false;
};

} // namespace ZorWidget2
