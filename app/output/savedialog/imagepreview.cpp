#include "imagepreview.h"

#include "savedialogwindow.h"
#include "zortogglebutton.h"

#include <QGraphicsItemGroup>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

double saveDialogRatio(QWidget *widget)
{
    auto *dialog = widget ? qobject_cast<ZorSaveDialogWindow *>(widget->window()) : nullptr;
    return dialog ? dialog->currentPixelRatio() : 1.0;
}

bool hasArea(const QRectF &rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

QRectF itemRect(const QGraphicsItem *item)
{
    return item ? item->boundingRect() : QRectF();
}

} // namespace

void ZorImagePreviewImageItem::setImage(const QImage &image)
{
    if (image == m_image)
        return;
    prepareGeometryChange();
    m_image = image;
    update();
}

QRectF ZorImagePreviewImageItem::boundingRect() const
{
    if (m_image.isNull())
        return QRectF();
    const double ratio = std::max(m_image.devicePixelRatio(), 1.0);
    return QRectF(0, 0, m_image.width() / ratio, m_image.height() / ratio);
}

void ZorImagePreviewImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), m_image);
}

ZorImagePreviewEncodeLoading::ZorImagePreviewEncodeLoading(double scale, QGraphicsItem *parent)
    : QGraphicsItem(parent), m_scale(scale)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    m_timer.setInterval(33);
    connect(&m_timer, &QTimer::timeout, this, &ZorImagePreviewEncodeLoading::onAnimationUpdate);
    hide();
}

void ZorImagePreviewEncodeLoading::startAnimation()
{
    if (!m_timer.isActive())
        m_timer.start();
    show();
}

void ZorImagePreviewEncodeLoading::stopAnimation()
{
    m_timer.stop();
    hide();
}

void ZorImagePreviewEncodeLoading::onAnimationUpdate()
{
    m_angle = m_angle >= 12 ? m_angle - 12 : m_angle + 348;
    update();
}

QRectF ZorImagePreviewEncodeLoading::boundingRect() const
{
    return QRectF(-55 * m_scale, -64 * m_scale, 110 * m_scale, 128 * m_scale);
}

void ZorImagePreviewEncodeLoading::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!isVisible())
        return;
    const double s = m_scale;
    const QRectF box = boundingRect();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(box, 20 * s, 20 * s);
    painter->setClipPath(clip);
    painter->fillRect(box, QColor(57, 57, 57, 128));
    const double border = 2 * s;
    painter->setPen(QPen(QColor(172, 172, 172), border, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2), 20 * s, 20 * s);
    const double arc = 4 * s;
    painter->setPen(QPen(Qt::white, arc, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring(-25 * s + arc / 2, -25 * s + arc / 2, 50 * s - arc, 50 * s - arc);
    painter->drawArc(ring, m_angle * 16 - 1440, 270 * 16);
}

ZorImagePreview::ZorImagePreview(QWidget *parent) : ZorImageView(parent)
{
    setObjectName(QStringLiteral("imagePreviewArea"));
    refitOnResize = true;
    setPixelRatio(saveDialogRatio(parent));
    setViewBorderMargin(std::max(1, int(std::lround(pixelRatio()))));
    initScene();
    updateLoadingItemGeometry();
}

void ZorImagePreview::initScene()
{
    QGraphicsScene *scene = ensureScene();
    setDotBackgroundZValue(0);
    setDotBackgroundEnabled(true);
    m_sourceItem = new ZorImagePreviewSourceImageItem;
    m_sourceItem->setZValue(1);
    m_encodedItem = new ZorImagePreviewEncodeImageItem;
    m_encodedItem->setZValue(1);
    m_pageGroup = new QGraphicsItemGroup;
    m_pageGroup->setZValue(1);
    m_loadingItem = new ZorImagePreviewEncodeLoading(pixelRatio());
    m_loadingItem->setZValue(2);
    scene->addItem(m_sourceItem);
    scene->addItem(m_encodedItem);
    scene->addItem(m_pageGroup);
    scene->addItem(m_loadingItem);
    m_encodedItem->hide();
    m_pageGroup->hide();
    m_loadingItem->hide();
}

void ZorImagePreview::applyPixelRatio(double ratio)
{
    if (ratio <= 0 || std::abs(ratio - pixelRatio()) < 0.001)
        return;
    setPixelRatio(ratio);
    setViewBorderMargin(std::max(1, int(std::lround(ratio))));
    // The badge's size is fixed at its making: make it again at the new ratio.
    const bool animating = m_loadingItem && m_loadingItem->isAnimating();
    delete m_loadingItem;
    m_loadingItem = new ZorImagePreviewEncodeLoading(ratio);
    m_loadingItem->setZValue(2);
    ensureScene()->addItem(m_loadingItem);
    updateLoadingItemGeometry();
    if (animating)
        m_loadingItem->startAnimation();
}

bool ZorImagePreview::isImageTransparent(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) < 255)
                return true;
    }
    return false;
}

