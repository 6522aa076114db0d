#include "sceneexport.h"

#include "zorsettings.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

namespace {

const char kPaintFlagsProperty[] = "paintFlags";

bool hasPaintFlags(QGraphicsScene *scene)
{
    return scene && scene->inherits("TrigerGraphicScene");
}

QPixmap transparentPixmap(const QSize &pixels, double ratio)
{
    QPixmap pixmap(pixels);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

int QPainterFlag::getPaintFlags(QGraphicsScene *scene)
{
    return hasPaintFlags(scene) ? scene->property(kPaintFlagsProperty).toInt() : 0;
}

void QPainterFlag::setPaintFlags(QGraphicsScene *scene, int flags)
{
    if (hasPaintFlags(scene))
        scene->setProperty(kPaintFlagsProperty, flags);
}

QPixmap getSceneExportRectPixmap(QGraphicsScene *scene, const ZorSceneDrawFunc &draw, const QRect &rect,
                                 double devicePixelRatio, double opacity, double cornerRadius,
                                 const QTransform &transform)
{
    Q_ASSERT(draw);
    const QRect mapped = transform.mapRect(rect);
    const QSize pixels(int(mapped.width() * devicePixelRatio), int(mapped.height() * devicePixelRatio));
    if (pixels.isEmpty())
        return QPixmap();

    QPixmap pixmap = transparentPixmap(pixels, devicePixelRatio);
    QPainterFlag::setPaintFlags(scene, QPainterFlag::kExportFlags);
    {
        QPainter painter(&pixmap);
        painter.setTransform(transform);
        draw(&painter, QRectF(0, 0, rect.width(), rect.height()), rect, Qt::KeepAspectRatio);
    }
    QPainterFlag::setPaintFlags(scene, 0);

    if (cornerRadius != 0.0) {
        QPixmap rounded = transparentPixmap(pixels, devicePixelRatio);
        QPainter painter(&rounded);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, mapped.width(), mapped.height()), cornerRadius, cornerRadius);
        painter.fillPath(path, Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.drawPixmap(0, 0, pixmap);
        painter.end();
        pixmap = rounded;
    }
    if (opacity != 1.0) {
        QPixmap faded = transparentPixmap(pixels, devicePixelRatio);
        QPainter painter(&faded);
        painter.setOpacity(opacity);
        painter.drawPixmap(0, 0, pixmap);
        painter.end();
        pixmap = faded;
    }
    return pixmap;
}

QPixmap getSceneExportRectPixmap(QGraphicsScene *scene, const QRect &rect, double devicePixelRatio, double opacity,
                                 double cornerRadius, const QTransform &transform)
{
    const ZorSceneDrawFunc render = [scene](QPainter *painter, const QRectF &target, const QRect &source,
                                            Qt::AspectRatioMode mode) {
        if (scene)
            scene->render(painter, target, QRectF(source), mode);
    };
    return getSceneExportRectPixmap(scene, render, rect, devicePixelRatio, opacity, cornerRadius, transform);
}

int magnifierPaintFlags(int magnifierContent)
{
    using namespace QPainterFlag;
    int flags = NoRectSelectionMask | NoRectSelectionInfo | NoRectSelectionMouseIndicatorLine | NoMagnifierSubItems;
    if (!(magnifierContent & 8))
        flags |= NoRectSelection;
    if (!(magnifierContent & 16))
        flags |= NoRectSelectionCtrlbox;
    if (!(magnifierContent & 32))
        flags |= NoEditItem;
    if (!(magnifierContent & 64))
        flags |= NoItemBoard;
    return flags;
}

QPixmap getSceneMagnifierRectPixmap(QGraphicsScene *scene, const QRect &sceneRect)
{
    if (!scene || sceneRect.isEmpty())
        return QPixmap();
    QPixmap pixmap(sceneRect.size());
    pixmap.fill(Qt::transparent);
    QRectF source(sceneRect);
    const QList<QGraphicsView *> views = scene->views();
    if (!views.isEmpty())
        source = views.first()->transform().inverted().mapRect(source);

    const int previous = QPainterFlag::getPaintFlags(scene);
    QPainterFlag::setPaintFlags(scene, magnifierPaintFlags(gSet.screenshotMagnifierContent));
    {
        QPainter painter(&pixmap);
        scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(sceneRect.size())), source, Qt::IgnoreAspectRatio);
    }
    QPainterFlag::setPaintFlags(scene, previous);
    return pixmap;
}
