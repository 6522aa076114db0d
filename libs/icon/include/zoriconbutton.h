#pragma once

// A small button that shows one icon-font glyph as a filled outline, crisp at
// any size, over its style-sheet background.

#include "zorbelicon_export.h"

#include <QAbstractButton>
#include <QColor>
#include <QPainterPath>

class ZORBELICON_EXPORT ZorIconButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(int iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(int padding READ padding WRITE setPadding)
    Q_PROPERTY(QColor checkedColor READ checkedColor WRITE setCheckedColor)
    Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor)
    Q_PROPERTY(QColor pressedColor READ pressedColor WRITE setPressedColor)
public:
    explicit ZorIconButton(QWidget *parent = nullptr);
    ~ZorIconButton() override;

    void setIconChar(const QChar &ch);
    QChar iconChar() const { return m_iconChar; }
    void setIconSize(int size);
    int iconSize() const { return m_iconSize; }
    void setPadding(int padding);
    int padding() const { return m_padding; }
    void setCheckedColor(const QColor &color);
    QColor checkedColor() const { return m_checkedColor; }
    void setIconColor(const QColor &color);
    QColor iconColor() const { return m_iconColor; }
    void setHoverColor(const QColor &color);
    QColor hoverColor() const { return m_hoverColor; }
    void setPressedColor(const QColor &color);
    QColor pressedColor() const { return m_pressedColor; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor glyphColor(const QPalette &palette) const;

    QChar m_iconChar;
    QPainterPath m_outline;
    int m_cachedSize = -1;
    int m_iconSize = 32;
    int m_padding = 0;
    QColor m_checkedColor;
    QColor m_iconColor;
    QColor m_hoverColor;
    QColor m_pressedColor;
    // The accessible name last taken from the tooltip.
    QString m_nameFromToolTip;
};