void ZorImagePreview::updateVisibleItems()
{
    if (m_pdf)
        return;
    m_sourceItem->setVisible(m_mode == SourcePreview);
    m_encodedItem->setVisible(m_mode == EncodedPreview);
}

QPointF ZorImagePreview::viewportCentreInScene() const
{
    return mapToScene(QPoint((viewport()->width() - 1) / 2, (viewport()->height() - 1) / 2));
}

void ZorImagePreview::updateLoadingItemGeometry()
{
    if (m_loadingItem && viewport())
        m_loadingItem->setPos(viewportCentreInScene());
}

void ZorImagePreview::setSourceImage(const QImage &image)
{
    m_sourceItem->setImage(image);
    updateVisibleItems();
    refreshDotBackground();
    fitInView(true);
}

void ZorImagePreview::setEncodedImage(const QImage &image)
{
    const QSize remembered = m_lastEncodedSize;
    m_lastEncodedSize = image.size();
    m_encodedItem->setImage(image);
    updateVisibleItems();
    refreshDotBackground();
    updateLoadingItemGeometry();
    // Re-encodings at the same size keep the user's zoom and position.
    if (m_mode == EncodedPreview && image.size() != remembered)
        fitInView(true);
}

void ZorImagePreview::setPreviewMode(PreviewMode mode)
{
    if (mode == m_mode)
        return;
    const QGraphicsItem *oldItem = m_mode != SourcePreview ? static_cast<QGraphicsItem *>(m_encodedItem) : m_sourceItem;
    const QGraphicsItem *newItem = m_mode != SourcePreview ? static_cast<QGraphicsItem *>(m_sourceItem) : m_encodedItem;
    const QRectF oldRect = itemRect(oldItem);
    const QRectF newRect = itemRect(newItem);
    const QPointF centre = mapToScene(QPoint(int(std::lround(viewport()->width() * 0.5)),
                                             int(std::lround(viewport()->height() * 0.5))));
    const QTransform saved = transform();
    m_mode = mode;
    if (m_pdf)
        return;
    updateVisibleItems();
    if (hasArea(oldRect) && hasArea(newRect)) {
        if (std::abs(newRect.width() - oldRect.width()) < 0.1 && std::abs(newRect.height() - oldRect.height()) < 0.1) {
            setTransform(saved);
        } else {
            const QPointF relative((centre.x() - oldRect.left()) / oldRect.width(),
                                   (centre.y() - oldRect.top()) / oldRect.height());
            setTransform(saved);
            centerOn(newRect.left() + relative.x() * newRect.width(), newRect.top() + relative.y() * newRect.height());
        }
    } else {
        fitInView(true);
    }
    refreshDotBackground();
    updateLoadingItemGeometry();
}

void ZorImagePreview::showEncodingAnimation()
{
    if (!m_loadingItem || (m_mode != EncodedPreview && !m_pdf))
        return;
    updateLoadingItemGeometry();
    m_loadingItem->startAnimation();
}

void ZorImagePreview::hideEncodingAnimation()
{
    if (m_loadingItem)
        m_loadingItem->stopAnimation();
}

bool ZorImagePreview::isEncodingAnimationVisible() const
{
    return m_loadingItem && m_loadingItem->isVisible();
}

void ZorImagePreview::setPdfPreviewMode(bool enabled, const QVector<QImage> &pages)
{
    m_pdf = enabled;
    if (!enabled) {
        setDotBackgroundEnabled(true);
        if (m_pageGroup)
            m_pageGroup->hide();
        updateVisibleItems();
        fitInView(true);
        return;
    }
    setDotBackgroundEnabled(false);
    m_sourceItem->hide();
    m_encodedItem->hide();
    m_pages.clear();
    delete m_pageGroup; // with its pages
    m_pageGroup = nullptr;
    if (QGraphicsScene *scene = this->scene()) {
        m_pageGroup = new QGraphicsItemGroup;
        m_pageGroup->setZValue(1);
        m_pageGroup->hide();
        scene->addItem(m_pageGroup);
    }
    if (!pages.isEmpty() && m_pageGroup) {
        m_pageGroup->setPos(0, 0);
        const double gap = std::max(pixelRatio() * 24, 8.0);
        int widest = 0;
        for (const QImage &page : pages)
            widest = std::max(widest, page.width());
        double y = 0;
        for (int i = 0; i < pages.size(); ++i) {
            const QImage &page = pages.at(i);
            auto *item = new QGraphicsPixmapItem(QPixmap::fromImage(page));
            item->setTransformationMode(Qt::SmoothTransformation);
            item->setPos((widest - page.width()) * 0.5, y);
            m_pageGroup->addToGroup(item);
            m_pages.append(item);
            y += page.height() + (i + 1 < pages.size() ? gap : 0);
        }
        m_pageGroup->show();
    }
    fitInView(true);
}

QGraphicsItem *ZorImagePreview::currentViewItem() const
{
    if (m_pdf && m_pageGroup && !m_pages.isEmpty())
        return m_pageGroup;
    return m_mode == EncodedPreview ? static_cast<QGraphicsItem *>(m_encodedItem) : m_sourceItem;
}

