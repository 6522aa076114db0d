#pragma once

#include "zorformularec_export.h"

#include <QColor>
#include <QFont>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>

class ZorFormulaRender;

// One row of the formula list: the "All Formula" row or a card with a
// numbered badge, the LaTeX as a title and a small rendered preview.
class ZORFORMULAREC_TESTS_EXPORT FormulaListItem : public QWidget
{
    Q_OBJECT
#define ZOR_ROW_INT(name, setter) Q_PROPERTY(int name READ name WRITE setter)
#define ZOR_ROW_REAL(name, setter) Q_PROPERTY(qreal name READ name WRITE setter)
#define ZOR_ROW_COLOR(name, setter) Q_PROPERTY(QColor name READ name WRITE setter)
    ZOR_ROW_INT(itemHeight, setItemHeight)
    ZOR_ROW_INT(allFormulaHeight, setAllFormulaHeight)
    ZOR_ROW_INT(radius, setRadius)
    ZOR_ROW_INT(previewRadius, setPreviewRadius)
    ZOR_ROW_INT(badgeRadius, setBadgeRadius)
    ZOR_ROW_INT(badgeSize, setBadgeSize)
    ZOR_ROW_INT(mainFontSize, setMainFontSize)
    ZOR_ROW_INT(smallFontSize, setSmallFontSize)
    ZOR_ROW_REAL(borderWidth, setBorderWidth)
    ZOR_ROW_REAL(selectedBorderWidth, setSelectedBorderWidth)
    ZOR_ROW_COLOR(backgroundColor, setBackgroundColor)
    ZOR_ROW_COLOR(foregroundColor, setForegroundColor)
    ZOR_ROW_COLOR(mutedColor, setMutedColor)
    ZOR_ROW_COLOR(borderColor, setBorderColor)
    ZOR_ROW_COLOR(previewBackgroundColor, setPreviewBackgroundColor)
    ZOR_ROW_COLOR(badgeBackgroundColor, setBadgeBackgroundColor)
    ZOR_ROW_COLOR(selectedBackgroundColor, setSelectedBackgroundColor)
    ZOR_ROW_COLOR(selectedForegroundColor, setSelectedForegroundColor)
    ZOR_ROW_COLOR(selectedBorderColor, setSelectedBorderColor)
    ZOR_ROW_COLOR(hoverBackgroundColor, setHoverBackgroundColor)
#undef ZOR_ROW_INT
#undef ZOR_ROW_REAL
#undef ZOR_ROW_COLOR
public:
    enum ItemType { AllFormulas = 0, SingleFormula = 1 };

    FormulaListItem(ZorFormulaRender *render, ItemType type, double pixelRatio, QWidget *parent = nullptr);
    FormulaListItem(const QString &text, ItemType type, double pixelRatio, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setDisplayIndex(int index);
    int displayIndex() const { return m_displayIndex; }
    void setFormulaRender(ZorFormulaRender *render);
    ZorFormulaRender *getFormulaRender() const { return m_render; }
    ItemType itemType() const { return m_type; }
    int styleHeight() const;

    void initStyleParams(double ratio);
    void refreshFonts();
    void refreshFixedHeight();
    void invalidatePreviewCache();
    QPixmap formulaPreviewPixmap(const QRect &rect);
    // The preview pixmap is the cached one while its key holds.
    qint64 previewCacheKey() const { return m_previewCache.cacheKey(); }

#define ZOR_ROW_INT_ACCESS(name, setter, member, minimum) \
    int name() const { return qRound(member); } \
    void setter(int value) { setMetricValue(member, value, minimum); }
#define ZOR_ROW_COLOR_ACCESS(name, setter, member) \
    QColor name() const { return member; } \
    void setter(const QColor &value) { setColorValue(member, value); }
    ZOR_ROW_INT_ACCESS(itemHeight, setItemHeight, m_itemHeight, 1)
    ZOR_ROW_INT_ACCESS(allFormulaHeight, setAllFormulaHeight, m_allFormulaHeight, 1)
    ZOR_ROW_INT_ACCESS(radius, setRadius, m_radius, 0)
    ZOR_ROW_INT_ACCESS(previewRadius, setPreviewRadius, m_previewRadius, 0)
    ZOR_ROW_INT_ACCESS(badgeRadius, setBadgeRadius, m_badgeRadius, 0)
    ZOR_ROW_INT_ACCESS(badgeSize, setBadgeSize, m_badgeSize, 1)
    ZOR_ROW_COLOR_ACCESS(backgroundColor, setBackgroundColor, m_backgroundColor)
    ZOR_ROW_COLOR_ACCESS(foregroundColor, setForegroundColor, m_foregroundColor)
    ZOR_ROW_COLOR_ACCESS(mutedColor, setMutedColor, m_mutedColor)
    ZOR_ROW_COLOR_ACCESS(borderColor, setBorderColor, m_borderColor)
    ZOR_ROW_COLOR_ACCESS(previewBackgroundColor, setPreviewBackgroundColor, m_previewBackgroundColor)
    ZOR_ROW_COLOR_ACCESS(badgeBackgroundColor, setBadgeBackgroundColor, m_badgeBackgroundColor)
    ZOR_ROW_COLOR_ACCESS(selectedBackgroundColor, setSelectedBackgroundColor, m_selectedBackgroundColor)
    ZOR_ROW_COLOR_ACCESS(selectedForegroundColor, setSelectedForegroundColor, m_selectedForegroundColor)
    ZOR_ROW_COLOR_ACCESS(selectedBorderColor, setSelectedBorderColor, m_selectedBorderColor)
    ZOR_ROW_COLOR_ACCESS(hoverBackgroundColor, setHoverBackgroundColor, m_hoverBackgroundColor)
#undef ZOR_ROW_INT_ACCESS
#undef ZOR_ROW_COLOR_ACCESS
    int mainFontSize() const { return qRound(m_mainFontSize); }
    void setMainFontSize(int value);
    int smallFontSize() const { return qRound(m_smallFontSize); }
    void setSmallFontSize(int value);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal value) { setMetricValue(m_borderWidth, value, 0); }
    qreal selectedBorderWidth() const { return m_selectedBorderWidth; }
    void setSelectedBorderWidth(qreal value) { setMetricValue(m_selectedBorderWidth, value, 0); }
    QFont mainFont() const { return m_mainFont; }
    QFont smallFont() const { return m_smallFont; }

Q_SIGNALS:
    void itemClicked();
    void deleteFormulaRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void construct(double pixelRatio);
    void connectRender();
    void setMetricValue(double &member, double value, double minimum);
    void setColorValue(QColor &member, const QColor &value);
    QRect cardRect() const;

