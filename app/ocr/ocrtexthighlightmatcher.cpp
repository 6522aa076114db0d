#include "ocrtexthighlightmatcher.h"

namespace {

bool isWhiteSpace(QChar c)
{
    const ushort u = c.unicode();
    if ((u >= 0x09 && u <= 0x0D) || u == 0x20)
        return true;
    return u >= 0x80 && c.isSpace();
}

} // namespace

bool OcrTextHighlightMatcher::isHorizontalSpace(QChar c)
{
    const ushort u = c.unicode();
    if (u == 0x09 || u == 0x0B || u == 0x0C || u == 0x20)
        return true;
    return u >= 0x80 && c.isSpace();
}

QString OcrTextHighlightMatcher::removeHorizontalSpaces(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!isHorizontalSpace(c))
            result.append(c);
    }
    return result;
}

void OcrTextHighlightMatcher::addCharacter(QChar character, int characterIndex, int lineIndex, int blockIndex)
{
    m_records.append({character, characterIndex, lineIndex, blockIndex});
}

QList<int> OcrTextHighlightMatcher::match(const QString &selected, ZorOcr::LayoutType layout, bool removeSpaces) const
{
    QString query = selected;
    query.replace(QChar(0x2029), QLatin1Char('\n'));
    query.replace(QChar(0x2028), QLatin1Char('\n'));
    query.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    query.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    query = query.normalized(QString::NormalizationForm_KC);
    if (removeSpaces)
        query = removeHorizontalSpaces(query);
    QList<int> result;
    if (query.isEmpty())
        return result;

    QString blockText;
    QList<int> blockIndexes;
    QList<Record> line;

    auto finishLine = [&] {
        if (line.isEmpty())
            return;
        int begin = 0;
        int end = line.size();
        if (layout == ZorOcr::Auto) {
            while (begin < end && isWhiteSpace(line[begin].character))
                ++begin;
            while (end > begin && isWhiteSpace(line[end - 1].character))
                --end;
            if (begin == end) {
                line.clear();
                return;
            }
        } else if (!blockText.isEmpty() && (layout == ZorOcr::MultiLine || !removeSpaces)) {
            blockText.append(layout == ZorOcr::MultiLine ? QLatin1Char('\n') : QLatin1Char(' '));
            blockIndexes.append(-1);
        }
        for (int i = begin; i < end; ++i) {
            const QString normalised = QString(line[i].character).normalized(QString::NormalizationForm_KC);
            for (const QChar unit : normalised) {
                if (removeSpaces && isHorizontalSpace(unit))
                    continue;
                blockText.append(unit);
                blockIndexes.append(line[i].characterIndex);
            }
        }
        line.clear();
    };
    auto finishBlock = [&] {
        int from = 0;
        while (true) {
            const int at = blockText.indexOf(query, from, Qt::CaseSensitive);
            if (at < 0)
                break;
            for (int i = at; i < at + query.size(); ++i) {
                const int index = blockIndexes[i];
                if (index >= 0 && !result.contains(index))
                    result.append(index);
            }
            from = at + query.size();
        }
        blockText.clear();
        blockIndexes.clear();
    };

    for (int i = 0; i < m_records.size(); ++i) {
        const Record &record = m_records[i];
        if (i > 0) {
            const Record &previous = m_records[i - 1];
            if (record.blockIndex != previous.blockIndex) {
                finishLine();
                finishBlock();
            } else if (record.lineIndex != previous.lineIndex) {
                finishLine();
            }
        }
        line.append(record);
    }
    finishLine();
    finishBlock();
    return result;
}
