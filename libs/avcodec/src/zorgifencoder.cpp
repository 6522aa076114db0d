#include "zorvideoencoder.h"

#include "zorffmpeg_p.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <QDebug>

using namespace ZorFfmpeg;

namespace {

struct GraphDeleter { void operator()(AVFilterGraph *g) const { avfilter_graph_free(&g); } };

} // namespace

// Frames pass palettegen (one palette per frame) and paletteuse before the
// GIF encoder, so every frame gets the colours it needs.
struct zorGifEncoder::Private
{
    ZorImageSequenceParams params;
    std::unique_ptr<AVFilterGraph, GraphDeleter> graph;
    AVFilterContext *source = nullptr;
    AVFilterContext *sink = nullptr;
    AVFormatContext *format = nullptr;
    AVStream *stream = nullptr;
    CodecContextPtr codec;
    FramePtr input;
    FramePtr filtered;
    PacketPtr packet;
    bool valid = false;
    bool failed = false;
    bool closed = false;

    bool open(QString *error);
    bool openGraph(QString *error);
    bool openOutput(QString *error);
    bool pull(bool flushing);
    bool encode(AVFrame *frame);
};

bool zorGifEncoder::Private::openGraph(QString *error)
{
    graph.reset(avfilter_graph_alloc());
    const QSize size = params.frameSize;
    const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/%4:pixel_aspect=1/1")
                                .arg(size.width()).arg(size.height()).arg(int(AV_PIX_FMT_BGRA)).arg(qMax(1, params.fps))
                                .toLatin1();
    int rc = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args.constData(), nullptr,
        graph.get());
    if (rc >= 0)
        rc = avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph.get());
    if (rc < 0) {
        *error = errorText(rc);
        return false;
    }
    AVFilterInOut *outputs = avfilter_inout_alloc();
    AVFilterInOut *inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    const char *description = "split[a][b];[a]palettegen=stats_mode=single:reserve_transparent=0[p];"
                              "[b][p]paletteuse=new=1";
    rc = avfilter_graph_parse_ptr(graph.get(), description, &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (rc >= 0)
        rc = avfilter_graph_config(graph.get(), nullptr);
    if (rc < 0) {
        *error = errorText(rc);
        return false;
    }
    return true;
}

bool zorGifEncoder::Private::openOutput(QString *error)
{
    const QByteArray path = QFile::encodeName(params.outputPath);
    int rc = avformat_alloc_output_context2(&format, nullptr, "gif", path.constData());
    if (rc < 0) {
        *error = errorText(rc);
        return false;
    }
    const AVCodec *gif = avcodec_find_encoder(AV_CODEC_ID_GIF);
    stream = avformat_new_stream(format, nullptr);
    codec.reset(avcodec_alloc_context3(gif));
    codec->width = params.frameSize.width();
    codec->height = params.frameSize.height();
    codec->pix_fmt = AV_PIX_FMT_PAL8;
    codec->time_base = AVRational{1, qMax(1, params.fps)};
    rc = avcodec_open2(codec.get(), gif, nullptr);
    if (rc >= 0)
        rc = avcodec_parameters_from_context(stream->codecpar, codec.get());
    stream->time_base = codec->time_base;
    if (rc >= 0)
        rc = avio_open(&format->pb, path.constData(), AVIO_FLAG_WRITE);
    if (rc >= 0)
        rc = avformat_write_header(format, nullptr);
    if (rc < 0) {
        *error = errorText(rc);
        return false;
    }
    return true;
}

bool zorGifEncoder::Private::open(QString *error)
{
    input.reset(av_frame_alloc());
    filtered.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    return openGraph(error) && openOutput(error);
}

bool zorGifEncoder::Private::encode(AVFrame *frame)
{
    if (avcodec_send_frame(codec.get(), frame) < 0)
        return false;
    for (;;) {
        const int rc = avcodec_receive_packet(codec.get(), packet.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet.get()) < 0)
            return false;
    }
}

bool zorGifEncoder::Private::pull(bool)
{
    for (;;) {
        const int rc = av_buffersink_get_frame(sink, filtered.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        const bool ok = encode(filtered.get());
        av_frame_unref(filtered.get());
        if (!ok)
            return false;
    }
}

zorGifEncoder::zorGifEncoder(const ZorImageSequenceParams &params)
    : d(new Private)
{
    d->params = params;
    QString error;
    d->valid = !params.frameSize.isEmpty() && !params.outputPath.isEmpty() && d->open(&error);
    if (!d->valid)
        qWarning() << "[zorGifEncoder::zorGifEncoder] Failed to open encoder:" << error << safePath(params.outputPath);
}

zorGifEncoder::~zorGifEncoder()
{
    close();
    if (d->format) {
        if (d->format->pb)
            avio_closep(&d->format->pb);
        avformat_free_context(d->format);
    }
}

bool zorGifEncoder::isValid() const { return d->valid; }

bool zorGifEncoder::addFrame(quint64 index, const QImage &image)
{
    if (!d->valid || d->failed || d->closed)
        return false;
    const QImage frame = normalisedImage(image, d->params.frameSize).convertToFormat(QImage::Format_ARGB32);
    AVFrame *in = d->input.get();
    av_frame_unref(in);
    in->format = AV_PIX_FMT_BGRA;
    in->width = frame.width();
    in->height = frame.height();
    if (av_frame_get_buffer(in, 0) < 0)
        return false;
    for (int y = 0; y < frame.height(); ++y)
        memcpy(in->data[0] + y * in->linesize[0], frame.constScanLine(y), size_t(frame.width()) * 4);
    in->pts = int64_t(index);
    if (av_buffersrc_add_frame_flags(d->source, in, AV_BUFFERSRC_FLAG_KEEP_REF) < 0 || !d->pull(false)) {
        d->failed = true;
        return false;
    }
    return true;
}

void zorGifEncoder::close()
{
    if (!d->valid || d->closed)
        return;
    d->closed = true;
    bool ok = av_buffersrc_add_frame_flags(d->source, nullptr, 0) >= 0 && d->pull(true);
    ok = d->encode(nullptr) && ok;
    ok = av_write_trailer(d->format) >= 0 && ok;
    if (!ok)
        qWarning() << "[zorGifEncoder::close] The GIF file is incomplete" << safePath(d->params.outputPath);
}
