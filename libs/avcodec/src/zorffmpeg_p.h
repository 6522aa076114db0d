#pragma once

// FFmpeg plumbing shared by the encoders and decoders; FFmpeg's types stay
// inside the library.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QFile>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>

namespace ZorFfmpeg {

struct CodecContextDeleter { void operator()(AVCodecContext *c) const { avcodec_free_context(&c); } };
struct FrameDeleter { void operator()(AVFrame *f) const { av_frame_free(&f); } };
struct PacketDeleter { void operator()(AVPacket *p) const { av_packet_free(&p); } };
struct SwsDeleter { void operator()(SwsContext *s) const { sws_freeContext(s); } };
struct InputDeleter { void operator()(AVFormatContext *f) const { avformat_close_input(&f); } };
struct BufferDeleter { void operator()(AVBufferRef *b) const { av_buffer_unref(&b); } };

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;
using BufferPtr = std::unique_ptr<AVBufferRef, BufferDeleter>;

// The codecs log errors only; called before a file or codec is opened.
void quietLog();
QString errorText(int code);
// A hash and suffix of a path, never the path itself.
QString safePath(const QString &path);
// Loads FFmpeg's libraries; false with an error text when one cannot be
// loaded. Every way into FFmpeg asks first.
bool librariesLoaded(QString *error);
// Opens a file for reading; null with an error text on failure.
InputPtr openInput(const QString &path, QString *error);
// A VAAPI device on the first render node, or null (no node, no driver).
BufferPtr createVaapiDevice();
// The image in ARGB32 (premultiplied or not, as the frame was given) at size.
QImage normalisedImage(const QImage &image, const QSize &size);
// x264's constant rate factor for a quality of 0..100.
int crfForQuality(int quality);

// Sends one frame (nullptr flushes) and writes every packet the encoder has
// ready into the stream of the output, in the stream's time base.
bool encodeAndWrite(AVCodecContext *codec, AVPacket *packet, AVStream *stream, AVFormatContext *format,
                    AVFrame *frame);

// One video stream muxed into a file. Frames are converted from ARGB32
// images to the codec's pixel format.
class VideoWriter
{
public:
    struct Config
    {
        QString path;
        const char *muxer = "mp4";
        const char *codec = "libx264";
        QSize size;          // the image size
        QSize encodedSize;   // may be padded
        int fps = 30;
        AVPixelFormat pixelFormat = AV_PIX_FMT_YUV420P;
        int crf = 23;
        int gop = 250;
        int minKeyInterval = 0;
        int threads = 0;
        int bitRateKbps = 0;
        bool fragmented = false;
        bool vaapi = false;
    };

    VideoWriter() = default;
    ~VideoWriter();
    VideoWriter(const VideoWriter &) = delete;
    VideoWriter &operator=(const VideoWriter &) = delete;

    bool open(const Config &config, QString *error);
    // The hardware H.264 encoders, in the order they are tried.
    static const QList<const char *> &hardwareH264Encoders();
    // H.264 through the first hardware encoder that opens when asked for,
    // else libx264; a writer that is not open when none works.
    static std::unique_ptr<VideoWriter> openH264(const Config &config, bool hardware, QString *error);
    bool isOpen() const { return mOpen; }
    bool writeImage(const QImage &image, int64_t pts);
    // Flushes the encoder and writes the trailer; false when anything failed.
    bool finish();
    bool usesHardware() const { return mHardware; }

private:
    bool encode(AVFrame *frame);

    Config mConfig;
    bool mHardware = false;
    AVFormatContext *mFormat = nullptr;
    AVStream *mStream = nullptr;
    CodecContextPtr mCodec;
    FramePtr mFrame;
    FramePtr mHwFrame;
    PacketPtr mPacket;
    SwsPtr mSws;
    BufferPtr mHw;
    bool mOpen = false;
    bool mFailed = false;
    bool mFinished = false;
};

} // namespace ZorFfmpeg
