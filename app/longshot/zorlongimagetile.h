#pragma once

// One band of rows of a long image: an ordinary image of at most a set number
// of rows, placed at a row index of the long image.

#include <QImage>

class ZorLongImageTile
{
public:
    ZorLongImageTile(long long maxHeight, long long startIndex);

    // Copies rows startIndexInNewImage … + putSize - 1 of newImage so that the
    // first lands at long-image row startIndex, growing the tile when the rows
    // touch or overlap it. False, with the tile unchanged, on any refusal.
    bool putImage(long long startIndex, const QImage &newImage, long long startIndexInNewImage, long long putSize);

    QImage getImage() const { return image; }
    long long getStartIndex() const { return startIndex; }
    void setStartIndex(long long index) { startIndex = index; }
    long long getSize() const { return image.isNull() ? 0 : image.height(); }
    long long getTileEndIndex() const { return startIndex + getSize(); }
    bool isFull() const;
    long long getRemainingHeight() const;
    long long maxHeight() const { return mMaxHeight; }

    // Tiles live in memory only.
    void saveToFile() const;

private:
    QImage image;
    long long startIndex = 0;
    long long mMaxHeight = 0;
};

// A zero-filled image of the given height with the width, format, colour table
// and pixel ratio of like; null when it cannot be made.
QImage zorCompatibleImage(const QImage &like, long long height);

// Copies count rows from source (from row sourceRow) into target (from row
// targetRow), min of both bytes per line each.
void zorCopyRows(QImage &target, long long targetRow, const QImage &source, long long sourceRow, long long count);
