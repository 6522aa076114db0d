#pragma once

// The small widgets an actions bar puts into its rows: the chevron that
// folds a row's advanced widgets, the separator line, and a drag handle
// that reports where the widget it is bound to should go.

#include "zoractionsbar_export.h"

#include "zoriconbutton.h"

#include <QPoint>
#include <QWidget>

class ZORACTIONSBAR_EXPORT AdvancedLabel : public QWidget
{
    Q_OBJECT
public:
    AdvancedLabel(QWidget *parent, double pixelRatio);

    // True: the chevron points left (the advanced widgets are shown).
    void setIcon(bool expanded);
    bool isExpanded() const { return m_expanded; }

Q_SIGNALS:
    void sigAdvancedLabelClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_pixelRatio;
    bool m_expanded = false;
};

class ZORACTIONSBAR_EXPORT ActionsGapLine : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int lineWidth READ lineWidth WRITE setLineWidth)
    Q_PROPERTY(int lineHeight READ lineHeight WRITE setLineHeight)
    Q_PROPERTY(int hPadding READ hPadding WRITE setHPadding)
public:
    explicit ActionsGapLine(QWidget *parent = nullptr);

    int lineWidth() const { return m_lineWidth; }
    int lineHeight() const { return m_lineHeight; }
    int hPadding() const { return m_hPadding; }
    void setLineWidth(int width);
    void setLineHeight(int height);
    void setHPadding(int padding);

    QSize sizeHint() const override;
    // The two end points of the line in widget coordinates.
    QLine lineGeometry() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool store(int &field, int value);

    int m_lineWidth = 1;
    int m_lineHeight = 16;
    int m_hPadding = 4;
};

class ZORACTIONSBAR_EXPORT MoveControl : public ZorIconButton
{
    Q_OBJECT
public:
    enum MoveMode { MoveModeFree = 0, MoveModeHorizontal = 1, MoveModeVertical = 2 };

    // The bound widget is not owned and must outlive the handle.
    MoveControl(QWidget *boundWidget, QWidget *parent = nullptr);

    void setMoveMode(MoveMode mode);
    MoveMode moveMode() const { return m_mode; }
    void setIconfont(QChar freeGlyph, QChar verticalGlyph, QChar horizontalGlyph);

Q_SIGNALS:
    void sigMoveStart();
    void sigMove(const QPoint &topLeft);
    void sigMoveEnd();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showModeGlyph();

    QWidget *m_boundWidget;
    MoveMode m_mode = MoveModeFree;
    QPoint m_pressPoint;
    QPoint m_origin;
    QChar m_freeGlyph = QLatin1Char('M');
    QChar m_verticalGlyph = QLatin1Char('V');
    QChar m_horizontalGlyph = QLatin1Char('H');
    bool m_pressed = false;
};
