#include "zorspeechsegments.h"

#include <QRegularExpression>

namespace {

int unitWeight(QChar unit)
{
    const ushort u = unit.unicode();
    const bool wide = (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF)
        || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0x3040 && u <= 0x30FF);
    return wide ? 2 : 1;
}

bool isSentenceEnd(QChar unit)
{
    const ushort u = unit.unicode();
    return u == '.' || u == '!' || u == '?' || u == 0x3002 || u == 0xFF01 || u == 0xFF1F;
}

// End (exclusive) of the longest run from `from` that stays within maxWeight.
int hardCut(const QString &text, int from, int maxWeight)
{
    int weight = 0;
    int end = from;
    while (end < text.size() && weight + unitWeight(text.at(end)) <= maxWeight)
        weight += unitWeight(text.at(end++));
    return end;
}

// Start of the look-back window before the hard cut: at most 100 weight
// units, never reaching `from` itself.
int windowStart(const QString &text, int from, int cut)
{
    if (cut - 1 <= from)
        return cut;
    int weight = 0;
    int start = cut;
    for (int j = cut;; --j) {
        weight += unitWeight(text.at(j - 1));
        start = j - 1;
        if (j - 2 <= from || weight >= 100)
            break;
    }
    return start;
}

int cutPosition(const QString &text, int from, int maxWeight)
{
    static const QRegularExpression sentenceEnd(QStringLiteral("[.!?\u3002\uFF01\uFF1F]"));
    const int hard = hardCut(text, from, maxWeight);
    if (from < hard && hard < text.size() && isSentenceEnd(text.at(hard - 1)))
        return hard;
    const int start = windowStart(text, from, hard);
    int end = -1;
    auto matches = sentenceEnd.globalMatch(text);
    while (matches.hasNext()) {
        const int p = matches.next().capturedStart();
        if (p >= hard)
            break;
        if (p >= start)
            end = p + 1;
    }
    if (end > from)
        return end;
    // Keep an emoji or other surrogate pair whole.
    if (hard - 1 > from && hard < text.size() && text.at(hard - 1).isHighSurrogate() && text.at(hard).isLowSurrogate())
        return hard - 1;
    return hard;
}

} // namespace

int calculateTTSCharacterCount(const QString &text)
{
    int weight = 0;
    for (const QChar unit : text)
        weight += unitWeight(unit);
    return weight;
}

QStringList splitTextForTTS(const QString &text, int maxWeight)
{
    if (calculateTTSCharacterCount(text) <= maxWeight)
        return {text};
    QStringList segments;
    int from = 0;
    while (from < text.size()) {
        const QString rest = text.mid(from);
        if (calculateTTSCharacterCount(rest) <= maxWeight) {
            const QString last = rest.trimmed();
            if (!last.isEmpty())
                segments << last;
            break;
        }
        const int cut = cutPosition(text, from, maxWeight);
        const QString segment = text.mid(from, cut - from).trimmed();
        if (!segment.isEmpty())
            segments << segment;
        from = cut;
    }
    return segments;
}
