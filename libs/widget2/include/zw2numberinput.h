#pragma once

// The kit's compact number field: a rounded value box with two step arrows
// (press and hold repeats) and an optional unit text to its right.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

#include <QColor>

class QDoubleSpinBox;
class QLineEdit;
class QPainter;
class QTimer;

namespace ZorWidget2 {

namespace Internal {
class FocusOutline;
} // namespace Internal

class ZORWIDGET2_EXPORT NumberInput : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY sigValueChanged)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(double singleStep READ singleStep WRITE setSingleStep)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(QString unit READ unit WRITE setUnit)
    Q_PROPERTY(bool unitVisible READ isUnitVisible WRITE setUnitVisible)
    Q_PROPERTY(double fieldWidth READ fieldWidth WRITE setFieldWidth)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QColor displayBorderColor READ displayBorderColor WRITE setDisplayBorderColor)
public:
    enum StepButton { NoButton = 0, Increment = 1, Decrement = 2 };

    explicit NumberInput(QWidget *parent = nullptr);
    explicit NumberInput(double value, QWidget *parent = nullptr);

    double value() const;
    void setValue(double value);
    double minimum() const;
    void setMinimum(double minimum);
    double maximum() const;
    void setMaximum(double maximum);
    void setRange(double minimum, double maximum);
    double singleStep() const;
    void setSingleStep(double step);
    int decimals() const;
    void setDecimals(int decimals);
    QString unit() const { return mUnit; }
    void setUnit(const QString &unit);
    bool isUnitVisible() const { return m_unitVisible; }
    void setUnitVisible(bool visible);
    double fieldWidth() const { return m_fieldWidth; }
    void setFieldWidth(double width);
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    QColor displayBorderColor() const { return m_displayBorderColor; }
    void setDisplayBorderColor(const QColor &color);
    QDoubleSpinBox *editor() const;
    bool canStep(StepButton button) const;
    QRectF incrementButtonRect() const;
    QRectF decrementButtonRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void sigValueChanged(double value);
    void sigEditingFinished();

protected:
    void onPixelRatioChanged() override;
    void onThemeChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateMetrics();
    void updateEditorGeometry();
    void updateEditorPalette();
    QRectF fieldRect() const;
    QRectF stepperRect() const;
    StepButton buttonAt(const QPointF &point) const;
    void stepUp();
    void stepDown();
    void applyStep(StepButton button);
    void startRepeat();
    void stopRepeat();
    void onRepeatTimeout();
    void drawArrow(QPainter &painter, StepButton button);

    QDoubleSpinBox *m_editor;
    QLineEdit *m_lineEdit;
    Internal::FocusOutline *m_focusOutline;
    QTimer *m_repeatTimer;
    QColor m_displayBorderColor;
    QString mUnit;
    double m_fieldWidth = 74.373;
    StepButton m_hovered = NoButton;
    StepButton m_pressed = NoButton;
    bool m_unitVisible = true;
};

} // namespace ZorWidget2
