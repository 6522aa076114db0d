#pragma once

// The short-lived read-out in the visible top-left corner of a pin: its zoom
// or opacity in percent, or any tip text. It keeps its size whatever the
// pin's zoom and stays out of every export render.

#include <QFont>
#include <QGraphicsItem>
#include <QObject>
#include <QTimer>

class ScaleOpacityIndicateItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    static constexpr double kZValue = 262144.0;
    static constexpr int kShowMs = 1000;

    explicit ScaleOpacityIndicateItem(QGraphicsItem *parent = nullptr);

    // "Scale: 150%" for 1.5; ">9999" from 99.985 on, 0 for no value.
    static QString scaleText(double scale);
    static QString opacityText(double opacity);

    void setScaleVal(double scale);
    void setOpacityVal(double opacity);
    void setOpacityAndsetScaleVal(double opacity, double scale);
    void showTips(const QString &text, int ms);
    void clearTips();
    void setPixelRatio(double ratio);
    double pixelRatio() const { return m_pixelRatio; }
    QString tipText() const { return m_tip; }
    int remainingMs() const { return m_hideTimer.isActive() ? m_hideTimer.remainingTime() : 0; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public Q_SLOTS:
    void onFrameRefresh();

private:
    static QString percentText(double value);
    void genText();

    int m_padding = 4;
    QFont m_font;
    QTimer m_hideTimer;
    QRectF m_box;
    QString m_text;
    QString m_tip;
    double m_pixelRatio = 1.0;
};
