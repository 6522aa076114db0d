#pragma once

#include <QString>
#include <QStringList>

// Speech weight: 2 for a CJK ideograph, Hangul syllable or kana unit, 1 for
// every other UTF-16 unit (surrogate halves count 1 each).
int calculateTTSCharacterCount(const QString &text);

// Cuts text into segments of at most maxWeight (>= 2), preferring a sentence
// end among the last 100 weight units before the hard cut; never splits a
// surrogate pair.
QStringList splitTextForTTS(const QString &text, int maxWeight);
