#include "zorlongimagetile.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cstring>

QImage zorCompatibleImage(const QImage &like, long long height)
{
    if (height < 1 || height > INT_MAX)
        return QImage();
    QImage image(like.width(), int(height), like.format());
    if (image.isNull())
        return image;
    image.setColorTable(like.colorTable());
    image.setDevicePixelRatio(like.devicePixelRatio());
    image.fill(0);
    return image;
}

void zorCopyRows(QImage &target, long long targetRow, const QImage &source, long long sourceRow, long long count)
{
    const std::size_t bytes = std::size_t(std::min(target.bytesPerLine(), source.bytesPerLine()));
    for (long long r = 0; r < count; ++r)
        std::memcpy(target.scanLine(int(targetRow + r)), source.constScanLine(int(sourceRow + r)), bytes);
}

ZorLongImageTile::ZorLongImageTile(long long maxHeight, long long startIndex)
    : startIndex(startIndex)
    , mMaxHeight(std::max(maxHeight, 0LL))
{
}

bool ZorLongImageTile::isFull() const
{
    if (image.isNull())
        return mMaxHeight <= 0;
    return getSize() >= mMaxHeight;
}

long long ZorLongImageTile::getRemainingHeight() const
{
    return std::max(mMaxHeight - getSize(), 0LL);
}

void ZorLongImageTile::saveToFile() const
{
    if (!image.isNull())
        qWarning() << "[ZorLongImageTile::saveToFile] Tile cache persistence is not configured in the current interface.";
}

bool ZorLongImageTile::putImage(long long index, const QImage &newImage, long long startIndexInNewImage, long long putSize)
{
    if (putSize <= 0 || newImage.isNull() || mMaxHeight <= 0) {
        qCritical() << "[ZorLongImageTile::putImage] Invalid input: newImage is null or putSize <= 0 or mMaxHeight <= 0.";
        return false;
    }
    if (startIndexInNewImage < 0 || startIndexInNewImage + putSize > newImage.height()) {
        qCritical() << "[ZorLongImageTile::putImage] Invalid input: startIndexInNewImage is out of bounds.";
        return false;
    }
    if (putSize > mMaxHeight) {
        qCritical() << "[ZorLongImageTile::putImage] Invalid input: putSize exceeds mMaxHeight.";
        return false;
    }

    if (image.isNull()) {
        QImage created = zorCompatibleImage(newImage, putSize);
        if (created.isNull()) {
            qCritical() << "[ZorLongImageTile::putImage] Failed to create compatible image.";
            return false;
        }
        zorCopyRows(created, 0, newImage, startIndexInNewImage, putSize);
        image = created;
        startIndex = index;
        return true;
    }

    if (image.width() != newImage.width() || image.format() != newImage.format()
        || image.bytesPerLine() != newImage.bytesPerLine()) {
        qCritical() << "[ZorLongImageTile::putImage] Incompatible images.";
        return false;
    }
    const long long tileEnd = getTileEndIndex();
    if (index + putSize < startIndex) {
        qCritical() << "[ZorLongImageTile::putImage] Inserted image is completely before the tile.";
        return false;
    }
    if (tileEnd < index) {
        qCritical() << "[ZorLongImageTile::putImage] Inserted image is completely after the tile.";
        return false;
    }

    const long long newStart = std::min(startIndex, index);
    const long long newEnd = std::max(tileEnd, index + putSize);
    const long long newHeight = newEnd - newStart;
    if (newHeight > INT_MAX || newHeight > mMaxHeight) {
        qCritical() << "[ZorLongImageTile::putImage] Required height exceeds maximum allowed height.";
        return false;
    }
    if (newStart != startIndex || newEnd != tileEnd) {
        QImage grown = zorCompatibleImage(image, newHeight);
        if (grown.isNull()) {
            qCritical() << "[ZorLongImageTile::putImage] Failed to create compatible image.";
            return false;
        }
        zorCopyRows(grown, startIndex - newStart, image, 0, getSize());
        image = grown;
        startIndex = newStart;
    }
    zorCopyRows(image, index - startIndex, newImage, startIndexInNewImage, putSize);
    return true;
}
