#include "zorlongimage.h"

#include "zorlongimagefileencodethread.h"
#include "zorlongimagetile.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <cstring>

std::atomic<int> PRESET_TILE_MAX_MEMSIZE{134217728};
std::atomic<long long> PRESET_SINGLE_IMAGE_MAX_MEMSIZE{INT_MAX};

void setZorLongImagePresetTileMaxMemSize(int bytes)
{
    PRESET_TILE_MAX_MEMSIZE = bytes;
}

void setZorLongImageSingleImageMaxMemSize(long long bytes)
{
    PRESET_SINGLE_IMAGE_MAX_MEMSIZE = bytes;
}

namespace {

// Copies every pixel of source to (targetRow(x, y), targetColumn(x, y)) in
// units of Unit; pixels of odd widths go byte by byte.
template <typename Unit, typename Place>
void rotateUnits(const QImage &source, QImage &target, Place place)
{
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const Unit *>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QPoint to = place(x, y);
            reinterpret_cast<Unit *>(target.scanLine(to.y()))[to.x()] = in[x];
        }
    }
}

template <typename Place>
void rotateBytes(const QImage &source, QImage &target, int bytesPerPixel, Place place)
{
    for (int y = 0; y < source.height(); ++y) {
        const uchar *in = source.constScanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const QPoint to = place(x, y);
            std::memcpy(target.scanLine(to.y()) + std::size_t(to.x()) * std::size_t(bytesPerPixel),
                        in + std::size_t(x) * std::size_t(bytesPerPixel), std::size_t(bytesPerPixel));
        }
    }
}

QImage rotate90(const QImage &image, bool clockwise)
{
    if (image.isNull())
        return QImage();
    if (image.depth() % 8 != 0)
        return image.transformed(QTransform().rotate(clockwise ? 90 : -90), Qt::FastTransformation);

    QImage rotated(image.height(), image.width(), image.format());
    if (rotated.isNull())
        return QImage();
    rotated.setColorTable(image.colorTable());
    rotated.setDevicePixelRatio(image.devicePixelRatio());
    const int width = image.width();
    const int height = image.height();
    const auto place = [clockwise, width, height](int x, int y) {
        return clockwise ? QPoint(height - 1 - y, x) : QPoint(y, width - 1 - x);
    };
    switch (image.depth()) {
    case 8:
        rotateUnits<quint8>(image, rotated, place);
        break;
    case 16:
        rotateUnits<quint16>(image, rotated, place);
        break;
    case 32:
        rotateUnits<quint32>(image, rotated, place);
        break;
    default:
        rotateBytes(image, rotated, image.depth() / 8, place);
        break;
    }
    return rotated;
}

} // namespace

ZorLongImage::ZorLongImage(const Params &params)
    : bytesPerPixel(params.bytesPerPixel)
    , fixedSize(params.fixedSize)
    , vertical(params.vertical)
{
}

ZorLongImage::~ZorLongImage()
{
    ZorLongImageFileEncodeThread *running = nullptr;
    {
        QMutexLocker locker(&encodeMutex);
        running = encodeThread;
        encodeThread = nullptr;
    }
    if (running) {
        running->requestCancel();
        running->wait();
        delete running;
    }
    deleteAllTiles();
}

QImage ZorLongImage::rotate90Clockwise(const QImage &image)
{
    return rotate90(image, true);
}

QImage ZorLongImage::rotate90CounterClockwise(const QImage &image)
{
    return rotate90(image, false);
}

qint64 ZorLongImage::rawLength() const
{
    qint64 length = 0;
    for (const ZorLongImageTile *tile : tiles)
        length = std::max(length, qint64(tile->getTileEndIndex()));
    return length;
}

qint64 ZorLongImage::size() const
{
    if (tiles.isEmpty() || fixedSize < 1 || fixedSize > INT_MAX)
        return 0;
    const qint64 length = rawLength();
    return length >= 1 && length <= INT_MAX ? length : 0;
}

int ZorLongImage::getTileVecIndex(long long index) const
{
    if (index < 0)
        return -1;
    for (int i = 0; i < tiles.size(); ++i) {
        if (tiles[i]->getStartIndex() <= index && index < tiles[i]->getTileEndIndex())
            return i;
    }
    return -1;
}

void ZorLongImage::deleteAllTiles()
{
    qDeleteAll(tiles);
    tiles.clear();
}

void ZorLongImage::reindexTiles()
{
    long long next = 0;
    for (ZorLongImageTile *tile : tiles) {
        tile->setStartIndex(next);
        next = tile->getTileEndIndex();
    }
}

