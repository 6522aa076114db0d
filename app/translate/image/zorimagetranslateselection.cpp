// The selectable text of the image translation view: per-character regions
// of the translated text laid out as it is drawn, and of the recognised
// source lines where the recognition measured their characters. The
// translated text is laid out as drawn, with few marks on each character;
// its regions stand for the text as the service gave it, the marks left out
// with the character they were on.

#include "zorimagetranslateresultwidget.h"

#include <zorrichtextbudget.h>

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

void appendRegion(ImageTranslateResultWidget::TextSelectionData *selection,
                  const ImageTranslateResultWidget::TextFrame &frame, const QRectF &rect, int charIndex,
                  int lineIndex, int blockIndex, int textEnd = -1)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    TextSelectionRegion region;
    region.polygon = frame.hasTransform ? frame.transform.map(QPolygonF(rect)) : QPolygonF(rect);
    region.rect = rect;
    region.transform = frame.transform;
    region.textIndex = charIndex;
    region.textEnd = textEnd;
    region.lineIndex = lineIndex;
    region.blockIndex = blockIndex;
    selection->regions << region;
}

// Where each code unit of `shown`, which withFewMarks(original) made, and
// its grapheme cluster lie in `original`, from `start` of the selection's
// text.
struct ShownPlaces
{
    QVector<int> index;
    QVector<int> clusterEnd;

    ShownPlaces(const QString &original, const QString &shown, int start)
        : index(ZorRichTextBudget::originalIndexes(original))
        , clusterEnd(shown.size())
    {
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, shown);
        for (int from = 0, to = clusters.toNextBoundary(); to > from; from = to, to = clusters.toNextBoundary()) {
            for (int i = from; i < to; ++i)
                clusterEnd[i] = to;
        }
        for (int &i : index)
            i += start;
    }
    int textIndex(int shownIndex) const { return index.at(shownIndex); }
    int textEnd(int shownIndex) const { return index.at(clusterEnd.at(shownIndex)); }
};

} // namespace

ImageTranslateResultWidget::TextFrame ImageTranslateResultWidget::blockTextFrame(const ImageTranslateBlock &block)
{
    TextFrame frame;
    const QPolygonF &p = block.polygon;
    QRectF local;
    if (p.size() >= 4) {
        const QPointF u = p.at(1) - p.at(0), v = p.at(3) - p.at(0);
        const double lu = std::hypot(u.x(), u.y()), lv = std::hypot(v.x(), v.y());
        if (lu > 1 && lv > 1) {
            frame.hasTransform = true;
            if (block.textDirection == 1) {
                frame.transform = QTransform(-v.x() / lv, -v.y() / lv, u.x() / lu, u.y() / lu, p.at(3).x(), p.at(3).y());
                local = QRectF(0, 0, lv, lu);
            } else {
                frame.transform = QTransform(u.x() / lu, u.y() / lu, v.x() / lv, v.y() / lv, p.at(0).x(), p.at(0).y());
                local = QRectF(0, 0, lu, lv);
            }
        }
    }
    if (!frame.hasTransform)
        local = p.boundingRect();
    frame.rect = QRectF(local.x() + 1, local.y(), local.width() - 2, local.height());
    return frame;
}

