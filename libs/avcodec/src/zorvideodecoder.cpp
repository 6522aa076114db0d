#include "zorvideodecoder.h"

#include "zorffmpeg_p.h"

#include <QDebug>

#include <algorithm>

using namespace ZorFfmpeg;

namespace {

AVPixelFormat pickVaapi(AVCodecContext *, const AVPixelFormat *formats)
{
    for (const AVPixelFormat *f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == AV_PIX_FMT_VAAPI)
            return *f;
    }
    return formats[0];
}

} // namespace

struct ZorVideoDecoder::Private
{
    InputPtr input;
    int stream = -1;
    CodecContextPtr codec;
    FramePtr frame;
    FramePtr swFrame;
    PacketPtr packet;
    SwsPtr sws;
    BufferPtr hw;
    QVector<int64_t> pts;    // every frame, in presentation order
    QVector<int64_t> keyPts; // keyframes, ascending
    int64_t lastPts = INT64_MIN; // the last frame the decoder gave, INT64_MIN before any
    int lastIndex = -1;
    QImage lastImage;
    bool drained = false;
    int seeks = 0;
    int fps = 0;
    QSize size;
    bool valid = false;

    bool open(const QString &path, const QString &decoderName, const QString &hwDevice);
    bool buildIndex();
    bool seekTo(int64_t keyPts);
    // The next decoded frame (in presentation order); false at the end or on errors.
    bool nextFrame();
    QImage toImage();
    int64_t keyAtOrBefore(int64_t target) const;
};

bool ZorVideoDecoder::Private::open(const QString &path, const QString &decoderName, const QString &hwDevice)
{
    QString error;
    input = openInput(path, &error);
    if (!input) {
        qWarning() << "[ZorVideoDecoder::open] Cannot open" << safePath(path) << error;
        return false;
    }
    const AVCodec *decoder = nullptr;
    stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        qWarning() << "[ZorVideoDecoder::open] No video stream" << safePath(path);
        return false;
    }
    decoder = avcodec_find_decoder_by_name(decoderName.toLatin1().constData());
    if (!decoder)
        decoder = avcodec_find_decoder(input->streams[stream]->codecpar->codec_id);
    if (!decoder || decoder->id != input->streams[stream]->codecpar->codec_id) {
        qWarning() << "[ZorVideoDecoder::open] No decoder for the stream" << decoderName;
        return false;
    }
    codec.reset(avcodec_alloc_context3(decoder));
    if (avcodec_parameters_to_context(codec.get(), input->streams[stream]->codecpar) < 0)
        return false;
    codec->thread_count = 0;
    if (hwDevice == QLatin1String("vaapi")) {
        hw = createVaapiDevice();
        if (hw) {
            codec->hw_device_ctx = av_buffer_ref(hw.get());
            codec->get_format = pickVaapi;
        }
    }
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return false;
    frame.reset(av_frame_alloc());
    swFrame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    size = QSize(codec->width, codec->height);
    const AVRational rate = input->streams[stream]->avg_frame_rate.num > 0 ? input->streams[stream]->avg_frame_rate
                                                                          : input->streams[stream]->r_frame_rate;
    fps = rate.den > 0 ? qRound(av_q2d(rate)) : 0;
    return buildIndex();
}

bool ZorVideoDecoder::Private::buildIndex()
{
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream) {
            const int64_t t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (t != AV_NOPTS_VALUE) {
                pts.append(t);
                if (packet->flags & AV_PKT_FLAG_KEY)
                    keyPts.append(t);
            }
        }
        av_packet_unref(packet.get());
    }
    std::sort(pts.begin(), pts.end());
    std::sort(keyPts.begin(), keyPts.end());
    if (pts.isEmpty() || keyPts.isEmpty())
        return false;
    return seekTo(keyPts.first());
}

