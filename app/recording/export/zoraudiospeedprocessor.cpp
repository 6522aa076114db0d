#include "zoraudiospeedprocessor.h"

#include "zoramplifiedaudioplayer.h"
#include "zoraudiodsp.h"
#include "zorlazylibrary.h"
#include "zormissinglibrary.h"
#include "zorwavfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <cstdio>

// Qt Multimedia is loaded with the first sound handled (cmake/ZorLazyLink.cmake).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(Qt5Multimedia);

ZorAudioSpeedProcessor::ZorAudioSpeedProcessor(QObject *parent)
    : QObject(parent)
{
}

bool ZorAudioSpeedProcessor::fail(const QString &error, bool emitSignal)
{
    mError = error;
    qWarning().noquote() << "[ZorAudioSpeedProcessor::process]" << error;
    if (emitSignal)
        emit processingFinished(false);
    return false;
}

bool ZorAudioSpeedProcessor::process(const QString &inputPath, const QString &outputPath, double speed)
{
    mError.clear();
    if (inputPath.isEmpty() || outputPath.isEmpty())
        return fail(QStringLiteral("Input or output path is empty"), false);
    if (speed <= 0)
        return fail(QStringLiteral("Invalid speed factor"), false);
    if (qFuzzyCompare(speed, 1.0)) {
        QFile::remove(outputPath);
        if (!QFile::copy(inputPath, outputPath))
            return fail(QStringLiteral("Failed to copy input file"), true);
        emit processingFinished(true);
        return true;
    }

    QFile input(inputPath);
    ZorWavInfo info;
    QString error;
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Failed to open file: %1").arg(inputPath), true);
    if (!ZorReadWavInfo(&input, &info, &error))
        return fail(error, true);
    const QString missing = ZorMissingLibrary::missingMessage(
        {&ZOR_LAZY_LIBRARY(Qt5Multimedia)},
        QCoreApplication::translate("ZorAudioSpeedProcessor", "Changing a recording's sound speed"),
        QStringLiteral("Qt Multimedia"));
    if (!missing.isEmpty()) {
        ZorMissingLibrary::tell(missing);
        return fail(missing, true);
    }
    const QAudioFormat format = ZorAmplifiedAudioPlayer::audioFormat(info, &error);
    if (!error.isEmpty())
        return fail(error, true);
    if (!ZorAudioDsp::isProcessable(format))
        return fail(QStringLiteral("Unsupported audio format: %1 bits").arg(info.bitsPerSample), true);
    input.seek(info.dataOffset);
    const QByteArray samples = input.read(info.dataSize);
    if (samples.size() != info.dataSize)
        return fail(QStringLiteral("Failed to read audio data"), true);

    // The whole file in one pass: no chunk borders, so no seams.
    const QByteArray stretched = ZorAudioDsp::changeTempo(samples, format, speed, ZorAudioDsp::kAlignSearch);
    const QString tempPath = outputPath + QStringLiteral(".part");
    ZorWavWriter writer;
    const bool written = writer.open(tempPath, info.sampleRate, info.channels, info.bitsPerSample, info.formatTag == 3)
                         && writer.write(stretched) && writer.close();
    if (!written || std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(outputPath).constData()) != 0) {
        QFile::remove(tempPath);
        return fail(QStringLiteral("Failed to write output file"), true);
    }
    emit processingFinished(true);
    return true;
}
