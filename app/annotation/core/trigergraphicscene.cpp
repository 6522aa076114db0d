#include "trigergraphicscene.h"

#include "edititem.h"
#include "sceneexport.h"
#include "trigergraphiceditmanage.h"
#include "zorcursor.h"
#include "zoropencvlibraries.h"
#include "zorpixelratio.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"

#include <QCoreApplication>
#include <QCursor>
#include <QScopedValueRollback>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace {

const char kSceneRectProperty[] = "SceneRect";
// Every render of the scene leaves out overlays; the source image also
// leaves out annotations and the selection border.
constexpr int kSourceRenderFlags = QPainterFlag::NoRectSelection | QPainterFlag::NoEditItem;

bool belongsToEditSession(QGraphicsItem *item)
{
    return dynamic_cast<TrigerGraphicEditManage *>(item->topLevelItem()) != nullptr;
}

// Runs fn on a 4-channel matrix over the image's pixels.
template <typename Fn>
void withMat(QImage &image, Fn fn)
{
    cv::Mat mat(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
    fn(mat);
}

} // namespace

TrigerGraphicsProxyWidget::TrigerGraphicsProxyWidget(QGraphicsItem *parent, Qt::WindowFlags flags)
    : QGraphicsProxyWidget(parent, flags)
{
}

TrigerGraphicsProxyWidget::~TrigerGraphicsProxyWidget() = default;

void TrigerGraphicsProxyWidget::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (QPainterFlag::getPaintFlags(scene()) & QPainterFlag::NoRectSelectionInfo)
        return;
    QGraphicsProxyWidget::paint(painter, option, widget);
}

TrigerGraphicScene::TrigerGraphicScene(bool flag, QGraphicsView *view)
    : QGraphicsScene(view)
    , m_view(view)
{
    Q_UNUSED(flag)
    qRegisterMetaType<QGraphicsItem *>("QGraphicsItem *");
    connect(this, &QGraphicsScene::focusItemChanged, this, &TrigerGraphicScene::sigFocusItemChanged);
}

TrigerGraphicScene::~TrigerGraphicScene() = default;

QGraphicsView *TrigerGraphicScene::firstView() const
{
    const QList<QGraphicsView *> all = views();
    return all.isEmpty() ? m_view.data() : all.first();
}

QPointF TrigerGraphicScene::refreshMousPos()
{
    if (m_view)
        setMousePos(m_view->mapToScene(zorWidgetFromGlobal(m_view, QCursor::pos())));
    return m_mousePos;
}

void TrigerGraphicScene::clearHoldDown()
{
    m_shiftHeld = false;
    m_spaceHeld = false;
    m_altHeld = false;
}

// A key pressed or released while another window had the focus shows up in
// the modifiers of the next mouse event.
void TrigerGraphicScene::syncModifierHoldDownFromMouseEvent(QGraphicsSceneMouseEvent *event)
{
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    const bool altChanged = alt != m_altHeld;
    m_altHeld = alt;
    m_shiftHeld = event->modifiers().testFlag(Qt::ShiftModifier);
    if (altChanged)
        updateDragCopyCursor();
}

void TrigerGraphicScene::updateDragCopyCursor()
{
    QGraphicsView *view = firstView();
    if (!view)
        return;
    const QPointF scenePoint = view->mapToScene(zorWidgetFromGlobal(view, QCursor::pos()));
    QGraphicsItem *item = itemAt(scenePoint, view->transform());
    auto *editItem = dynamic_cast<EditItem *>(item);
    if (!editItem || !editItem->supportAltDragCopy())
        return;
    if (m_altHeld)
        item->setCursor(ZorCursor::getZorCursor(ZorCursor::CursorType(10), 0));
    else
        item->setCursor(Qt::SizeAllCursor);
}

double TrigerGraphicScene::getPixelRatioByScenePt(const QPointF &scenePoint) const
{
    if (!m_view)
        return getPixelRatio(scenePoint.toPoint());
    return getPixelRatio(zorGlobalFromWidget(m_view, m_view->mapFromScene(scenePoint)));
}

TrigerGraphicsProxyWidget *TrigerGraphicScene::addWidgetProxy(QWidget *widget, Qt::WindowFlags flags)
{
    auto *proxy = new TrigerGraphicsProxyWidget(nullptr, flags);
    proxy->setWidget(widget);
    addItem(proxy);
    return proxy;
}

double TrigerGraphicScene::genEditZValue()
{
    m_maxZValue += 1;
    return m_maxZValue;
}

void TrigerGraphicScene::setMaxZValue(double z)
{
    if (z > m_maxZValue)
        m_maxZValue = z;
}

void TrigerGraphicScene::setSourcePixmapProvider(SourcePixmapProvider provider)
{
    m_sourceProvider = std::move(provider);
    clearSourcePixmapCache();
}

void TrigerGraphicScene::setSourcePixmap(const QPixmap &pixmap)
{
    if (pixmap.devicePixelRatio() != 1.0)
        return;
    m_sourceCache = pixmap;
    m_sourceImageCache = QImage();
    m_sourceCached = !pixmap.isNull();
}

