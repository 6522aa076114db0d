#include "sceneexport.h"

#include "zorsettings.h"

#include <QDebug>
#include <QGraphicsEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace {

const char kPaintFlagsProperty[] = "paintFlags";
const char kPaintMaxZProperty[] = "paintMaxZValue";

bool hasPaintFlags(QGraphicsScene *scene)
{
    if (!scene)
        return false;
    if (scene->inherits("TrigerGraphicScene"))
        return true;
    qWarning() << "[QPainterFlag::GetTrigerGraphicScene] Expected TrigerGraphicScene";
    return false;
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

double QPainterFlag::getPaintMaxZValue(QGraphicsScene *scene)
{
    const double none = std::numeric_limits<double>::max();
    if (!hasPaintFlags(scene))
        return none;
    const QVariant z = scene->property(kPaintMaxZProperty);
    return z.isValid() ? z.toDouble() : none;
}

void QPainterFlag::setPaintMaxZValue(QGraphicsScene *scene, double z)
{
    if (hasPaintFlags(scene))
        scene->setProperty(kPaintMaxZProperty, z);
}

QRectF sceneExportRect(QGraphicsScene *scene)
{
    return scene ? scene->property("SceneRect").toRectF() : QRectF();
}

QPixmap renderSceneToPixmap(QGraphicsScene *scene, const QSize &size, const QRectF &source, int flags)
{
    const QRectF from = source.width() > 0 && source.height() > 0 ? source : sceneExportRect(scene);
    const QSize pixels = size.width() > 0 && size.height() > 0 ? size
                                                                : QSize(qRound(from.width()), qRound(from.height()));
    if (pixels.isEmpty())
        return QPixmap();
    QPixmap pixmap = transparentPixmap(pixels, 1.0);
    if (!scene)
        return pixmap;
    QPainterFlag::setPaintFlags(scene, flags | QPainterFlag::NoOverlayItems);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)), from, Qt::KeepAspectRatio);
    }
    QPainterFlag::setPaintFlags(scene, 0);
    return pixmap;
}

QPixmap getViewExportRectPixmap(QGraphicsView *view, const QRect &rect, double devicePixelRatio, double opacity,
                                double cornerRadius)
{
    if (!view)
        return QPixmap();
    const ZorSceneDrawFunc render = [view](QPainter *painter, const QRectF &target, const QRectF &source,
                                           Qt::AspectRatioMode mode) {
        view->render(painter, target, source.toRect(), mode);
    };
    return getSceneExportRectPixmap(view->scene(), render, rect, devicePixelRatio, opacity, cornerRadius);
}

namespace {

QPixmap blocksFrom(const QImage &source, const QSize &reduced, const QSize &target)
{
    QPixmap result = transparentPixmap(target, 1.0);
    if (reduced.isEmpty() || source.isNull())
        return result;
    const QImage small = source.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(QPoint(0, 0), target), small);
    return result;
}

} // namespace

QPixmap applyMosaicToPixmap(const QPixmap &pixmap, double blockSize)
{
    if (pixmap.isNull() || !(blockSize > 0))
        return pixmap;
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(1.0);
    const QSize reduced(qRound(image.width() / blockSize), qRound(image.height() / blockSize));
    return blocksFrom(image, reduced, image.size());
}

QPixmap applyMosaicFromSceneToPixmap(QGraphicsScene *scene, double blockSize)
{
    const QRectF rect = sceneExportRect(scene);
    if (!scene || !(blockSize > 0) || rect.isEmpty())
        return QPixmap();
    const QImage whole = renderSceneToPixmap(scene, QSize(), QRectF(), QPainterFlag::NoRectSelection).toImage();
    const QSize reduced(qRound(rect.width() / blockSize), qRound(rect.height() / blockSize));
    return blocksFrom(whole, reduced, QSize(qRound(rect.width()), qRound(rect.height())));
}

QPixmap resizePixmap(const QPixmap &pixmap, const QSize &size)
{
    if (size.isEmpty())
        return QPixmap();
    QPixmap result = transparentPixmap(size, 1.0);
    if (pixmap.isNull())
        return result;
    QPixmap source = pixmap;
    source.setDevicePixelRatio(1.0);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(QPoint(0, 0), size), source);
    return result;
}

