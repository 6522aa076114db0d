#pragma once

// H.264 encoding of an MP4 export on a worker thread behind a short queue;
// the creating thread offers frames and never waits for the encoder.

#include <QImage>
#include <QMutex>
#include <QQueue>
#include <QSize>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <memory>

class ZorVideoEncoder;

class ZorAsyncH264ExportEncoder : public QThread
{
    Q_OBJECT

public:
    struct Params
    {
        QSize size;
        int pixelFormat = QImage::Format_ARGB32_Premultiplied;
        QString outputPath;
        int fps = 30;
        int quality = 80;
        int queueLimit = 3; // below 1 counts as 1
    };
    // Makes the library encoder on the worker thread; tests inject one.
    using EncoderFactory = std::function<std::unique_ptr<ZorVideoEncoder>(const Params &)>;

    explicit ZorAsyncH264ExportEncoder(const Params &params, EncoderFactory factory = {});
    ~ZorAsyncH264ExportEncoder() override;

    bool isReady() const;
    bool hasFailed() const;
    // False at once when refused (full, failed, finishing); never blocks on the worker.
    bool addFrame(qint64 index, const QImage &image);
    // Encodes what is queued, closes the file, ends the worker.
    bool finish();
    // Drops what is queued and ends the worker.
    void abort();

protected:
    void run() override;

private:
    struct PendingFrame
    {
        qint64 index;
        QImage image;
    };

    Params mParams;
    EncoderFactory mFactory;
    mutable QMutex mMutex;
    QWaitCondition mWorkReady;
    QWaitCondition mStartedCondition;
    QQueue<PendingFrame> mQueue;
    bool mFinishRequested = false;
    bool mAbortRequested = false;
    bool mStarted = false;
    bool mValid = false;
    bool mFailed = false;
};
