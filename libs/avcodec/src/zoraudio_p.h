#pragma once

// Audio decoding to float samples and encoding from them.

#include "zorffmpeg_p.h"

#include <QString>
#include <QVector>

namespace ZorFfmpeg {

// The whole file as interleaved float samples at sampleRate with `channels`
// channels (0 for either keeps the file's own, reported back).
bool decodeAudio(const QString &path, int *sampleRate, int *channels, QVector<float> *samples, QString *error);

// An audio stream of an output file, fed with interleaved float samples.
class AudioStreamWriter
{
public:
    bool open(AVFormatContext *format, const char *codecName, int sampleRate, int channels, int bitRate, QString *error);
    bool write(const float *interleaved, int frames);
    // Encodes what is buffered (padded with silence) and drains the encoder.
    bool flush();
    AVStream *stream() const { return mStream; }
    // Seconds handed to the encoder so far.
    double seconds() const { return double(mPts) / mRate; }

private:
    bool encodeBuffered(bool final);
    bool send(AVFrame *frame);

    AVFormatContext *mFormat = nullptr;
    AVStream *mStream = nullptr;
    CodecContextPtr mCodec;
    PacketPtr mPacket;
    FramePtr mFrame;
    QVector<float> mBuffer; // interleaved, not yet encoded
    int mChannels = 2;
    int mRate = 48000;
    int64_t mPts = 0;
};

} // namespace ZorFfmpeg
