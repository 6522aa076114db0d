#pragma once

// The image pane of the translation window: the source image in a zoomable
// view with every translated block painted over it in its own colours, the
// translated (or, in the original view, the recognised) text selectable.
// Blocks are pre-rendered into tiles: one per block at the screen's scale,
// and sharper ones of the visible blocks once a zoom past 100 % has rested.

#include "zorimagetranslateblock.h"

#include <zorimageview.h>

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QTransform>

class QTimer;

class ImageTranslateResultWidget : public ZorImageView
{
    Q_OBJECT
public:
    struct BlockTile
    {
        int blockIndex = -1; // -1 for base tiles
        QRect rect;          // scene rectangle covered
        QImage image;        // ARGB32 premultiplied, device pixel ratio = render scale
    };
    // Where a block's text is laid out: rect in the frame, transform from
    // the frame to the scene (identity without a usable quadrilateral).
    struct TextFrame
    {
        QRectF rect;
        QTransform transform;
        bool hasTransform = false;
    };

    explicit ImageTranslateResultWidget(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setPixelRatio(double ratio);
    void setSourceImage(const QImage &image);
    void setTranslationResult(const QJsonObject &result);
    void setShowOriginal(bool show);
    QImage renderResultImage() const;
    void fitImageOnFirstShow();
    QPointF zoomAnchorPoint() const;
    void showActualSizeCentered();

    // Font sizes of the blocks: the largest that fits, capped by the source
    // lettering's line thickness.
    void computeBlockFontSizes();
    int fitBlockFontSize(const ImageTranslateBlock &block) const;
    int fitVerticalFontSize(const QString &text, const QRectF &rect, const QFont &font) const;
    int fitHorizontalFontSize(const QString &text, const QRectF &rect, const QFont &font,
                              Qt::Alignment alignment) const;
    int verticalThicknessFontSize(const QString &text, const QFont &font, double thickness) const;
    int horizontalThicknessFontSize(const QString &text, const QFont &font, double thickness) const;
    int effectiveFontSize(const ImageTranslateBlock &block, const QString &text) const;

    // Text selection records.
    void rebuildTranslatedSelectionData(double scale);
    void appendBlockTextSelection(TextSelectionData *selection, const ImageTranslateBlock &block, int blockIndex,
                                  const QString &text, int pointSize, double scale) const;
    bool appendSourceSelectionRegions(TextSelectionData *selection, const ImageTranslateBlock &block,
                                      int blockIndex) const;
    const TextSelectionData &currentTextSelectionData() const;

    static TextFrame blockTextFrame(const ImageTranslateBlock &block);
    // What a block draws and is fitted by: the service's words with few
    // marks on each character (withFewMarks), or a word of failure.
    static QString blockDisplayText(const ImageTranslateBlock &block);
    bool isBlockDrawable(const ImageTranslateBlock &block) const;
    // Device pixels the sharp tiles of one pass may take for a viewport.
    static int highResolutionPixelBudget(const QSize &viewport, double deviceScale);
    // Device pixels all base tiles together may take; further blocks are drawn directly.
    static constexpr qint64 kBaseTilePixelCap = 0x4000000;
    // For measuring: paint every block directly, or hold base tiles to another cap.
    void setTilesEnabled(bool enabled) { tilesEnabled = enabled; }
    void setBaseTilePixelCap(qint64 cap) { baseTilePixelCap = cap; }

    // Read by the owner and by tests.
    QImage sourceImageShown() const { return sourceImage; }
    const QList<ImageTranslateBlock> &blockList() const { return blocks; }
    const QList<BlockTile> &baseTileList() const { return baseTiles; }
    const QList<BlockTile> &highResTileList() const { return highResTiles; }
    const QList<int> &untiledBlockIndexes() const { return baseUntiledBlocks; }
    double baseRenderScale() const { return baseScale; }
    bool showsOriginal() const { return showOriginal == 1; }
    bool drawsDirectly() const;
    bool renderBlockTile(const ImageTranslateBlock &block, const QRect &clip, BlockTile *tile, double scale) const;
    void refreshHighResolutionTiles();

protected:
    void drawForeground(QPainter *painter, const QRectF &exposed) override;
    void handleToggleViewAction(const QPointF &point) override;
    void onViewTransformChanged() override;
    void onViewportGeometryChanged() override;

private:
    void drawBlockBackground(QPainter *painter, const ImageTranslateBlock &block) const;
    void drawBlockText(QPainter *painter, const ImageTranslateBlock &block, double scale) const;
    void drawBlocksDirectly(QPainter *painter, const QList<int> &indexes) const;
    void rebuildBaseTiles();
    void relayoutBlocks();
    void rebuildTextSelectionData(double scale);
    void scheduleHighResolutionRefresh(bool transformChanged);
    bool ensureSelectionScale(double scale);
    void handOverSelection();
    QRect visibleSceneRect() const;
    QList<int> visibleBlockIndexes(const QRect &rect) const;
    bool highResolutionTilesCover(const QRect &rect) const;
    QRect grownBlockRect(const ImageTranslateBlock &block) const;
    QRect imageLogicalRect() const;
    double deviceScale() const;
    double baseRenderScaleNow() const;
    QFont blockFont(int pointSize) const;
    void repaintViewport();

    QImage sourceImage;
    QList<ImageTranslateBlock> blocks;
    QList<BlockTile> baseTiles;
    QList<int> baseUntiledBlocks; // drawable blocks beyond the base tile cap
    QList<BlockTile> highResTiles;
    QList<int> highResBlockIndexes;
    TextSelectionData translatedSelection;
    TextSelectionData sourceSelection;
    int showOriginal = 0;
    bool fitPending = false;
    QTimer *refreshTimer = nullptr;
    double baseScale = 1.0;
    double selectionScale = 1.0;
    bool directDrawAllowed = true;
    bool tilesEnabled = true;
    qint64 baseTilePixelCap = kBaseTilePixelCap;
};
