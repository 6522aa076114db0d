#include "zortranslatespeechsave.h"

QString TranslateSpeechSave::proposedFileName(TranslateSpeech::Side side)
{
    return side == TranslateSpeech::SourceSide ? QStringLiteral("source_speech.mp3")
                                               : QStringLiteral("translated_speech.mp3");
}

bool TranslateSpeechSave::wantsMp3(const QString &selectedFilter, const QString &path)
{
    return selectedFilter.contains(QLatin1String("*.mp3")) || path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);
}

QString TranslateSpeechSave::filter()
{
    return tr("MP3 Audio (*.mp3)") + QStringLiteral(";;") + tr("WAV Audio (*.wav)");
}
