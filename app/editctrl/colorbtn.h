#pragma once

// A checkable button of two squares: a one-letter label and, while checked,
// a colour swatch; a press on the swatch opens the colour dialog.

#include <QColor>
#include <QPushButton>

class ColorBtn : public QPushButton
{
    Q_OBJECT
public:
    explicit ColorBtn(const QString &labelText, QWidget *parent = nullptr);

    QColor color() const { return mColor; }
    void setColor(const QColor &color);
    QString labelText() const { return mLabelText; }
    QRect labelRect() const;
    QRect swatchRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void sigColorChanged(const QColor &color);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The dialog's colour; emits only for a colour the button does not have.
    void takeColor(const QColor &color);
    int squareSide() const;

    QString mLabelText;
    QColor mColor = Qt::white;
};
