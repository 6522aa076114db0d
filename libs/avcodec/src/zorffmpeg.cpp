#include "zorffmpeg_p.h"

#include "zorffmpeglibraries.h"

extern "C" {
#include <libavutil/hwcontext.h>
}

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace ZorFfmpeg {

namespace {
// The longest fragment of a fragmented file.
constexpr int64_t kMaxFragmentMicroseconds = 1000000;
} // namespace

// The codecs' own chatter stays out of the program's log; errors still show.
// Set where the codecs are first opened rather than as this library loads:
// FFmpeg's libraries are loaded on their first use, and a call made while
// this library loads would load them with the program's start.
void quietLog()
{
    // A missing FFmpeg is reported by the caller's own open, not ended here.
    if (!ZorFfmpegLibraries::load())
        return;
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)quiet;
}

QString errorText(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

QString safePath(const QString &path)
{
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex().left(8);
    return QStringLiteral("pathHash=%1 suffix=%2").arg(QString::fromLatin1(hash), QFileInfo(path).suffix());
}

bool librariesLoaded(QString *error)
{
    QString library;
    QString message;
    if (ZorFfmpegLibraries::load(&library, &message))
        return true;
    if (error)
        *error = QStringLiteral("FFmpeg (%1) could not be loaded: %2").arg(library, message);
    return false;
}

InputPtr openInput(const QString &path, QString *error)
{
    if (!librariesLoaded(error))
        return nullptr;
    quietLog();
    AVFormatContext *raw = nullptr;
    int rc = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr);
    if (rc < 0) {
        if (error)
            *error = errorText(rc);
        return nullptr;
    }
    InputPtr input(raw);
    rc = avformat_find_stream_info(raw, nullptr);
    if (rc < 0) {
        if (error)
            *error = errorText(rc);
        return nullptr;
    }
    return input;
}

BufferPtr createVaapiDevice()
{
    const QStringList nodes = QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System);
    if (nodes.isEmpty() || !librariesLoaded(nullptr))
        return nullptr;
    AVBufferRef *device = nullptr;
    const QByteArray node = QFile::encodeName(QStringLiteral("/dev/dri/") + nodes.first());
    if (av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, node.constData(), nullptr, 0) < 0)
        return nullptr;
    return BufferPtr(device);
}

QImage normalisedImage(const QImage &image, const QSize &size)
{
    const bool direct = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
        || image.format() == QImage::Format_RGB32;
    if (image.size() == size && direct)
        return image;
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter painter(&out);
    if (image.size() == size || image.width() > size.width() || image.height() > size.height()) {
        if (image.size() == size)
            painter.drawImage(0, 0, image);
        else
            painter.drawImage(QRect(QPoint(0, 0), size), image);
    } else {
        // Smaller (for example an odd size padded to even): kept, not stretched.
        painter.drawImage(0, 0, image);
    }
    return out;
}

int crfForQuality(int quality)
{
    return qRound(35.0 - qBound(0, quality, 100) * 0.17);
}

VideoWriter::~VideoWriter()
{
    finish();
}

