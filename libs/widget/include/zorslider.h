#pragma once

// The painted horizontal slider with a pill track, a pill handle inside it,
// optional tick dots and a floating value tooltip; every visual parameter is
// a Qt property so style sheets configure it with qproperty- rules.

#include "zorwidget_export.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class ZorShadowCache;

// The bubble above the handle: the value as an integer or with one decimal.
class ZORWIDGET_EXPORT ValueTooltip : public QMainWindow
{
    Q_OBJECT
public:
    // The slider owns and deletes the tooltip; it is never the Qt parent.
    explicit ValueTooltip(QWidget *slider);
    ~ValueTooltip() override;

    void setValue(double value, bool showDecimal);
    void setBackgroundColor(const QColor &color);
    void setTextColor(const QColor &color);
    void setBorderRadius(int radius);
    void setFontSize(int size);
    void updateContent();
    QSize calculateSize() const;

    double value() const { return m_value; }
    bool showDecimal() const { return m_showDecimal; }
    QString text() const;
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor textColor() const { return m_textColor; }
    int borderRadius() const { return m_borderRadius; }
    int fontSize() const { return m_fontSize; }
    bool isCacheStale() const { return m_cacheStale; }
    QPainterPath bubbleShape() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;
    void markStale();

    double m_value = 0;
    bool m_showDecimal = false;
    QColor m_backgroundColor = QColor("#ffffff");
    QColor m_textColor = QColor("#000000");
    int m_borderRadius = 4;
    int m_fontSize = 12;
    ZorShadowCache *m_shadowCache = nullptr;
    bool m_cacheStale = true;
};

class ZORWIDGET_EXPORT ZorSlider : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor activeTrackColor READ activeTrackColor WRITE setActiveTrackColor)
    Q_PROPERTY(QColor inactiveTrackColor READ inactiveTrackColor WRITE setInactiveTrackColor)
    Q_PROPERTY(QColor ticksColor READ ticksColor WRITE setTicksColor)
    Q_PROPERTY(bool ticksVisible READ ticksVisible WRITE setTicksVisible)
    Q_PROPERTY(int ticksSize READ ticksSize WRITE setTicksSize)
    Q_PROPERTY(TickPosition tickPosition READ tickPosition WRITE setTickPosition)
    Q_PROPERTY(int trackHeight READ trackHeight WRITE setTrackHeight)
    Q_PROPERTY(int paddingTop READ paddingTop WRITE setPaddingTop)
    Q_PROPERTY(int paddingBottom READ paddingBottom WRITE setPaddingBottom)
    Q_PROPERTY(int paddingLeft READ paddingLeft WRITE setPaddingLeft)
    Q_PROPERTY(int paddingRight READ paddingRight WRITE setPaddingRight)
    Q_PROPERTY(QColor handleColor READ handleColor WRITE setHandleColor)
    Q_PROPERTY(int handleWidth READ handleWidth WRITE setHandleWidth)
    Q_PROPERTY(int handleHeight READ handleHeight WRITE setHandleHeight)
    Q_PROPERTY(int handlePadding READ handlePadding WRITE setHandlePadding)
    Q_PROPERTY(QColor valueTooltipBackgroundColor READ valueTooltipBackgroundColor WRITE setValueTooltipBackgroundColor)
    Q_PROPERTY(QColor valueTooltipTextColor READ valueTooltipTextColor WRITE setValueTooltipTextColor)
    Q_PROPERTY(int valueTooltipBorderRadius READ valueTooltipBorderRadius WRITE setValueTooltipBorderRadius)
    Q_PROPERTY(int valueTooltipSpacing READ valueTooltipSpacing WRITE setValueTooltipSpacing)
    Q_PROPERTY(int valueTooltipFontSize READ valueTooltipFontSize WRITE setValueTooltipFontSize)
