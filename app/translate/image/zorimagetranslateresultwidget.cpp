#include "zorimagetranslateresultwidget.h"

#include <zorrichtextbudget.h>

#include <QGraphicsItem>
#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Recognition boxes hug the glyphs, and a source stroke on the very edge
// would peek out beside the translation: the cover reaches 2 pixels beyond
// the box, as far as the block's tile.
QPen blockCoverPen(const QColor &color)
{
    return QPen(color, 4.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

constexpr QPainter::RenderHints kRenderHints =
    QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;

double area(const QRect &rect)
{
    return rect.isValid() ? double(rect.width()) * rect.height() : 0.0;
}

QSize tilePixelSize(const QRect &rect, double scale)
{
    return QSize(std::max(int(std::ceil(rect.width() * scale)), 1), std::max(int(std::ceil(rect.height() * scale)), 1));
}

QList<ImageTranslateBlock> parseBlocks(const QJsonObject &result)
{
    QJsonArray array = result.value(QLatin1String("blocks")).toArray();
    if (array.isEmpty())
        array = result.value(QLatin1String("data")).toObject().value(QLatin1String("blocks")).toArray();
    QList<ImageTranslateBlock> blocks;
    for (const QJsonValue &value : array) {
        ImageTranslateBlock block = ImageTranslateBlock::fromJson(value.toObject());
        if (!block.polygon.isEmpty())
            blocks << block;
    }
    return blocks;
}

} // namespace

ImageTranslateResultWidget::ImageTranslateResultWidget(QWidget *parent) : ZorImageView(parent)
{
    setTextSelectable(true);
    setMinimumSize(0, 0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setScaleRange(0.01, 16);
    setDotBackgroundEnabled(true);
    refreshTimer = new QTimer(this);
    refreshTimer->setSingleShot(true);
    refreshTimer->setInterval(500);
    connect(refreshTimer, &QTimer::timeout, this, &ImageTranslateResultWidget::refreshHighResolutionTiles);
}

QSize ImageTranslateResultWidget::sizeHint() const
{
    return QSize(int(std::round(320 * pixelRatio())), int(std::round(240 * pixelRatio())));
}

QSize ImageTranslateResultWidget::minimumSizeHint() const
{
    return QSize(0, 0);
}

QString ImageTranslateResultWidget::blockDisplayText(const ImageTranslateBlock &block)
{
    if (!block.statusOk)
        return tr("Translation failed");
    if (!block.translatedText.isEmpty() || block.recognitionSucceeded)
        return ZorRichTextBudget::withFewMarks(block.translatedText);
    return tr("Unable to recognize");
}

bool ImageTranslateResultWidget::isBlockDrawable(const ImageTranslateBlock &block) const
{
    if (sourceImage.isNull() || block.polygon.isEmpty())
        return false;
    if (block.statusOk && !block.sourceText.isEmpty() &&
        block.sourceText.trimmed() == block.translatedText.trimmed())
        return false; // the image already says it
    return !blockDisplayText(block).isEmpty();
}

QFont ImageTranslateResultWidget::blockFont(int pointSize) const
{
    QFont f = font();
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setPointSize(std::max(pointSize, 1));
    return f;
}

void ImageTranslateResultWidget::drawBlockBackground(QPainter *painter, const ImageTranslateBlock &block) const
{
    if (block.polygon.isEmpty())
        return;
    painter->save();
    painter->setPen(blockCoverPen(block.backgroundColor));
    painter->setBrush(block.backgroundColor);
    painter->drawPolygon(block.polygon, Qt::OddEvenFill);
    painter->restore();
}

void ImageTranslateResultWidget::drawBlockText(QPainter *painter, const ImageTranslateBlock &block, double scale) const
{
    const QString text = blockDisplayText(block);
    if (block.polygon.isEmpty() || text.isEmpty())
        return;
    const TextFrame frame = blockTextFrame(block);
    const QRectF r = frame.rect;
    if (r.width() <= 0 || r.height() <= 0)
        return;
    painter->save();
    if (frame.hasTransform)
        painter->setTransform(frame.transform, true);
    painter->setPen(block.foregroundColor);
    if (block.textDirection == 1) {
        if (block.fontSize > 0) {
            const VerticalTextLayout layout = layoutVerticalText(text, blockFont(block.fontSize), r, block.textAlignment);
            for (const VerticalTextCell &cell : layout.cells) {
                for (const QGlyphRun &run : cell.glyphRuns)
                    painter->drawGlyphRun(cell.drawOrigin, run);
            }
        }
    } else {
        // Laid out at the render scale and scaled back, so tiles stay sharp.
        const double s = std::max(scale, 0.01);
        const QRectF rs(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
        const HorizontalTextLayout layout = layoutHorizontalText(
            text, fontAtPointSizeF(font(), block.fontSize * s), horizontalAlignmentFlag(block.textAlignment),
            rs.width());
        const double y0 = rs.y() + std::max(rs.height() - layout.totalHeight, 0.0) * 0.5;
        painter->scale(1 / s, 1 / s);
        painter->setClipRect(rs, Qt::IntersectClip);
        for (const HorizontalTextLine &line : layout.lines) {
            for (const QGlyphRun &run : line.glyphRuns)
                painter->drawGlyphRun(QPointF(rs.x(), y0 + line.y - line.inkTop), run);
        }
    }
    painter->restore();
}

void ImageTranslateResultWidget::drawBlocksDirectly(QPainter *painter, const QList<int> &indexes) const
{
    // Every background first, so none covers a neighbour's text.
    for (int i : indexes)
        drawBlockBackground(painter, blocks.at(i));
    for (int i : indexes)
        drawBlockText(painter, blocks.at(i), 1.0);
}

bool ImageTranslateResultWidget::drawsDirectly() const
{
    return !tilesEnabled || (currentScale() >= 1.0 && directDrawAllowed && highResTiles.isEmpty()) ||
           baseTiles.isEmpty();
}

void ImageTranslateResultWidget::drawForeground(QPainter *painter, const QRectF &exposed)
{
    if (sourceImage.isNull()) {
        ZorImageView::drawForeground(painter, exposed);
        return;
    }
    painter->setRenderHints(kRenderHints);
    if (showOriginal == 0) {
        const auto exposedDrawable = [&](const QList<int> &candidates) {
            QList<int> indexes;
            for (int i : candidates) {
                if (blocks.at(i).polygon.boundingRect().intersects(exposed) && isBlockDrawable(blocks.at(i)))
                    indexes << i;
            }
            return indexes;
        };
        if (drawsDirectly()) {
            QList<int> all;
            for (int i = 0; i < blocks.size(); ++i)
                all << i;
            drawBlocksDirectly(painter, exposedDrawable(all));
        } else {
            // A base tile under a sharp tile of its whole block would only be
            // painted over, and scaling it up is most of a frame's cost.
            const auto coveredBySharpTile = [&](const QRect &rect) {
                return std::any_of(highResTiles.cbegin(), highResTiles.cend(),
                                   [&rect](const BlockTile &sharp) { return sharp.rect.contains(rect); });
            };
            for (const BlockTile &tile : baseTiles) {
                if (QRectF(tile.rect).intersects(exposed) && !coveredBySharpTile(tile.rect))
                    painter->drawImage(QRectF(tile.rect), tile.image);
            }
            drawBlocksDirectly(painter, exposedDrawable(baseUntiledBlocks));
            for (const BlockTile &tile : highResTiles) {
                if (QRectF(tile.rect).intersects(exposed))
                    painter->drawImage(QRectF(tile.rect), tile.image);
            }
        }
    }
    ZorImageView::drawForeground(painter, exposed);
}

QRect ImageTranslateResultWidget::imageLogicalRect() const
{
    const double r = std::max(sourceImage.devicePixelRatio(), 1.0);
    return QRect(0, 0, int(std::ceil(sourceImage.width() / r)), int(std::ceil(sourceImage.height() / r)));
}

QRect ImageTranslateResultWidget::grownBlockRect(const ImageTranslateBlock &block) const
{
    return block.polygon.boundingRect().adjusted(-2, -2, 2, 2).toAlignedRect();
}

bool ImageTranslateResultWidget::renderBlockTile(const ImageTranslateBlock &block, const QRect &clip, BlockTile *tile,
                                                 double scale) const
{
    if (!tile || !isBlockDrawable(block))
        return false;
    QRect a = grownBlockRect(block) & imageLogicalRect();
    if (clip.isValid())
        a &= clip;
    if (!a.isValid())
        return false;
    const double s = std::max(scale, 0.01);
    const QSize size = tilePixelSize(a, s);

    QImage content(size, QImage::Format_RGB32);
    if (content.isNull())
        return false;
    content.fill(block.backgroundColor);
    {
        QPainter painter(&content);
        painter.setRenderHints(kRenderHints);
        painter.scale(s, s);
        painter.translate(-a.left(), -a.top());
        drawBlockText(&painter, block, s);
    }
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return false;
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(s, s);
        painter.translate(-a.left(), -a.top());
        painter.setPen(blockCoverPen(Qt::white));
        painter.setBrush(Qt::white);
        painter.drawPolygon(block.polygon, Qt::OddEvenFill);
    }
    QImage result = content.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, mask);
    }
    result.setDevicePixelRatio(s);
    tile->rect = a;
    tile->image = result;
    return true;
}

