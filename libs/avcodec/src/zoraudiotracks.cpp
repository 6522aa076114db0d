#include "zoraudiotracks.h"

#include "zoraudio_p.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

using namespace ZorFfmpeg;

namespace {

constexpr int kMixRate = 48000;
constexpr int kMixChannels = 2;

struct OutputDeleter
{
    void operator()(AVFormatContext *f) const
    {
        if (f->pb)
            avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputDeleter>;

// The tracks cut, placed at 0, scaled and summed through the limiter.
bool mixTracks(const QList<AudioTrack> &tracks, QVector<float> *mix, QString *error)
{
    mix->clear();
    for (const AudioTrack &track : tracks) {
        int rate = kMixRate;
        int channels = kMixChannels;
        QVector<float> samples;
        if (!QFileInfo::exists(track.path)) {
            *error = QStringLiteral("audio track missing: %1").arg(safePath(track.path));
            return false;
        }
        if (!decodeAudio(track.path, &rate, &channels, &samples, error))
            return false;
        const qint64 total = samples.size() / kMixChannels;
        const qint64 begin = track.startMs < 0 ? 0 : qMin(total, qint64(track.startMs * kMixRate / 1000.0));
        const qint64 end = track.endMs < 0 ? total : qBound(begin, qint64(track.endMs * kMixRate / 1000.0), total);
        const qint64 frames = end - begin;
        if (mix->size() < frames * kMixChannels)
            mix->resize(int(frames * kMixChannels));
        const float gain = float(qMax(0.0, track.gain));
        for (qint64 i = 0; i < frames * kMixChannels; ++i)
            (*mix)[int(i)] += samples[int(begin * kMixChannels + i)] * gain;
    }
    for (float &sample : *mix)
        sample = ZorSoftLimit(sample);
    return true;
}

bool writeMixed(const QString &videoPath, const QVector<float> &mix, const QString &tempPath,
    const std::function<void(int)> &progress, QString *error)
{
    InputPtr input = openInput(videoPath, error);
    if (!input)
        return false;
    const int videoIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) {
        *error = QStringLiteral("no video stream");
        return false;
    }
    AVStream *inStream = input->streams[videoIndex];
    AVFormatContext *raw = nullptr;
    const QByteArray path = QFile::encodeName(tempPath);
    if (avformat_alloc_output_context2(&raw, nullptr, "mp4", path.constData()) < 0) {
        *error = QStringLiteral("cannot create the output");
        return false;
    }
    OutputPtr output(raw);
    AVStream *outVideo = avformat_new_stream(raw, nullptr);
    if (avcodec_parameters_copy(outVideo->codecpar, inStream->codecpar) < 0)
        return false;
    outVideo->codecpar->codec_tag = 0;
    outVideo->time_base = inStream->time_base;
    AudioStreamWriter audio;
    const bool withAudio = !mix.isEmpty();
    if (withAudio && !audio.open(raw, "aac", kMixRate, kMixChannels, 192000, error))
        return false;
    int rc = avio_open(&raw->pb, path.constData(), AVIO_FLAG_WRITE);
    if (rc >= 0)
        rc = avformat_write_header(raw, nullptr);
    if (rc < 0) {
        *error = errorText(rc);
        return false;
    }
    const int totalFrames = mix.size() / kMixChannels;
    int audioFrames = 0;
    const int chunk = 4800;
    auto writeAudioUntil = [&](double seconds) {
        while (withAudio && audioFrames < totalFrames && audioFrames < seconds * kMixRate) {
            const int count = qMin(chunk, totalFrames - audioFrames);
            if (!audio.write(mix.constData() + qsizetype(audioFrames) * kMixChannels, count))
                return false;
            audioFrames += count;
        }
        return true;
    };
    const double duration = input->duration > 0 ? input->duration / double(AV_TIME_BASE) : 0.0;
    // The sound starts with the first frame: a recording's first frame
    // shows from the video's start, which a muxer may have moved past 0 to
    // make room for reordered frames (a fragmented file has no edit list).
    const int64_t videoStart = inStream->start_time != AV_NOPTS_VALUE ? inStream->start_time : 0;
    PacketPtr packet(av_packet_alloc());
    int lastPercent = -1;
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index != videoIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts -= videoStart;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts -= videoStart;
        const int64_t ts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const double seconds = ts == AV_NOPTS_VALUE ? 0.0 : ts * av_q2d(inStream->time_base);
        if (!writeAudioUntil(seconds)) {
            *error = QStringLiteral("audio encoding failed");
            return false;
        }
        av_packet_rescale_ts(packet.get(), inStream->time_base, outVideo->time_base);
        packet->stream_index = outVideo->index;
        packet->pos = -1;
        if (av_interleaved_write_frame(raw, packet.get()) < 0) {
            *error = QStringLiteral("cannot write the video");
            return false;
        }
        if (progress && duration > 0) {
            const int percent = qBound(0, int(seconds * 100 / duration), 99);
            if (percent != lastPercent)
                progress(lastPercent = percent);
        }
    }
    if (!writeAudioUntil(1e18) || (withAudio && !audio.flush())) {
        *error = QStringLiteral("audio encoding failed");
        return false;
    }
    if (av_write_trailer(raw) < 0 || avio_closep(&raw->pb) < 0) {
        *error = QStringLiteral("cannot finish the output");
        return false;
    }
    if (progress)
        progress(100);
    return true;
}

} // namespace