QPixmap TrigerGraphicScene::getSourcePixmap()
{
    if (!m_sourceCached) {
        m_sourceCache = m_sourceProvider ? m_sourceProvider()
                                         : renderBelow(kNoPaintZLimit, QSize(), QRectF(), kSourceRenderFlags);
        m_sourceImageCache = QImage();
        m_sourceCached = true;
    }
    return m_sourceCache;
}

void TrigerGraphicScene::clearSourcePixmapCache()
{
    m_sourceCache = QPixmap();
    m_sourceImageCache = QImage();
    m_sourceCached = false;
}

QColor TrigerGraphicScene::getSourcePixelColor(const QPointF &scenePoint)
{
    const QRectF rect = sceneRectProperty();
    if (rect.width() <= 0 || rect.height() <= 0 || !rect.contains(scenePoint))
        return QColor();
    const QPixmap source = getSourcePixmap();
    if (m_sourceImageCache.isNull() && !source.isNull())
        m_sourceImageCache = source.toImage();
    const QImage &image = m_sourceImageCache;
    if (image.isNull())
        return QColor();
    const int x = int(std::floor(image.width() * (scenePoint.x() - rect.x()) / rect.width()));
    const int y = int(std::floor(image.height() * (scenePoint.y() - rect.y()) / rect.height()));
    return image.pixelColor(qBound(0, x, image.width() - 1), qBound(0, y, image.height() - 1));
}

QRectF TrigerGraphicScene::sceneRectProperty() const
{
    return property(kSceneRectProperty).toRectF();
}

int TrigerGraphicScene::zLimitRenderFlags(int extraFlags) const
{
    return magnifierPaintFlags(gSet.screenshotMagnifierContent) | QPainterFlag::NoOverlayItems
        | extraFlags;
}

QPixmap TrigerGraphicScene::renderBelow(double zLimit, QSize size, QRectF rect, int flags)
{
    if (rect.isEmpty())
        rect = sceneRectProperty();
    if (rect.isEmpty())
        return QPixmap();
    if (size.width() < 1 || size.height() < 1)
        size = rect.size().toSize();
    if (size.width() < 1 || size.height() < 1)
        return QPixmap();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    const double savedLimit = m_paintZLimit;
    const int savedFlags = paintFlags();
    m_paintZLimit = zLimit;
    setPaintFlags(flags | QPainterFlag::NoOverlayItems);
    {
        QPainter painter(&pixmap);
        render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), rect, Qt::IgnoreAspectRatio);
    }
    setPaintFlags(savedFlags);
    m_paintZLimit = savedLimit;
    return pixmap;
}

QPixmap TrigerGraphicScene::getPixmapWithZValueLimit(double zLimit, const QSize &size, const QRectF &rect,
                                                     int extraFlags)
{
    return renderBelow(zLimit, size, rect, zLimitRenderFlags(extraFlags));
}

QBrush TrigerGraphicScene::getMosaicBrush(double blockSize, double zLimit, const QRectF &rect)
{
    if (blockSize < 1)
        return QBrush();
    const QRectF area = rect.width() > 0 && rect.height() > 0 ? rect : sceneRectProperty();
    const int columns = qMax(1, qRound(area.width() / blockSize));
    const int rows = qMax(1, qRound(area.height() / blockSize));
    // Blocks of 4 and more take a sample or (from 8) four per block instead
    // of averaging every pixel below: the brush is rebuilt while the user
    // draws and must stay quick.
    QSize samples;
    if (blockSize >= 8)
        samples = QSize(2 * columns, 2 * rows);
    else if (blockSize >= 4)
        samples = QSize(columns, rows);
    QImage image = renderBelow(zLimit, samples, area, zLimitRenderFlags(QPainterFlag::NoRectSelection))
                       .toImage()
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QBrush();
    if (!ZorOpenCvLibraries::ensureOnce(QCoreApplication::translate("TrigerGraphicScene", "Mosaic and blur")))
        return QBrush();
    QImage blocks(columns, rows, QImage::Format_ARGB32_Premultiplied);
    withMat(image, [&](cv::Mat &source) {
        withMat(blocks, [&](cv::Mat &target) {
            cv::resize(source, target, cv::Size(columns, rows), 0, 0, cv::INTER_AREA);
        });
    });
    QBrush brush(blocks);
    brush.setTransform(QTransform::fromScale(blockSize, blockSize));
    return brush;
}

QBrush TrigerGraphicScene::getBlurBrush(double strength, double zLimit, const QRectF &rect)
{
    if (strength <= 0)
        return QBrush();
    const QRectF area = rect.width() > 0 && rect.height() > 0 ? rect : sceneRectProperty();
    // A strong blur loses nothing when it works at a fraction of the size; the
    // brush scales it back up.
    const int reduction = qMax(1, int(strength / 2.5));
    const QSize size = reduction > 1 ? QSize(qMax(1, qRound(area.width() / reduction)),
                                             qMax(1, qRound(area.height() / reduction)))
                                     : QSize();
    QImage image = renderBelow(zLimit, size, rect, zLimitRenderFlags(QPainterFlag::NoRectSelection))
                       .toImage()
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QBrush();
    if (!ZorOpenCvLibraries::ensureOnce(QCoreApplication::translate("TrigerGraphicScene", "Mosaic and blur")))
        return QBrush();
    const int kernel = qRound(2 * strength / reduction) | 1;
    withMat(image, [&](cv::Mat &mat) { cv::GaussianBlur(mat, mat, cv::Size(kernel, kernel), 0); });
    QBrush brush(image);
    if (reduction > 1)
        brush.setTransform(QTransform::fromScale(area.width() / image.width(), area.height() / image.height()));
    return brush;
}

