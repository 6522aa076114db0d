#pragma once

// Decodes the frames of an animated image ahead of display, on its own
// thread: at most three frames ahead of what the player has taken, every
// signal tagged with the generation the player gave it. WebP goes through
// libwebp's animation decoder, animated PNG through libZorAVCodec's, everything
// else through Qt's image reader. A
// WebP canvas over the cap of pictures from outside (kZorMaxDecodedPixels) is
// refused from its header, before the file is read; a GIF over the
// animation budget from its blocks (ZorGifWithinAnimationBudget), before a
// frame is decoded.

#include <QImage>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <memory>

class AnimatedWebpDecoder
{
public:
    explicit AnimatedWebpDecoder(const QString &path);
    ~AnimatedWebpDecoder();
    AnimatedWebpDecoder(const AnimatedWebpDecoder &) = delete;
    AnimatedWebpDecoder &operator=(const AnimatedWebpDecoder &) = delete;

    bool isValid() const;
    int frameCount() const;
    // -1 forever, 0 one pass, n: n + 1 passes (as QImageReader counts).
    int loopCount() const;
    QString lastError() const;
    // Refused: its frames would take more memory than an animation may.
    bool isOverBudget() const;
    bool readNextFrame(QImage *image, int *delayMs, int *frameIndex);
    void reset();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Which decoder reads an animated picture.
enum class AnimatedKind { ImageReader, Webp, Apng };
AnimatedKind animatedKindOf(const QString &path);
// False for an animation (GIF, WebP, animated PNG) whose frames would take
// more memory than an animation may, with why; true for any other file.
// Such a file makes no pin: the image kind refuses its first frame too.
bool animationWithinBudget(const QString &path, QString *why);

class DynamicImageDecodeThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int kFrameSlots = 3;

    DynamicImageDecodeThread(const QString &path, int startFrame, int totalFrames, int generation,
                             QObject *parent = nullptr);
    ~DynamicImageDecodeThread() override;

    // Ends the thread and waits for it; returns at once when it is not running.
    void stop();
    // The player took one frame: one more may be decoded.
    void releaseFrameSlot();

Q_SIGNALS:
    void sigFrameDecoded(int generation, const QImage &image, int delayMs, int frameIndex);
    void sigDecodingFinished(int generation);
    void sigDecodingFailed(int generation, const QString &message);

protected:
    void run() override;

private:
    // Frames from a decoder of one pass at a time (WebP, APNG).
    template <typename Decoder> void decodeFramewise();
    void decodeWithImageReader();
    // Takes a slot; false when the thread is to end.
    bool takeFrameSlot();

    QString m_path;
    int m_startFrame = 0;
    int m_totalFrames = 0;
    int m_generation = 0;
    QSemaphore m_frameSlots{kFrameSlots};
};
