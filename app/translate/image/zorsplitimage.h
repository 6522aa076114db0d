#pragma once

// Cuts a tall image into strips for page-wise processing. Each cut lies
// within length * ratio rows of the nominal cut, on the row boundary where
// neighbouring rows differ least (a gap between lines of text, not a line).

#include <QImage>
#include <QVector>

enum class SplitDirection { Horizontal = 0, Vertical = 1 };

// Strips top to bottom that stack back into the image; empty when the image
// needs no cut (not taller than length) or the arguments are unusable.
QVector<QImage> SplitImage(const QImage &image, SplitDirection direction, int length, double ratio);
