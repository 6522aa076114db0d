#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Speech audio files shared by every window that speaks text: the segment
// cache and saving a run's segments as one WAV or MP3 file.
namespace ZorSpeechAudioUtils {

// path with the suffix "mp3" or "wav" (an audio suffix is replaced, any other kept).
QString NormalizeOutputPath(const QString &path, bool mp3);

// Joins WAV segment files into outputPath, encoding MP3 when it ends with ".mp3".
bool SaveCombinedFiles(const QStringList &files, const QString &outputPath, QString *errorText);

// The one place that names a segment's cache file: a hex SHA-256 name in the
// user's private (0700) "tts" cache folder. Empty when that folder cannot be
// made private.
QString CacheFilePath(const QString &segment, const QString &language);

// A cache file is reused only when it is a complete WAV file.
bool IsUsableCacheFile(const QString &path);

// Stores a downloaded segment (sizes repaired) atomically; a usable file
// already there is kept.
bool WriteCacheFile(const QString &path, const QByteArray &audioData);

} // namespace ZorSpeechAudioUtils