double ImageTranslateResultWidget::deviceScale() const
{
    return std::max({viewport() ? viewport()->devicePixelRatioF() : 1.0, pixelRatio(), 1.0});
}

double ImageTranslateResultWidget::baseRenderScaleNow() const
{
    return std::max({viewport() ? viewport()->devicePixelRatioF() : 1.0, pixelRatio(),
                     sourceImage.devicePixelRatio(), 1.0});
}

void ImageTranslateResultWidget::rebuildBaseTiles()
{
    baseTiles.clear();
    baseUntiledBlocks.clear();
    baseScale = baseRenderScaleNow();
    if (sourceImage.isNull() || blocks.isEmpty())
        return;
    qint64 pixels = 0;
    for (int i = 0; i < blocks.size(); ++i) {
        const ImageTranslateBlock &block = blocks.at(i);
        if (!isBlockDrawable(block))
            continue;
        // A huge page at a high ratio would otherwise hold gigabytes of tiles.
        const QRect rect = grownBlockRect(block) & imageLogicalRect();
        const QSize size = tilePixelSize(rect, baseScale);
        if (rect.isValid() && pixels + qint64(size.width()) * size.height() > baseTilePixelCap) {
            baseUntiledBlocks << i;
            continue;
        }
        BlockTile tile;
        if (!renderBlockTile(block, QRect(), &tile, baseScale)) {
            baseTiles.clear();
            baseUntiledBlocks.clear();
            return;
        }
        pixels += qint64(tile.image.width()) * tile.image.height();
        baseTiles << tile;
    }
}

