#pragma once

#include <zorimageview.h>

#include <QColor>
#include <QLabel>

// Image view with a size hint that follows the window's pixel ratio.
class FixedHintZorImageView : public ZorImageView
{
    Q_OBJECT
public:
    FixedHintZorImageView(double hintRatio, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    void setHintPixelRatio(double ratio);

private:
    double m_hintRatio;
};

// A label that can shrink to nothing horizontally.
class FlexibleLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;
};

// The original image: dragged by hand, zoomed under the mouse.
class SrcImageView : public ZorImageView
{
    Q_OBJECT
public:
    explicit SrcImageView(QWidget *parent = nullptr);
};

// The round formula count next to the list header.
class FormulaCountBadgeLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setFillColor(const QColor &color) { m_fill = color; update(); }
    // Its own sheet's colour, so the label's palette tells the colour it draws.
    // Bold: thin strokes of a small digit never reach the full colour.
    void setTextColor(const QColor &color)
    {
        setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(color.name()));
    }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill = QColor(QStringLiteral("#3388ff"));
};
