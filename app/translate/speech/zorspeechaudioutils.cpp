#include "zorspeechaudioutils.h"

#include "zorfilemodes.h"
#include "zorsavefile.h"
#include "zorwavutils.h"

#include <zoraudiotracks.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString privateCacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        return QString();
    const QString folder = QDir(base).filePath(QStringLiteral("tts"));
    if (!QDir().mkpath(folder))
        return QString();
    // Owner-only where the file system keeps modes (vfat keeps none).
    if (!ZorSetPathModeWhereHeld(folder, 0700))
        return QString();
    return folder;
}

} // namespace

namespace ZorSpeechAudioUtils {

QString NormalizeOutputPath(const QString &path, bool mp3)
{
    const QString wanted = mp3 ? QStringLiteral("mp3") : QStringLiteral("wav");
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(wanted, Qt::CaseInsensitive) == 0)
        return path;
    if (suffix.compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("mp3"), Qt::CaseInsensitive) == 0)
        return path.left(path.size() - suffix.size()) + wanted;
    return path + QLatin1Char('.') + wanted;
}

bool SaveCombinedFiles(const QStringList &files, const QString &outputPath, QString *errorText)
{
    if (!outputPath.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
        return ZorWavUtils::SaveCombinedFiles(files, outputPath, errorText);
    const QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("zorbel_speech_XXXXXX")));
    if (!folder.isValid()) {
        if (errorText)
            *errorText = QStringLiteral("Failed to create the temporary audio directory");
        return false;
    }
    const QString wavPath = folder.filePath(QStringLiteral("speech.wav"));
    return ZorWavUtils::SaveCombinedFiles(files, wavPath, errorText)
        && ZorAudioConverter::ConvertWavToMp3(wavPath, outputPath, errorText);
}

QString CacheFilePath(const QString &segment, const QString &language)
{
    const QString folder = privateCacheFolder();
    if (folder.isEmpty())
        return QString();
    const QByteArray key = (segment + QLatin1Char('_') + language).toUtf8();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex());
    return QDir(folder).filePath(name + QStringLiteral(".wav"));
}

bool IsUsableCacheFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Files are stored repaired, so one that still needs a repair was cut short.
    QByteArray repaired = bytes;
    ZorWavUtils::FixStreamingHeader(repaired);
    ZorWavUtils::Internal::WavData wav;
    return repaired == bytes && ZorWavUtils::Parse(bytes, &wav);
}

bool WriteCacheFile(const QString &path, const QByteArray &audioData)
{
    if (path.isEmpty() || audioData.isEmpty())
        return false;
    if (IsUsableCacheFile(path))
        return true;
    QByteArray repaired = audioData;
    ZorWavUtils::FixStreamingHeader(repaired);
    return ZorWriteFileAtomically(path, repaired);
}

} // namespace ZorSpeechAudioUtils
