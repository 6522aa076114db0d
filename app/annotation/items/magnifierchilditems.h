#pragma once

// The three child items that draw a magnifier: the lens (the enlarged
// source), the link line from the source area to the lens, and the source
// area's outline with its control points. Each takes all its data in one
// record and draws nothing else.

#include <QGraphicsItem>
#include <QPen>
#include <QPixmap>
#include <QRectF>

#include <functional>

class QGraphicsDropShadowEffect;

// Paints the lens: the source image scaled into the lens shape, outlined.
struct MagnifierLensPainter
{
    QPixmap image;
    // The part of image shown: the source area when image is the whole
    // canvas, null to show all of image.
    QRectF imageSourceRect;
    QRectF lensRect;
    int pathMode = 0;
    double cornerRadius = 0;
    QPen pen;
    bool smooth = true;

    QPainterPath lensPath() const;
    void paint(QPainter *painter) const;
};

class MagnifierImageItem : public QGraphicsItem
{
public:
    struct RenderParams
    {
        QPixmap sourceImage;
        QRectF sourceRect;
        QRectF lensRect;
        double magnification = 2.0;
        int pathMode = 0;
        double cornerRadius = 0;
        QPen pen;
        bool focused = true;
        bool smooth = true;
        bool eraseMarks = false;
        QPixmap cachedLens;
    };

    // fetchImage gives the image the lens shows, null when there is none.
    MagnifierImageItem(std::function<QPixmap()> fetchImage, QGraphicsItem *parent);

    void setRenderParams(const RenderParams &params);
    const RenderParams &renderParams() const { return mParams; }
    void setShadowEnabled(bool enabled);
    bool shadowEnabled() const;
    void updateShadowDirection(const QPointF &sourceCentre, const QPointF &lensCentre);
    // The live lens painting, also used for the cached lens image.
    void drawMagnifiedContent(QPainter *painter);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    RenderParams mParams;
    std::function<QPixmap()> mFetchImage;
    QGraphicsDropShadowEffect *mShadow = nullptr;
};

class MagnifierLinkLineItem : public QGraphicsItem
{
public:
    enum LinkMode {
        NoLink = 0,
        CentreLine = 1,
        CentreLineWithDot = 2,
        EdgeToEdge = 3,
    };
    struct RenderParams
    {
        QRectF sourceRect;
        QRectF lensRect;
        int linkMode = CentreLine;
        int ellipse = 0;
        double sourceRadius = 0;
        double lensRadius = 0;
        QPen pen;
    };

    explicit MagnifierLinkLineItem(QGraphicsItem *parent);

    void setRenderParams(const RenderParams &params);
    const RenderParams &renderParams() const { return mParams; }
    // The line's end points for the current record.
    QLineF linkLine() const;

    // Where the ray from `from` towards `towards` leaves the shape centred
    // on `from` with the rectangle's half sizes.
    static QPointF edgePoint(const QRectF &rect, const QPointF &from, const QPointF &towards, bool ellipse,
                             double radius);
    static QPointF getClosestPointOnRoundedRect(const QPointF &point, const QRectF &rect, double radius);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    RenderParams mParams;
};

class MagnifierSourceBorderItem : public QGraphicsItem
{
public:
    enum CtrlBoxPos {
        TopLeft,
        TopMiddle,
        TopRight,
        RightMiddle,
        BottomRight,
        BottomMiddle,
        BottomLeft,
        LeftMiddle,
    };
    struct RenderParams
    {
        QRectF sourceRect;
        QPen pen;
        int ellipse = 0;
        double cornerRadius = 0;
        int linkMode = 1;
        bool created = false;
        bool focused = false;
        double ctrlPointSize = 8.0;
        bool thinPen = false;
    };

    explicit MagnifierSourceBorderItem(QGraphicsItem *parent);

    void setRenderParams(const RenderParams &params);
    const RenderParams &renderParams() const { return mParams; }
    QPointF getControlPointPos(CtrlBoxPos pos) const;
    // Whether the dashed outline is drawn for the current record.
    bool drawsDashedBorder() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPainterPath outlinePath() const;
    void drawDashedBorder(QPainter *painter);
    void drawControlPoints(QPainter *painter);

    RenderParams mParams;
};
