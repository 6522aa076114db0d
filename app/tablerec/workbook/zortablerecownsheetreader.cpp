#include "zortablerecownsheetreader.h"

#include "zortablerecsheetcontent.h"
#include "zortablerecsheetxml.h"

#include <QTextCodec>

#include <climits>
#include <cstring>

namespace {

struct Token
{
    const char *begin = nullptr;
    int length = 0;

    QByteArray bytes() const { return QByteArray::fromRawData(begin, length); }
    bool operator==(const Token &other) const
    {
        return length == other.length && (length == 0 || std::memcmp(begin, other.begin, size_t(length)) == 0);
    }
};

// Attribute values and numbers of the writer: nothing an XML reader would
// expand, normalise or refuse.
bool isPlain(const Token &token)
{
    for (int i = 0; i < token.length; ++i) {
        const char c = token.begin[i];
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.'
            || c == '-' || c == '+' || c == ':';
        if (!plain)
            return false;
    }
    return true;
}

// "B3" to row 3, column 2, both within the sheet limits.
bool parseReference(const Token &token, int *row, int *column)
{
    int i = 0;
    qint64 letters = 0;
    for (; i < token.length; ++i) {
        const char c = token.begin[i];
        const int letter = c >= 'A' && c <= 'Z' ? c - 'A' + 1 : (c >= 'a' && c <= 'z' ? c - 'a' + 1 : 0);
        if (letter == 0)
            break;
        letters = letters * 26 + letter;
        if (letters > ZorTableRecWorkbook::kMaxColumns)
            return false;
    }
    qint64 number = 0;
    const int digitsStart = i;
    for (; i < token.length; ++i) {
        const char c = token.begin[i];
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
        if (number > ZorTableRecWorkbook::kMaxRows)
            return false;
    }
    if (letters <= 0 || i == digitsStart || number <= 0)
        return false;
    *row = int(number);
    *column = int(letters);
    return true;
}

// Numbers of up to 15 digits are exact in a double, so the general reading
// (a double, kept as an integer when integral) gives the integer itself.
QVariant numberValue(const Token &token)
{
    const bool negative = token.length > 0 && token.begin[0] == '-';
    const int digits = token.length - (negative ? 1 : 0);
    if (digits >= 1 && digits <= 15) {
        qlonglong value = 0;
        int i = negative ? 1 : 0;
        for (; i < token.length && token.begin[i] >= '0' && token.begin[i] <= '9'; ++i)
            value = value * 10 + (token.begin[i] - '0');
        if (i == token.length)
            return negative ? -value : value;
    }
    return zorTableRecCellValue(QString(), QString::fromLatin1(token.begin, token.length), QString(), QStringList());
}

// Character data as the writer escapes it; false for anything an XML
// reader would treat otherwise (other references, raw carriage returns,
// controls, bytes that are no UTF-8, characters XML does not allow).
bool decodeText(const Token &token, QString *text)
{
    if (token.length == 0) {
        *text = QString();
        return true;
    }
    QByteArray unescaped;
    const bool escaped = std::memchr(token.begin, '&', size_t(token.length)) != nullptr;
    if (escaped)
        unescaped.reserve(token.length);
    bool ascii = true;
    for (int i = 0; i < token.length; ++i) {
        const unsigned char c = static_cast<unsigned char>(token.begin[i]);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == '>')
            return false;
        ascii = ascii && c < 0x80;
        if (c != '&') {
            if (escaped)
                unescaped.append(char(c));
            continue;
        }
        static const struct
        {
            const char *reference;
            char character;
        } references[] = {{"&amp;", '&'}, {"&lt;", '<'},  {"&gt;", '>'},   {"&quot;", '"'},
                          {"&apos;", '\''}, {"&#13;", '\r'}, {"&#10;", '\n'}, {"&#9;", '\t'}};
        bool known = false;
        for (const auto &entry : references) {
            const int length = int(std::strlen(entry.reference));
            if (token.length - i >= length && std::memcmp(token.begin + i, entry.reference, size_t(length)) == 0) {
                unescaped.append(entry.character);
                i += length - 1;
                known = true;
                break;
            }
        }
        if (!known)
            return false;
    }
    const char *data = escaped ? unescaped.constData() : token.begin;
    const int length = escaped ? unescaped.size() : token.length;
    if (ascii) {
        *text = QString::fromLatin1(data, length);
        return true;
    }
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *text = QTextCodec::codecForMib(106)->toUnicode(data, length, &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    for (const QChar c : qAsConst(*text)) {
        if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return false;
    }
    return true;
}

class OwnSheetScanner
{
public:
    OwnSheetScanner(const QByteArray &bytes, ZorTableRecSheetContent *sheet)
        : m_at(bytes.constData())
        , m_end(bytes.constData() + bytes.size())
        , m_sheet(sheet)
    {
    }