bool MixAudioVideoTracks(const QString &videoPath, const QList<AudioTrack> &tracks, const QString &outputPath,
    const std::function<void(int)> &progress)
{
    QString error;
    QVector<float> mix;
    const QString tempPath = outputPath + QStringLiteral(".mixing.mp4");
    bool ok = !outputPath.isEmpty() && mixTracks(tracks, &mix, &error)
        && writeMixed(videoPath, mix, tempPath, progress, &error);
    // rename() replaces an earlier output in one step.
    ok = ok && std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(outputPath).constData()) == 0;
    if (!ok) {
        QFile::remove(tempPath);
        qWarning() << "[MixAudioVideoTracks] Failed:" << error << safePath(outputPath);
    }
    return ok;
}

bool ZorAudioConverter::ConvertWavToMp3(const QString &wavPath, const QString &mp3Path, QString *error)
{
    quietLog();
    QString text;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        qWarning() << "[ZorAudioConverter::ConvertWavToMp3]" << why << safePath(wavPath);
        return false;
    };
    int rate = 0;
    int channels = 0;
    QVector<float> samples;
    if (!decodeAudio(wavPath, &rate, &channels, &samples, &text))
        return fail(QStringLiteral("Cannot read the WAV file: %1").arg(text));
    // MPEG audio rates; anything else is resampled to 44.1 kHz.
    static const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    if (std::find(std::begin(rates), std::end(rates), rate) == std::end(rates)) {
        rate = 44100;
        if (!decodeAudio(wavPath, &rate, &channels, &samples, &text))
            return fail(QStringLiteral("Cannot read the WAV file: %1").arg(text));
    }
    const QString tempPath = mp3Path + QStringLiteral(".part");
    AVFormatContext *raw = nullptr;
    const QByteArray path = QFile::encodeName(tempPath);
    if (avformat_alloc_output_context2(&raw, nullptr, "mp3", path.constData()) < 0)
        return fail(QStringLiteral("Cannot create the MP3 file"));
    OutputPtr output(raw);
    AudioStreamWriter writer;
    bool ok = writer.open(raw, "libmp3lame", rate, channels, 192000, &text) && avio_open(&raw->pb, path.constData(), AVIO_FLAG_WRITE) >= 0
        && avformat_write_header(raw, nullptr) >= 0 && writer.write(samples.constData(), samples.size() / channels)
        && writer.flush() && av_write_trailer(raw) >= 0 && avio_closep(&raw->pb) >= 0;
    output.reset();
    ok = ok && std::rename(path.constData(), QFile::encodeName(mp3Path).constData()) == 0;
    if (!ok) {
        QFile::remove(tempPath);
        return fail(QStringLiteral("Cannot encode the MP3 file %1").arg(text));
    }
    return true;
}
