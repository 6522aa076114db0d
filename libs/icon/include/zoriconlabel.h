#pragma once

// Plain display of one icon-font glyph as a filled outline.

#include "zorbelicon_export.h"

#include <QColor>
#include <QFrame>
#include <QPainterPath>

class ZORBELICON_EXPORT ZorIconLabel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(int padding READ padding WRITE setPadding)
    Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
public:
    explicit ZorIconLabel(QWidget *parent = nullptr);
    ~ZorIconLabel() override;

    void setIconChar(const QChar &ch);
    QChar iconChar() const { return m_iconChar; }
    void setIconSize(int size);
    int iconSize() const { return m_iconSize; }
    void setPadding(int padding);
    int padding() const { return m_padding; }
    void setIconColor(const QColor &color);
    QColor iconColor() const { return m_iconColor; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QChar m_iconChar;
    QPainterPath m_outline;
    int m_cachedSize = -1;
    int m_iconSize = 32;
    int m_padding = 0;
    QColor m_iconColor;
};
