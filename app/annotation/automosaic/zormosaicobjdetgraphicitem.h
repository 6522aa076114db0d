#pragma once

// The detection overlay (the mask) of the automatic mosaic: shows the
// detected objects, first with a short instruction badge, then lets the user
// switch mosaic on and off for the object under the pointer (or every copy
// of it), for all objects a drag rectangle touches, and resize an object by
// its edges. It keeps no mosaic state: it asks its owner through callbacks.

#include "zormosaicobjects.h"

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QJsonDocument>
#include <QTimer>

#include <functional>
#include <memory>

class QPixmap;

struct TipsBadgeLayout
{
    double fontPixelSize = 1; // the size the text is drawn with
    double padding = 0;
    QRectF badge;
    double radius = 0;
    int attempts = 0;
};

class ZorMosaicObjDetGraphicItem : public QGraphicsItem
{
public:
    using CachedObject = ZorMosaicObjects::CachedObject;
    enum SelectMode : int { Single = 0, Sync = 1 };

    struct Params
    {
        const QPixmap *image = nullptr;
        QRectF rect;
        double pixelRatio = 1.0;
        QString tipsText;
        int tipsInterval = 1000;
        SelectMode selectMode = Sync;
        std::function<bool(const QVector<QRectF> &)> checkHasMosaic;
        std::function<void(const QVector<QRectF> &, bool)> setMosaic;
        std::function<void(const QVector<CachedObject> &)> onDetectedObjectsChanged;
        std::function<void()> onDetectedObjectsResizeFinished;
        std::function<void(int)> onDetectedObjectsResizeStarted;
        std::function<void()> onBlankDoubleClick;
        QJsonDocument ocrResult;
        QJsonDocument qrCodeResult;
        bool useCachedObjects = false;
        QVector<CachedObject> cachedObjects;
        bool skipTips = false;
        QColor hasMosaicFillColor = QColor(103, 194, 58, 128);
        QColor hasMosaicBorderColor = QColor(103, 194, 58);
        QColor noMosaicFillColor = QColor(229, 62, 48, 128);
        QColor noMosaicBorderColor = QColor(229, 62, 48);
        QColor neutralFillColor = QColor(51, 136, 255, 60);
        QColor neutralBorderColor = QColor(51, 136, 255);
        QColor tipsBackgroundColor = QColor(0, 0, 0, 200);
        QColor tipsTextColor = Qt::white;
        double borderWidth = 2.0;
        double tipsRadiusRatio = 0.75;
        double tipsMaxWidth = 303.0;
        double tipsMaxHeight = 55.0;
        double tipsFontSize = 16.0;
    };

    explicit ZorMosaicObjDetGraphicItem(Params params);
    ~ZorMosaicObjDetGraphicItem() override;

    QVector<CachedObject> dumpCachedObjects() const { return mObjects.objects; }
    const Params &style() const { return mStyle; }
    QVector<QRectF> getAutoMosaicRects(const QStringList &names = {}) const;
    QVector<QRectF> getAllDetectedRects() const;
    void updateSameIdObjectsType(int id, int kind);
    void detectNicknames() { ZorMosaicObjects::detectNicknames(&mObjects.objects); }

    void restartTipsTimer();
    void skipTipsAndEnableInteraction();
    bool isInteractive() const { return mInteractive == 1; }
    void setSelectMode(SelectMode mode) { mSelectMode = mode; }
    SelectMode selectMode() const { return mSelectMode; }
    double tolerance() const;
    QVector<QRectF> hoveredRects() const { return mHoveredRects; }
    int dragMode() const { return mDragMode; }
    QVector<QRectF> dragRects() const { return mDragRects; }
    bool isDragging() const { return mDragging; }

    static TipsBadgeLayout layoutTipsBadge(const QString &text, const QFont &font, const QRectF &area,
                                           double pixelRatio, const Params &style);

    QRectF boundingRect() const override { return mRect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Scene-independent entry points of the mouse handlers.
    void hoverAt(const QPointF &pos);
    void pressAt(const QPointF &pos);
    void moveTo(const QPointF &pos);
    void release();

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QRectF clippedRect(const CachedObject &object) const;
    int findHoveredObject(const QPointF &pos) const;
    void updateCursor(const QPointF &pos);
    QRectF dragSelection() const;
    void updateDragSelection();
    void executeDragSelection();
    void clearInteractiveSelection();
    bool askHasMosaic(const QVector<QRectF> &rects) const;
    void drawShape(QPainter *painter, const CachedObject &object) const;
    void drawTipsBadge(QPainter *painter) const;

    int mInteractive = 0;
    QRectF mRect;
    ZorMosaicObjects::ObjectStore mObjects;
    QTimer mTipsTimer;
    QString mTipsText;
    double mPixelRatio = 1.0;
    QVector<QRectF> mHoveredRects;
    bool mClickPending = false;
    bool mHoveredHaveMosaic = false;
    SelectMode mSelectMode = Sync;
    Params mStyle; // the callbacks and colours
    bool mDragging = false;
    QPointF mDragStart;
    QPointF mDragCurrent;
    QVector<QRectF> mDragRects;
    int mDragMode = 0;
    int mResizeIndex = -1;
    int mResizeEdges = 0;
    QRectF mResizeOrigRect;
    QPointF mPressPos;
    bool mResized = false;
};
