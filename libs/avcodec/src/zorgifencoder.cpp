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
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphDeleter>;

// How the colours of a frame spread over 4096 coarse cells (four bits per
// channel), to tell whether a palette made for one frame still suits another.
class ColourSpread
{
public:
    explicit ColourSpread(const QImage &frame)
        : m_cells(4096, 0), m_total(qint64(frame.width()) * frame.height())
    {
        for (int y = 0; y < frame.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb c = row[x];
                ++m_cells[((c >> 12) & 0xf00) | ((c >> 8) & 0xf0) | ((c >> 4) & 0xf)];
            }
        }
    }

    // The share of the pixels that both spreads have in common, 0..1.
    double overlap(const ColourSpread &other) const
    {
        qint64 common = 0;
        for (int i = 0; i < m_cells.size(); ++i)
            common += qMin(m_cells[i], other.m_cells[i]);
        return double(common) / qMax<qint64>(1, qMax(m_total, other.m_total));
    }

    // The share of this frame's pixels in cells the other frame left empty:
    // colours the other's palette was not made for.
    double unseen(const ColourSpread &other) const
    {
        qint64 fresh = 0;
        for (int i = 0; i < m_cells.size(); ++i) {
            if (other.m_cells[i] == 0)
                fresh += m_cells[i];
        }
        return double(fresh) / qMax<qint64>(1, m_total);
    }

private:
    QVector<qint64> m_cells;
    qint64 m_total = 0;
};

// The length of the "GIF89a" header and screen descriptor (with its colour
// table, when it has one) at the start of a packet; -1 when there is none.
int headerLength(const AVPacket *packet)
{
    constexpr int kDescriptor = 13;
    if (packet->size < kDescriptor || memcmp(packet->data, "GIF89a", 6) != 0)
        return -1;
    const uint8_t flags = packet->data[10];
    return kDescriptor + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
}

// Links a graph's "in" (and "palette", when given) sources and "out" sink
// through a filter description.
int linkGraph(AVFilterGraph *graph, const char *description, AVFilterContext *source, AVFilterContext *palette,
              AVFilterContext *sink)
{
    AVFilterInOut *outputs = avfilter_inout_alloc();
    AVFilterInOut *inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source;
    if (palette) {
        outputs->next = avfilter_inout_alloc();
        outputs->next->name = av_strdup("palette");
        outputs->next->filter_ctx = palette;
    }
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    int rc = avfilter_graph_parse_ptr(graph, description, &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (rc >= 0)
        rc = avfilter_graph_config(graph, nullptr);
    return rc;
}

QByteArray sourceArgs(const QSize &size, int pixelFormat, int fps)
{
    return QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/%4:pixel_aspect=1/1")
        .arg(size.width()).arg(size.height()).arg(pixelFormat).arg(qMax(1, fps))
        .toLatin1();
}

} // namespace

// One palette serves a scene: it is made from the scene's first frame and
// kept while later frames hold the same colours, so the GIF encoder stores
// only the rectangle that changed and leaves unchanged pixels transparent.
// A frame whose colours moved away from the palette's starts a new scene.
// Within a scene only the rectangle that changed since the frame before is
// mapped and dithered again; the rest keeps its earlier indexes.
struct zorGifEncoder::Private
{
    ZorImageSequenceParams params;
    GraphPtr paletteGraph; // frame -> palettegen -> palette
    AVFilterContext *paletteSource = nullptr;
    AVFilterContext *paletteSink = nullptr;
    GraphPtr mapGraph; // frame, palette -> paletteuse -> indexed frame
    AVFilterContext *mapSource = nullptr;
    AVFilterContext *mapPalette = nullptr;
    AVFilterContext *mapSink = nullptr;
    std::unique_ptr<ColourSpread> sceneSpread;
    AVFormatContext *format = nullptr;
    AVStream *stream = nullptr;
    CodecContextPtr codec;
    FramePtr input;
    FramePtr palette;
    FramePtr filtered;
    PacketPtr packet;
    int scenes = 0;
    bool dropHeader = false;
    bool valid = false;
    bool failed = false;
    bool closed = false;

    bool open(QString *error);
    bool openPaletteGraph(QString *error);
    bool openOutput(QString *error);
    int openCodec(bool globalPalette);
    bool startScene(AVFrame *frame);
    bool flushScene();
    bool pull();
    bool encode(AVFrame *frame);
};

bool zorGifEncoder::Private::openPaletteGraph(QString *error)
{
    quietLog();
    paletteGraph.reset(avfilter_graph_alloc());
    const QByteArray args = sourceArgs(params.frameSize, AV_PIX_FMT_BGRA, params.fps);
    int rc = avfilter_graph_create_filter(&paletteSource, avfilter_get_by_name("buffer"), "in", args.constData(),
        nullptr, paletteGraph.get());
    if (rc >= 0)
        rc = avfilter_graph_create_filter(&paletteSink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
            paletteGraph.get());
    // One entry stays transparent: the encoder marks unchanged pixels with it.
    if (rc >= 0)
        rc = linkGraph(paletteGraph.get(), "palettegen=stats_mode=single:reserve_transparent=1", paletteSource,
            nullptr, paletteSink);
    if (rc < 0) {
        *error = errorText(rc);
        return false;
    }
    return true;
}

