#include "zorinivalues_p.h"

#include "zorboundedreader.h"

#include <QStringList>
#include <QTextCodec>
#include <QVector>

namespace {

struct IniLine {
    int start = 0;
    int length = 0;
    int equals = -1;
};

bool isIniSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isIniSpecial(char c) { return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\'; }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Splits lines as QSettings does: quotes join lines, a backslash takes the
// next byte with it (a CR LF pair too), and ';' starts a comment at the start
// of a line and ends the line elsewhere.
bool nextIniLine(const QByteArray &data, int &pos, IniLine &line)
{
    const int size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    int start = pos;
    while (start < size && isIniSpace(data.at(start)))
        ++start;
    int i = start;
    bool ended = false;
    while (i < size && !ended) {
        while (!isIniSpecial(data.at(i))) {
            if (++i == size)
                break;
        }
        if (i == size)
            break;
        const char ch = data.at(i++);
        if (ch == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char next = data.at(i++);
                if (i < size) {
                    const char after = data.at(i);
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == start + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

char simpleEscape(char code)
{
    switch (code) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\': return code;
    default: return 0;
    }
}

void chopTrailingSpaces(QString &text, int limit)
{
    int n = text.size();
    while (n > limit && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QLatin1Char('\t')))
        --n;
    text.truncate(n);
}

// The texts of a value as QSettings unescapes it: one text, or the items of
// an unquoted comma-separated list.
QStringList iniValueTexts(const QByteArray &data, int from, int to, QTextCodec *codec)
{
    QStringList items;
    QString text;
    bool inQuotes = false;
    bool quoted = false;
    int i = from;
    int chopLimit = 0;
    const auto skipSpaces = [&] {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
            ++i;
    };
    const auto finish = [&] {
        items.append(text);
        return items;
    };

    skipSpaces();
    while (i < to) {
        const char ch = data.at(i);
        if (ch == '\\') {
            if (++i >= to)
                return finish();
            const char code = data.at(i++);
            if (const char mapped = simpleEscape(code)) {
                text += QLatin1Char(mapped);
                chopLimit = text.size();
                continue;
            }
            const bool hex = code == 'x' && i < to && isHexDigit(data.at(i));
            if (code == 'x' && i >= to)
                return finish();
            if (hex || (code >= '0' && code <= '7')) {
                // Wraps like the int Qt accumulates in; a QChar keeps the low 16 bits.
                quint32 value = hex ? 0 : quint32(code - '0');
                while (i < to && (hex ? isHexDigit(data.at(i)) : (data.at(i) >= '0' && data.at(i) <= '7'))) {
                    value = hex ? value * 16 + quint32(hexValue(data.at(i))) : value * 8 + quint32(data.at(i) - '0');
                    ++i;
                }
                text += QChar(ushort(value & 0xffff));
                if (i >= to)
                    return finish();
            } else if (code == '\n' || code == '\r') {
                if (i < to && (data.at(i) == '\n' || data.at(i) == '\r') && data.at(i) != code)
                    ++i;
            }
            chopLimit = text.size();
            continue;
        }
        if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = text.size();
            }
            continue;
        }
        if (ch == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingSpaces(text, chopLimit);
            items.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
            continue;
        }
        int j = i + 1;
        while (j < to && data.at(j) != '\\' && data.at(j) != '"' && data.at(j) != ',')
            ++j;
        text += codec ? codec->toUnicode(data.constData() + i, j - i) : QString::fromLatin1(data.constData() + i, j - i);
        i = j;
    }
    if (!quoted)
        chopTrailingSpaces(text, chopLimit);
    return finish();
}

// Whether QSettings would hand the text to Qt's variant reader, and that
// reader would meet something the bounded reader refuses. Trailing spaces
// are ignored so that no chopping rule can hide a value from the check.
bool unreadableVariantText(const QString &text)
{
    static const QLatin1String variantPrefix("@Variant(");
    static const QLatin1String dateTimePrefix("@DateTime(");
    QString trimmed = text;
    chopTrailingSpaces(trimmed, 0);
    if (!trimmed.endsWith(QLatin1Char(')')))
        return false;
    int version = 0;
    int offset = 0;
    if (text.startsWith(variantPrefix)) {
        version = QDataStream::Qt_4_0;
        offset = variantPrefix.size();
    } else if (text.startsWith(dateTimePrefix)) {
        version = QDataStream::Qt_5_6;
        offset = dateTimePrefix.size();
    } else {
        return false;
    }
    return !ZorBoundedReader::readVariant(text.midRef(offset).toLatin1(), version, nullptr);
}

QVector<IniLine> unreadableLines(const QByteArray &data)
{
    QVector<IniLine> lines;
    QTextCodec *codec = nullptr;
    int pos = 0;
    if (data.startsWith("\xef\xbb\xbf")) {
        codec = QTextCodec::codecForName("UTF-8");   // as QSettings does on a byte order mark
        pos = 3;
    }
    IniLine line;
    while (nextIniLine(data, pos, line)) {
        if (data.at(line.start) == '[' || line.equals < 0)
            continue;
        const QStringList texts = iniValueTexts(data, line.equals + 1, line.start + line.length, codec);
        for (const QString &text : texts) {
            if (unreadableVariantText(text)) {
                lines.append(line);
                break;
            }
        }
    }
    return lines;
}

} // namespace

int zorDropUnreadableIniValues(QByteArray &data)
{
    const QVector<IniLine> lines = unreadableLines(data);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        data.remove(it->start, it->length);
    return lines.size();
}