bool ZorVideoDecoder::Private::seekTo(int64_t key)
{
    if (av_seek_frame(input.get(), stream, key, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers(codec.get());
    lastPts = INT64_MIN;
    drained = false;
    return true;
}

int64_t ZorVideoDecoder::Private::keyAtOrBefore(int64_t target) const
{
    auto it = std::upper_bound(keyPts.begin(), keyPts.end(), target);
    return it == keyPts.begin() ? keyPts.first() : *(it - 1);
}

bool ZorVideoDecoder::Private::nextFrame()
{
    for (;;) {
        const int rc = avcodec_receive_frame(codec.get(), frame.get());
        if (rc == 0) {
            lastPts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
            return true;
        }
        if (rc != AVERROR(EAGAIN) || drained)
            return false;
        // Feed the decoder one more packet of our stream, or drain it at the end.
        for (;;) {
            if (av_read_frame(input.get(), packet.get()) < 0) {
                avcodec_send_packet(codec.get(), nullptr);
                drained = true;
                break;
            }
            const bool ours = packet->stream_index == stream;
            const int sent = ours ? avcodec_send_packet(codec.get(), packet.get()) : 0;
            av_packet_unref(packet.get());
            if (ours && sent >= 0)
                break;
        }
    }
}

QImage ZorVideoDecoder::Private::toImage()
{
    AVFrame *source = frame.get();
    if (frame->format == AV_PIX_FMT_VAAPI) {
        av_frame_unref(swFrame.get());
        if (av_hwframe_transfer_data(swFrame.get(), frame.get(), 0) < 0)
            return {};
        source = swFrame.get();
    }
    sws.reset(sws_getCachedContext(sws.release(), source->width, source->height, AVPixelFormat(source->format),
        source->width, source->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws)
        return {};
    QImage image(source->width, source->height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    uint8_t *dst[1] = {image.bits()};
    const int dstStride[1] = {int(image.bytesPerLine())};
    sws_scale(sws.get(), source->data, source->linesize, 0, source->height, dst, dstStride);
    return image;
}

ZorVideoDecoder::ZorVideoDecoder(const QString &path, const QString &decoderName, const QString &hwDevice)
    : d(new Private)
{
    d->valid = d->open(path, decoderName, hwDevice);
    if (!d->valid)
        qWarning() << "[ZorVideoDecoder::ZorVideoDecoder] Cannot decode" << safePath(path);
}

ZorVideoDecoder::~ZorVideoDecoder() = default;

bool ZorVideoDecoder::isValid() const { return d->valid; }
QSize ZorVideoDecoder::frameSize() const { return d->size; }
int ZorVideoDecoder::frameRate() const { return d->fps; }
int ZorVideoDecoder::getFrameCount() const { return d->valid ? d->pts.size() : 0; }
int ZorVideoDecoder::seekCount() const { return d->seeks; }

QImage ZorVideoDecoder::decodeFrame(int index)
{
    if (!d->valid || index < 0 || index >= d->pts.size())
        return {};
    if (index == d->lastIndex && !d->lastImage.isNull())
        return d->lastImage;
    const int64_t target = d->pts[index];
    const int64_t key = d->keyAtOrBefore(target);
    // Decoding forward is cheaper unless the target lies behind us or beyond
    // the keyframe interval of the next frame.
    bool seek = false;
    if (d->lastPts == INT64_MIN) {
        seek = key != d->keyPts.first();
    } else if (target <= d->lastPts) {
        seek = true;
    } else {
        const auto next = std::upper_bound(d->pts.begin(), d->pts.end(), d->lastPts);
        seek = next != d->pts.end() && key > d->keyAtOrBefore(*next);
    }
    if (seek) {
        ++d->seeks;
        if (!d->seekTo(key))
            return {};
    }
    while (d->nextFrame()) {
        if (d->lastPts >= target) {
            d->lastIndex = index;
            d->lastImage = d->toImage();
            return d->lastImage;
        }
    }
    return {};
}

void ZorVideoDecoder::close()
{
    d->valid = false;
    d->lastImage = QImage();
    d->sws.reset();
    d->codec.reset();
    d->input.reset();
}

h264Decoder::h264Decoder(const QString &path, const H264DecodeParams &params)
    : ZorVideoDecoder(path, params.decoderName, params.hwDevice)
{
}

H264DecodeParams h264Decoder::PreferH264DecodeParams(bool preferHardware)
{
    H264DecodeParams params;
    if (preferHardware && createVaapiDevice())
        params.hwDevice = QStringLiteral("vaapi");
    return params;
}

bool h264Decoder::isSupported()
{
    return librariesLoaded(nullptr) && avcodec_find_decoder(AV_CODEC_ID_H264) != nullptr;
}

ffv1Decoder::ffv1Decoder(const QString &path)
    : ZorVideoDecoder(path, QStringLiteral("ffv1"), QString())
{
}

bool ffv1Decoder::isSupported()
{
    return librariesLoaded(nullptr) && avcodec_find_decoder(AV_CODEC_ID_FFV1) != nullptr;
}
