#pragma once

// One desk-bar action as a small square button that paints its icon glyph;
// its container sets its size and place and connects its click.

#include "zordesktopbar.h"

#include <QAbstractButton>
#include <QColor>

class ToolBallMenuItem : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(int iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(int padding READ padding WRITE setPadding)
    Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
    Q_PROPERTY(QColor checkedColor READ checkedColor WRITE setCheckedColor)
    Q_PROPERTY(double itemOpacity READ itemOpacity WRITE setItemOpacity)
public:
    ToolBallMenuItem(const ZorDesktopBar::ActionInfo &action, QWidget *parent);

    const ZorDesktopBar::ActionInfo &action() const { return m_action; }
    int iconSize() const { return m_iconSize; }
    void setIconSize(int size);
    int padding() const { return m_padding; }
    void setPadding(int padding);
    QColor iconColor() const { return m_iconColor; }
    void setIconColor(const QColor &color);
    QColor checkedColor() const { return m_checkedColor; }
    void setCheckedColor(const QColor &color);
    double itemOpacity() const { return m_itemOpacity; }
    void setItemOpacity(double opacity);
    // Back to rest: not down, not under the pointer.
    void resetLook();
    // The colour the glyph is painted in now.
    QColor glyphColor() const;

    QSize sizeHint() const override;

signals:
    void sigClicked();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintLinearMode(QPainter &painter);

    ZorDesktopBar::ActionInfo m_action;
    int m_iconSize = 20;
    int m_padding = 6;
    QColor m_iconColor;
    QColor m_checkedColor;
    double m_itemOpacity = 1.0;
};

// Paints an icon-font glyph filled with `color`, centred in `square`.
void PaintGlyph(QPainter &painter, const QString &glyph, const QRectF &square, const QColor &color);
