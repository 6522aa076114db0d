#pragma once

// A long image kept as an ordered list of row bands (tiles), each an ordinary
// image within a byte budget, so a scrolling capture can reach millions of
// rows. A sideways long image is stored turned 90 degrees clockwise: images
// going in are turned clockwise and slices coming out are turned back, so
// callers always see screen orientation.

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class ZorLongImageTile;
class ZorLongImageFileEncodeThread;

// Byte budget of one tile (128 MiB unless replaced); a long image reads it once.
extern std::atomic<int> PRESET_TILE_MAX_MEMSIZE;
void setZorLongImagePresetTileMaxMemSize(int bytes);

// Largest image toImage assembles in one piece: Qt 5's painting, scaling and
// image writers keep byte counts in int, so a larger image is refused.
extern std::atomic<long long> PRESET_SINGLE_IMAGE_MAX_MEMSIZE;
void setZorLongImageSingleImageMaxMemSize(long long bytes);

class ZorLongImage : public QObject
{
    Q_OBJECT
public:
    struct Params
    {
        int bytesPerPixel = 4;
        // Width of every stored image after turning: the frame width of a
        // vertical long image, the frame height of a sideways one.
        qint64 fixedSize = 0;
        bool vertical = true;
    };

    explicit ZorLongImage(const Params &params);
    ~ZorLongImage() override;

    // Length along the long axis; 0 when empty or out of range.
    qint64 size() const;

    // Places image (screen orientation) so that its first row (first column
    // sideways) lands at startIndex: before the start it grows the head,
    // inside it overwrites, at the end it appends. Refusals are logged and
    // answered false; a refused step after a done head insertion keeps it.
    bool contactImage(const QImage &image, long long startIndex);
    // Drops the first count rows.
    void removeHead(long long count);
    // Keeps the first length rows.
    void removeTail(long long length);
    // Rows start … end - 1 in screen orientation, or a null image.
    QImage toImage(long long start, long long end) const;
    // List position of the tile holding row index, or -1.
    int getTileVecIndex(long long index) const;

    int tileCount() const { return tiles.size(); }
    const ZorLongImageTile *tileAt(int position) const { return tiles.at(position); }
    qint64 getTileMaxHeight() const { return tileMaxHeight; }

    static QImage rotate90Clockwise(const QImage &image);
    static QImage rotate90CounterClockwise(const QImage &image);

    // Streams the image to a PNG or JPEG file on a worker thread; false when
    // refused. The outcome comes through sigEncodeFinished.
    bool startEncodeToFile(const QString &path) const;
    void cancelEncodeToFile() const;

Q_SIGNALS:
    void sigEncodeProgress(int percent);
    void sigEncodeFinished(bool success);

private:
    qint64 rawLength() const;
    void deleteAllTiles();
    void reindexTiles();
    enum class Placed { All, RowsLeft, Failed };
    Placed insertAtHead(QImage &work, long long &index);
    Placed overwriteFrom(QImage &work, long long &index);
    bool appendAt(const QImage &work, long long index);
    bool cutTiles(long long keepFrom, long long keepTo, const char *tag);
    ZorLongImageTile *rebuildTile(const QImage &rows, long long startIndex, const char *tag) const;
    void onEncodeFinished(ZorLongImageFileEncodeThread *thread) const;

    QList<ZorLongImageTile *> tiles;
    int bytesPerPixel = 0;
    qint64 fixedSize = 0;
    bool vertical = true;
    qint64 tileMaxHeight = 0;
    mutable QMutex encodeMutex;
    mutable ZorLongImageFileEncodeThread *encodeThread = nullptr;
};