public:
    enum TickPosition { NoTicks = 0, TicksAbove = 1, TicksBelow = 2, TicksBothSides = 3 };
    Q_ENUM(TickPosition)

    explicit ZorSlider(QWidget *parent = nullptr);
    ~ZorSlider() override;

    QColor activeTrackColor() const { return m_activeTrackColor; }
    QColor inactiveTrackColor() const { return m_inactiveTrackColor; }
    QColor ticksColor() const { return m_ticksColor; }
    bool ticksVisible() const { return m_ticksVisible; }
    int ticksSize() const { return m_ticksSize; }
    TickPosition tickPosition() const { return m_tickPosition; }
    int trackHeight() const { return m_trackHeight; }
    int paddingTop() const { return m_paddingTop; }
    int paddingBottom() const { return m_paddingBottom; }
    int paddingLeft() const { return m_paddingLeft; }
    int paddingRight() const { return m_paddingRight; }
    QColor handleColor() const { return m_handleColor; }
    int handleWidth() const { return m_handleWidth; }
    int handleHeight() const { return m_handleHeight; }
    int handlePadding() const { return m_handlePadding; }
    QColor valueTooltipBackgroundColor() const { return m_tooltipBackgroundColor; }
    QColor valueTooltipTextColor() const { return m_tooltipTextColor; }
    int valueTooltipBorderRadius() const { return m_tooltipBorderRadius; }
    int valueTooltipSpacing() const { return m_tooltipSpacing; }
    int valueTooltipFontSize() const { return m_tooltipFontSize; }

    void setActiveTrackColor(const QColor &color);
    void setInactiveTrackColor(const QColor &color);
    void setTicksColor(const QColor &color);
    void setTicksVisible(bool visible);
    void setTicksSize(int size);
    void setTickPosition(TickPosition position);
    void setTrackHeight(int height);
    void setPaddingTop(int padding);
    void setPaddingBottom(int padding);
    void setPaddingLeft(int padding);
    void setPaddingRight(int padding);
    void setHandleColor(const QColor &color);
    void setHandleWidth(int width);
    void setHandleHeight(int height);
    void setHandlePadding(int padding);
    void setValueTooltipBackgroundColor(const QColor &color);
    void setValueTooltipTextColor(const QColor &color);
    void setValueTooltipBorderRadius(int radius);
    void setValueTooltipSpacing(int spacing);
    void setValueTooltipFontSize(int size);

    void setValue(int value);
    void setValueFloat(double value);
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setMinimumFloat(double minimum);
    void setMaximumFloat(double maximum);
    void setRange(int minimum, int maximum);
    void setRangeFloat(double minimum, double maximum);
    void setTickInterval(double interval);
    void setSingleStep(double step);
    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double tickInterval() const { return m_tickInterval; }
    double singleStep() const { return m_singleStep; }

    void updateTooltipValue();
    void updateTooltipPosition();
    ValueTooltip *valueTooltip() const { return m_tooltip; }
    // The handle's rectangle in widget coordinates.
    QRectF handleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void valueChanged(double value);
    void sliderPressed();
    void sliderReleased();
    void sliderMoved(double value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void storeValue(double value);
    // After a bound moved: a value outside the range is pulled in and announced.
    void clampValueToRange();
    void setValueFromPointer(const QPointF &pos);
    double ratioOf(double value) const;
    void showTooltip();
    QColor colorOr(const QColor &color, const char *token) const;

    QColor m_activeTrackColor = QColor("#0683f3");
    QColor m_inactiveTrackColor = QColor("#f5f5f5");
    QColor m_ticksColor = QColor("#e2e2e3");
    bool m_ticksVisible = true;
    int m_ticksSize = 2;
    TickPosition m_tickPosition = NoTicks;
    int m_trackHeight = 28;
    int m_paddingTop = 0;
    int m_paddingBottom = 0;
    int m_paddingLeft = 0;
    int m_paddingRight = 0;
    QColor m_handleColor = QColor("#f4f4f4");
    int m_handleWidth = 27;
    int m_handleHeight = 20;
    int m_handlePadding = 4;
    QColor m_tooltipBackgroundColor = QColor("#ffffff");
    QColor m_tooltipTextColor = QColor("#000000");
    int m_tooltipBorderRadius = 4;
    int m_tooltipSpacing = 8;
    int m_tooltipFontSize = 12;
    ValueTooltip *m_tooltip = nullptr;
    bool m_hovered = false;
    bool m_pressed = false;
    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 100;
    double m_tickInterval = 0;
    double m_singleStep = 1;
};

// A slider that keeps a value label current, steps by one through a pair
// of buttons, and takes wheel events from neighbouring widgets.
class ZORWIDGET_EXPORT SliderWithLabel : public ZorSlider
{
    Q_OBJECT
public:
    explicit SliderWithLabel(QWidget *parent = nullptr);
    void bindLabelValue(QLabel *label);
    void setLabelValue(int value);
    void bindCtrlButton(QPushButton *increase, QPushButton *decrease);
    void bindQWidgetForWheel(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPointer<QLabel> m_label;
};