QRect ImageTranslateResultWidget::visibleSceneRect() const
{
    if (!viewport() || viewport()->width() < 1 || viewport()->height() < 1)
        return QRect();
    return mapToScene(viewport()->rect()).boundingRect().adjusted(-2, -2, 2, 2).toAlignedRect();
}

QList<int> ImageTranslateResultWidget::visibleBlockIndexes(const QRect &rect) const
{
    QList<int> indexes;
    if (!rect.isValid())
        return indexes;
    for (int i = 0; i < blocks.size(); ++i) {
        if (isBlockDrawable(blocks.at(i)) && blocks.at(i).polygon.boundingRect().intersects(QRectF(rect)))
            indexes << i;
    }
    return indexes;
}

bool ImageTranslateResultWidget::highResolutionTilesCover(const QRect &rect) const
{
    for (int i : highResBlockIndexes) {
        const auto tile = std::find_if(highResTiles.cbegin(), highResTiles.cend(),
                                       [i](const BlockTile &t) { return t.blockIndex == i; });
        if (tile == highResTiles.cend() || !tile->rect.contains(grownBlockRect(blocks.at(i)) & rect))
            return false;
    }
    return true;
}

int ImageTranslateResultWidget::highResolutionPixelBudget(const QSize &viewport, double deviceScale)
{
    const double wanted = std::ceil(double(viewport.width()) * viewport.height() * deviceScale * deviceScale * 1.25);
    const int budget = wanted > INT_MAX || wanted < INT_MIN ? INT_MIN : int(wanted);
    return std::max(std::min(budget, 0x2000000), 0x800000);
}

bool ImageTranslateResultWidget::ensureSelectionScale(double scale)
{
    const double s = std::max(scale, 0.01);
    if (std::abs(s - selectionScale) <= 0.001)
        return false;
    rebuildTranslatedSelectionData(s);
    return true;
}

