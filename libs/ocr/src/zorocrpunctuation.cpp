#include "zorocrpunctuation_p.h"
#include "zorocrtext.h"

#include <QVector>

namespace ZorOcr {

namespace {

const QChar kEllipsis(0x2026);

bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isDigit(QChar c)
{
    return isAsciiDigit(c) || (c.unicode() >= 128 && c.category() == QChar::Number_DecimalDigit);
}

bool isLatinLetter(QChar c)
{
    return isAsciiLetter(c) || (c.unicode() >= 128 && c.isLetter() && c.script() == QChar::Script_Latin);
}

bool isAlphanumeric(QChar c)
{
    return isAsciiDigit(c) || isAsciiLetter(c) || (c.unicode() >= 128 && c.isLetterOrNumber());
}

bool isSpace(QChar c)
{
    const ushort u = c.unicode();
    if ((u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0)
        return true;
    return u >= 128 && c.isSpace();
}

bool isCjk(QChar c)
{
    const QChar::Script script = c.script();
    return script == QChar::Script_Han || script == QChar::Script_Hiragana || script == QChar::Script_Katakana
        || script == QChar::Script_Bopomofo;
}

bool isSentenceMark(QChar c)
{
    switch (c.unicode()) {
    case '!': case ',': case '.': case ':': case ';': case '?':
    case 0xFF01: case 0xFF0C: case 0xFF1A: case 0xFF1B: case 0xFF1F: case 0x3002:
        return true;
    default:
        return false;
    }
}

bool isDoubleQuote(QChar c)
{
    const ushort u = c.unicode();
    return u == 0x22 || u == 0x201C || u == 0x201D || u == 0xFF02;
}

bool isSingleQuote(QChar c)
{
    const ushort u = c.unicode();
    return u == 0x27 || u == 0x2018 || u == 0x2019 || u == 0xFF07;
}

bool isTokenCharacter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return !((u >= 0x09 && u <= 0x0D) || u == 0x20);
    switch (u) {
    case 0xFF01: case 0xFF0C: case 0xFF0E: case 0xFF0F: case 0xFF1A: case 0xFF1F: case 0xFF20: case 0xFF3C: case 0x3002:
        return true;
    default:
        return false;
    }
}

QChar digitSeparatorHalfWidth(QChar c)
{
    switch (c.unicode()) {
    case 0x3002: case 0xFF0E: return QLatin1Char('.');
    case 0xFF0C: return QLatin1Char(',');
    case 0xFF1A: return QLatin1Char(':');
    default: return c;
    }
}

QChar toFullWidth(QChar c)
{
    switch (c.unicode()) {
    case '!': return QChar(0xFF01);
    case '(': return QChar(0xFF08);
    case ')': return QChar(0xFF09);
    case ',': return QChar(0xFF0C);
    case '.': case 0xFF0E: return QChar(0x3002);
    case ':': return QChar(0xFF1A);
    case ';': return QChar(0xFF1B);
    case '?': return QChar(0xFF1F);
    case '[': case 0x3014: case 0xFF3B: return QChar(0x3010);
    case ']': case 0x3015: case 0xFF3D: return QChar(0x3011);
    case '~': return QChar(0xFF5E);
    default: return c;
    }
}

QString fullWidth(const QString &s)
{
    QString out;
    bool doubleFlag = true, singleFlag = true;
    const int n = s.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (IsDigitSeparator(s, i)) {
            out += digitSeparatorHalfWidth(c);
        } else if (IsPointBeforeAlphanumeric(s, i) || IsInsideUrlOrPath(s, i)) {
            out += ToHalfWidthPunctuation(c);
        } else if (isDoubleQuote(c)) {
            const bool opens = IsOpeningQuote(s, i, doubleFlag);
            out += QChar(opens ? 0x201C : 0x201D);
            doubleFlag = !opens;
        } else if (isSingleQuote(c)) {
            const bool apostrophe = i > 0 && i < n - 1 && (isDigit(s.at(i - 1)) || isLatinLetter(s.at(i - 1)))
                                 && (isDigit(s.at(i + 1)) || isLatinLetter(s.at(i + 1)));
            if (apostrophe) {
                out += QLatin1Char('\'');
            } else {
                const bool opens = IsOpeningQuote(s, i, singleFlag);
                out += QChar(opens ? 0x2018 : 0x2019);
                singleFlag = !opens;
            }
        } else if (c == QLatin1Char('.') && i + 2 < n && s.at(i + 1) == QLatin1Char('.') && s.at(i + 2) == QLatin1Char('.')) {
            out += QString(2, kEllipsis);
            while (i + 1 < n && s.at(i + 1) == QLatin1Char('.'))
                ++i;
        } else if (c == kEllipsis) {
            out += QString(2, kEllipsis);
            while (i + 1 < n && s.at(i + 1) == kEllipsis)
                ++i;
        } else {
            const QChar mapped = toFullWidth(c);
            out += mapped;
            if (mapped != c && isSentenceMark(mapped) && i + 1 < n && s.at(i + 1) == QLatin1Char(' '))
                ++i;
        }
    }
    return out;
}

QString halfWidth(const QString &s)
{
    QString out;
    const int n = s.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (IsDigitSeparator(s, i)) {
            out += digitSeparatorHalfWidth(c);
        } else if (isDoubleQuote(c)) {
            out += QLatin1Char('"');
        } else if (isSingleQuote(c)) {
            out += QLatin1Char('\'');
        } else if (c == kEllipsis) {
            out += QStringLiteral("...");
            while (i + 1 < n && s.at(i + 1) == kEllipsis)
                ++i;
        } else {
            const QChar h = ToHalfWidthPunctuation(c);
            out += h;
            const bool mark = QStringLiteral("!,.:;?").contains(h);
            if (h != c && mark && !IsPointBeforeAlphanumeric(s, i) && !IsInsideUrlOrPath(s, i) && i + 1 < n) {
                const QChar next = s.at(i + 1);
                if (!isSpace(next) && !isDoubleQuote(next) && !isSingleQuote(next) && isAlphanumeric(next))
                    out += QLatin1Char(' ');
            }
        }
    }
    return out;
}

