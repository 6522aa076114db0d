#pragma once

// Rendering a capture scene into an output image.

#include <QPixmap>
#include <QRect>
#include <QTransform>

#include <functional>

#include <QGraphicsItem>

class QGraphicsEffect;
class QGraphicsScene;
class QGraphicsView;
class QPainter;

// Flags a TrigerGraphicScene honours while it renders. The scene keeps them
// in its Qt property "paintFlags" (int); scenes of another kind have none.
namespace QPainterFlag {
enum PaintFlag {
    NoRectSelection = 0x001,                  // the region selection item draws nothing
    NoRectSelectionMask = 0x002,              // no dimming mask
    NoRectSelectionCtrlbox = 0x004,           // no anchor markers
    NoRectSelectionInfo = 0x008,
    NoRectSelectionMouseIndicatorLine = 0x010, // no guide lines
    NoItemBoard = 0x020,
    NoOverlayItems = 0x040,                   // no tool tips and overlays at high z values
    NoEditItem = 0x080,
    NoTransparentLayer = 0x100,
    NoMagnifierSubItems = 0x200,
    OnlyEditItem = 0x400,
};
// What an export hides: every bit from 0x001 to 0x100 except NoEditItem.
constexpr int kExportFlags = 0x17F;

// Flags and the paint maximum z live on TrigerGraphicScene only: a null
// scene reads 0 (the largest double) silently, another scene the same with
// a warning, and writes to either do nothing. The maximum z is kept in the
// Qt property "paintMaxZValue" (double).
int getPaintFlags(QGraphicsScene *scene);
void setPaintFlags(QGraphicsScene *scene, int flags);
double getPaintMaxZValue(QGraphicsScene *scene);
void setPaintMaxZValue(QGraphicsScene *scene, double z);
} // namespace QPainterFlag

// The scene's own rectangle for renders without a source: the Qt property
// "SceneRect" (QRectF).
QRectF sceneExportRect(QGraphicsScene *scene);

// The scene's source rectangle (its "SceneRect" when empty) on a
// transparent pixmap of size (the rounded source size unless both sides are
// positive), overlays left out besides flags. The flags read 0 afterwards.
QPixmap renderSceneToPixmap(QGraphicsScene *scene, const QSize &size, const QRectF &source, int flags);

// Draws the source rectangle of the scene into the target on the painter.
using ZorSceneDrawFunc = std::function<void(QPainter *painter, const QRectF &target, const QRectF &source,
                                            Qt::AspectRatioMode mode)>;

// The scene inside rect (mapped by the transform) on a transparent pixmap of
// that pixel ratio, drawn by draw with the export flags set, then rounded
// when cornerRadius is not 0 and faded when opacity is not 1.
QPixmap getSceneExportRectPixmap(QGraphicsScene *scene, const ZorSceneDrawFunc &draw, const QRect &rect,
                                 double devicePixelRatio, double opacity, double cornerRadius,
                                 const QTransform &transform = QTransform());
// The same with the scene's own render as the draw function.
QPixmap getSceneExportRectPixmap(QGraphicsScene *scene, const QRect &rect, double devicePixelRatio, double opacity,
                                 double cornerRadius, const QTransform &transform = QTransform());
// The same for a rectangle whose edges lie on device pixel edges that the
// ratio need not divide (fractions of a scene pixel), on a pixmap of exactly
// the given device pixels.
QPixmap getSceneExportDeviceRectPixmap(QGraphicsScene *scene, const ZorSceneDrawFunc &draw, const QRectF &rect,
                                       const QSize &pixels, double devicePixelRatio, double opacity,
                                       double cornerRadius);
QPixmap getSceneExportDeviceRectPixmap(QGraphicsScene *scene, const QRectF &rect, const QSize &pixels,
                                       double devicePixelRatio, double opacity, double cornerRadius);

// The view's content inside rect (view coordinates) as the export shows it,
// with the view's scene holding the export flags.
QPixmap getViewExportRectPixmap(QGraphicsView *view, const QRect &rect, double devicePixelRatio, double opacity,
                                double cornerRadius);

// Pixel blocks of blockSize device pixels; a size that rounds to nothing
// gives a transparent pixmap.
QPixmap applyMosaicToPixmap(const QPixmap &pixmap, double blockSize);
// The same over the whole scene's render (the selection item left out).
QPixmap applyMosaicFromSceneToPixmap(QGraphicsScene *scene, double blockSize);
// The pixmap's device pixels stretched over size (ratio 1).
QPixmap resizePixmap(const QPixmap &pixmap, const QSize &size);
// The pixmap rendered through effect, which this call takes over and
// deletes.
QPixmap applyEffectToPixmap(const QPixmap &pixmap, QGraphicsEffect *effect);

// Shows a pixmap it does not own at its logical size (the pixmap's ratio,
// at least 1). The owner keeps the pixmap alive and its size unchanged.
class TrigerGraphicImageItem : public QGraphicsItem
{
public:
    enum CachePolicy { ItemCoordinateCache = 0, NoCache = 1 };
    explicit TrigerGraphicImageItem(const QPixmap *pixmap, QGraphicsScene *scene = nullptr,
                                    CachePolicy cache = ItemCoordinateCache);
    ~TrigerGraphicImageItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void paint(QPainter *painter);
    void setSmooth(bool smooth) { m_smooth = smooth; }

private:
    const QPixmap *m_pixmap;
    bool m_smooth = true;
};

// The paint flags a magnifier render sets for the "Magnifying content" flags:
// 8 keeps the selection, 16 its anchor markers, 32 annotations, 64 their
// control lines; the mask, selection info, guides and magnifier sub-items
// are always left out, so the desktop shows undimmed.
int magnifierPaintFlags(int magnifierContent);

// The scene inside sceneRect (its edges where device pixel edges fall,
// fractions of a scene pixel at a ratio that does not divide them) on a
// pixmap of exactly `pixels`, one pixmap pixel for each device pixel,
// rendered with the paint flags of the user's magnifier content setting.
QPixmap getSceneMagnifierPixmap(QGraphicsScene *scene, const QRectF &sceneRect, const QSize &pixels);
