#pragma once

// Frame-accurate decoders of the recorded screen video. Opening builds an
// index of the stream's packets (no decoding), which gives the frame count;
// decodeFrame(k) decodes forward from the last frame and seeks only to go
// back or to skip more than one keyframe interval.

#include "zoravcodec_export.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class ZORAVCODEC_EXPORT ZorVideoDecoder
{
public:
    virtual ~ZorVideoDecoder();
    bool isValid() const;
    // Frame k in presentation order, ARGB32; null when it cannot be decoded.
    QImage decodeFrame(int index);
    QSize frameSize() const;
    int frameRate() const;
    int getFrameCount() const;
    void close();
    // How many times decodeFrame had to seek (tests and benchmarks).
    int seekCount() const;

protected:
    ZorVideoDecoder(const QString &path, const QString &decoderName, const QString &hwDevice);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

struct H264DecodeParams
{
    QString decoderName = QStringLiteral("h264"); // "h264" is software decoding
    QString hwDevice; // empty: none; "vaapi": hardware-accelerated decoding
};

class ZORAVCODEC_EXPORT h264Decoder : public ZorVideoDecoder
{
public:
    h264Decoder(const QString &path, const H264DecodeParams &params);
    // VAAPI when preferred and a render node exists, else software.
    static H264DecodeParams PreferH264DecodeParams(bool preferHardware);
    static bool isSupported();
};

class ZORAVCODEC_EXPORT ffv1Decoder : public ZorVideoDecoder
{
public:
    explicit ffv1Decoder(const QString &path);
    static bool isSupported();
};