    QString m_text;
    bool m_selected = false;
    bool m_hovered = false;
    ItemType m_type;
    ZorFormulaRender *m_render = nullptr;
    double m_pixelRatio;
    int m_displayIndex = 1;
    QFont m_mainFont;
    QFont m_smallFont;
    QPixmap m_previewCache;
    QSize m_cacheSize;
    QString m_cacheText;
    int m_cacheWidth = -1;
    int m_cacheHeight = -1;
    QColor m_cacheColor;

    double m_itemHeight = 124;
    double m_allFormulaHeight = 46;
    double m_radius = 8;
    double m_previewRadius = 6;
    double m_badgeRadius = 6;
    double m_badgeSize = 22;
    double m_mainFontSize = 13;
    double m_smallFontSize = 11;
    double m_borderWidth = 1;
    double m_selectedBorderWidth = 1.4;
    QColor m_backgroundColor = Qt::white;
    QColor m_foregroundColor = Qt::black;
    QColor m_mutedColor = Qt::gray;
    QColor m_borderColor = QColor(0xe2, 0xe8, 0xf0);
    QColor m_previewBackgroundColor = QColor(0xf8, 0xf8, 0xf8);
    QColor m_badgeBackgroundColor = QColor(0xf4, 0xf6, 0xf8);
    QColor m_selectedBackgroundColor = Qt::white;
    QColor m_selectedForegroundColor = Qt::white;
    QColor m_selectedBorderColor = QColor(0x00, 0x91, 0xff);
    QColor m_hoverBackgroundColor = Qt::gray;

    double m_cardMarginX = 0;
    double m_cardMarginY = 3;
    double m_contentPadding = 10;
    double m_allIconInset = 2;
    double m_allTextGap = 10;
    double m_badgeTop = 8;
    double m_titleGap = 8;
    double m_titleTop = 6;
    double m_titleHeight = 28;
    double m_titleRightReserve = 28;
    double m_previewGap = 8;
    double m_previewReserve = 16;
    double m_previewPadding = 10;
};

// The side list of the formula window: row 0 stands for all formulas, row r
// for formula r - 1. Signals carry formula indexes, -1 for row 0.
class ZORFORMULAREC_TESTS_EXPORT ZorFormulaListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit ZorFormulaListWidget(QWidget *parent = nullptr);

    void NewFormulaList(const QList<ZorFormulaRender *> &renders);
    void refreshList();
    void removeFormulaAtIndex(int index);
    void setSelectedIndex(int index);
    void updateFormulaItem(ZorFormulaRender *render);
    QListWidgetItem *indexFromItemWidget(QWidget *widget) const;
    FormulaListItem *rowWidget(int row) const;

    double pixelRatio = 1.0;

Q_SIGNALS:
    void formulaItemClicked(int index);
    void deleteFormulaRequested(int index);
    void currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void appendRow(FormulaListItem *widget);
    int formulaIndexOf(QWidget *widget) const;

    QList<ZorFormulaRender *> m_renders;
};
