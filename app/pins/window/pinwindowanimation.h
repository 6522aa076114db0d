#pragma once

// A pin's border and soft shadow, drawn as a graphics effect on its view: a
// blurred coloured rounded rectangle around the content (or a thin bracket
// border in the thumbnail modes). The animation sizes the window around the
// content, eases the colour from white in on appearance and shakes the pin
// when its content is pinned again.

#include <QColor>
#include <QGraphicsEffect>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>

class QMainWindow;
class QTimer;

class BlurEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    BlurEffect(const QColor &color, double radius, QObject *parent = nullptr);

    void setRadius(double radius);
    double radius() const { return m_radius; }
    void setStrength(double strength);
    void setRoundRadius(double radius, const QSize &size);
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setDisplayMode(int mode);
    // Without a compositor the shadow band would show black: only the
    // content is drawn.
    void setComposited(bool composited);

    QRectF boundingRectFor(const QRectF &rect) const override;

    // The shadow template: a coloured shape `strength` larger than the
    // content, blurred, with the content cut out.
    static QImage shadowTemplate(double radius, double strength, double roundRadius, const QColor &color);

protected:
    void draw(QPainter *painter) override;
    void sourceChanged(ChangeFlags flags) override;

private:
    void drawBlur(QPainter *painter);
    void drawLine(QPainter *painter);
    void rebuild();

    double m_radius = 0.0;
    double m_strength = 2.0;
    double m_roundRadius = 0.0;
    QSize m_roundSize;
    QColor m_color = Qt::white;
    QPixmap m_template;
    int m_displayMode = 0;
    bool m_composited = true;
};

class PinWindowAnimation : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDurationMs = 1000;
    static constexpr int kFrames = 30;

    PinWindowAnimation(const QRect &content, QMainWindow *window, QWidget *view, double startRadius,
                       double endRadius);

    void setBoardColor(const QColor &color);
    void setShadeEnable(bool enable);
    bool isShadeEnabled() const { return m_shadowEnabled; }
    void setRectRoundRadius(double radius, const QSize &size);
    void setDisplayMode(int mode);
    void setComposited(bool composited);
    void shakeAnimation();
    bool isShaking() const { return m_shake != nullptr; }
    bool isFinished() const { return m_step >= kFrames; }
    // Runs the remaining steps at once (renders and tests).
    void finish();
    BlurEffect *effect() const;

private:
    void onAnimationTimeOut();
    QColor getCurColor() const;
    double ease() const;

    QPointer<QPropertyAnimation> m_shake;
    bool m_shadowEnabled = true;
    bool m_composited = true;
    double m_startRadius;
    double m_endRadius;
    QColor m_startColor = Qt::white;
    QColor m_targetColor = QColor(0x33, 0x88, 0xff);
    QTimer *m_timer;
    int m_step = 0;
    QMainWindow *m_window;
    QWidget *m_view;
    QRect m_content;
};
