#pragma once

// What the translation dialog proposes and concludes when speech is saved.

#include "zortranslatespeech.h"

#include <QCoreApplication>
#include <QString>

class TranslateSpeechSave
{
    Q_DECLARE_TR_FUNCTIONS(ZorTranslateDialog)

public:
    // The file name offered in the save dialog for that side's speech.
    static QString proposedFileName(TranslateSpeech::Side side);
    // MP3 when the chosen filter is the MP3 one or, with no such filter,
    // when the path ends in ".mp3".
    static bool wantsMp3(const QString &selectedFilter, const QString &path);
    static QString filter();

    static QString errorTitle() { return tr("Speak"); }
    static QString saveFailedTitle() { return tr("Audio Error"); }
    static QString saveFailedMessage() { return tr("Failed to save speech audio"); }
};
