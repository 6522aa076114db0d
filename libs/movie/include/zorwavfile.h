#pragma once

// WAV files of the voice tracks: a canonical 44-byte-header writer whose
// sizes are fixed at close, and one chunk walker for every reader.

#include "zormovie_export.h"

#include <QFile>
#include <QString>

class QIODevice;

struct ZORMOVIE_EXPORT ZorWavInfo
{
    int formatTag = 0; // 1 PCM, 3 IEEE float, 0xFFFE extensible
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    qint64 dataOffset = 0; // payload of the "data" chunk
    qint64 dataSize = 0;   // as stored, but never beyond the end of the file

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
    qint64 durationMs() const;
};

// Walks the RIFF chunks, skipping the pad byte after odd-sized chunks.
// Errors: "Invalid WAV file: RIFF header not found", "Invalid WAV file: fmt
// chunk too small", "Invalid WAV file: missing fmt or data chunk".
ZORMOVIE_EXPORT bool ZorReadWavInfo(QIODevice *device, ZorWavInfo *info, QString *error);
ZORMOVIE_EXPORT bool ZorReadWavInfo(const QString &path, ZorWavInfo *info, QString *error);

class ZORMOVIE_EXPORT ZorWavWriter
{
public:
    ZorWavWriter() = default;
    ~ZorWavWriter();
    ZorWavWriter(const ZorWavWriter &) = delete;
    ZorWavWriter &operator=(const ZorWavWriter &) = delete;

    // PCM (16 or 32 bits) or IEEE float (32 bits).
    bool open(const QString &path, int sampleRate, int channels, int bitsPerSample, bool isFloat = false);
    bool write(const QByteArray &samples);
    bool write(const char *data, qint64 size);
    // Writes the RIFF and data sizes (and the pad byte of an odd payload).
    bool close();
    qint64 dataSize() const { return mDataSize; }
    QString errorString() const { return mError; }

    static QByteArray header(int sampleRate, int channels, int bitsPerSample, bool isFloat, quint32 dataSize);

private:
    QFile mFile;
    qint64 mDataSize = 0;
    int mSampleRate = 0;
    int mChannels = 0;
    int mBits = 0;
    bool mFloat = false;
    QString mError;
};
