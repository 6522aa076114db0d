#pragma once

// Rendering a capture scene into an output image.

#include <QPixmap>
#include <QRect>
#include <QTransform>

#include <functional>

class QGraphicsScene;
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

int getPaintFlags(QGraphicsScene *scene);
void setPaintFlags(QGraphicsScene *scene, int flags);
} // namespace QPainterFlag

// Draws the source rectangle of the scene into the target on the painter.
using ZorSceneDrawFunc = std::function<void(QPainter *painter, const QRectF &target, const QRect &source,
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

// The paint flags a magnifier render sets for the "Magnifying content" flags:
// 8 keeps the selection, 16 its anchor markers, 32 annotations, 64 their
// control lines; the mask, selection info, guides and magnifier sub-items
// are always left out, so the desktop shows undimmed.
int magnifierPaintFlags(int magnifierContent);

// The scene pixels of sceneRect (view coordinates of the scene's first view,
// right and bottom inclusive) 1:1 on a pixmap of that size, rendered with
// the paint flags of the user's magnifier content setting.
QPixmap getSceneMagnifierRectPixmap(QGraphicsScene *scene, const QRect &sceneRect);
