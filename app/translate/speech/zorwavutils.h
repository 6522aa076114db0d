#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// RIFF/WAVE helpers for the speech service's answers, which arrive streamed
// with placeholder chunk sizes.
namespace ZorWavUtils {
namespace Internal {

struct WavData
{
    QByteArray header;       // bytes 0 up to and including the "data" chunk header
    QByteArray format;       // payload of the "fmt " chunk
    QByteArray data;         // payload of the "data" chunk
    int dataSizeOffset = -1; // offset of the data chunk's size field in header
};

} // namespace Internal

// Rewrites the RIFF size and an unusable chunk size in place.
void FixStreamingHeader(QByteArray &wav);

// Reads a (repaired copy of a) WAV file; false without "fmt " before "data".
bool Parse(const QByteArray &wav, Internal::WavData *out);

// Joins WAV files of one format into outputPath; errorText reaches logs only.
bool SaveCombinedFiles(const QStringList &files, const QString &outputPath, QString *errorText);

} // namespace ZorWavUtils