void ImageTranslateResultWidget::handOverSelection()
{
    setTextSelectionData(currentTextSelectionData());
}

void ImageTranslateResultWidget::repaintViewport()
{
    if (viewport())
        viewport()->update();
}

void ImageTranslateResultWidget::scheduleHighResolutionRefresh(bool transformChanged)
{
    if (!refreshTimer || showOriginal == 1 || blocks.isEmpty())
        return;
    if (transformChanged) {
        highResTiles.clear();
        highResBlockIndexes.clear();
        directDrawAllowed = false;
        if (ensureSelectionScale(baseTiles.isEmpty() ? 1.0 : baseScale))
            handOverSelection();
    } else {
        if (currentScale() > 1.0) {
            const QRect r = visibleSceneRect();
            if (visibleBlockIndexes(r) == highResBlockIndexes && highResolutionTilesCover(r)) {
                refreshTimer->stop();
                return;
            }
        }
        directDrawAllowed = false;
    }
    if (currentScale() < 1.0)
        refreshTimer->stop();
    else
        refreshTimer->start();
}

void ImageTranslateResultWidget::refreshHighResolutionTiles()
{
    highResTiles.clear();
    highResBlockIndexes.clear();
    if (showOriginal == 1 || !viewport() || viewport()->width() < 1 || viewport()->height() < 1 || blocks.isEmpty())
        return;
    const double zoom = currentScale();
    if (zoom <= 1.0) {
        directDrawAllowed = zoom >= 1.0;
        const double e = zoom >= 1.0 ? 1.0 : (baseTiles.isEmpty() ? 1.0 : baseScale);
        if (ensureSelectionScale(e))
            handOverSelection();
        repaintViewport();
        return;
    }
    const QRect r = visibleSceneRect();
    const QList<int> visible = visibleBlockIndexes(r);
    if (visible.isEmpty()) {
        directDrawAllowed = true;
        repaintViewport();
        return;
    }
    const double rs = zoom * deviceScale();
    const double budget = highResolutionPixelBudget(viewport()->size(), deviceScale());
    double needed = 0;
    for (int i : visible)
        needed += area(grownBlockRect(blocks.at(i)) & r);
    double spare = std::max(budget - needed * rs * rs, 0.0);
    for (int i : visible) {
        // The visible part always; the whole block while the budget lasts,
        // so that a later scroll inside it needs no new pass.
        const QRect full = grownBlockRect(blocks.at(i));
        const QRect seen = full & r;
        const double extra = std::max(area(full) - area(seen), 0.0) * rs * rs;
        QRect clip = seen;
        if (spare >= extra) {
            clip = full;
            spare -= extra;
        }
        BlockTile tile;
        if (renderBlockTile(blocks.at(i), clip, &tile, rs)) {
            tile.blockIndex = i;
            highResTiles << tile;
        }
    }
    highResBlockIndexes = visible;
    directDrawAllowed = highResTiles.isEmpty();
    if (ensureSelectionScale(highResTiles.isEmpty() ? 1.0 : rs))
        handOverSelection();
    repaintViewport();
}

void ImageTranslateResultWidget::onViewTransformChanged()
{
    ZorImageView::onViewTransformChanged();
    scheduleHighResolutionRefresh(true);
}

void ImageTranslateResultWidget::onViewportGeometryChanged()
{
    ZorImageView::onViewportGeometryChanged();
    scheduleHighResolutionRefresh(false);
}

void ImageTranslateResultWidget::handleToggleViewAction(const QPointF &)
{
    if (std::abs(currentScale() - 1.0) < 0.001)
        fitInView(true);
    else
        showActualSizeCentered();
}

void ImageTranslateResultWidget::setTranslationResult(const QJsonObject &result)
{
    blocks = parseBlocks(result);
    relayoutBlocks();
    repaintViewport();
}

void ImageTranslateResultWidget::rebuildTextSelectionData(double scale)
{
    rebuildTranslatedSelectionData(scale);
    sourceSelection = TextSelectionData();
    for (int i = 0; i < blocks.size(); ++i) {
        const ImageTranslateBlock &block = blocks.at(i);
        if (block.sourceText.isEmpty() || appendSourceSelectionRegions(&sourceSelection, block, i))
            continue;
        appendBlockTextSelection(&sourceSelection, block, i, block.sourceText,
                                 effectiveFontSize(block, block.sourceText), 1.0);
    }
}