QPixmap applyEffectToPixmap(const QPixmap &pixmap, QGraphicsEffect *effect)
{
    if (pixmap.isNull()) {
        delete effect;
        return QPixmap();
    }
    if (!effect)
        return pixmap;
    QPixmap source = pixmap;
    source.setDevicePixelRatio(1.0);
    QGraphicsScene scene;
    auto *item = new QGraphicsPixmapItem(source);
    item->setGraphicsEffect(effect);
    scene.addItem(item);
    QPixmap result = transparentPixmap(source.size(), 1.0);
    {
        QPainter painter(&result);
        scene.render(&painter, QRectF(result.rect()), QRectF(source.rect()), Qt::KeepAspectRatio);
    }
    return result;
}

TrigerGraphicImageItem::TrigerGraphicImageItem(const QPixmap *pixmap, QGraphicsScene *scene, CachePolicy cache)
    : m_pixmap(pixmap)
{
    setCacheMode(cache == NoCache ? QGraphicsItem::NoCache : QGraphicsItem::ItemCoordinateCache);
    if (scene)
        scene->addItem(this);
}

TrigerGraphicImageItem::~TrigerGraphicImageItem() = default;

QRectF TrigerGraphicImageItem::boundingRect() const
{
    if (!m_pixmap || m_pixmap->isNull())
        return QRectF();
    const double ratio = std::max(1.0, m_pixmap->devicePixelRatio());
    return QRectF(0, 0, m_pixmap->width() / ratio, m_pixmap->height() / ratio);
}

void TrigerGraphicImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    paint(painter);
}

void TrigerGraphicImageItem::paint(QPainter *painter)
{
    if (!m_pixmap || m_pixmap->isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, m_smooth);
    painter->drawPixmap(boundingRect(), *m_pixmap, QRectF(m_pixmap->rect()));
}

namespace {

QPixmap exportPixmap(QGraphicsScene *scene, const ZorSceneDrawFunc &draw, const QRectF &rect, const QSize &pixels,
                     double devicePixelRatio, double opacity, double cornerRadius, const QTransform &transform)
{
    Q_ASSERT(draw);
    const QRectF mapped = transform.mapRect(rect);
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

ZorSceneDrawFunc sceneRender(QGraphicsScene *scene)
{
    return [scene](QPainter *painter, const QRectF &target, const QRectF &source, Qt::AspectRatioMode mode) {
        if (scene)
            scene->render(painter, target, source, mode);
    };
}

} // namespace

QPixmap getSceneExportRectPixmap(QGraphicsScene *scene, const ZorSceneDrawFunc &draw, const QRect &rect,
                                 double devicePixelRatio, double opacity, double cornerRadius,
                                 const QTransform &transform)
{
    const QRect mapped = transform.mapRect(rect);
    const QSize pixels(int(mapped.width() * devicePixelRatio), int(mapped.height() * devicePixelRatio));
    return exportPixmap(scene, draw, QRectF(rect), pixels, devicePixelRatio, opacity, cornerRadius, transform);
}

QPixmap getSceneExportRectPixmap(QGraphicsScene *scene, const QRect &rect, double devicePixelRatio, double opacity,
                                 double cornerRadius, const QTransform &transform)
{
    return getSceneExportRectPixmap(scene, sceneRender(scene), rect, devicePixelRatio, opacity, cornerRadius,
                                    transform);
}

QPixmap getSceneExportDeviceRectPixmap(QGraphicsScene *scene, const ZorSceneDrawFunc &draw, const QRectF &rect,
                                       const QSize &pixels, double devicePixelRatio, double opacity,
                                       double cornerRadius)
{
    return exportPixmap(scene, draw, rect, pixels, devicePixelRatio, opacity, cornerRadius, QTransform());
}

QPixmap getSceneExportDeviceRectPixmap(QGraphicsScene *scene, const QRectF &rect, const QSize &pixels,
                                       double devicePixelRatio, double opacity, double cornerRadius)
{
    return exportPixmap(scene, sceneRender(scene), rect, pixels, devicePixelRatio, opacity, cornerRadius,
                        QTransform());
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

QPixmap getSceneMagnifierPixmap(QGraphicsScene *scene, const QRectF &sceneRect, const QSize &pixels)
{
    if (!scene || sceneRect.isEmpty() || pixels.isEmpty())
        return QPixmap();
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    const int previous = QPainterFlag::getPaintFlags(scene);
    QPainterFlag::setPaintFlags(scene, magnifierPaintFlags(gSet.screenshotMagnifierContent));
    {
        QPainter painter(&pixmap);
        scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)), sceneRect, Qt::IgnoreAspectRatio);
    }
    QPainterFlag::setPaintFlags(scene, previous);
    return pixmap;
}
