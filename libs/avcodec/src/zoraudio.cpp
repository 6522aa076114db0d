#include "zoraudio_p.h"
#include "zoraudiotracks.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <QDebug>

#include <cmath>

namespace ZorFfmpeg {

namespace {

struct SwrDeleter { void operator()(SwrContext *s) const { swr_free(&s); } };

void appendConverted(SwrContext *swr, const uint8_t **in, int inFrames, int channels, QVector<float> *samples)
{
    const int capacity = swr_get_out_samples(swr, inFrames);
    if (capacity <= 0)
        return;
    const int offset = samples->size();
    samples->resize(offset + capacity * channels);
    uint8_t *out[1] = {reinterpret_cast<uint8_t *>(samples->data() + offset)};
    const int got = swr_convert(swr, out, capacity, in, inFrames);
    samples->resize(offset + qMax(0, got) * channels);
}

} // namespace

bool decodeAudio(const QString &path, int *sampleRate, int *channels, QVector<float> *samples, QString *error)
{
    InputPtr input = openInput(path, error);
    if (!input)
        return false;
    const AVCodec *decoder = nullptr;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) {
        *error = QStringLiteral("no audio stream");
        return false;
    }
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    if (avcodec_parameters_to_context(codec.get(), input->streams[stream]->codecpar) < 0
        || avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        *error = QStringLiteral("cannot open the audio decoder");
        return false;
    }
    AVChannelLayout inLayout;
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, codec->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&inLayout, &codec->ch_layout);
    if (*sampleRate <= 0)
        *sampleRate = codec->sample_rate;
    if (*channels <= 0)
        *channels = qBound(1, inLayout.nb_channels, 2);
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, *channels);
    SwrContext *rawSwr = nullptr;
    int rc = swr_alloc_set_opts2(&rawSwr, &outLayout, AV_SAMPLE_FMT_FLT, *sampleRate, &inLayout, codec->sample_fmt,
        codec->sample_rate, 0, nullptr);
    std::unique_ptr<SwrContext, SwrDeleter> swr(rawSwr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || swr_init(swr.get()) < 0) {
        *error = QStringLiteral("cannot resample the audio");
        return false;
    }
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    samples->clear();
    auto drain = [&]() {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            appendConverted(swr.get(), const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples, *channels,
                samples);
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(codec.get(), packet.get()) >= 0)
            drain();
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(codec.get(), nullptr);
    drain();
    appendConverted(swr.get(), nullptr, 0, *channels, samples);
    return true;
}

bool AudioStreamWriter::open(AVFormatContext *format, const char *codecName, int sampleRate, int channels,
    int bitRate, QString *error)
{
    quietLog();
    mFormat = format;
    mRate = sampleRate;
    mChannels = channels;
    const AVCodec *encoder = avcodec_find_encoder_by_name(codecName);
    if (!encoder) {
        *error = QStringLiteral("no %1 encoder").arg(QString::fromLatin1(codecName));
        return false;
    }
    mStream = avformat_new_stream(format, nullptr);
    mCodec.reset(avcodec_alloc_context3(encoder));
    AVCodecContext *c = mCodec.get();
    c->sample_rate = sampleRate;
    av_channel_layout_default(&c->ch_layout, channels);
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->bit_rate = bitRate;
    c->time_base = AVRational{1, sampleRate};
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(c, encoder, nullptr);
    if (rc >= 0)
        rc = avcodec_parameters_from_context(mStream->codecpar, c);
    if (rc < 0) {
        *error = errorText(rc);
        return false;
    }
    mStream->time_base = c->time_base;
    mPacket.reset(av_packet_alloc());
    mFrame.reset(av_frame_alloc());
    return true;
}

bool AudioStreamWriter::write(const float *interleaved, int frames)
{
    mBuffer.append(QVector<float>(interleaved, interleaved + qsizetype(frames) * mChannels));
    return encodeBuffered(false);
}

bool AudioStreamWriter::flush()
{
    return encodeBuffered(true) && send(nullptr);
}

bool AudioStreamWriter::encodeBuffered(bool final)
{
    const int frameSize = mCodec->frame_size > 0 ? mCodec->frame_size : 1024;
    int offset = 0;
    const int available = mBuffer.size() / mChannels;
    while (available - offset >= frameSize || (final && available - offset > 0)) {
        const int count = qMin(frameSize, available - offset);
        AVFrame *frame = mFrame.get();
        av_frame_unref(frame);
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->nb_samples = frameSize;
        frame->sample_rate = mRate;
        av_channel_layout_copy(&frame->ch_layout, &mCodec->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0)
            return false;
        for (int ch = 0; ch < mChannels; ++ch) {
            float *plane = reinterpret_cast<float *>(frame->data[ch]);
            for (int i = 0; i < frameSize; ++i)
                plane[i] = i < count ? mBuffer[(offset + i) * mChannels + ch] : 0.0f;
        }
        frame->pts = mPts;
        mPts += count;
        offset += count;
        if (!send(frame))
            return false;
    }
    mBuffer.remove(0, offset * mChannels);
    return true;
}

bool AudioStreamWriter::send(AVFrame *frame)
{
    return encodeAndWrite(mCodec.get(), mPacket.get(), mStream, mFormat, frame);
}

} // namespace ZorFfmpeg

float ZorSoftLimit(float x)
{
    constexpr float threshold = 0.95f;
    constexpr float knee = 0.05f;
    if (x > threshold)
        return threshold + knee * std::tanh((x - threshold) / knee);
    if (x < -threshold)
        return -threshold - knee * std::tanh((-x - threshold) / knee);
    return x;
}
