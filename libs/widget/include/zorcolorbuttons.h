#pragma once

// Buttons that show and choose a colour: a push button with preset colours
// and the colour dialog, and a radio choice drawn as a square swatch.

#include "zorwidget_export.h"

#include <QColor>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>

class FloatPanel;
class QMenu;

// A swatch image: the colour over a checkerboard when it is translucent,
// with a 1-pixel white outline.
ZORWIDGET_EXPORT QPixmap DrawColorBlock(QSize size, QColor color);

class ZORWIDGET_EXPORT ColorSelectButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ColorSelectButton(QWidget *parent = nullptr);

    void setColor(QColor color);
    QColor color() const { return m_color; }
    QColor defaultColor() const { return m_defaultColor; }
    void setDisplayState(const QColor &color, const QColor &defaultColor);
    void addPresetColor(const QString &name, const QColor &color);
    void updateButtonState();
    QMenu *presetMenu() const { return m_menu; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void sigColorChanged(QColor color);

public Q_SLOTS:
    void onColorClicked();
    void onPresetColorClicked();

private:
    void storeColor(const QColor &color);

    QColor m_color;
    QColor m_defaultColor;
    QMenu *m_menu = nullptr;
    QAction *m_separator = nullptr;
};

class ZORWIDGET_EXPORT ColorRadioButtonProxyStyle : public QProxyStyle
{
    Q_OBJECT
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

class ZORWIDGET_EXPORT ColorRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit ColorRadioButton(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void popupColorDialog();

    int kind = 0; // 0 colour, 1 black and white, 2 custom (a click while checked opens the dialog)
    bool alphaEnabled = false;

Q_SIGNALS:
    void sigColorChanged(const QColor &color);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void onToggled(bool checked);

    QColor m_color;
    FloatPanel *m_floatPanel = nullptr;
};
