#pragma once

#include "zorformularec_export.h"

#include <QColor>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QImage>
#include <QMetaObject>

class QTimer;
class ZorFormulaRender;

// One formula in the display's scene, with a padding and a hover highlight;
// right click or double click offers its LaTeX text and image.
class ZORFORMULAREC_TESTS_EXPORT ZorLatexGraphicsItem : public QGraphicsItem
{
public:
    ZorLatexGraphicsItem(ZorFormulaRender *render, double pixelRatio, QGraphicsItem *parent = nullptr);
    ~ZorLatexGraphicsItem() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return UserType + 1; }

    double styleFormulaDistance() const { return m_formulaDistance; }
    float stylePaddingPercent() const { return m_paddingPercent; }
    QColor styleForegroundColor() const { return m_foregroundColor; }
    double styleHighlightRadius() const { return m_highlightRadius; }
    ZorFormulaRender *getmFormulaRender() const { return m_render; }
    bool isHighlighted() const { return m_hovered || m_menuOpen; }

    void copyLatexToClipboard();
    void copyImageToClipboard();
    void copyImage() { copyImageToClipboard(); }
    void invalidateRenderCache();
    void prepareRenderCacheChange();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool hasLayout() const;
    float padding() const;
    void runCopyMenu(const QPoint &screenPos);

    ZorFormulaRender *m_render;
    double m_pixelRatio;
    double m_formulaDistance;
    double m_highlightRadius;
    float m_paddingPercent;
    QColor m_highlightColor;
    QColor m_foregroundColor;
    QColor m_outlineColor;
    bool m_hovered = false;
    bool m_menuOpen = false;
    // Unique for the process's life, unlike the address a later item may reuse.
    quint64 m_serial = 0;
    QMetaObject::Connection m_aboutToChange;
    QMetaObject::Connection m_changed;
};

// A thin line between two formulas whose ends fade out.
class ZORFORMULAREC_TESTS_EXPORT ZorDividerItem : public QGraphicsItem
{
public:
    ZorDividerItem(double length, double y, QGraphicsItem *parent = nullptr);
    ~ZorDividerItem() override;
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void setLength(double length);
    void setLineWidth(double width);
    void setColor(const QColor &color);
    void setFadePercentage(double percentage);
    double length() const { return m_length; }
    double lineWidth() const { return m_lineWidth; }
    double fadePercentage() const { return m_fadePercentage; }
    QColor themeColor() const { return m_themeColor; }

private:
    double m_length;
    double m_lineWidth = 1;
    QColor m_color = Qt::gray;
    double m_fadePercentage = 15;
    QColor m_themeColor;
};

// The rendered formulas: all of them stacked with dividers, or one centred.
// The wheel zooms, a left drag pans; it renders the clipboard images.
class ZORFORMULAREC_TESTS_EXPORT ZorFormulaDisplayWidget : public QGraphicsView
{
    Q_OBJECT
public:
    explicit ZorFormulaDisplayWidget(QWidget *parent = nullptr);

    void NewDisplayWidget(const QList<ZorFormulaRender *> &renders);
    void clearFormulas();
    void layoutFormulas();
    void scheduleLayoutFormulas();
    void showFormulaAtIndex(int index);
    void showAllFormulas();
    void centerSingleFormula();
    void deleteFormulaItemAtIndex(int index);
    void removeFormulaItem(ZorLatexGraphicsItem *item);
    void updateFormulaItem(ZorFormulaRender *render);
    void copyAllFormulasImageToClipboard();
    void copySingleFormulasImageToClipboard(int index);
    void adjustDividerItems();

    // The images the two copies put on the clipboard.
    QImage allFormulasImage() const;
    QImage singleFormulaImage(int index) const;

    const QList<ZorLatexGraphicsItem *> &formulaItems() const { return m_formulaItems; }
    const QList<ZorDividerItem *> &dividerItems() const { return m_dividerItems; }
    double viewScale() const { return m_viewScale; }
    bool isSingleMode() const { return m_singleMode; }
    int singleIndex() const { return m_singleIndex; }
    bool layoutPending() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void forceLayout();

    QGraphicsScene *m_scene;
    QList<ZorLatexGraphicsItem *> m_formulaItems;
    QList<ZorDividerItem *> m_dividerItems;
    double m_viewScale = 1.0;
    QTimer *m_layoutTimer;
    QSize m_lastViewportSize;
    QList<ZorFormulaRender *> m_renders;
    double m_pixelRatio = 1.0;
    bool m_singleMode = false;
    int m_singleIndex = -1;
    bool m_dragging = false;
    QPoint m_lastDragPos;
};
