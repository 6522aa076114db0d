#pragma once

// The kit's compact colour field: a box filled with the colour, a hue-wheel
// button that opens the colour dialog, and an editable "#RRGGBB" or
// "#AARRGGBB" text that commits as soon as it is complete.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

#include <QColor>

class QLineEdit;
class QPainter;
class QPainterPath;
class QPropertyAnimation;

namespace ZorWidget2 {

namespace Internal {
class FocusOutline;
} // namespace Internal

class ZORWIDGET2_EXPORT ColorPicker : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY sigColorChanged)
    Q_PROPERTY(QColor displayColor READ displayColor WRITE setDisplayColor)
    Q_PROPERTY(QColor displayBorderColor READ displayBorderColor WRITE setDisplayBorderColor)
    Q_PROPERTY(bool alphaChannelEnabled READ isAlphaChannelEnabled WRITE setAlphaChannelEnabled)
public:
    explicit ColorPicker(QWidget *parent = nullptr);
    explicit ColorPicker(const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool isAlphaChannelEnabled() const { return m_alphaChannelEnabled; }
    void setAlphaChannelEnabled(bool enabled);
    QColor displayColor() const { return m_displayColor; }
    void setDisplayColor(const QColor &color);
    QColor displayBorderColor() const { return m_displayBorderColor; }
    void setDisplayBorderColor(const QColor &color);
    QLineEdit *lineEdit() const { return m_editor; }
    QColor editorTextColor() const { return m_editorTextColor; }
    QRectF colorWheelRect() const;
    // "#RRGGBB" when opaque, else "#AARRGGBB", upper case.
    static QString colorName(const QColor &color);
    // Black or white, whichever contrasts better with the colour over its backdrop.
    static QColor contrastingTextColor(const QColor &color, const QColor &backdrop);

Q_SIGNALS:
    void sigColorChanged(const QColor &color);

protected:
    void onPixelRatioChanged() override;
    void onThemeChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColor(QColor color, bool updateText);
    void onTextEdited(const QString &text);
    void onEditingFinished();
    void updateMetrics();
    void updateEditorPalette();

    QLineEdit *m_editor;
    QPropertyAnimation *m_colorAnimation;
    Internal::FocusOutline *m_focusOutline;
    QColor m_color;
    QColor m_displayColor;
    QColor m_editorTextColor;
    QColor m_displayBorderColor;
    bool m_alphaChannelEnabled = true;
};

} // namespace ZorWidget2
