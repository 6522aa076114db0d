#pragma once

// The zoomable image pane: one image in a scene of its own over an optional
// dotted background, uniform zoom within a scale range, fitting with a
// border margin and an optional band free at the top, zoom by wheel, pinch and a
// mouse toggle, a hand cursor for panning, and selectable recognised text
// laid over the image by a provider.

#include "zorwidget_export.h"

#include "zorgesturewarp.h"

#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QTransform>

class QPinchGesture;
class ZorImageViewDotGridItem;
class ZorImageViewImageItem;

// One selectable unit (the OCR window makes one per character).
struct TextSelectionRegion
{
    QPolygonF polygon;    // scene outline, for hit tests and lone painting
    QRectF rect;          // box in the line's own coordinates
    QTransform transform; // maps rect into the scene
    int textIndex = -1;   // position in the text; negative: none
    int textEnd = -1;     // past the unit's text (its marks drawn or not); negative: textIndex + 1
    int lineIndex = -1;   // negative: never merged with neighbours
    int blockIndex = -1;  // what a double-click selects
};

class ZORWIDGET_EXPORT ZorImageView : public QGraphicsView, public ZorGestureWarp
{
    Q_OBJECT
public:
    struct TextSelectionData
    {
        QString text;
        QList<TextSelectionRegion> regions;
        int lineCount = 0;
    };

    explicit ZorImageView(QWidget *parent = nullptr);
    ~ZorImageView() override;

    void setImage(const QImage &image);
    QImage image() const;
    void clearImage();
    QGraphicsItem *imageGraphicsItem() const;
    QGraphicsScene *imageScene() const { return scene(); }
    QGraphicsScene *ensureScene();

    void setPixelRatio(double ratio);
    double pixelRatio() const { return m_pixelRatio; }
    void setViewBorderMargin(int margin);
    void setScaleRange(double a, double b);
    double minimumScale() const { return m_minScale; }
    double maximumScale() const { return m_maxScale; }
    double currentScale() const { return m_currentScale; }
    int zoomLevel() const;
    void resetViewTransform(double scale);
    void fitInView(bool reserveTop);
    void fitItemInView(QGraphicsItem *item, bool reserveTop, double margin = -1);
    void centerItemWithMinMargin(QGraphicsItem *item, double margin);
    void scaleAtPoint(const QPointF &viewportPoint, double scale);
    void toggleZoomOrFit(const QPointF &viewportPoint);
    void notifyViewTransformChanged(bool emitZoom);

    void setDotBackgroundEnabled(bool enabled);
    bool dotBackgroundEnabled() const { return m_dotBackgroundEnabled; }
    void setDotBackgroundColors(const QColor &dark, const QColor &light);
    void setDotBackgroundZValue(double z);
    void rebuildDotBackgroundBrush();
    void refreshDotBackground();
    QGraphicsItem *dotBackgroundItem() const;
    void refreshDragCursor(bool refreshRatio);
    void updateViewportAttributes();

    // Recognised text over the image.
    void setTextSelectable(bool selectable);
    bool textSelectable() const { return m_textSelectable; }
    void setTextHighlightEnabled(bool enabled);
    void setTextSelectionData(const TextSelectionData &data);
    void clearTextSelectionData();
    void setTextHighlightedCharacters(const QList<int> &indexes);
    QList<int> highlightedRegions() const { return m_highlightedRegions; }
    void clearTextSelection();
    QString selectedText() const;
    void copySelectedText();
    int textSelectionCharacterIndexAt(const QPointF &viewportPoint, bool nearest) const;
    int selectionStart() const { return m_selectionStart; }
    int selectionEnd() const { return m_selectionEnd; }

    bool ZorGestureWarpPinchTriggered(QPinchGesture *gesture) override;

    // Assigned directly by subclasses and embedding windows.
    int fitTopReserve = 0; // a band kept free at the top when fitting
    bool wheelZoomEnabled = true;
    bool gestureZoomEnabled = true;
    bool middleButtonToggleEnabled = true;
    bool doubleClickToggleEnabled = true;
    bool fitOnFirstShow = true;
    // While the view shows the fitted item, untouched since, a resize fits it again.
    bool refitOnResize = false;

    // The clock for touch suppression (ms since the epoch); tests replace it.
    void setTouchClock(std::function<qint64()> clock) { m_touchClock = std::move(clock); }
    qint64 lastTouchTime() const { return m_lastTouchTime; }

Q_SIGNALS:
    void zoomLevelChanged(int level);
    void sigSelectedTextCopied(const QString &text);

protected:
    virtual bool shouldHandleToggleViewAction(Qt::MouseButton button, const QPointF &pos) const;
    virtual void handleToggleViewAction(const QPointF &pos);
    virtual QGraphicsItem *currentViewItem() const;
    virtual double minimumScaleForCurrentItem() const;
    virtual void onViewTransformChanged();
    virtual void onViewportGeometryChanged();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    double clampScale(double target) const;
    // The clamped scale that fits the item into the viewport less the margin
    // and reserve; false when there is nothing to fit or no room.
    bool fitScale(QGraphicsItem *item, double margin, int reserve, QRectF &sceneRect, double &scale) const;
    void applyFit(double scale, const QPointF &centre);
    void finishZoomChange();
    QPointF pinchAnchor(QPinchGesture *gesture) const;
    void resetPinch();
    bool hasSelection() const { return m_selectionStart >= 0 && m_selectionEnd >= 0; }
    void paintRegionBands(QPainter *painter, const QList<int> &indexes) const;
    qint64 touchNow() const;

    ZorImageViewDotGridItem *m_dotItem = nullptr;
    ZorImageViewImageItem *m_imageItem = nullptr;
    double m_pixelRatio = 1.0;
    double m_currentScale = 1.0;
    double m_minScale = 0.1;
    double m_maxScale = 10.0;
    double m_dotZValue = -2000.0;
    QColor m_darkDotColor = QColor(55, 55, 55);
    QColor m_lightDotColor = QColor(230, 230, 230);
    bool m_dotBackgroundEnabled = false;
    bool m_textSelectable = false;
    bool m_textHighlightEnabled = false;
    bool m_firstShowPending = true;
    bool m_fitted = false;
    bool m_applyingFit = false;
    bool m_resizing = false;
    bool m_dragging = false;
    bool m_selecting = false;
    int m_selectionStart = -1;
    int m_selectionEnd = -1;
    int m_pressIndex = -1;
    TextSelectionData m_selectionData;
    QList<int> m_highlightedRegions;
    double m_pinchStartScale = 1.0;
    QPointF m_pinchCenter;
    double m_pinchStartFactor = 1.0;
    bool m_pinchActive = false;
    qint64 m_lastTouchTime = 0;
    std::function<qint64()> m_touchClock;
};
