#pragma once

// The palette's swatches: one user colour, and the main colour inside a
// rainbow ring. Both draw alike, grow under the pointer, show transparency
// half over a checkerboard, pick colours by click and trade them by drag
// and drop.

#include "zorcolorpalette.h"

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QMimeData;
class QPainter;

// The border colour of a swatch: 50 lighter for dark colours, 50 darker for
// light ones.
ZORCOLORPALETTE_EXPORT QColor clacBorderColorAuto(const QColor &color);

class ZORCOLORPALETTE_EXPORT ZorColorBlock : public QWidget
{
    Q_OBJECT
public:
    ZorColorBlock(int index, const QColor &color, ZorColorPaletteShape shape, QWidget *parent);

    int index() const { return m_index; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void setBlockWidth(int width);
    int blockWidth() const { return m_width; }
    bool isHovered() const { return m_hovered; }
    ZorColorPalette *palette() const { return m_palette; }

    static void paintTo(ZorColorPaletteShape shape, const QColor &color, int size, bool hovered, QPainter *painter,
                        bool noMargin);
    // The mime data a drag from this swatch carries.
    QMimeData *createMimeData() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QColor m_color;
    int m_index;
    int m_width = 22;
    bool m_hovered = false;
    bool m_dragged = false;
    QPoint m_pressPos;
    ZorColorPalette *m_palette;
    ZorColorPaletteShape m_shape;
};

class ZORCOLORPALETTE_EXPORT ZorColorBlockMain : public QWidget
{
    Q_OBJECT
public:
    ZorColorBlockMain(ZorColorPaletteShape shape, const QColor &color, int size, ZorColorPalette *palette);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool isHovered() const { return m_hovered; }
    QMimeData *createMimeData() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QColor m_color;
    int m_size;
    bool m_hovered = false;
    bool m_dragged = false;
    QPoint m_pressPos;
    ZorColorPalette *m_palette;
    ZorColorPaletteShape m_shape;
    QPixmap m_ring;
    int m_ringWidth = -1;
    int m_ringGap = -1;
};