bool ZorLongImage::contactImage(const QImage &image, long long startIndex)
{
    if (image.isNull())
        return false;
    if (image.depth() / 8 != bytesPerPixel) {
        qCritical() << "[ZorLongImage::contactImage] Image channel mismatch, image bytesPerLine:" << image.bytesPerLine()
                    << " width:" << image.width() << " channel:" << bytesPerPixel;
        return false;
    }
    QImage work = vertical ? image : rotate90Clockwise(image);
    if (work.width() != fixedSize)
        return false;
    if (tileMaxHeight == 0)
        tileMaxHeight = PRESET_TILE_MAX_MEMSIZE / work.bytesPerLine();
    if (tileMaxHeight < 1) {
        qCritical() << "[ZorLongImage::contactImage] Invalid TILE_MAX_HEIGHT:" << tileMaxHeight;
        return false;
    }
    if (!tiles.isEmpty() && size() == 0)
        deleteAllTiles();

    long long index = startIndex;
    if (tiles.isEmpty()) {
        if (index >= 1) {
            qCritical() << "[ZorLongImage::contactImage] Gap is not allowed when appending first image, startIndex:"
                        << index;
            return false;
        }
        return appendAt(work, 0);
    }
    const qint64 end = size();
    if (index > end) {
        qCritical() << "[ZorLongImage::contactImage] Gap is not allowed, startIndex:" << index
                    << " currentEndIndex:" << end;
        return false;
    }
    if (index < 0) {
        const Placed head = insertAtHead(work, index);
        if (head != Placed::RowsLeft)
            return head == Placed::All;
    }
    const Placed middle = overwriteFrom(work, index);
    if (middle != Placed::RowsLeft)
        return middle == Placed::All;
    return appendAt(work, index);
}

ZorLongImage::Placed ZorLongImage::insertAtHead(QImage &work, long long &index)
{
    const long long count = -index;
    if (work.height() < count) {
        qCritical() << "[ZorLongImage::contactImage] Head insertion must reach current start, startIndex:" << index
                    << " imageHeight:" << work.height();
        return Placed::Failed;
    }
    ZorLongImageTile *first = tiles.first();
    const long long room = first->getRemainingHeight();
    const long long rest = std::max(count - room, 0LL);
    const long long newTiles = (rest + tileMaxHeight - 1) / tileMaxHeight;

    QList<ZorLongImageTile *> created;
    long long placed = 0;
    for (long long j = 0; j < newTiles; ++j) {
        // Only the top-most new tile is partly filled.
        const long long rows = j == 0 ? rest - (newTiles - 1) * tileMaxHeight : tileMaxHeight;
        auto *tile = new ZorLongImageTile(tileMaxHeight, placed);
        if (!tile->putImage(placed, work, placed, rows)) {
            qCritical() << "[ZorLongImage::contactImage] Failed to put image when processing head, startIndex:" << placed
                        << " putSize:" << rows;
            delete tile;
            qDeleteAll(created);
            return Placed::Failed;
        }
        created.append(tile);
        placed += rows;
    }
    if (placed < count) {
        const long long rows = std::min(count - placed, room);
        if (!first->putImage(first->getStartIndex() - rows, work, placed, rows)) {
            qCritical() << "[ZorLongImage::contactImage] Failed to put image into first tile when processing head, putSize:"
                        << rows;
            qDeleteAll(created);
            return Placed::Failed;
        }
    }
    tiles = created + tiles;
    reindexTiles();

    if (work.height() == count)
        return Placed::All;
    work = work.copy(0, int(count), work.width(), int(work.height() - count));
    index = count;
    return Placed::RowsLeft;
}

// Writes work over the rows from index on. With rows left to append, work and
// index then describe them.
ZorLongImage::Placed ZorLongImage::overwriteFrom(QImage &work, long long &index)
{
    const qint64 end = size();
    const int position = getTileVecIndex(index);
    if (position < 0) {
        if (index < end) {
            qCritical() << "[ZorLongImage::contactImage] Missing tile coverage at startIndex:" << index
                        << " currentEndIndex:" << end;
            return Placed::Failed;
        }
        return Placed::RowsLeft;
    }
    const long long rows = work.height();
    long long used = 0;
    for (int p = position; p < tiles.size() && used < rows; ++p) {
        const long long n = std::min(tiles[p]->getTileEndIndex() - index, rows - used);
        if (n < 1)
            break;
        if (!tiles[p]->putImage(index, work, used, n)) {
            qCritical() << "[ZorLongImage::contactImage] Failed to put image when processing middle, startIndex:" << index
                        << " putSize:" << n;
            return Placed::Failed;
        }
        index += n;
        used += n;
    }
    if (used == rows)
        return Placed::All;
    work = work.copy(0, int(used), work.width(), int(rows - used));
    index = end;
    return Placed::RowsLeft;
}