double ZorImagePreview::minimumScaleForCurrentItem() const
{
    // A long stack of pages can be zoomed out until all of it shows.
    if (m_pdf && m_pages.size() > 1)
        return 0.01;
    return ZorImageView::minimumScaleForCurrentItem();
}

void ZorImagePreview::onViewTransformChanged()
{
    constrainCurrentItemToViewport();
    updateLoadingItemGeometry();
}

void ZorImagePreview::onViewportGeometryChanged()
{
    constrainCurrentItemToViewport();
    updateLoadingItemGeometry();
}

// Panning or zooming the picture out of sight snaps back to the last centre
// at which enough of it showed.
void ZorImagePreview::constrainCurrentItemToViewport()
{
    QGraphicsItem *item = currentViewItem();
    if (m_constraining || !viewport() || !item)
        return;
    const QRectF scene = item->mapRectToScene(item->boundingRect());
    if (!hasArea(scene))
        return;
    const int right = viewport()->width() - 1;
    const int bottom = viewport()->height() - 1;
    if (right < 0 || bottom < 0)
        return;
    const QRect shown = mapFromScene(scene).boundingRect();
    const int margin = int(std::lround(pixelRatio() * 50));
    const double mx = std::min<double>(margin, viewport()->width() * 0.5);
    const double my = std::min<double>(margin, viewport()->height() * 0.5);
    const bool visible = shown.left() + shown.width() >= mx && shown.left() <= right - mx
                         && shown.top() + shown.height() >= my && shown.top() <= bottom - my;
    if (visible) {
        m_acceptedCentre = viewportCentreInScene();
        m_hasAcceptedCentre = true;
    } else if (m_hasAcceptedCentre) {
        m_constraining = true;
        centerOn(m_acceptedCentre);
        m_constraining = false;
    }
}

ZorImagePreviewMode::ZorImagePreviewMode(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("previewModeBlock"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toggle = new ZorToggleButton({tr("Source"), tr("Encoded")}, this);
    m_toggle->setObjectName(QStringLiteral("previewModeToggle"));
    m_toggle->setProperty("equalWidth", true);
    m_toggle->setProperty("NoWindowDrag", true);
    layout->addWidget(m_toggle);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    adjustSize();
    connect(m_toggle, &ZorToggleButton::sigCurrentIndexChanged, this, &ZorImagePreviewMode::onModeChanged);
}

void ZorImagePreviewMode::setPreviewMode(PreviewMode mode)
{
    m_toggle->setCurrentIndex(int(mode));
}

ZorImagePreviewMode::PreviewMode ZorImagePreviewMode::previewMode() const
{
    return PreviewMode(m_toggle->currentIndex());
}

void ZorImagePreviewMode::onModeChanged(int index)
{
    emit previewModeChanged(PreviewMode(index));
}

ZorSaveImageStatusBar::ZorSaveImageStatusBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statusBarBlock"));
    setAttribute(Qt::WA_StyledBackground);
    const double scale = saveDialogRatio(parent);
    const auto block = [this](const QString &blockName, const QString &labelName, QLabel **label) {
        auto *widget = new QWidget(this);
        widget->setObjectName(blockName);
        auto *layout = new QHBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        *label = new QLabel(widget);
        (*label)->setObjectName(labelName);
        layout->addWidget(*label);
        return widget;
    };
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(8 * scale));
    layout->addWidget(block(QStringLiteral("zoomBlock"), QStringLiteral("zoomLabel"), &m_zoomLabel));
    layout->addSpacing(int(32 * scale));
    layout->addWidget(block(QStringLiteral("resolutionBlock"), QStringLiteral("resolutionLabel"), &m_resolutionLabel));
    updateDisplayText();
}

void ZorSaveImageStatusBar::setPreviewMode(PreviewMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    updateDisplayText();
}

void ZorSaveImageStatusBar::setZoomLevel(int percent)
{
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    updateDisplayText();
}

void ZorSaveImageStatusBar::setOriginalResolution(const QSize &size)
{
    if (size == m_original)
        return;
    m_original = size;
    updateDisplayText();
}

void ZorSaveImageStatusBar::setOutputResolution(const QSize &size)
{
    if (size == m_output)
        return;
    m_output = size;
    updateDisplayText();
}

QString ZorSaveImageStatusBar::zoomText() const
{
    return m_zoomLabel->text();
}

QString ZorSaveImageStatusBar::resolutionText() const
{
    return m_resolutionLabel->text();
}

void ZorSaveImageStatusBar::updateDisplayText()
{
    m_zoomLabel->setText(tr("Zoom: %1%").arg(m_zoom));
    if (m_mode == ZorImagePreview::EncodedPreview && m_output.width() > 0 && m_output.height() > 0)
        m_resolutionLabel->setText(tr("Output: %1 x %2").arg(m_output.width()).arg(m_output.height()));
    else if (m_original.width() > 0 && m_original.height() > 0)
        m_resolutionLabel->setText(tr("Original: %1 x %2").arg(m_original.width()).arg(m_original.height()));
    else
        m_resolutionLabel->clear();
}