void TrigerGraphicScene::setEditMode(bool editMode)
{
    m_editMode = editMode;
    update();
}

bool TrigerGraphicScene::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return handleTab(key);
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        if (dynamic_cast<EditItem *>(focusItem())) {
            event->ignore();
            return false;
        }
        break;
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "paintFlags")
            dropCachesOfOtherBoards();
        break;
    default:
        break;
    }
    return QGraphicsScene::event(event);
}

// A render outside the views paints cached items from one cache, whatever
// the flags: once the item boards are left out or let in again, a picture
// cached with them (handles, hover frames) or without them is stale.
void TrigerGraphicScene::dropCachesOfOtherBoards()
{
    const bool boards = !(paintFlags() & QPainterFlag::NoItemBoard);
    if (boards == m_cachedWithBoards)
        return;
    m_cachedWithBoards = boards;
    for (QGraphicsItem *item : items()) {
        if (item->cacheMode() != QGraphicsItem::NoCache)
            item->update();
    }
}

// Tab goes to the edit session of the focused item, once per physical press;
// it never moves the focus between items.
bool TrigerGraphicScene::handleTab(QKeyEvent *event)
{
    for (QGraphicsItem *item = focusItem(); item; item = item->parentItem()) {
        if (auto *session = dynamic_cast<TrigerGraphicEditManage *>(item)) {
            if (!event->isAutoRepeat())
                session->handleTabKey();
            return true;
        }
    }
    keyPressEvent(event);
    return true;
}

void TrigerGraphicScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    syncModifierHoldDownFromMouseEvent(event);
    m_pressedButtons |= event->button();
    setMousePos(event->scenePos());
    QGraphicsScene::mousePressEvent(event);
    if (!event->isAccepted())
        Q_EMIT sigSceneMousePress(event);
}

void TrigerGraphicScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    syncModifierHoldDownFromMouseEvent(event);
    setMousePos(event->scenePos());
    QGraphicsScene::mouseMoveEvent(event);
}

void TrigerGraphicScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    syncModifierHoldDownFromMouseEvent(event);
    m_pressedButtons &= ~event->button();
    setMousePos(event->scenePos());
    QGraphicsScene::mouseReleaseEvent(event);
}

void TrigerGraphicScene::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Shift: m_shiftHeld = true; break;
    case Qt::Key_Alt:
        m_altHeld = true;
        updateDragCopyCursor();
        break;
    case Qt::Key_Space: m_spaceHeld = true; break;
    default: break;
    }
    QGraphicsScene::keyPressEvent(event);
}

void TrigerGraphicScene::keyReleaseEvent(QKeyEvent *event)
{
    // A repeated key sends release and press pairs; only the last release counts.
    if (!event->isAutoRepeat()) {
        switch (event->key()) {
        case Qt::Key_Shift: m_shiftHeld = false; break;
        case Qt::Key_Alt:
            m_altHeld = false;
            updateDragCopyCursor();
            break;
        case Qt::Key_Space: m_spaceHeld = false; break;
        default: break;
        }
    }
    QGraphicsScene::keyReleaseEvent(event);
}

void TrigerGraphicScene::drawItems(QPainter *painter, int numItems, QGraphicsItem *items[],
                                   const QStyleOptionGraphicsItem options[], QWidget *widget)
{
    const QScopedValueRollback<int> drawing(m_drawDepth, m_drawDepth + 1);
    const int flags = paintFlags();
    if (flags == 0) {
        QGraphicsScene::drawItems(painter, numItems, items, options, widget);
        return;
    }
    std::vector<QGraphicsItem *> kept;
    std::vector<QStyleOptionGraphicsItem> keptOptions;
    for (int i = 0; i < numItems; ++i) {
        QGraphicsItem *item = items[i];
        const bool annotation = belongsToEditSession(item);
        if (dynamic_cast<QGraphicsProxyWidget *>(item) || ((flags & QPainterFlag::NoEditItem) && annotation)
            || ((flags & QPainterFlag::OnlyEditItem) && !annotation)
            || ((flags & QPainterFlag::NoOverlayItems) && item->zValue() >= kOverlayZValue))
            continue;
        kept.push_back(item);
        keptOptions.push_back(options[i]);
    }
    QGraphicsScene::drawItems(painter, int(kept.size()), kept.data(), keptOptions.data(), widget);
}

void TrigerGraphicScene::setMousePos(const QPointF &pos)
{
    if (pos == m_mousePos)
        return;
    const QPointF old = m_mousePos;
    m_mousePos = pos;
    Q_EMIT sigSceneMouseUpdate(pos, old);
}