// New rows always start new tiles: existing tiles are never copied to grow.
bool ZorLongImage::appendAt(const QImage &work, long long index)
{
    if (work.isNull() || work.height() == 0)
        return true;
    const qint64 end = size();
    if (index != end) {
        qCritical() << "[ZorLongImage::contactImage] Append must start at current end, startIndex:" << index
                    << " currentEndIndex:" << end;
        return false;
    }
    QList<ZorLongImageTile *> created;
    for (long long from = 0; from < work.height(); from += tileMaxHeight) {
        const long long rows = std::min(tileMaxHeight, work.height() - from);
        auto *tile = new ZorLongImageTile(tileMaxHeight, index + from);
        if (!tile->putImage(index + from, work, from, rows)) {
            qCritical() << "[ZorLongImage::contactImage] Failed to put image when appending, startIndex:" << index + from
                        << " putSize:" << rows;
            delete tile;
            qDeleteAll(created);
            return false;
        }
        created.append(tile);
    }
    tiles.append(created);
    return true;
}

void ZorLongImage::removeHead(long long count)
{
    if (count <= 0 || tiles.isEmpty())
        return;
    const qint64 length = size();
    if (length == 0 || count >= length) {
        deleteAllTiles();
        return;
    }
    cutTiles(count, length, "[ZorLongImage::removeHead]");
}

void ZorLongImage::removeTail(long long length)
{
    if (tiles.isEmpty())
        return;
    const qint64 current = size();
    if (length >= current)
        return;
    if (current == 0 || length <= 0) {
        deleteAllTiles();
        return;
    }
    cutTiles(0, length, "[ZorLongImage::removeTail]");
}

// Keeps rows keepFrom … keepTo - 1: whole tiles stay or go, a tile across a
// bound is rebuilt from its kept rows. All or nothing.
bool ZorLongImage::cutTiles(long long keepFrom, long long keepTo, const char *tag)
{
    QList<ZorLongImageTile *> kept;
    QList<ZorLongImageTile *> dropped;
    QList<ZorLongImageTile *> rebuilt;
    for (ZorLongImageTile *tile : qAsConst(tiles)) {
        const long long start = tile->getStartIndex();
        const long long end = tile->getTileEndIndex();
        if (end <= keepFrom || start >= keepTo) {
            dropped.append(tile);
            continue;
        }
        if (start >= keepFrom && end <= keepTo) {
            kept.append(tile);
            continue;
        }
        const long long from = std::max(start, keepFrom);
        const long long to = std::min(end, keepTo);
        const QImage image = tile->getImage();
        ZorLongImageTile *replacement =
            rebuildTile(image.copy(0, int(from - start), image.width(), int(to - from)), from, tag);
        if (!replacement) {
            qDeleteAll(rebuilt);
            return false;
        }
        rebuilt.append(replacement);
        kept.append(replacement);
        dropped.append(tile);
    }
    tiles = kept;
    reindexTiles();
    qDeleteAll(dropped);
    return true;
}

ZorLongImageTile *ZorLongImage::rebuildTile(const QImage &rows, long long startIndex, const char *tag) const
{
    if (rows.isNull())
        return nullptr;
    if (tileMaxHeight <= 0 || tileMaxHeight < rows.height()) {
        qCritical() << tag << "Invalid tile rebuild input, tileMaxHeight:" << tileMaxHeight
                              << " imageHeight:" << rows.height();
        return nullptr;
    }
    auto *tile = new ZorLongImageTile(tileMaxHeight, startIndex);
    if (!tile->putImage(startIndex, rows, 0, rows.height())) {
        qCritical() << tag << "Failed to rebuild tile, startIndex:" << startIndex
                              << " imageHeight:" << rows.height();
        delete tile;
        return nullptr;
    }
    return tile;
}

