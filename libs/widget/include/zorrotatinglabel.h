#pragma once

// A waiting picture that turns: the owner sets the angle from its animation
// and calls update(). Without a picture it paints as a plain label.

#include "zorwidget_export.h"

#include <QLabel>
#include <QPixmap>

class ZORWIDGET_EXPORT RotatingLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    double angle = 0; // degrees
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent *event) override;
};
