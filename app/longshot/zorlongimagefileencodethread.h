#pragma once

// Writes a long image to PNG or JPEG row by row on its own thread, straight
// from the tiles' images, so the whole picture never exists in one piece.

#include <QImage>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <functional>

// What an encoding works on: shallow copies of the tile images, so later
// writes to the live tiles detach them instead of racing the encoder.
struct ZorLongImageEncodeSnapshot
{
    struct Entry
    {
        qint64 startIndex = 0;
        QImage image; // stored orientation
    };
    QVector<Entry> tiles;
    int bytesPerPixel = 0;
    int fixedSize = 0;
    qint64 totalLength = 0;
    bool vertical = true;
};

class ZorLongImageFileEncodeThread : public QThread
{
    Q_OBJECT
public:
    ZorLongImageFileEncodeThread(ZorLongImageEncodeSnapshot snapshot, const QString &filePath,
                                 std::function<void(int)> progressCallback);

    static bool isSupportedSuffix(const QString &lowerSuffix);

    // Safe from any thread; the run stops before its next row.
    void requestCancel() { cancelRequested = true; }
    bool wasSuccessful() const { return successful; }

    int getOutputWidth() const;
    int getOutputHeight() const;

protected:
    void run() override;

private:
    bool encode();
    bool validateSnapshot() const;
    bool prepareTileImages(QImage::Format format);
    bool buildHorizontalScanline(int row, unsigned char *buffer, int bytesPerPixel, const char *context) const;
    bool encodePng();
    bool encodeJpeg();
    bool reportProgress(long long done, long long total);
    qint64 outputLength() const;

    friend struct ZorLongImageRowWriter;

    ZorLongImageEncodeSnapshot snapshot;
    QString filePath;
    std::function<void(int)> progressCallback;
    std::atomic<bool> cancelRequested{false};
    bool successful = false;
    int lastReportedProgress = -1;
};
