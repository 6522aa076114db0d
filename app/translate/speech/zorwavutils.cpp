#include "zorwavutils.h"

#include "zorsavefile.h"

#include <QFile>
#include <QtEndian>

namespace {

quint32 readSize(const QByteArray &bytes, qint64 offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

void writeSize(QByteArray &bytes, qint64 offset, qint64 value)
{
    qToLittleEndian<quint32>(static_cast<quint32>(value), bytes.data() + offset);
}

bool hasRiffWaveHeader(const QByteArray &wav)
{
    return wav.size() >= 12 && wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE";
}

bool fail(QString *errorText, const char *text)
{
    if (errorText)
        *errorText = QString::fromLatin1(text);
    return false;
}

} // namespace

namespace ZorWavUtils {

void FixStreamingHeader(QByteArray &wav)
{
    if (!hasRiffWaveHeader(wav))
        return;
    const qint64 length = wav.size();
    writeSize(wav, 4, length - 8);
    qint64 offset = 12;
    while (offset + 8 <= length) {
        const QByteArray id = wav.mid(static_cast<int>(offset), 4);
        const quint32 size = readSize(wav, offset + 4);
        const qint64 room = length - offset - 8;
        const bool unusable = size == 0x7FFFFFFFu || static_cast<qint64>(size) > room;
        if (id == "data" || unusable) {
            if (unusable)
                writeSize(wav, offset + 4, room);
            return;
        }
        offset += 8 + static_cast<qint64>(size) + (size & 1u);
    }
}

bool Parse(const QByteArray &wav, Internal::WavData *out)
{
    if (!out)
        return false;
    QByteArray bytes = wav;
    FixStreamingHeader(bytes);
    if (!hasRiffWaveHeader(bytes))
        return false;
    const qint64 length = bytes.size();
    qint64 offset = 12;
    while (offset + 8 <= length) {
        const QByteArray id = bytes.mid(static_cast<int>(offset), 4);
        const quint32 size = readSize(bytes, offset + 4);
        if (static_cast<qint64>(size) > length - offset - 8)
            return false;
        const int payload = static_cast<int>(offset + 8);
        if (id == "fmt ") {
            out->format = bytes.mid(payload, static_cast<int>(size));
        } else if (id == "data") {
            out->header = bytes.left(payload);
            out->data = bytes.mid(payload, static_cast<int>(size));
            out->dataSizeOffset = static_cast<int>(offset + 4);
            break;
        }
        offset += 8 + static_cast<qint64>(size) + (size & 1u);
    }
    return !out->format.isEmpty() && out->dataSizeOffset >= 0;
}

bool SaveCombinedFiles(const QStringList &files, const QString &outputPath, QString *errorText)
{
    if (files.isEmpty() || outputPath.isEmpty())
        return fail(errorText, "No audio data is available");
    Internal::WavData reference;
    QByteArray joined;
    for (int i = 0; i < files.size(); ++i) {
        QFile file(files.at(i));
        if (!file.open(QIODevice::ReadOnly))
            return fail(errorText, "Failed to read generated audio");
        Internal::WavData wav;
        if (!Parse(file.readAll(), &wav))
            return fail(errorText, "Generated audio has an invalid WAV format");
        if (i == 0)
            reference = wav;
        else if (wav.format != reference.format)
            return fail(errorText, "Generated audio segments use incompatible formats");
        joined += wav.data;
    }
    QByteArray output = reference.header;
    writeSize(output, reference.dataSizeOffset, joined.size());
    output += joined;
    if (joined.size() % 2 != 0)
        output += '\0';
    writeSize(output, 4, output.size() - 8);

    if (!ZorWriteFileAtomically(outputPath, output))
        return fail(errorText, "Failed to write the selected file");
    return true;
}

} // namespace ZorWavUtils
