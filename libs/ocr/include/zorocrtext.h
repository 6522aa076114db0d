#pragma once

// Reading order, text assembly, punctuation and alignment of OCR results.

#include "zorocr2_export.h"
#include "zorocrtypes.h"

#include <QRectF>
#include <QString>
#include <QVector>

namespace ZorOcr {

// Vertical lines by columns (right to left or left to right), each column top
// to bottom; lines without box points are left out.
ZOROCR2_EXPORT QList<TextLine> SortVerticalTextLinesInReadingOrder(const QList<TextLine> &lines,
                                                                   VerticalReadingOrder order);
ZOROCR2_EXPORT TextBlockList SortVerticalTextBlocksInReadingOrder(const TextBlockList &list,
                                                                  VerticalReadingOrder order);

// Reading regions of horizontal text: a region per text column where a
// gutter separates two columns of several stacked lines each, the rest
// between them in regions of their own. One region index per rectangle;
// regions are numbered in reading order (top to bottom, then left to right).
ZOROCR2_EXPORT QVector<int> ReadingRegions(const QVector<QRectF> &rects);
// Indexes of the rectangles in reading order: by region, inside a region by
// rows of half-height overlap top to bottom, a row left to right.
ZOROCR2_EXPORT QVector<int> HorizontalReadingOrder(const QVector<QRectF> &rects);
// The same with the regions of ReadingRegions(rects) given.
ZOROCR2_EXPORT QVector<int> HorizontalReadingOrder(const QVector<QRectF> &rects, const QVector<int> &regionOf);

// Visual rows across all blocks of a list; rows never join two regions.
ZOROCR2_EXPORT TextLineRows BuildGlobalVisualTextLineRows(const TextBlockList &list, VerticalReadingOrder order);
ZOROCR2_EXPORT QString FormatTextLineRows(const TextLineRows &rows, LayoutType layout);

ZOROCR2_EXPORT QString PunctuationHandle(const QString &text, PunctuationType type);
// Joins two lines with one space when the first ends and the second begins
// with a word.
ZOROCR2_EXPORT QString ConnectToLine(const QString &first, const QString &second);

ZOROCR2_EXPORT int ResolveTextAlignment(const TextBlock &block);
ZOROCR2_EXPORT void ResolveTextAlignments(TextBlockList *list);

} // namespace ZorOcr
