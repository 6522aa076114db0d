#pragma once

#include "zorformularec_export.h"

#include <QColor>
#include <QVector>
#include <QPainterPath>
#include <QWidget>

// The popup under the formula window's Copy button: six copy formats, the
// current one checked. Every length and colour is a property the window's
// style sheet sets per pixel ratio.
class ZORFORMULAREC_TESTS_EXPORT FormulaCopyMenu : public QWidget
{
    Q_OBJECT
#define ZOR_COPYMENU_INT(name, setter) \
    Q_PROPERTY(int name READ name WRITE setter)
#define ZOR_COPYMENU_COLOR(name, setter) \
    Q_PROPERTY(QColor name READ name WRITE setter)
    ZOR_COPYMENU_INT(menuWidth, setMenuWidth)
    ZOR_COPYMENU_INT(entryHeight, setEntryHeight)
    ZOR_COPYMENU_INT(topPadding, setTopPadding)
    ZOR_COPYMENU_INT(bottomPadding, setBottomPadding)
    ZOR_COPYMENU_INT(sidePadding, setSidePadding)
    ZOR_COPYMENU_INT(pointerHeight, setPointerHeight)
    ZOR_COPYMENU_INT(pointerWidth, setPointerWidth)
    ZOR_COPYMENU_INT(panelRadius, setPanelRadius)
    ZOR_COPYMENU_INT(entryRadius, setEntryRadius)
    ZOR_COPYMENU_INT(iconSize, setIconSize)
    ZOR_COPYMENU_INT(iconLeftPadding, setIconLeftPadding)
    ZOR_COPYMENU_INT(checkSize, setCheckSize)
    ZOR_COPYMENU_INT(checkRightPadding, setCheckRightPadding)
    ZOR_COPYMENU_INT(textFontSize, setTextFontSize)
    ZOR_COPYMENU_INT(textLineHeight, setTextLineHeight)
    ZOR_COPYMENU_INT(textIconGap, setTextIconGap)
    ZOR_COPYMENU_INT(selectedBorderWidth, setSelectedBorderWidth)
    ZOR_COPYMENU_COLOR(panelColor, setPanelColor)
    ZOR_COPYMENU_COLOR(panelBorderColor, setPanelBorderColor)
    ZOR_COPYMENU_COLOR(shadowColor, setShadowColor)
    ZOR_COPYMENU_COLOR(textColor, setTextColor)
    ZOR_COPYMENU_COLOR(iconColor, setIconColor)
    ZOR_COPYMENU_COLOR(hoverBackgroundColor, setHoverBackgroundColor)
    ZOR_COPYMENU_COLOR(selectedBackgroundColor, setSelectedBackgroundColor)
    ZOR_COPYMENU_COLOR(selectedBorderColor, setSelectedBorderColor)
    ZOR_COPYMENU_COLOR(checkColor, setCheckColor)
#undef ZOR_COPYMENU_INT
#undef ZOR_COPYMENU_COLOR
public:
    enum CopyType { CopyLatexCode = 0, CopyText, CopyFormulaImage, CopyMathML, CopyAsciiMath, CopyTypst };
    Q_ENUM(CopyType)

    struct Entry
    {
        CopyType type;
        QChar icon;
        QString text;
    };

    explicit FormulaCopyMenu(QWidget *parent = nullptr);

    static QChar IconForCopyType(CopyType type);
    QSize menuSize() const;
    QSize sizeHint() const override { return menuSize(); }
    QSize minimumSizeHint() const override { return menuSize(); }
    void setCurrentType(CopyType type);
    CopyType currentType() const { return m_currentType; }
    void setPointerCenterX(int x);
    int pointerCenterX() const { return m_pointerCenterX; }
    void setPixelRatio(double ratio);
    int hoverIndex() const { return m_hoverIndex; }

