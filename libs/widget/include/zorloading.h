#pragma once

// Loading spinners: a dark box with a dotted ring and a text centred over
// its parent, a small turning arc, and a scene item that dims an area and
// turns an arc over it after an optional delay.

#include "zorwidget_export.h"

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QWidget>

class QTimer;

class ZORWIDGET_EXPORT LoadingLabel : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingLabel(const QString &text, QWidget *parent = nullptr);
    ~LoadingLabel() override;

    void calculateAndSetSize();
    void centerInParent();
    bool isActive() const { return m_active; }
    double scale() const { return m_scale; }
    int angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSize measure(double scale) const;
    QFont fontAt(double scale) const;
    int at(int size) const;

    int m_spinnerSize = 40;
    int m_ringWidth = 6;
    int m_fontPixelSize = 14;
    int m_leftPadding = 20;
    int m_topPadding = 16;
    int m_rightPadding = 20;
    int m_bottomPadding = 14;
    int m_spacing = 12;
    int m_cornerRadius = 8;
    double m_scale = 1.0;
    bool m_active = true;
    QString m_text;
    QColor m_textColor = Qt::white;
    QColor m_backgroundColor = QColor(64, 64, 64);
    QTimer *m_timer = nullptr;
    int m_angle = 0;
    int m_angleStep = 5;
    int m_fps = 60;
};

class ZORWIDGET_EXPORT LoadingIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingIndicator(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    void setWidth(int width);
    void setValue(int value);
    void setSize(int size);
    int value() const { return m_value; }
    int angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = QColor("#3388ff");
    int m_width = 4;
    int m_value = 70;
    int m_size = 20;
    int m_angle = 0;
    int m_angleStep = 5;
    int m_fps = 60;
    QTimer *m_timer = nullptr;
};

class ZORWIDGET_EXPORT LoadingIndicatorItem : public QGraphicsItem
{
public:
    struct Params
    {
        QRectF rect;
        double pixelRatio = 1.0;
        QColor overlayColor = QColor(0, 0, 0, 60);
        QString text = QStringLiteral("Waiting...");
        QColor textBoxColor = QColor(0, 0, 0, 128);
        QColor accentColor = QColor("#3388ff");
        int delayMs = 0;
        QFont font;
    };

    explicit LoadingIndicatorItem(const Params &params, QGraphicsItem *parent = nullptr);
    ~LoadingIndicatorItem() override;

    void startAnimation();
    void stopAnimation();
    bool isShown() const { return m_visible; }
    bool isAnimating() const { return m_animationTimer != nullptr; }
    QRectF boundingRect() const override { return m_params.rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

private:
    Params m_params;
    QSizeF m_spinnerSize = QSizeF(60, 60);
    double m_textPixelSize = 14.0;
    double m_penWidth = 8;
    int m_arcPercent = 75;
    double m_spacing = 20;
    double m_inset = 8;
    double m_angle = 0;
    double m_angleStep = 6.0;
    int m_fps = 60;
    QTimer *m_animationTimer = nullptr;
    QTimer *m_delayTimer = nullptr;
    bool m_visible = false;
};