bool isOpeningParenthesis(QChar c)
{
    return c == QLatin1Char('(') || c.unicode() == 0xFF08;
}

bool isClosingParenthesis(QChar c)
{
    return c == QLatin1Char(')') || c.unicode() == 0xFF09;
}

QString settleParentheses(const QString &s)
{
    QString out = s;
    QVector<bool> paired(s.size(), false);
    QVector<int> stack;
    for (int j = 0; j < s.size(); ++j) {
        if (isOpeningParenthesis(s.at(j))) {
            stack.append(j);
        } else if (isClosingParenthesis(s.at(j)) && !stack.isEmpty()) {
            const int f = stack.takeLast();
            bool full = false;
            for (int k = f + 1; k < j && !full; ++k)
                full = isCjk(s.at(k));
            if (!full)
                full = HasCjkContext(s, f, j);
            out[f] = full ? QChar(0xFF08) : QLatin1Char('(');
            out[j] = full ? QChar(0xFF09) : QLatin1Char(')');
            paired[f] = paired[j] = true;
        }
    }
    for (int k = 0; k < s.size(); ++k) {
        if (paired.at(k))
            continue;
        const bool full = HasCjkContext(s, k, k);
        if (isOpeningParenthesis(s.at(k)))
            out[k] = full ? QChar(0xFF08) : QLatin1Char('(');
        else if (isClosingParenthesis(s.at(k)))
            out[k] = full ? QChar(0xFF09) : QLatin1Char(')');
    }
    return out;
}

bool isWordCharacter(QChar c)
{
    if (isDigit(c))
        return true;
    const bool letter = isAsciiLetter(c) || (c.unicode() >= 128 && c.isLetter());
    return letter && (c.script() == QChar::Script_Common || c.script() == QChar::Script_Latin);
}

bool allWordCharacters(const QString &s)
{
    for (const QChar c : s) {
        if (!isWordCharacter(c))
            return false;
    }
    return !s.isEmpty();
}

} // namespace

bool IsDigitSeparator(const QString &s, int i)
{
    if (i <= 0 || i >= s.size() - 1 || !isDigit(s.at(i - 1)) || !isDigit(s.at(i + 1)))
        return false;
    switch (s.at(i).unicode()) {
    case ',': case '.': case ':': case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0x3002:
        return true;
    default:
        return false;
    }
}

bool IsPointBeforeAlphanumeric(const QString &s, int i)
{
    if (i < 1 || i >= s.size() - 1)
        return false;
    const QChar next = s.at(i + 1), previous = s.at(i - 1), c = s.at(i);
    if (!isDigit(next) && !isLatinLetter(next))
        return false;
    if (c == QLatin1Char('.') || c.unicode() == 0xFF0E) {
        if (isAsciiDigit(previous) || isAsciiLetter(previous))
            return true;
        if (previous.unicode() < 128)
            return false;
        return isAlphanumeric(previous);
    }
    if (c.unicode() == 0x3002)
        return isDigit(previous) || isLatinLetter(previous);
    return false;
}