bool VideoWriter::open(const Config &config, QString *error)
{
    mConfig = config;
    auto failWith = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!librariesLoaded(error))
        return false;
    quietLog();
    const AVCodec *codec = avcodec_find_encoder_by_name(config.codec);
    if (!codec)
        return failWith(QStringLiteral("encoder %1 not available").arg(QString::fromLatin1(config.codec)));
    if (config.vaapi) {
        mHw = createVaapiDevice();
        if (!mHw)
            return failWith(QStringLiteral("no VAAPI device"));
    }
    const QByteArray path = QFile::encodeName(config.path);
    int rc = avformat_alloc_output_context2(&mFormat, nullptr, config.muxer, path.constData());
    if (rc < 0 || !mFormat)
        return failWith(errorText(rc));
    mStream = avformat_new_stream(mFormat, nullptr);
    mCodec.reset(avcodec_alloc_context3(codec));
    if (!mStream || !mCodec)
        return failWith(QStringLiteral("out of memory"));
    AVCodecContext *c = mCodec.get();
    c->width = config.encodedSize.width();
    c->height = config.encodedSize.height();
    c->time_base = AVRational{1, qMax(1, config.fps)};
    c->framerate = AVRational{qMax(1, config.fps), 1};
    c->pix_fmt = config.vaapi ? AV_PIX_FMT_VAAPI : config.pixelFormat;
    c->gop_size = config.gop;
    if (config.minKeyInterval > 0)
        c->keyint_min = config.minKeyInterval;
    if (config.threads > 0)
        c->thread_count = config.threads;
    if (mFormat->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary *codecOptions = nullptr;
    if (qstrcmp(config.codec, "libx264") == 0) {
        av_dict_set(&codecOptions, "preset", "veryfast", 0);
        if (config.bitRateKbps > 0)
            c->bit_rate = int64_t(config.bitRateKbps) * 1000;
        else
            av_dict_set_int(&codecOptions, "crf", config.crf, 0);
    } else if (qstrcmp(config.codec, "ffv1") == 0) {
        c->level = 3;
        av_dict_set(&codecOptions, "slices", "4", 0);
        av_dict_set(&codecOptions, "slicecrc", "1", 0);
    } else if (config.vaapi) {
        av_dict_set_int(&codecOptions, "qp", config.crf, 0);
        AVBufferRef *frames = av_hwframe_ctx_alloc(mHw.get());
        if (!frames)
            return failWith(QStringLiteral("no VAAPI frames"));
        auto *fc = reinterpret_cast<AVHWFramesContext *>(frames->data);
        fc->format = AV_PIX_FMT_VAAPI;
        fc->sw_format = AV_PIX_FMT_NV12;
        fc->width = c->width;
        fc->height = c->height;
        fc->initial_pool_size = 8;
        rc = av_hwframe_ctx_init(frames);
        if (rc < 0) {
            av_buffer_unref(&frames);
            return failWith(errorText(rc));
        }
        c->hw_frames_ctx = frames;
    }
    rc = avcodec_open2(c, codec, &codecOptions);
    av_dict_free(&codecOptions);
    if (rc < 0)
        return failWith(errorText(rc));
    rc = avcodec_parameters_from_context(mStream->codecpar, c);
    if (rc < 0)
        return failWith(errorText(rc));
    mStream->time_base = c->time_base;
    mStream->avg_frame_rate = c->framerate;
    rc = avio_open(&mFormat->pb, path.constData(), AVIO_FLAG_WRITE);
    if (rc < 0)
        return failWith(errorText(rc));
    AVDictionary *muxOptions = nullptr;
    if (config.fragmented) {
        av_dict_set(&muxOptions, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        // A fragment at most a second long, also between keyframes far apart
        // (the screen recorder's are four seconds): a recording killed in its
        // first seconds keeps what it recorded.
        av_dict_set_int(&muxOptions, "frag_duration", kMaxFragmentMicroseconds, 0);
        // Each finished fragment goes to the file at once, so a recording cut
        // short by a crash keeps everything up to its last keyframe.
        av_dict_set(&muxOptions, "flush_packets", "1", 0);
    }
    if (qstrcmp(config.muxer, "matroska") == 0) {
        // A cluster closes after a second and goes to the file at once: the
        // recording's lossless screen track holds its frames on disk while
        // it records, so a kill in its first seconds leaves them.
        av_dict_set_int(&muxOptions, "cluster_time_limit", kMaxFragmentMicroseconds / 1000, 0);
        av_dict_set(&muxOptions, "flush_packets", "1", 0);
    }
    rc = avformat_write_header(mFormat, &muxOptions);
    av_dict_free(&muxOptions);
    if (rc < 0)
        return failWith(errorText(rc));
    mFrame.reset(av_frame_alloc());
    mPacket.reset(av_packet_alloc());
    const AVPixelFormat swFormat = config.vaapi ? AV_PIX_FMT_NV12 : config.pixelFormat;
    mFrame->format = swFormat;
    mFrame->width = c->width;
    mFrame->height = c->height;
    rc = av_frame_get_buffer(mFrame.get(), 0);
    if (rc < 0)
        return failWith(errorText(rc));
    mSws.reset(sws_getContext(c->width, c->height, AV_PIX_FMT_BGRA, c->width, c->height, swFormat, SWS_BILINEAR,
        nullptr, nullptr, nullptr));
    if (!mSws)
        return failWith(QStringLiteral("no pixel converter"));
    if (config.vaapi)
        mHwFrame.reset(av_frame_alloc());
    mOpen = true;
    return true;
}

const QList<const char *> &VideoWriter::hardwareH264Encoders()
{
    static const QList<const char *> encoders{"h264_vaapi", "h264_nvenc", "h264_qsv", "h264_v4l2m2m"};
    return encoders;
}

std::unique_ptr<VideoWriter> VideoWriter::openH264(const Config &config, bool hardware, QString *error)
{
    auto writer = std::make_unique<VideoWriter>();
    if (hardware) {
        // Each in turn; the first that opens encodes. VAAPI takes frames of
        // its own device, the others NV12 pictures.
        for (const char *name : hardwareH264Encoders()) {
            Config tried = config;
            tried.codec = name;
            tried.vaapi = qstrcmp(name, "h264_vaapi") == 0;
            tried.pixelFormat = AV_PIX_FMT_NV12;
            if (writer->open(tried, error)) {
                writer->mHardware = true;
                qInfo() << "[VideoWriter::openH264] Hardware encoder" << name;
                return writer;
            }
            qInfo() << "[VideoWriter::openH264] Hardware encoder" << name << "unavailable:" << *error;
            writer = std::make_unique<VideoWriter>();
        }
        qInfo() << "[VideoWriter::openH264] No hardware encoder opens, using software";
    }
    writer->open(config, error);
    return writer;
}

bool VideoWriter::writeImage(const QImage &image, int64_t pts)
{
    if (!mOpen || mFailed || mFinished)
        return false;
    const QImage frame = normalisedImage(image, mConfig.encodedSize);
    if (av_frame_make_writable(mFrame.get()) < 0)
        return false;
    const uint8_t *src[1] = {frame.constBits()};
    const int srcStride[1] = {int(frame.bytesPerLine())};
    sws_scale(mSws.get(), src, srcStride, 0, frame.height(), mFrame->data, mFrame->linesize);
    mFrame->pts = pts;
    AVFrame *toEncode = mFrame.get();
    if (mHwFrame) {
        av_frame_unref(mHwFrame.get());
        if (av_hwframe_get_buffer(mCodec->hw_frames_ctx, mHwFrame.get(), 0) < 0
            || av_hwframe_transfer_data(mHwFrame.get(), mFrame.get(), 0) < 0)
            return false;
        mHwFrame->pts = pts;
        toEncode = mHwFrame.get();
    }
    if (!encode(toEncode)) {
        mFailed = true;
        return false;
    }
    return true;
}

bool encodeAndWrite(AVCodecContext *codec, AVPacket *packet, AVStream *stream, AVFormatContext *format,
                    AVFrame *frame)
{
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    for (;;) {
        const int rc = avcodec_receive_packet(codec, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet) < 0)
            return false;
    }
}

bool VideoWriter::encode(AVFrame *frame)
{
    return encodeAndWrite(mCodec.get(), mPacket.get(), mStream, mFormat, frame);
}

bool VideoWriter::finish()
{
    if (mFinished)
        return !mFailed;
    mFinished = true;
    bool ok = !mFailed;
    if (mOpen) {
        ok = encode(nullptr) && ok;
        ok = av_write_trailer(mFormat) >= 0 && ok;
    }
    if (mFormat) {
        if (mFormat->pb)
            ok = avio_closep(&mFormat->pb) >= 0 && ok;
        avformat_free_context(mFormat);
        mFormat = nullptr;
    }
    mCodec.reset();
    mOpen = false;
    return ok && !mFailed;
}

} // namespace ZorFfmpeg
