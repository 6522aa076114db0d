#pragma once

// Video and image-sequence encoders. Each takes QImage frames in the order
// of their index and completes its file in close() (also run by the
// destructor). Frames of another size are scaled to the encoder's size.

#include "zoravcodec_export.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// The interface every encoder shares, so callers can swap formats.
class ZORAVCODEC_EXPORT ZorVideoEncoder
{
public:
    virtual ~ZorVideoEncoder();
    virtual bool isValid() const = 0;
    virtual bool isUsingHardwareAcceleration() const { return false; }
    // True when the frame was encoded (or written, for image sequences).
    virtual bool addFrame(quint64 index, const QImage &image) = 0;
    virtual void close() = 0;
};

// H.264 in MP4: libx264, or VAAPI's h264_vaapi when asked for and a render
// node answers.
class ZORAVCODEC_EXPORT h264Encoder : public ZorVideoEncoder
{
public:
    struct Params
    {
        bool hardwareAcceleration = false;
        QSize frameSize;
        int imageFormat = QImage::Format_ARGB32_Premultiplied;
        QString outputPath;
        int fps = 30;
        int quality = 80; // 0..100
        bool fragmented = false; // frag_keyframe+empty_moov: a cut file stays repairable
    };

    explicit h264Encoder(const Params &params);
    ~h264Encoder() override;
    bool isValid() const override;
    bool isUsingHardwareAcceleration() const override;
    bool addFrame(quint64 index, const QImage &image) override;
    void close() override;
    // The size written to the file: odd sizes are padded to even.
    QSize encodedSize() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Lossless FFV1 in Matroska, the multi-track recorder's screen track.
class ZORAVCODEC_EXPORT ffv1Encoder : public ZorVideoEncoder
{
public:
    struct Params
    {
        QSize frameSize;
        QString outputPath;
        int fps = 30;
    };

    explicit ffv1Encoder(const Params &params);
    ~ffv1Encoder() override;
    bool isValid() const override;
    bool addFrame(quint64 index, const QImage &image) override;
    void close() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The parameters of the animated and sequence exports.
struct ZorImageSequenceParams
{
    QSize frameSize;
    QString outputPath;
    int fps = 10;
    int quality = 80; // 0..100
    QString options; // reserved, empty
};

// Animated GIF: a palette per scene, and per frame only the pixels that
// changed.
class ZORAVCODEC_EXPORT zorGifEncoder : public ZorVideoEncoder
{
public:
    explicit zorGifEncoder(const ZorImageSequenceParams &params);
    ~zorGifEncoder() override;
    bool isValid() const override;
    bool addFrame(quint64 index, const QImage &image) override;
    void close() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Animated WebP (lossy below quality 100, lossless at 100).
class ZORAVCODEC_EXPORT webpEncoder : public ZorVideoEncoder
{
public:
    explicit webpEncoder(const ZorImageSequenceParams &params);
    ~webpEncoder() override;
    bool isValid() const override;
    bool addFrame(quint64 index, const QImage &image) override;
    void close() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Numbered PNG files: "<path without .png>_000001.png", counted from 1.
class ZORAVCODEC_EXPORT pngEncoder : public ZorVideoEncoder
{
public:
    explicit pngEncoder(const ZorImageSequenceParams &params);
    ~pngEncoder() override;
    bool isValid() const override;
    bool addFrame(quint64 index, const QImage &image) override;
    void close() override;
    static QString framePath(const QString &outputPath, int number);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