void ImageTranslateResultWidget::appendBlockTextSelection(TextSelectionData *selection,
                                                          const ImageTranslateBlock &block, int blockIndex,
                                                          const QString &text, int pointSize, double scale) const
{
    if (!selection || text.isEmpty() || pointSize < 1 || block.polygon.isEmpty())
        return;
    const TextFrame frame = blockTextFrame(block);
    const QRectF r = frame.rect;
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const bool vertical = block.textDirection == 1;
    const QString t = vertical ? text.simplified() : text;
    if (t.isEmpty())
        return;
    if (!selection->text.isEmpty())
        selection->text += QLatin1Char('\n');
    const int start = selection->text.size();
    selection->text += t;
    const QString shown = ZorRichTextBudget::withFewMarks(t);
    const ShownPlaces places(t, shown, start);

    if (vertical) {
        // Columns are laid out in image units whatever the zoom.
        const VerticalTextLayout layout = layoutVerticalText(shown, blockFont(pointSize), r, block.textAlignment);
        const int base = selection->lineCount;
        selection->lineCount += layout.columnCount;
        for (const VerticalTextCell &cell : layout.cells) {
            appendRegion(selection, frame, cell.cellRect, places.textIndex(cell.charIndex), base + cell.column,
                         blockIndex, places.textEnd(cell.charIndex));
        }
        return;
    }

    // Laid out at the zoomed size so that boundaries match the drawn glyphs.
    const double s = scale <= 0.01 ? 0.01 : scale;
    const HorizontalTextLayout layout = layoutHorizontalText(shown, fontAtPointSizeF(font(), pointSize * s),
                                                             horizontalAlignmentFlag(block.textAlignment),
                                                             r.width() * s);
    if (layout.lines.isEmpty())
        return;
    const double offsetY = std::max(r.height() * s - layout.totalHeight, 0.0) / 2 + r.y() * s;
    for (const HorizontalTextLine &line : layout.lines) {
        const int lineIndex = selection->lineCount++;
        for (int i = 0; i < line.textLength && i + 1 < line.cursorXs.size(); ++i) {
            const double x0 = line.cursorXs.at(i), x1 = line.cursorXs.at(i + 1);
            const QRectF rect((std::min(x0, x1) + r.x() * s) / s, (line.y + offsetY) / s, std::abs(x1 - x0) / s,
                              line.height / s);
            const int at = line.textStart + i;
            appendRegion(selection, frame, rect, places.textIndex(at), lineIndex, blockIndex, places.textEnd(at));
        }
    }
}

bool ImageTranslateResultWidget::appendSourceSelectionRegions(TextSelectionData *selection,
                                                              const ImageTranslateBlock &block,
                                                              int blockIndex) const
{
    if (!selection)
        return false;
    bool added = false;
    for (const ZorOcr::TextLine &line : block.sourceTextLines) {
        const int n = line.text.size();
        if (n <= 0 || line.box.isEmpty() || line.leftPos.size() != n || line.rightPos.size() != n)
            continue;
        const ZorOcr::RotatedRectF rotated = line.box.toRotatedRect();
        const QRectF &r = rotated.rect;
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        bool measured = false;
        for (int j = 0; j < n && !measured; ++j)
            measured = line.rightPos.at(j) > line.leftPos.at(j);
        if (!measured)
            continue;

        if (!selection->text.isEmpty())
            selection->text += QLatin1Char('\n');
        const int start = selection->text.size();
        selection->text += line.text;
        const int lineIndex = selection->lineCount++;
        TextFrame frame;
        frame.hasTransform = true;
        frame.transform = QTransform::fromTranslate(-r.width() / 2, -r.height() / 2) *
                          QTransform().rotate(rotated.angle) *
                          QTransform::fromTranslate(r.x() + r.width() / 2, r.y() + r.height() / 2);
        const int before = selection->regions.size();
        for (int j = 0; j < n; ++j) {
            if (line.leftPos.at(j) < line.rightPos.at(j))
                appendRegion(selection, frame,
                             QRectF(line.leftPos.at(j), 0, line.rightPos.at(j) - line.leftPos.at(j), r.height()),
                             start + j, lineIndex, blockIndex);
        }
        added = added || selection->regions.size() > before;
    }
    return added;
}

void ImageTranslateResultWidget::rebuildTranslatedSelectionData(double scale)
{
    translatedSelection = TextSelectionData();
    selectionScale = scale <= 0.01 ? 0.01 : scale;
    for (int i = 0; i < blocks.size(); ++i) {
        const ImageTranslateBlock &block = blocks.at(i);
        if (!block.statusOk || block.translatedText.isEmpty())
            continue;
        const int size = block.fontSize > 0 ? block.fontSize : effectiveFontSize(block, blockDisplayText(block));
        appendBlockTextSelection(&translatedSelection, block, i, block.translatedText, size, selectionScale);
    }
}

const ImageTranslateResultWidget::TextSelectionData &ImageTranslateResultWidget::currentTextSelectionData() const
{
    return showOriginal == 1 ? sourceSelection : translatedSelection;
}
