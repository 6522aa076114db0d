// Font sizes of translated blocks: the largest whole point size at which
// the text fits its frame, capped by the size whose strokes are no thicker
// than the source lettering's lines.

#include "zorimagetranslateresultwidget.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// Largest accepted size in 1..hi by bisection; 1 when none is accepted.
template<typename Accept>
int bisectFontSize(int hi, Accept accept)
{
    int lo = 1, best = 1;
    hi = std::max(hi, 1);
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (accept(mid)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

bool hasArea(const QRectF &rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

QFont antialiased(const QFont &font)
{
    QFont copy(font);
    copy.setStyleStrategy(QFont::PreferAntialias);
    return copy;
}

} // namespace

int ImageTranslateResultWidget::fitVerticalFontSize(const QString &text, const QRectF &rect, const QFont &font) const
{
    const QString t = text.simplified();
    if (t.isEmpty() || !hasArea(rect))
        return 0;
    QFont trial = antialiased(font);
    return bisectFontSize(int(std::ceil(2 * std::min(rect.width(), rect.height()))), [&](int size) {
        trial.setPointSize(size);
        return layoutVerticalText(t, trial, rect, 0, true).fits;
    });
}

int ImageTranslateResultWidget::fitHorizontalFontSize(const QString &text, const QRectF &rect, const QFont &font,
                                                      Qt::Alignment alignment) const
{
    if (text.isEmpty() || !hasArea(rect))
        return 0;
    return bisectFontSize(int(std::ceil(2 * rect.height())), [&](int size) {
        const HorizontalTextLayout layout =
            layoutHorizontalText(text, fontAtPointSizeF(font, size), alignment, rect.width(), true, rect.height());
        return layout.totalHeight <= rect.height() + 0.5 && layout.fits;
    });
}

namespace {

// Largest size whose measure of the text (at most its first 256 characters)
// stays within the source's line thickness.
template<typename Measure>
int thicknessFontSize(const QString &text, const QFont &font, double thickness, Measure measure)
{
    const QString t = text.simplified().left(256);
    if (thickness <= 0 || t.isEmpty())
        return 0;
    QFont trial = antialiased(font);
    return bisectFontSize(int(std::ceil(3 * thickness)), [&](int size) {
        trial.setPointSize(size);
        return measure(t, trial) <= thickness + 0.5;
    });
}

} // namespace

int ImageTranslateResultWidget::horizontalThicknessFontSize(const QString &text, const QFont &font,
                                                            double thickness) const
{
    return thicknessFontSize(text, font, thickness, [](const QString &t, const QFont &trial) {
        const QRectF ink = glyphRunsInkRect(glyphRunsOfOneLine(t, trial));
        return hasArea(ink) ? ink.height() : QFontMetricsF(trial).tightBoundingRect(t).height();
    });
}

// A column's thickness is its width: the widest character counts.
int ImageTranslateResultWidget::verticalThicknessFontSize(const QString &text, const QFont &font,
                                                          double thickness) const
{
    return thicknessFontSize(text, font, thickness, [](const QString &t, const QFont &trial) {
        double widest = 0;
        for (int i = 0; i < t.size(); ++i) {
            const QString character = t.mid(i, 1);
            const QRectF ink = glyphRunsInkRect(glyphRunsOfOneLine(character, trial));
            widest = std::max(widest, hasArea(ink) ? ink.width()
                                                   : QFontMetricsF(trial).tightBoundingRect(character).width());
        }
        return widest;
    });
}

int ImageTranslateResultWidget::fitBlockFontSize(const ImageTranslateBlock &block) const
{
    const bool same = block.statusOk && !block.sourceText.isEmpty() &&
                      block.sourceText.trimmed() == block.translatedText.trimmed();
    const QString text = blockDisplayText(block);
    const QRectF rect = blockTextFrame(block).rect;
    if (same || text.isEmpty() || !hasArea(rect))
        return 0;
    if (block.textDirection == 1)
        return fitVerticalFontSize(text, rect, font());
    return fitHorizontalFontSize(text, rect, font(), horizontalAlignmentFlag(block.textAlignment));
}

void ImageTranslateResultWidget::computeBlockFontSizes()
{
    for (ImageTranslateBlock &block : blocks) {
        block.fittedFontSize = block.fontSize = fitBlockFontSize(block);
        const QString text = blockDisplayText(block);
        const int thick = block.textDirection == 1
                              ? verticalThicknessFontSize(text, font(), block.averageLineThickness)
                              : horizontalThicknessFontSize(text, font(), block.averageLineThickness);
        if (thick > 0)
            block.fontSize = std::min(block.fontSize, thick);
    }
}

int ImageTranslateResultWidget::effectiveFontSize(const ImageTranslateBlock &block, const QString &text) const
{
    const QRectF rect = blockTextFrame(block).rect;
    if (text.isEmpty() || !hasArea(rect))
        return 0;
    const bool vertical = block.textDirection == 1;
    const int fitted = vertical ? fitVerticalFontSize(text, rect, font())
                                : fitHorizontalFontSize(text, rect, font(), horizontalAlignmentFlag(block.textAlignment));
    const int thick = vertical ? verticalThicknessFontSize(text, font(), block.averageLineThickness)
                               : horizontalThicknessFontSize(text, font(), block.averageLineThickness);
    return std::max(thick <= 0 || fitted < thick ? fitted : thick, 1);
}
