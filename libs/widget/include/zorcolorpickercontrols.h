#pragma once

// The building blocks of the colour picker: a saturation/value panel, the hue
// and opacity sliders and a hex colour edit. Each keeps its own part of the
// colour, reports user changes through one signal and has silent setters so
// the dialog can keep them all in step.

#include "zorwidget_export.h"

#include <QBrush>
#include <QColor>
#include <QLineEdit>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

class QPainter;

// Hue in degrees (0..360, or -1 for no hue), saturation and value 0..255.
ZORWIDGET_EXPORT void HsvToRgb(int hue, int saturation, int value, unsigned char *red, unsigned char *green,
                               unsigned char *blue);

// A disc of the colour, radius 5 x scale, with a white ring inside a gray one.
ZORWIDGET_EXPORT void DrawColorIndicator(QPainter &painter, const QPointF &center, double scale,
                                         const QColor &color);

class ZORWIDGET_EXPORT ColorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPanel(QWidget *parent = nullptr);

    void setHsvHueF(double hue);
    void updateColorPanel(double hue);
    void updateSelectPoint(double saturation, double value);
    void onColorPanelClicked(const QPoint &pos);
    QSize sizeHint() const override;

    double hue() const { return m_hue; }
    QPointF selectPoint() const { return m_selectPoint; }
    const QPixmap &gradient() const { return m_gradient; }

    double saturation = 0;
    double value = 0;
    double pixelRatio = 1.0;
    int margin = 8;

signals:
    void sigSVChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPixmap m_gradient;
    double m_hue = 0;
    QPointF m_selectPoint;
};

class ZORWIDGET_EXPORT ColorSlider : public QWidget
{
    Q_OBJECT
public:
    explicit ColorSlider(QWidget *parent = nullptr);

    virtual void setPixelRatio(double ratio);
    void onBarClicked(const QPoint &pos);
    QSize sizeHint() const override;

    double value() const { return m_value; }
    QColor indicatorColor() const { return m_indicatorColor; }

protected:
    virtual void paintBackground(QPainter &painter, const QRect &track) = 0;
    virtual void onIndicatorValueChanged() = 0;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    double m_value = 0;
    QColor m_indicatorColor;
    double m_pixelRatio = 1.0;
    double m_margin = 8.0;
};

class ZORWIDGET_EXPORT ColorHueSlider : public ColorSlider
{
    Q_OBJECT
public:
    explicit ColorHueSlider(QWidget *parent = nullptr);

    void setHueF(double hue);
    double hueF() const { return m_hue; }

signals:
    void sigHueChanged(double hue);

protected:
    void paintBackground(QPainter &painter, const QRect &track) override;
    void onIndicatorValueChanged() override;

private:
    double m_hue = 0;
};

class ZORWIDGET_EXPORT ColorOpacitySlider : public ColorSlider
{
    Q_OBJECT
public:
    explicit ColorOpacitySlider(QWidget *parent = nullptr);

    void setPixelRatio(double ratio) override;
    void refreshIndicatorColor();
    int opacity() const { return m_opacity; }

    QColor baseColor;

public slots:
    void setOpacity(int opacity);

signals:
    void sigOpacityChanged(int opacity);

protected:
    void paintBackground(QPainter &painter, const QRect &track) override;
    void onIndicatorValueChanged() override;

private:
    quint16 m_opacity = 0;
    QBrush m_checkerboard;
};

class ZORWIDGET_EXPORT ColorHexEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ColorHexEdit(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const;

signals:
    void sigColorChanged(const QColor &color);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