void ImageTranslateResultWidget::relayoutBlocks()
{
    refreshTimer->stop();
    directDrawAllowed = true;
    highResTiles.clear();
    highResBlockIndexes.clear();
    translatedSelection = TextSelectionData();
    sourceSelection = TextSelectionData();
    if (sourceImage.isNull() || blocks.isEmpty()) {
        baseTiles.clear();
        baseUntiledBlocks.clear();
    } else {
        computeBlockFontSizes();
        rebuildTextSelectionData(1.0);
        rebuildBaseTiles();
    }
    handOverSelection();
    repaintViewport();
}

void ImageTranslateResultWidget::setSourceImage(const QImage &image)
{
    if (!image.isNull() && !sourceImage.isNull() && image.cacheKey() == sourceImage.cacheKey()) {
        const bool sameRatio = std::abs(image.devicePixelRatio() - sourceImage.devicePixelRatio()) < 0.001;
        sourceImage = image;
        if (sameRatio)
            return;
    }
    sourceImage = image;
    refreshTimer->stop();
    directDrawAllowed = true;
    fitPending = !image.isNull();
    setImage(image);
    clearTextSelectionData();
    blocks.clear();
    baseTiles.clear();
    baseUntiledBlocks.clear();
    highResTiles.clear();
    highResBlockIndexes.clear();
    translatedSelection = TextSelectionData();
    sourceSelection = TextSelectionData();
}

void ImageTranslateResultWidget::setShowOriginal(bool show)
{
    const int value = show ? 1 : 0;
    if (value == showOriginal)
        return;
    showOriginal = value;
    if (show) {
        refreshTimer->stop();
        highResTiles.clear();
        highResBlockIndexes.clear();
    } else {
        directDrawAllowed = true;
        if (std::abs(1.0 - selectionScale) > 0.001)
            rebuildTranslatedSelectionData(1.0);
    }
    handOverSelection();
    repaintViewport();
}

void ImageTranslateResultWidget::setPixelRatio(double ratio)
{
    ZorImageView::setPixelRatio(ratio);
    setViewBorderMargin(std::max(int(std::round(ratio)), 1));
    if (!blocks.isEmpty() && std::abs(baseRenderScaleNow() - baseScale) > 0.001) {
        rebuildBaseTiles();
        scheduleHighResolutionRefresh(true);
    }
    updateGeometry();
}

QImage ImageTranslateResultWidget::renderResultImage() const
{
    if (sourceImage.isNull())
        return QImage();
    if (showOriginal == 1 || blocks.isEmpty())
        return sourceImage.copy();
    QImage result = sourceImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setRenderHints(kRenderHints);
    QList<int> drawable;
    for (int i = 0; i < blocks.size(); ++i) {
        if (isBlockDrawable(blocks.at(i)))
            drawable << i;
    }
    drawBlocksDirectly(&painter, drawable);
    return result;
}

void ImageTranslateResultWidget::fitImageOnFirstShow()
{
    if (!fitPending || sourceImage.isNull() || !isVisible() || !viewport() || viewport()->width() < 1 ||
        viewport()->height() < 1)
        return;
    // Never enlarged on first show: a small image starts at 100 %.
    const double maximum = maximumScale();
    setScaleRange(minimumScale(), 1.0);
    fitInView(true);
    setScaleRange(minimumScale(), maximum);
    fitPending = false;
}

QPointF ImageTranslateResultWidget::zoomAnchorPoint() const
{
    if (!viewport())
        return QPointF(0, 0);
    const int w = viewport()->width(), h = viewport()->height();
    return QPointF((w - 1) / 2, (h - 1) / 2 + std::max(std::min(fitTopReserve, h), 0) * 0.5);
}

void ImageTranslateResultWidget::showActualSizeCentered()
{
    resetViewTransform(1.0);
    QGraphicsItem *item = currentViewItem();
    if (!item || !viewport())
        return;
    const QPointF c = item->mapToScene(item->boundingRect().center());
    const QPointF a = zoomAnchorPoint();
    const QPointF m((viewport()->width() - 1) / 2, (viewport()->height() - 1) / 2);
    const double z = std::max(currentScale(), 0.001);
    centerOn(c - (a - m) / z);
}
