#pragma once

// Shown over the edit rectangle while the automatic mosaic detects: a light
// line sweeps left to right again and again, a glow fills the swept part,
// small stars appear behind the line, and a spinning ring with a text sits
// at the bottom centre. It animates while visible only.

#include <QColor>
#include <QGraphicsItem>
#include <QPixmap>
#include <QString>
#include <QVector>

class QTimer;

class ScanAnimationItem : public QGraphicsItem
{
public:
    struct Params
    {
        QRectF rect;
        double pixelRatio = 1.0;
        QColor color;
        QColor trackColor;
        QString text = QStringLiteral("Detecting...");
    };
    struct Star
    {
        double x = 0;
        double y = 0;
        double size = 0;
        double rotation = 0;
    };

    static constexpr int kTickMs = 8;

    explicit ScanAnimationItem(const Params &params, QGraphicsItem *parent = nullptr);
    ~ScanAnimationItem() override;

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const;
    int calculateStarCount() const;
    void generateStars();
    void rebuildStarsLayerCache();
    static void drawFourPointedStar(QPainter *painter, const QPointF &centre, double size, double rotation,
                                    double opacity);
    QRectF statusIndicatorRect() const;
    QRectF sweepDirtyRect(double a, double b) const;
    // One step of the animation; the timer calls it every kTickMs.
    void tick();

    double progress() const { return mProgress; }
    double spinnerAngle() const { return mSpinnerAngle; }
    const QVector<Star> &stars() const { return mStars; }

    QRectF boundingRect() const override { return mParams.rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    double textAdvance() const;

    Params mParams;
    QTimer *mTimer = nullptr;
    double mProgress = 0;
    double mSpinnerAngle = 0;
    QVector<Star> mStars;
    QPixmap mStarsLayer;
};
