#include "zorwavfile.h"

#include "zorsavefile.h"

#include <QtEndian>

qint64 ZorWavInfo::durationMs() const
{
    const int frameBytes = bytesPerFrame();
    if (frameBytes < 1 || sampleRate < 1)
        return 0;
    return (dataSize / frameBytes) * 1000 / sampleRate;
}

bool ZorReadWavInfo(QIODevice *device, ZorWavInfo *info, QString *error)
{
    *info = ZorWavInfo();
    const QByteArray riff = device->read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
        *error = QStringLiteral("Invalid WAV file: RIFF header not found");
        return false;
    }
    bool haveFmt = false;
    bool haveData = false;
    const qint64 end = device->size();
    while (!(haveFmt && haveData)) {
        const QByteArray header = device->read(8);
        if (header.size() < 8)
            break;
        const QByteArray id = header.left(4);
        const qint64 size = qFromLittleEndian<quint32>(header.constData() + 4);
        const qint64 payload = device->pos();
        if (id == "fmt ") {
            const QByteArray fmt = device->read(qMin<qint64>(size, 64));
            if (size < 16 || fmt.size() < 16) {
                *error = QStringLiteral("Invalid WAV file: fmt chunk too small");
                return false;
            }
            info->formatTag = qFromLittleEndian<quint16>(fmt.constData());
            info->channels = qFromLittleEndian<quint16>(fmt.constData() + 2);
            info->sampleRate = int(qFromLittleEndian<quint32>(fmt.constData() + 4));
            info->bitsPerSample = qFromLittleEndian<quint16>(fmt.constData() + 14);
            haveFmt = true;
        } else if (id == "data") {
            info->dataOffset = payload;
            // A header that claims more than the file holds is cut to what is there.
            info->dataSize = qMin(size, qMax<qint64>(0, end - payload));
            haveData = true;
        }
        // Chunks are word-aligned: an odd size is followed by a pad byte.
        if (!device->seek(payload + size + (size & 1)))
            break;
    }
    if (!haveFmt || !haveData) {
        *error = QStringLiteral("Invalid WAV file: missing fmt or data chunk");
        return false;
    }
    return true;
}

bool ZorReadWavInfo(const QString &path, ZorWavInfo *info, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Failed to open file: %1").arg(path);
        return false;
    }
    return ZorReadWavInfo(&file, info, error);
}

ZorWavWriter::~ZorWavWriter()
{
    if (mFile.isOpen())
        close();
}

namespace {

template<typename T>
void appendLe(QByteArray &bytes, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian<T>(value, raw);
    bytes.append(raw, int(sizeof(T)));
}

} // namespace

QByteArray ZorWavWriter::header(int sampleRate, int channels, int bitsPerSample, bool isFloat, quint32 dataSize)
{
    QByteArray h;
    h.reserve(44);
    const quint32 padded = dataSize + (dataSize & 1);
    h.append("RIFF", 4);
    appendLe<quint32>(h, 36 + padded);
    h.append("WAVEfmt ", 8);
    appendLe<quint32>(h, 16);
    appendLe<quint16>(h, isFloat ? 3 : 1);
    appendLe<quint16>(h, quint16(channels));
    appendLe<quint32>(h, quint32(sampleRate));
    appendLe<quint32>(h, quint32(sampleRate * channels * bitsPerSample / 8));
    appendLe<quint16>(h, quint16(channels * bitsPerSample / 8));
    appendLe<quint16>(h, quint16(bitsPerSample));
    h.append("data", 4);
    appendLe<quint32>(h, dataSize);
    return h;
}

bool ZorWavWriter::open(const QString &path, int sampleRate, int channels, int bitsPerSample, bool isFloat)
{
    mFile.setFileName(path);
    mSampleRate = sampleRate;
    mChannels = channels;
    mBits = bitsPerSample;
    mFloat = isFloat;
    mDataSize = 0;
    // A link in its place is refused, never written through.
    if (!ZorOpenWithoutFollowingLinks(mFile, QIODevice::WriteOnly | QIODevice::Truncate, &mError))
        return false;
    // Sizes of 0 until close: a file cut short still parses as empty audio.
    return mFile.write(header(sampleRate, channels, bitsPerSample, isFloat, 0)) == 44;
}

bool ZorWavWriter::write(const char *data, qint64 size)
{
    if (!mFile.isOpen() || mFile.write(data, size) != size) {
        mError = mFile.errorString();
        return false;
    }
    mDataSize += size;
    return true;
}

bool ZorWavWriter::write(const QByteArray &samples)
{
    return write(samples.constData(), samples.size());
}

bool ZorWavWriter::close()
{
    if (!mFile.isOpen())
        return false;
    bool ok = true;
    if (mDataSize & 1)
        ok = mFile.write("\0", 1) == 1;
    const quint32 size = quint32(qMin<qint64>(mDataSize, 0xffffffffLL - 37));
    ok = ok && mFile.seek(0) && mFile.write(header(mSampleRate, mChannels, mBits, mFloat, size)) == 44;
    ok = mFile.flush() && ok;
    if (!ok)
        mError = mFile.errorString();
    mFile.close();
    return ok;
}
