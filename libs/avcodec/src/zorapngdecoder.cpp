#include "zorapngdecoder.h"

#include "zorffmpeg_p.h"
#include "zorimagedecode.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <deque>

using namespace ZorFfmpeg;

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
// A frame the demuxer gives no duration shows for this long.
const int kZeroDelayMs = 100;

struct AnimationControl
{
    QSize canvas;
    bool found = false;
    int frames = 0;
    int plays = 0; // 0 forever
};

// The acTL chunk, when it comes before the first IDAT chunk.
AnimationControl readAnimationControl(const QString &path)
{
    AnimationControl control;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(8) != QByteArray(kPngSignature, 8))
        return control;
    for (;;) {
        const QByteArray header = file.read(8);
        if (header.size() != 8)
            return control;
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4, 4);
        if (type == "IDAT" || type == "IEND")
            return control;
        if (type == "IHDR" && length >= 8) {
            const QByteArray size = file.peek(8);
            if (size.size() == 8)
                control.canvas = QSize(int(qFromBigEndian<quint32>(size.constData()) & 0x7fffffff),
                                       int(qFromBigEndian<quint32>(size.constData() + 4) & 0x7fffffff));
        }
        if (type == "acTL") {
            const QByteArray data = file.read(8);
            if (length != 8 || data.size() != 8)
                return control;
            control.found = true;
            control.frames = int(std::min<quint32>(qFromBigEndian<quint32>(data.constData()), 1u << 20));
            control.plays = int(std::min<quint32>(qFromBigEndian<quint32>(data.constData() + 4), 1u << 20));
            return control;
        }
        if (!file.seek(file.pos() + qint64(length) + 4))
            return control;
    }
}

} // namespace

struct ZorApngDecoder::Private
{
    QString path;
    AnimationControl control;
    InputPtr input;
    int stream = -1;
    CodecContextPtr codec;
    FramePtr frame;
    PacketPtr packet;
    SwsPtr sws;
    std::deque<int64_t> durations;
    int nextIndex = 0;
    bool drained = false;
    QString error;

    bool open();
    bool receive(QImage *image, int *delayMs);
};

bool ZorApngDecoder::Private::open()
{
    if (!librariesLoaded(&error))
        return false;
    quietLog();
    // The apng demuxer whatever the file's name: by its suffix a ".png"
    // would go to the still-image reader.
    // A frame of delay 0 shows for a tenth of a second, as browsers do.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "default_fps", "10", 0);
    AVFormatContext *raw = nullptr;
    int opened = avformat_open_input(&raw, QFile::encodeName(path).constData(), av_find_input_format("apng"), &options);
    av_dict_free(&options);
    if (opened >= 0) {
        input.reset(raw);
        opened = avformat_find_stream_info(raw, nullptr);
    }
    if (opened < 0) {
        error = errorText(opened);
        input.reset();
        return false;
    }
    stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        error = QStringLiteral("no picture stream");
        input.reset();
        return false;
    }
    const AVCodecParameters *parameters = input->streams[stream]->codecpar;
    const AVCodec *decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder) {
        error = QStringLiteral("no decoder for the picture stream");
        input.reset();
        return false;
    }
    codec.reset(avcodec_alloc_context3(decoder));
    int result = codec ? avcodec_parameters_to_context(codec.get(), parameters) : AVERROR(ENOMEM);
    if (result >= 0)
        result = avcodec_open2(codec.get(), decoder, nullptr);
    if (result < 0) {
        error = errorText(result);
        input.reset();
        return false;
    }
    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    durations.clear();
    nextIndex = 0;
    drained = false;
    return frame && packet;
}

bool ZorApngDecoder::Private::receive(QImage *image, int *delayMs)
{
    for (;;) {
        const int got = avcodec_receive_frame(codec.get(), frame.get());
        if (got == 0)
            break;
        if (got != AVERROR(EAGAIN))
            return false;
        if (drained)
            return false;
        const int read = av_read_frame(input.get(), packet.get());
        if (read < 0) {
            drained = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        if (packet->stream_index == stream && avcodec_send_packet(codec.get(), packet.get()) == 0)
            durations.push_back(packet->duration);
        av_packet_unref(packet.get());
    }
    const QSize size(frame->width, frame->height);
    QImage out(size, QImage::Format_ARGB32);
    sws.reset(sws_getCachedContext(sws.release(), size.width(), size.height(), AVPixelFormat(frame->format),
                                   size.width(), size.height(), AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                   nullptr));
    if (!sws || out.isNull()) {
        error = QStringLiteral("cannot convert the frame");
        return false;
    }
    uint8_t *planes[1] = {out.bits()};
    const int strides[1] = {int(out.bytesPerLine())};
    sws_scale(sws.get(), frame->data, frame->linesize, 0, size.height(), planes, strides);
    const AVRational base = input->streams[stream]->time_base;
    // One packet makes one frame: the frame shows for its packet's duration.
    int64_t duration = 0;
    if (!durations.empty()) {
        duration = durations.front();
        durations.pop_front();
    }
    const int ms = duration > 0 ? int(av_rescale_q(duration, base, AVRational{1, 1000})) : 0;
    *delayMs = ms > 0 ? ms : kZeroDelayMs;
    *image = out;
    av_frame_unref(frame.get());
    return true;
}

bool ZorApngDecoder::withinMemoryBudget(const QString &path)
{
    const AnimationControl control = readAnimationControl(path);
    return !control.found || zorAnimationWithinBudget(control.canvas.width(), control.canvas.height(), control.frames);
}

ZorApngDecoder::ZorApngDecoder(const QString &path) : d(std::make_unique<Private>())
{
    d->path = path;
    d->control = readAnimationControl(path);
    if (!d->control.found) {
        d->error = QStringLiteral("not an animated PNG");
        return;
    }
    // Every frame is a whole canvas: a file of a few bytes may name a huge
    // one, or a great many frames of a large one.
    if (!zorAnimationWithinBudget(d->control.canvas.width(), d->control.canvas.height(), d->control.frames)) {
        d->error = QStringLiteral("animation over the memory budget");
        return;
    }
    d->open();
}

ZorApngDecoder::~ZorApngDecoder() = default;

bool ZorApngDecoder::isApng(const QString &path)
{
    return readAnimationControl(path).found;
}

bool ZorApngDecoder::isValid() const
{
    return d->input && d->codec;
}

int ZorApngDecoder::frameCount() const
{
    return d->control.frames;
}

int ZorApngDecoder::loopCount() const
{
    return d->control.plays == 0 ? -1 : d->control.plays - 1;
}

QString ZorApngDecoder::lastError() const
{
    return d->error;
}

bool ZorApngDecoder::readNextFrame(QImage *image, int *delayMs, int *frameIndex)
{
    if (!isValid() || d->nextIndex >= d->control.frames)
        return false;
    if (!d->receive(image, delayMs)) {
        if (d->error.isEmpty())
            d->error = QStringLiteral("frame %1 could not be decoded").arg(d->nextIndex);
        return false;
    }
    *frameIndex = d->nextIndex++;
    return true;
}

void ZorApngDecoder::reset()
{
    d->codec.reset();
    d->input.reset();
    d->sws.reset();
    if (d->control.found)
        d->open();
}
