#include "zorcolorformatlist.h"

#include <QVector>

namespace {

const int kColorFormatItemTypeId = [] {
    const int id = qRegisterMetaType<ColorFormatItem>("ColorFormatItem");
    qRegisterMetaTypeStreamOperators<ColorFormatItem>("ColorFormatItem");
    return id;
}();

// Items longer than this are no usable format: skipped, so that a huge
// stored text costs neither memory nor time later at every expansion.
constexpr int kMaxItemLength = 4096;

bool isEscapable(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char(';'); }

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isEscapable(c))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out;
}

// One pass: a backslash takes the following backslash, colon or semicolon
// as it is; before any other character it stays.
QString unescaped(QStringRef text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size() && isEscapable(text.at(i + 1)))
            ++i;
        out.append(text.at(i));
    }
    return out;
}

// Positions of the separators that no backslash escapes, at most limit of them.
QVector<int> unescapedPositions(QStringRef text, QChar separator, int limit)
{
    QVector<int> positions;
    for (int i = 0; i < text.size() && positions.size() < limit; ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i;
        else if (text.at(i) == separator)
            positions.append(i);
    }
    return positions;
}

QVector<QStringRef> splitItems(const QString &text)
{
    QVector<QStringRef> items;
    int start = 0;
    for (int pos : unescapedPositions(QStringRef(&text), QLatin1Char(';'), text.size())) {
        items.append(text.midRef(start, pos - start));
        start = pos + 1;
    }
    items.append(text.midRef(start));
    return items;
}

} // namespace

QDataStream &operator<<(QDataStream &stream, const ColorFormatItem &item)
{
    return stream << item.enabled << item.name << item.pattern;
}

QDataStream &operator>>(QDataStream &stream, ColorFormatItem &item)
{
    return stream >> item.enabled >> item.name >> item.pattern;
}

QList<ColorFormatItem> ZorColorFormatManager::parseFromString(const QString &text)
{
    Q_UNUSED(kColorFormatItemTypeId)
    if (text.isEmpty())
        return getDefaultFormats();
    QList<ColorFormatItem> items;
    for (const QStringRef &raw : splitItems(text)) {
        const QStringRef itemText = raw.trimmed();
        if (itemText.isEmpty() || itemText.size() > kMaxItemLength)
            continue;
        const QVector<int> colons = unescapedPositions(itemText, QLatin1Char(':'), 2);
        if (colons.size() < 2)
            continue;
        ColorFormatItem item;
        item.enabled = itemText.left(colons[0]) == QLatin1String("1");
        item.name = unescaped(itemText.mid(colons[0] + 1, colons[1] - colons[0] - 1));
        item.pattern = unescaped(itemText.mid(colons[1] + 1));
        if (item.name.isEmpty() || item.pattern.isEmpty())
            continue;
        items.append(item);
    }
    return items.isEmpty() ? getDefaultFormats() : items;
}

QString ZorColorFormatManager::serializeToString(const QList<ColorFormatItem> &items)
{
    QStringList texts;
    for (const ColorFormatItem &item : items) {
        texts.append((item.enabled ? QStringLiteral("1") : QStringLiteral("0")) + QLatin1Char(':') + escaped(item.name)
                     + QLatin1Char(':') + escaped(item.pattern));
    }
    return texts.join(QLatin1Char(';'));
}

QList<ColorFormatItem> ZorColorFormatManager::getDefaultFormats()
{
    return {
        {true, QStringLiteral("RGB"), QStringLiteral("rgb(%Re, %Gr, %Bl)")},
        {false, QStringLiteral("BGR"), QStringLiteral("bgr(%Bl, %Gr, %Re)")},
        {false, QStringLiteral("HEX"), QStringLiteral("%Rex%Grx%Blx")},
        {true, QStringLiteral("#HEX"), QStringLiteral("#%Rex%Grx%Blx")},
        {false, QStringLiteral("HSV"), QStringLiteral("hsv(%Hu, %Sb%, %Va%)")},
        {false, QStringLiteral("HSL"), QStringLiteral("hsl(%Hu, %Sl%, %Ll%)")},
    };
}

QList<ColorFormatItem> ZorColorFormatManager::getEnabledFormats(const QList<ColorFormatItem> &items)
{
    QList<ColorFormatItem> enabled;
    for (const ColorFormatItem &item : items) {
        if (item.enabled)
            enabled.append(item);
    }
    return enabled;
}

ColorFormatItem ZorColorFormatManager::getFirstEnabledFormat(const QList<ColorFormatItem> &items)
{
    if (items.isEmpty())
        return {true, QStringLiteral("RGB"), QStringLiteral("rgb(%Re, %Gr, %Bl)")};
    for (const ColorFormatItem &item : items) {
        if (item.enabled)
            return item;
    }
    return items.first();
}

ColorFormatItem ZorColorFormatManager::getNextEnabledFormat(const QList<ColorFormatItem> &items,
                                                            const ColorFormatItem &current)
{
    if (items.isEmpty())
        return current;
    int found = -1;
    for (int i = 0; i < items.size() && found < 0; ++i) {
        if (items.at(i).name == current.name)
            found = i;
    }
    if (found < 0)
        return getFirstEnabledFormat(items);
    for (int step = 1; step < items.size(); ++step) {
        const ColorFormatItem &candidate = items.at((found + step) % items.size());
        if (candidate.enabled)
            return candidate;
    }
    return current;
}
