#include "colorbtn.h"

#include "zordialogutils.h"
#include "zorshellutils.h"
#include "zorstyletheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

ColorBtn::ColorBtn(const QString &labelText, QWidget *parent)
    : QPushButton(parent)
    , mLabelText(labelText)
{
}

void ColorBtn::setColor(const QColor &color)
{
    mColor = color;
    update();
}

int ColorBtn::squareSide() const
{
    return QPushButton::sizeHint().height();
}

QRect ColorBtn::labelRect() const
{
    const int h = squareSide();
    return QRect(0, 0, h, h);
}

QRect ColorBtn::swatchRect() const
{
    const int h = squareSide();
    const int d = qRound(0.2 * h);
    return QRect(QPoint(h + d, d), QPoint(2 * h - 1 - d, h - 2 - d));
}

QSize ColorBtn::sizeHint() const
{
    const int h = squareSide();
    return QSize(2 * h - 1, h);
}

void ColorBtn::takeColor(const QColor &color)
{
    if (!color.isValid() || color == mColor)
        return;
    setColor(color);
    emit sigColorChanged(color);
}

void ColorBtn::mousePressEvent(QMouseEvent *event)
{
    if (isChecked() && !labelRect().contains(event->localPos().toPoint())) {
        // A copy: the live callback changes mColor while the dialog is open,
        // and a cancelled dialog hands back the colour it opened with.
        const QColor opening = mColor;
        const QColor chosen = getColorByDialog(
            opening, this, tr("Select Color"), [this](const QColor &color) { takeColor(color); },
            QColorDialog::ShowAlphaChannel);
        takeColor(chosen);
    } else {
        QPushButton::mousePressEvent(event);
    }
    event->accept();
}

void ColorBtn::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QColor textColor =
        isChecked() ? QColor(Qt::white) : ZorStyleTheme::instance()->color(ZorStyleTheme::instance()->ColorFg0);
    painter.setPen(textColor);
    painter.drawText(labelRect(), Qt::AlignCenter, mLabelText);
    if (!isChecked())
        return;
    // One pixel narrower on the right, so the outline and the checkerboard
    // cover the same area.
    const QRect swatch = swatchRect().adjusted(0, 0, -1, 0);
    if (mColor.alpha() != 255)
        painter.fillRect(swatch, getTranstiledBrush());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(mColor);
    painter.drawRect(swatch);
}