    QRect entryRect(int i) const;
    QRect checkRect(const QRect &entry) const;
    int entryIndexAt(const QPoint &pos) const;
    void drawCheckMark(QPainter *painter, const QRect &rect) const;
    // The panel outline with its pointer, in menu coordinates.
    QPainterPath bodyPath() const;

#define ZOR_COPYMENU_INT_ACCESS(name, setter, member, minimum) \
    int name() const { return member; } \
    void setter(int value) { setMetricValue(member, value, minimum); }
#define ZOR_COPYMENU_COLOR_ACCESS(name, setter, member) \
    QColor name() const { return member; } \
    void setter(const QColor &value) { setColorValue(member, value); }
    ZOR_COPYMENU_INT_ACCESS(menuWidth, setMenuWidth, m_menuWidth, 0)
    ZOR_COPYMENU_INT_ACCESS(entryHeight, setEntryHeight, m_entryHeight, 1)
    ZOR_COPYMENU_INT_ACCESS(topPadding, setTopPadding, m_topPadding, 0)
    ZOR_COPYMENU_INT_ACCESS(bottomPadding, setBottomPadding, m_bottomPadding, 0)
    ZOR_COPYMENU_INT_ACCESS(sidePadding, setSidePadding, m_sidePadding, 0)
    ZOR_COPYMENU_INT_ACCESS(pointerHeight, setPointerHeight, m_pointerHeight, 0)
    ZOR_COPYMENU_INT_ACCESS(pointerWidth, setPointerWidth, m_pointerWidth, 0)
    ZOR_COPYMENU_INT_ACCESS(panelRadius, setPanelRadius, m_panelRadius, 0)
    ZOR_COPYMENU_INT_ACCESS(entryRadius, setEntryRadius, m_entryRadius, 0)
    ZOR_COPYMENU_INT_ACCESS(iconSize, setIconSize, m_iconSize, 1)
    ZOR_COPYMENU_INT_ACCESS(iconLeftPadding, setIconLeftPadding, m_iconLeftPadding, 0)
    ZOR_COPYMENU_INT_ACCESS(checkSize, setCheckSize, m_checkSize, 1)
    ZOR_COPYMENU_INT_ACCESS(checkRightPadding, setCheckRightPadding, m_checkRightPadding, 0)
    ZOR_COPYMENU_INT_ACCESS(textFontSize, setTextFontSize, m_textFontSize, 1)
    ZOR_COPYMENU_INT_ACCESS(textLineHeight, setTextLineHeight, m_textLineHeight, 1)
    ZOR_COPYMENU_INT_ACCESS(textIconGap, setTextIconGap, m_textIconGap, 0)
    ZOR_COPYMENU_INT_ACCESS(selectedBorderWidth, setSelectedBorderWidth, m_selectedBorderWidth, 0)
    ZOR_COPYMENU_COLOR_ACCESS(panelColor, setPanelColor, m_panelColor)
    ZOR_COPYMENU_COLOR_ACCESS(panelBorderColor, setPanelBorderColor, m_panelBorderColor)
    ZOR_COPYMENU_COLOR_ACCESS(shadowColor, setShadowColor, m_shadowColor)
    ZOR_COPYMENU_COLOR_ACCESS(textColor, setTextColor, m_textColor)
    ZOR_COPYMENU_COLOR_ACCESS(iconColor, setIconColor, m_iconColor)
    ZOR_COPYMENU_COLOR_ACCESS(hoverBackgroundColor, setHoverBackgroundColor, m_hoverBackgroundColor)
    ZOR_COPYMENU_COLOR_ACCESS(selectedBackgroundColor, setSelectedBackgroundColor, m_selectedBackgroundColor)
    ZOR_COPYMENU_COLOR_ACCESS(selectedBorderColor, setSelectedBorderColor, m_selectedBorderColor)
    ZOR_COPYMENU_COLOR_ACCESS(checkColor, setCheckColor, m_checkColor)
#undef ZOR_COPYMENU_INT_ACCESS
#undef ZOR_COPYMENU_COLOR_ACCESS

Q_SIGNALS:
    void sigCopyRequested(FormulaCopyMenu::CopyType type);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Without a compositor the transparent pixels around the body would show
    // black: the window is cut to the body instead.
    void updateBodyMask();
    void setMetricValue(int &member, int value, int minimum);
    void setColorValue(QColor &member, const QColor &value);
    QFont labelFont() const;

    QVector<Entry> m_entries;
    CopyType m_currentType = CopyLatexCode;
    int m_hoverIndex = -1;
    int m_pointerCenterX = -1;

    int m_menuWidth = 0;
    int m_entryHeight = 38;
    int m_topPadding = 14;
    int m_bottomPadding = 12;
    int m_sidePadding = 12;
    int m_pointerHeight = 10;
    int m_pointerWidth = 18;
    int m_panelRadius = 16;
    int m_entryRadius = 6;
    int m_iconSize = 16;
    int m_iconLeftPadding = 14;
    int m_checkSize = 16;
    int m_checkRightPadding = 14;
    int m_textFontSize = 14;
    int m_textLineHeight = 20;
    int m_textIconGap = 14;
    int m_selectedBorderWidth = 2;
    QColor m_panelColor = QColor(0xff, 0xff, 0xff);
    QColor m_panelBorderColor = QColor(0xeb, 0xeb, 0xeb);
    QColor m_shadowColor = QColor(0, 0, 0, 35);
    QColor m_textColor = QColor(0x42, 0x42, 0x48);
    QColor m_iconColor = QColor(0x50, 0x54, 0x59);
    QColor m_hoverBackgroundColor = QColor(0xf5, 0xf8, 0xfc);
    QColor m_selectedBackgroundColor = QColor(0xee, 0xf7, 0xff);
    QColor m_selectedBorderColor = QColor(0x00, 0x91, 0xff);
    QColor m_checkColor = QColor(0x00, 0x7a, 0xff);
};
