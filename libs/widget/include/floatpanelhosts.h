#pragma once

// Controls that carry a float panel and attach it to themselves, the lines
// drawn inside panels, the scroll-bar handle that shows only on hover, and
// a speech-bubble frame.

#include "zorwidget_export.h"

#include "zoriconbutton.h"
#include "zoriconlabel.h"

#include <QFrame>
#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

class FloatPanel;
class QAbstractScrollArea;

// Owns its panel: deleting the button deletes the panel.
class ZORWIDGET_EXPORT ButtonWithFloatPanel : public QPushButton
{
    Q_OBJECT
public:
    explicit ButtonWithFloatPanel(QWidget *parent = nullptr);
    ~ButtonWithFloatPanel() override;
    void setPanel(FloatPanel *panel);
    FloatPanel *panel() const { return m_panel; }
    void setDispalyArrow(bool display);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<FloatPanel> m_panel;
    bool m_displayArrow = true;
};

class ZORWIDGET_EXPORT IconButtonWithFloatPanel : public ZorIconButton
{
    Q_OBJECT
public:
    explicit IconButtonWithFloatPanel(QWidget *parent = nullptr);
    void setPanel(FloatPanel *panel);
    FloatPanel *panel() const { return m_panel; }
    void setDispalyArrow(bool display) { m_displayArrow = display; }

private:
    QPointer<FloatPanel> m_panel;
    bool m_displayArrow = true;
};

class ZORWIDGET_EXPORT IconLabelWithFloatPanel : public ZorIconLabel
{
    Q_OBJECT
public:
    explicit IconLabelWithFloatPanel(QWidget *parent = nullptr);
    void setPanel(FloatPanel *panel);
    FloatPanel *panel() const { return m_panel; }

private:
    QPointer<FloatPanel> m_panel;
};

// Shows the "More" glyph and swallows clicks.
class ZORWIDGET_EXPORT DotLabelWidthFloatPanel : public ZorIconLabel
{
    Q_OBJECT
public:
    explicit DotLabelWidthFloatPanel(QWidget *parent = nullptr);
    void setPanel(FloatPanel *panel);
    FloatPanel *panel() const { return m_panel; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<FloatPanel> m_panel;
};

class ZORWIDGET_EXPORT LabelWidthFloatPanel : public QLabel
{
    Q_OBJECT
public:
    explicit LabelWidthFloatPanel(QWidget *parent = nullptr);
    void setPanel(FloatPanel *panel);
    FloatPanel *panel() const { return m_panel; }

private:
    QPointer<FloatPanel> m_panel;
};

class ZORWIDGET_EXPORT WidgetWithFloatPanel : public QWidget
{
    Q_OBJECT
public:
    explicit WidgetWithFloatPanel(QWidget *parent = nullptr);
    void setPanel(FloatPanel *panel);
    FloatPanel *panel() const { return m_panel; }

private:
    QPointer<FloatPanel> m_panel;
};

// The dashed divider inside panels; its colour is the style sheet's color.
class ZORWIDGET_EXPORT FloatPanelDividerLine : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double dashLength READ dashLength WRITE setDashLength)
    Q_PROPERTY(double gapLength READ gapLength WRITE setGapLength)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth)
    Q_PROPERTY(double horizontalPadding READ horizontalPadding WRITE setHorizontalPadding)
    Q_PROPERTY(double verticalPadding READ verticalPadding WRITE setVerticalPadding)
public:
    explicit FloatPanelDividerLine(QWidget *parent = nullptr);
    double dashLength() const { return m_dashLength; }
    double gapLength() const { return m_gapLength; }
    double lineWidth() const { return m_lineWidth; }
    double horizontalPadding() const { return m_horizontalPadding; }
    double verticalPadding() const { return m_verticalPadding; }
    void setDashLength(double value);
    void setGapLength(double value);
    void setLineWidth(double value);
    void setHorizontalPadding(double value);
    void setVerticalPadding(double value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_dashLength = 4;
    double m_gapLength = 3;
    double m_lineWidth = 1;
    double m_horizontalPadding = 0;
    double m_verticalPadding = 0;
};

class ZORWIDGET_EXPORT ZorSplitLine : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(int lineWidth READ lineWidth WRITE setLineWidth)
    Q_PROPERTY(int verticalMargin READ verticalMargin WRITE setVerticalMargin)
    Q_PROPERTY(int horizontalMargin READ horizontalMargin WRITE setHorizontalMargin)
public:
    explicit ZorSplitLine(QWidget *parent = nullptr);
    QColor lineColor() const { return m_lineColor; }
    int lineWidth() const { return m_lineWidth; }
    int verticalMargin() const { return m_verticalMargin; }
    int horizontalMargin() const { return m_horizontalMargin; }
    void setLineColor(const QColor &color) { m_lineColor = color; }
    void setLineWidth(int width) { m_lineWidth = width; }
    void setVerticalMargin(int margin);
    void setHorizontalMargin(int margin) { m_horizontalMargin = margin; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_lineColor = Qt::red;
    int m_lineWidth = 1;
    int m_verticalMargin = 0;
    int m_horizontalMargin = 0;
};

// Shows the scroll area's vertical handle only while the pointer is over it.
class ZORWIDGET_EXPORT AttachScrollWhenHover : public QObject
{
public:
    explicit AttachScrollWhenHover(QAbstractScrollArea *area);
    ~AttachScrollWhenHover() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// A rounded bubble with a pointer at its bottom, above an anchor rectangle.
class ZORWIDGET_EXPORT BubbleFrame : public QWidget
{
    Q_OBJECT
public:
    BubbleFrame(const QRect &anchor, QWidget *parent = nullptr);
    void afterLayout();
    QPainterPath outline() const { return m_outline; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect m_anchor;
    double m_pixelRatio = 1.0;
    int m_pointerWidth = 16;
    int m_gap = 10;
    QColor m_borderColor = QColor(128, 128, 128, 180);
    QColor m_fillColor;
    QFrame *m_content = nullptr;
    QPainterPath m_outline;
};