QImage ZorLongImage::toImage(long long start, long long end) const
{
    if (start < 0 || start >= end || end > size())
        return QImage();
    const ZorLongImageTile *first = nullptr;
    for (const ZorLongImageTile *tile : tiles) {
        if (tile->getStartIndex() < end && tile->getTileEndIndex() > start) {
            first = tile;
            break;
        }
    }
    if (!first)
        return QImage();

    const QImage like = first->getImage();
    const long long rows = end - start;
    if (rows > INT_MAX || rows * like.bytesPerLine() > PRESET_SINGLE_IMAGE_MAX_MEMSIZE) {
        qCritical() << "[ZorLongImage::toImage] Range is too large for one image, startIndex:" << start
                    << " endIndex:" << end << " bytes:" << rows * like.bytesPerLine();
        return QImage();
    }
    QImage result = zorCompatibleImage(like, rows);
    if (result.isNull()) {
        qCritical() << "[ZorLongImage::toImage] Failed to create result image, startIndex:" << start
                    << " endIndex:" << end;
        return QImage();
    }

    long long copied = 0;
    for (const ZorLongImageTile *tile : tiles) {
        const long long tileStart = tile->getStartIndex();
        const long long tileEnd = tile->getTileEndIndex();
        if (tileStart >= end || tileEnd <= start)
            continue;
        const QImage image = tile->getImage();
        if (image.isNull() || image.width() != result.width() || image.format() != result.format()
            || image.bytesPerLine() != result.bytesPerLine()) {
            qCritical() << "[ZorLongImage::toImage] Incompatible tile image at startIndex:" << tileStart;
            return QImage();
        }
        const long long from = std::max(tileStart, start);
        const long long to = std::min(tileEnd, end);
        zorCopyRows(result, from - start, image, from - tileStart, to - from);
        copied += to - from;
    }
    if (copied != rows) {
        qCritical() << "[ZorLongImage::toImage] Failed to copy full image range, copiedHeight:" << copied
                    << " expectedHeight:" << rows;
        return QImage();
    }
    return vertical ? result : rotate90CounterClockwise(result);
}

bool ZorLongImage::startEncodeToFile(const QString &path) const
{
    if (path.isEmpty()) {
        qWarning() << "[ZorLongImage::startEncodeToFile] File path is empty.";
        return false;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!ZorLongImageFileEncodeThread::isSupportedSuffix(suffix)) {
        qWarning() << "[ZorLongImage::startEncodeToFile] Unsupported file suffix:" << suffix;
        return false;
    }
    if (fixedSize < 1 || fixedSize > INT_MAX) {
        qWarning() << "[ZorLongImage::startEncodeToFile] Invalid fixed size:" << fixedSize;
        return false;
    }

    ZorLongImageEncodeSnapshot snapshot;
    snapshot.bytesPerPixel = bytesPerPixel;
    snapshot.fixedSize = int(fixedSize);
    snapshot.vertical = vertical;
    snapshot.totalLength = rawLength();
    for (const ZorLongImageTile *tile : tiles) {
        if (tile->getImage().isNull()) {
            qWarning() << "[ZorLongImage::startEncodeToFile] Encountered null tile image.";
            return false;
        }
        snapshot.tiles.append({tile->getStartIndex(), tile->getImage()});
    }
    if (snapshot.fixedSize <= 0 || snapshot.totalLength <= 0 || snapshot.tiles.isEmpty()) {
        qWarning() << "[ZorLongImage::startEncodeToFile] No valid image data to encode.";
        return false;
    }

    QMutexLocker locker(&encodeMutex);
    if (encodeThread) {
        qWarning() << "[ZorLongImage::startEncodeToFile] Encode task is already running.";
        return false;
    }
    auto *self = const_cast<ZorLongImage *>(this);
    QPointer<ZorLongImage> guard(self);
    auto *thread = new ZorLongImageFileEncodeThread(std::move(snapshot), path, [guard](int percent) {
        if (ZorLongImage *image = guard.data())
            Q_EMIT image->sigEncodeProgress(percent);
    });
    connect(thread, &QThread::finished, self, [this, thread] { onEncodeFinished(thread); });
    encodeThread = thread;
    thread->start();
    return true;
}

void ZorLongImage::cancelEncodeToFile() const
{
    QMutexLocker locker(&encodeMutex);
    if (encodeThread)
        encodeThread->requestCancel();
}

void ZorLongImage::onEncodeFinished(ZorLongImageFileEncodeThread *thread) const
{
    const bool success = thread->wasSuccessful();
    {
        QMutexLocker locker(&encodeMutex);
        if (encodeThread == thread)
            encodeThread = nullptr;
    }
    thread->deleteLater();
    Q_EMIT const_cast<ZorLongImage *>(this)->sigEncodeFinished(success);
}
