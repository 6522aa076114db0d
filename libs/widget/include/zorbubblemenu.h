#pragma once

// A dark speech-bubble menu of icon-over-text tiles that opens beside a
// screen rectangle, with an optional sub-menu (the colour palette) above or
// below its row. Created for one use: it closes on a press outside and
// deletes itself when closed.

#include "zorwidget_export.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWidget>

class QAction;
class QPainter;
class QPushButton;

struct ZORWIDGET_EXPORT ZorBubbleMenuStyle
{
    int itemCornerRadius = 10;
    int selectedBorderWidth = 0;
    int hoverBorderWidth = 0;
    int iconTopMargin = 8;
    int iconTextSpacing = 0;
    int textBottomMargin = 0;
    int fontSize = 12;
    int minItemWidth = 62;
    int itemHeight = 62;
    int iconSize = 20;
    int itemSpacing = 0;
    int itemHorizontalPadding = 6;
    int menuPadding = 6;
    int borderRadius = 16;
    int arrowWidth = 9;
    int arrowHeight = 9;
    int subMenuSpacing = 8;

    // Overrides fields from a JSON object file; false when it cannot be read.
    // Values are clamped so that a bad file cannot blow the menu up.
    bool loadFrom(const QString &path);
};

struct ZORWIDGET_EXPORT ZorBubbleMenuItem
{
    explicit ZorBubbleMenuItem(QAction *a) : action(a) {}
    void paint(QPainter *painter, bool hovered, double pixelRatio, int iconSize, const QColor &textColor,
               const QColor &hoverColor, const ZorBubbleMenuStyle &style) const;

    QAction *action = nullptr;
    QRect rect;
    bool selected = false;
};

class ZORWIDGET_EXPORT ZorBubbleMenu : public QWidget
{
    Q_OBJECT
public:
    explicit ZorBubbleMenu(QWidget *parent = nullptr);
    ~ZorBubbleMenu() override;

    void addAction(QAction *action);
    void setSubMenu(QWidget *subMenu);
    QWidget *subMenu() const { return m_subMenu; }
    void setActionSelected(QAction *action, bool selected);
    void popup(const QRect &anchor, const QRect &bounds);
    // Developer builds only: reads "./ZorBubbleMenuStyle.json".
    void loadStyle();

    double pixelRatio() const { return m_pixelRatio; }
    bool isArrowDown() const { return m_arrowDown; }
    QRect bubbleRect() const { return m_bubbleRect; }
    double arrowX() const { return m_arrowX; }
    QPoint contentOffset() const { return m_contentOffset; }
    const QList<ZorBubbleMenuItem *> &items() const { return m_items; }
    QPushButton *closeButton() const { return m_closeButton; }
    const ZorBubbleMenuStyle &menuStyle() const { return m_style; }
    QPainterPath generateBubblePath() const;

Q_SIGNALS:
    void closeButtonClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateItemLayout();
    int calculateItemWidth(const ZorBubbleMenuItem *item) const;
    void calculatePosition(const QRect &anchor, const QRect &bounds);
    void createCloseButton();
    void placeCloseButton();
    void layoutSubMenu();
    void layoutItems();
    void applyBodyWindowGeometry();
    int getItemIndexAt(const QPoint &pos) const;
    void setHoveredIndex(int index, bool overItem);
    void onCloseButtonClicked();

    QList<ZorBubbleMenuItem *> m_items;
    QVector<int> m_itemWidths;
    QPointer<QWidget> m_subMenu;
    QRect m_anchorRect;
    QRect m_boundsRect;
    bool m_arrowDown = true;
    double m_pixelRatio = 1;
    ZorBubbleMenuStyle m_style;
    QRect m_bubbleRect;
    QPoint m_contentOffset;
    double m_arrowX = 0;
    int m_hoveredIndex = -1;
    int m_pressedIndex = -1;
    QPushButton *m_closeButton = nullptr;
    bool m_composited = true;
    QColor m_fillColor = QColor(50, 50, 50);
    QColor m_borderColor = QColor(80, 80, 80, 180);
    QColor m_textColor = Qt::white;
    QColor m_hoverColor = QColor(120, 120, 120, 50);
};

// The bubble menu's colour sub-menu: round swatches and a clear button.
class ZORWIDGET_EXPORT ZorBubbleSubMenuColorPalette : public QWidget
{
    Q_OBJECT
public:
    explicit ZorBubbleSubMenuColorPalette(QWidget *parent = nullptr);

    void setColorList(const QString &colors);
    QList<QColor> colorList() const { return m_colors; }
    void setCurrentColor(const QColor &color);
    QColor currentColor() const { return m_currentColor; }
    void clearSelection();
    void updatePixelRatioAndLayout();
    QRect getColorRect(int index) const;
    QRect getClearButtonRect() const;
    int getColorIndexAt(const QPoint &pos) const;

Q_SIGNALS:
    void sigColorChanged(const QColor &color);
    void sigClearHighlight();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QRect cellRect(int index) const;
    int scaled(double value) const { return int(value * m_pixelRatio); }

    QList<QColor> m_colors;
    QColor m_currentColor;
    int m_hoveredIndex = -1;
    double m_pixelRatio = 1;
    int m_swatchSize = 22;
    int m_swatchSpacing = 12;
    int m_palettePadding = 12;
    int m_columnCount = 6;
    int m_cornerRadius = 20;
    int m_borderWidth = 1;
    int m_ringWidth = 2;
    int m_ringGap = 3;
    double m_slashInset = 0.25;
};