bool IsInsideUrlOrPath(const QString &s, int i)
{
    if (i < 0 || i >= s.size())
        return false;
    const QChar c = s.at(i);
    if (c.isPunct()) {
        if (isSentenceMark(c) && (i == s.size() - 1 || isSpace(s.at(i + 1)) || isCjk(s.at(i + 1))))
            return false;
    } else if (c != QLatin1Char('~') && c.unicode() != 0xFF5E) {
        return false;
    }
    int from = i, to = i + 1;
    while (from > 0 && isTokenCharacter(s.at(from - 1)))
        --from;
    while (to < s.size() && isTokenCharacter(s.at(to)))
        ++to;
    const QString token = s.mid(from, to - from);
    if (token.contains(QStringLiteral("://")) || token.contains(QString(QChar(0xFF1A)) + QStringLiteral("//")))
        return true;
    if (token.size() > 3 && token.left(3).compare(QLatin1String("www"), Qt::CaseInsensitive) == 0
        && (token.at(3) == QLatin1Char('.') || token.at(3).unicode() == 0x3002))
        return true;
    if (token.contains(QChar(0x40)) || token.contains(QChar(0xFF20)))
        return true;
    for (int k = 0; k + 1 < token.size(); ++k) {
        if ((token.at(k) == QLatin1Char(':') || token.at(k).unicode() == 0xFF1A) && token.at(k + 1) == QLatin1Char('\\'))
            return true;
    }
    return false;
}

bool IsOpeningQuote(const QString &s, int i, bool alternate)
{
    const ushort u = s.at(i).unicode();
    if (u == 0x2018 || u == 0x201C)
        return true;
    if (u == 0x2019 || u == 0x201D)
        return false;
    if (i == 0)
        return true;
    if (i + 1 < s.size() && isAlphanumeric(s.at(i - 1)) && isAlphanumeric(s.at(i + 1)))
        return false;
    if (isSpace(s.at(i - 1)))
        return true;
    if (i == s.size() - 1)
        return false;
    if (isSpace(s.at(i + 1)))
        return false;
    return alternate;
}

bool HasCjkContext(const QString &s, int from, int to)
{
    int before = from - 1;
    while (before >= 0 && isSpace(s.at(before)))
        --before;
    if (before >= 0 && isCjk(s.at(before)))
        return true;
    int after = to + 1;
    while (after < s.size() && isSpace(s.at(after)))
        ++after;
    return after < s.size() && isCjk(s.at(after));
}

QChar ToHalfWidthPunctuation(QChar c)
{
    switch (c.unicode()) {
    case 0x3001: case 0xFF0C: return QLatin1Char(',');
    case 0x3002: case 0xFF0E: return QLatin1Char('.');
    case 0x3010: case 0x3014: case 0xFF3B: return QLatin1Char('[');
    case 0x3011: case 0x3015: case 0xFF3D: return QLatin1Char(']');
    case 0xFF01: return QLatin1Char('!');
    case 0xFF08: return QLatin1Char('(');
    case 0xFF09: return QLatin1Char(')');
    case 0xFF0F: return QLatin1Char('/');
    case 0xFF1A: return QLatin1Char(':');
    case 0xFF1B: return QLatin1Char(';');
    case 0xFF1C: return QLatin1Char('<');
    case 0xFF1E: return QLatin1Char('>');
    case 0xFF1F: return QLatin1Char('?');
    case 0xFF20: return QChar(0x40);
    case 0xFF3C: return QLatin1Char('\\');
    case 0xFF5E: return QLatin1Char('~');
    default: return c;
    }
}

QString PunctuationHandle(const QString &text, PunctuationType type)
{
    switch (type) {
    case FullWidth: return fullWidth(text);
    case HalfWidth: return halfWidth(text);
    default: return settleParentheses(text);
    }
}

QString ConnectToLine(const QString &first, const QString &second)
{
    bool firstEndsWithWord = false;
    int end = first.size();
    while (end > 0 && first.at(end - 1) == QLatin1Char(' '))
        --end;
    if (end > 0 && isWordCharacter(first.at(end - 1))) {
        int start = end - 1;
        while (start > 0 && isWordCharacter(first.at(start - 1)))
            --start;
        firstEndsWithWord = start > 0 && first.at(start - 1) == QLatin1Char(' ');
    }
    if (!firstEndsWithWord)
        firstEndsWithWord = allWordCharacters(first);

    bool secondBeginsWithWord = false;
    int begin = 0;
    while (begin < second.size() && second.at(begin) == QLatin1Char(' '))
        ++begin;
    if (begin < second.size() && isWordCharacter(second.at(begin))) {
        int stop = begin + 1;
        while (stop < second.size() && isWordCharacter(second.at(stop)))
            ++stop;
        secondBeginsWithWord = stop < second.size() && second.at(stop) == QLatin1Char(' ');
    }
    if (!secondBeginsWithWord)
        secondBeginsWithWord = allWordCharacters(second);
    return firstEndsWithWord && secondBeginsWithWord ? first + QLatin1Char(' ') + second : first + second;
}

} // namespace ZorOcr
