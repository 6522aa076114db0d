#pragma once

// Turning the recognised blocks of one image segment into the block objects
// of an image translation request: readable text travels as text, anything
// else (digits only, unread) as an image patch the service reads itself.
// Overlapping patches are painted so that shared pixels stay in one patch.

#include <zorocrtypes.h>

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPolygonF>
#include <QRect>

struct TranslateRequestItem
{
    QJsonObject json;
    QPolygonF polygon; // segment pixels; image patches only
    QRect patchRect;   // null for text blocks
    QImage patchImage;
    QColor fillColor = Qt::white;
    bool isImagePatch = false;
};

// Paints each overlap of two image patches over in one of them with that
// item's fill colour: the one losing the smaller share, on a tie the upper,
// then the left one, then the earlier.
void resolveImagePatchOverlaps(QList<TranslateRequestItem> *items);

// Mean of the lines' min(width, height) over lines with a positive value.
double averageLineThickness(const ZorOcr::TextBlock &block);

// A block is sent as text when it was read and holds at least one letter.
bool isReadableTextBlock(const ZorOcr::TextBlock &block, const QString &text);

// The request block objects of segment segmentIndex, whose top lies
// segmentOffset device pixels down the image; boxes in logical pixels of
// the whole image (device pixels over imageRatio).
QList<TranslateRequestItem> segmentRequestItems(const ZorOcr::TextBlockList &recognised, const QImage &segment,
                                                int segmentIndex, int segmentOffset, double imageRatio);
QJsonArray segmentBlockObjects(const ZorOcr::TextBlockList &recognised, const QImage &segment, int segmentIndex,
                               int segmentOffset, double imageRatio);