// A new palette from frame, and a mapping graph that uses it until the next
// scene; the frames of the scene before are encoded first.
bool zorGifEncoder::Private::startScene(AVFrame *frame)
{
    if (!flushScene())
        return false;
    // The encoder compares each palette with the one it started with and
    // crops only frames of that palette: a new scene gets a new encoder.
    if (scenes++ > 0 && (!encode(nullptr) || openCodec(false) < 0))
        return false;
    av_frame_unref(palette.get());
    if (av_buffersrc_add_frame_flags(paletteSource, frame, AV_BUFFERSRC_FLAG_KEEP_REF) < 0
        || av_buffersink_get_frame(paletteSink, palette.get()) < 0)
        return false;
    mapGraph.reset(avfilter_graph_alloc());
    const QByteArray args = sourceArgs(params.frameSize, AV_PIX_FMT_BGRA, params.fps);
    const QByteArray paletteArgs = sourceArgs(QSize(palette->width, palette->height), palette->format, params.fps);
    int rc = avfilter_graph_create_filter(&mapSource, avfilter_get_by_name("buffer"), "in", args.constData(), nullptr,
        mapGraph.get());
    if (rc >= 0)
        rc = avfilter_graph_create_filter(&mapPalette, avfilter_get_by_name("buffer"), "palette",
            paletteArgs.constData(), nullptr, mapGraph.get());
    if (rc >= 0)
        rc = avfilter_graph_create_filter(&mapSink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
            mapGraph.get());
    if (rc >= 0)
        rc = linkGraph(mapGraph.get(), "[in][palette]paletteuse=diff_mode=rectangle", mapSource, mapPalette, mapSink);
    // The palette's only frame, then its end: it holds for the whole scene.
    palette->pts = frame->pts;
    if (rc >= 0)
        rc = av_buffersrc_add_frame_flags(mapPalette, palette.get(), AV_BUFFERSRC_FLAG_KEEP_REF);
    if (rc >= 0)
        rc = av_buffersrc_add_frame_flags(mapPalette, nullptr, 0);
    return rc >= 0;
}

// Ends the mapping graph of the current scene and encodes what it holds.
bool zorGifEncoder::Private::flushScene()
{
    if (!mapGraph)
        return true;
    const bool ok = av_buffersrc_add_frame_flags(mapSource, nullptr, 0) >= 0 && pull();
    mapGraph.reset();
    mapSource = mapPalette = mapSink = nullptr;
    return ok;
}

// The first scene's palette becomes the file's global one; later scenes
// carry theirs in every frame, since a frame without its own palette is
// shown with the global one.
int zorGifEncoder::Private::openCodec(bool globalPalette)
{
    const AVCodec *gif = avcodec_find_encoder(AV_CODEC_ID_GIF);
    codec.reset(avcodec_alloc_context3(gif));
    codec->width = params.frameSize.width();
    codec->height = params.frameSize.height();
    codec->pix_fmt = AV_PIX_FMT_PAL8;
    codec->time_base = AVRational{1, qMax(1, params.fps)};
    av_opt_set_int(codec->priv_data, "global_palette", globalPalette ? 1 : 0, 0);
    // With palettes of their own FFmpeg's encoder shrinks each frame's
    // table and remaps its pixels, but still marks unchanged pixels by
    // comparing them with the unshrunk frame before and with the unshrunk
    // transparent index: colours go wrong and indexes fall outside the
    // table. Such scenes store only the changed rectangle, without
    // transparency inside it.
    if (!globalPalette)
        av_opt_set(codec->priv_data, "gifflags", "offsetting", 0);
    // Every encoder starts its first packet with a file header; only the
    // first encoder's stays.
    dropHeader = !globalPalette;
    return avcodec_open2(codec.get(), gif, nullptr);
}

bool zorGifEncoder::Private::openOutput(QString *error)
{
    quietLog();
    const QByteArray path = QFile::encodeName(params.outputPath);
    int rc = avformat_alloc_output_context2(&format, nullptr, "gif", path.constData());
    if (rc < 0) {
        *error = errorText(rc);
        return false;
    }
    stream = avformat_new_stream(format, nullptr);
    rc = openCodec(true);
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
    if (!librariesLoaded(error))
        return false;
    input.reset(av_frame_alloc());
    palette.reset(av_frame_alloc());
    filtered.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    return openPaletteGraph(error) && openOutput(error);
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
        if (dropHeader) {
            dropHeader = false;
            const int length = headerLength(packet.get());
            if (length < 0 || length >= packet->size)
                return false;
            packet->data += length;
            packet->size -= length;
        }
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet.get()) < 0)
            return false;
    }
}

bool zorGifEncoder::Private::pull()
{
    for (;;) {
        const int rc = av_buffersink_get_frame(mapSink, filtered.get());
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
    // A palette stays while the frame keeps nearly all of its scene's
    // colours: typing or a moving cursor keeps it, a window of other colours
    // or a fade replaces it.
    auto spread = std::make_unique<ColourSpread>(frame);
    const bool sameScene = d->sceneSpread && spread->overlap(*d->sceneSpread) > 0.97
                           && spread->unseen(*d->sceneSpread) < 0.005;
    if (!sameScene) {
        d->sceneSpread = std::move(spread);
        if (!d->startScene(in)) {
            d->failed = true;
            return false;
        }
    }
    if (av_buffersrc_add_frame_flags(d->mapSource, in, AV_BUFFERSRC_FLAG_KEEP_REF) < 0 || !d->pull()) {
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
    bool ok = !d->failed && d->flushScene();
    ok = d->encode(nullptr) && ok;
    ok = av_write_trailer(d->format) >= 0 && ok;
    if (!ok)
        qWarning() << "[zorGifEncoder::close] The GIF file is incomplete" << safePath(d->params.outputPath);
}