    ZorTableRecOwnSheetResult scan()
    {
        Token dimension;
        if (!take(kZorTableRecWorksheetOpening) || !plainUntilQuote(&dimension) || !take(kZorTableRecWorksheetViews))
            return notOwn();
        if (take("<cols>")) {
            while (!take("</cols>")) {
                if (!column())
                    return notOwn();
            }
            if (!m_sheet->withinLimits())
                return ZorTableRecOwnSheetResult::TooLarge;
        }
        if (!take("<sheetData/>")) {
            if (!take("<sheetData>"))
                return notOwn();
            while (!take("</sheetData>")) {
                const ZorTableRecOwnSheetResult result = row();
                if (result != ZorTableRecOwnSheetResult::Read)
                    return result;
            }
        }
        if (take("<mergeCells count=\"")) {
            Token count;
            if (!plainUntilQuote(&count) || !take("\">"))
                return notOwn();
            while (!take("</mergeCells>")) {
                Token reference;
                if (!take("<mergeCell ref=\"") || !plainUntilQuote(&reference) || !take("\"/>"))
                    return notOwn();
                m_sheet->addSpan(QString::fromLatin1(reference.begin, reference.length));
            }
        }
        return take("</worksheet>") && m_at == m_end ? ZorTableRecOwnSheetResult::Read : notOwn();
    }

private:
    static ZorTableRecOwnSheetResult notOwn() { return ZorTableRecOwnSheetResult::NotOwnShape; }

    template <int N>
    bool take(const char (&literal)[N])
    {
        constexpr int length = N - 1;
        if (m_end - m_at < length || std::memcmp(m_at, literal, length) != 0)
            return false;
        m_at += length;
        return true;
    }

    // The bytes up to the next stop, which is not consumed.
    bool until(char stop, Token *token)
    {
        const void *found = std::memchr(m_at, stop, size_t(m_end - m_at));
        if (!found)
            return false;
        token->begin = m_at;
        token->length = int(static_cast<const char *>(found) - m_at);
        m_at = static_cast<const char *>(found);
        return true;
    }

    bool plainUntilQuote(Token *token) { return until('"', token) && isPlain(*token); }

    bool column()
    {
        Token min, max, width;
        if (!take("<col min=\"") || !plainUntilQuote(&min) || !take("\" max=\"") || !plainUntilQuote(&max)
            || !take("\" width=\"") || !plainUntilQuote(&width) || !take("\" customWidth=\"1\"/>"))
            return false;
        m_sheet->setColumnWidths(min.bytes().toInt(), max.bytes().toInt(), width.bytes().toDouble());
        return true;
    }

    ZorTableRecOwnSheetResult row()
    {
        Token number;
        if (!take("<row r=\"") || !plainUntilQuote(&number))
            return notOwn();
        if (take("\" ht=\"")) {
            Token height;
            if (!plainUntilQuote(&height) || !take("\" customHeight=\"1"))
                return notOwn();
            m_sheet->setRowHeight(number.bytes().toInt(), height.bytes().toDouble());
        }
        if (take("\"/>"))
            return ZorTableRecOwnSheetResult::Read;
        if (!take("\">"))
            return notOwn();
        while (!take("</row>")) {
            if (!cell())
                return notOwn();
            if (!m_sheet->withinLimits())
                return ZorTableRecOwnSheetResult::TooLarge;
        }
        return ZorTableRecOwnSheetResult::Read;
    }

    bool cell()
    {
        Token reference;
        int row = 0;
        int column = 0;
        if (!take("<c r=\"") || !plainUntilQuote(&reference) || !parseReference(reference, &row, &column)
            || !take("\""))
            return false;
        QString styleId;
        if (take(" s=\"")) {
            Token style;
            if (!plainUntilQuote(&style) || !take("\""))
                return false;
            // Most cells share a few formats; their texts are shared too.
            if (!(style == m_lastStyle)) {
                m_lastStyle = style;
                m_lastStyleId = QString::fromLatin1(style.begin, style.length);
            }
            styleId = m_lastStyleId;
        }
        QVariant value;
        Token content;
        if (take("/>")) {
            // no value
        } else if (take(" t=\"b\"><v>")) {
            if (!until('<', &content) || !isPlain(content) || !take("</v></c>"))
                return false;
            value = zorTableRecCellValue(QStringLiteral("b"), QString::fromLatin1(content.begin, content.length),
                                         QString(), QStringList());
        } else if (take("><v>")) {
            if (!until('<', &content) || !isPlain(content) || !take("</v></c>"))
                return false;
            value = numberValue(content);
        } else if (take(" t=\"inlineStr\"><is><t>")) {
            QString text;
            if (!until('<', &content) || !decodeText(content, &text) || !take("</t></is></c>"))
                return false;
            value = text;
        } else {
            return false;
        }
        m_sheet->addCell(row, column, value, styleId);
        return true;
    }

    const char *m_at;
    const char *const m_end;
    ZorTableRecSheetContent *m_sheet;
    Token m_lastStyle;
    QString m_lastStyleId;
};

} // namespace

ZorTableRecOwnSheetResult zorTableRecReadOwnWorksheet(const QByteArray &bytes, ZorTableRecSheetContent *sheet)
{
    return OwnSheetScanner(bytes, sheet).scan();
}
