#pragma once

// The colour pin: a swatch made from text that names a colour. It shows a
// bar in the colour (over a checkerboard when it is translucent), the text
// it came from and four notations, and its menu copies seven notations.

#include "pinwindow.h"
#include "pinwindowrouteentry.h"

#include <QColor>
#include <QGraphicsItem>
#include <QList>

class QAction;
class QGraphicsSimpleTextItem;

// "r,g,b" or "r,g,b,a", each a decimal 0 to 255; anything else is invalid.
QColor stringToColor(const QString &text);
// The colour the text names in CSS notation or as "r,g,b[,a]"; invalid when neither.
QColor parsePinColorText(const QString &text);

class ColorBar : public QGraphicsItem
{
public:
    ColorBar(const QColor &color, double width, double height);
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QColor m_color;
    QRectF m_rect;
};

class QGraphicsColorItem : public QGraphicsItem
{
public:
    QGraphicsColorItem(const QString &text, const QColor &color, double ratio);
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
    // The seven copy entries, made once; their parent is the scene.
    QList<QAction *> getMenuList();
    // The four lines under the text: RGB, HSV, HSL and hex.
    static QString describe(const QColor &color);

private:
    QRectF m_rect;
    QColor m_color;
    QList<QAction *> m_actions;
};

class PinWindowColor : public PinWindow
{
    Q_OBJECT
public:
    static constexpr const char *kColor = "Color";
    static constexpr const char *kColorItemPixelRatio = "ColorItemPixelRatio";

    PinWindowColor(const QString &html, const QString &text, const QColor &color);
    explicit PinWindowColor(PinDataItem &row);

    static PinWindowRouteEntry pinWindowRouteEntry();
    static PinWindowColor *fromQMimeData(const QMimeData *mime);
    static PinWindowColor *fromDataItem(PinDataItem &row);

    Q_INVOKABLE QString pinType() const override { return QStringLiteral("Color"); }
    QColor color() const;
    QGraphicsColorItem *colorItem() const { return m_item; }
    void addTypeSpMenu(QContextMenuEvent *event, QMenu *menu) override;

protected:
    QMimeData *getSpecificMimeData(QMouseEvent *event, QPixmap *pixmap) override;

private:
    void init();

    QGraphicsColorItem *m_item = nullptr;
};
