#pragma once

// A plain form for the style of a broken line: width, pen style, colour,
// the heads of both ends and the curve mode. Every change is reported once,
// by its own signal and by configChanged().

#include "zorbrokenline.h"
#include "zorwidget_export.h"

#include <QColor>
#include <QPen>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class ZORWIDGET_EXPORT ZorBrokenLineConfigWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZorBrokenLineConfigWidget(QWidget *parent = nullptr);

    static void populateArrowTypeComboBox(QComboBox *comboBox);
    void updateColorButton();

    int lineWidth() const { return m_lineWidth; }
    QColor lineColor() const { return m_lineColor; }
    Qt::PenStyle lineStyle() const { return m_lineStyle; }
    int startArrowType() const { return m_startArrowType; }
    int endArrowType() const { return m_endArrowType; }
    StraightCurveMode curveMode() const { return m_curveMode; }
    QPen pen() const { return QPen(m_lineColor, m_lineWidth, m_lineStyle); }

    void setLineWidth(int width);
    void setLineColor(const QColor &color);
    void setLineStyle(Qt::PenStyle style);
    void setStartArrowType(int type);
    void setEndArrowType(int type);
    void setCurveMode(StraightCurveMode mode);
    void setPen(const QPen &pen);

    QSpinBox *widthSpinBox() const { return m_widthSpin; }
    QComboBox *styleComboBox() const { return m_styleCombo; }
    QComboBox *startArrowComboBox() const { return m_startCombo; }
    QComboBox *endArrowComboBox() const { return m_endCombo; }
    QComboBox *curveComboBox() const { return m_curveCombo; }
    QPushButton *colorButton() const { return m_colorButton; }

Q_SIGNALS:
    void lineWidthChanged(int width);
    void lineColorChanged(const QColor &color);
    void lineStyleChanged(Qt::PenStyle style);
    void configChanged();
    void startArrowTypeChanged(int type);
    void endArrowTypeChanged(int type);
    void curveModeChanged(StraightCurveMode mode);

private:
    void setupUI();
    void onColorButtonClicked();

    QSpinBox *m_widthSpin = nullptr;
    QComboBox *m_styleCombo = nullptr;
    QPushButton *m_colorButton = nullptr;
    QComboBox *m_startCombo = nullptr;
    QComboBox *m_endCombo = nullptr;
    QComboBox *m_curveCombo = nullptr;
    int m_lineWidth = 2;
    QColor m_lineColor = Qt::black;
    Qt::PenStyle m_lineStyle = Qt::SolidLine;
    int m_startArrowType = 0;
    int m_endArrowType = 0;
    StraightCurveMode m_curveMode = StraightLineMode;
};
