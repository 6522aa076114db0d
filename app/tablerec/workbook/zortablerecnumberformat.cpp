#include "zortablerecnumberformat.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Text of a bare section with its escapes resolved to the characters.
QString unescaped(const QString &bare)
{
    QString out;
    for (int i = 0; i < bare.size(); ++i) {
        if (bare.at(i) == QLatin1Char('\\') && i + 1 < bare.size())
            ++i;
        out += bare.at(i);
    }
    return out;
}

// The first section of a code without fill, padding and colour or
// condition brackets; elapsed-time brackets ([h]) keep their letter, and a
// currency bracket its symbol ("[$€-407]" is "€", "[$-407]" nothing).
// Literal text, quoted or escaped in the code, comes out as escaped
// characters ("\\-"), so no letter of it is read as a placeholder.
QString bareFirstSection(const QString &code)
{
    QString out;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted) {
            out += QLatin1Char('\\') + c;
        } else if (c == QLatin1Char(';')) {
            break;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < code.size())
                out += QLatin1Char('\\') + code.at(i + 1);
            ++i;
        } else if (c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int close = code.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                break;
            if (code.midRef(i + 1, 1) == QLatin1String("$")) {
                const QString inside = code.mid(i + 2, close - i - 2);
                const int dash = inside.indexOf(QLatin1Char('-'));
                for (const QChar symbol : dash < 0 ? inside : inside.left(dash))
                    out += QLatin1Char('\\') + symbol;
            }
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

bool isDateCode(const QString &bare)
{
    for (int i = 0; i < bare.size(); ++i) {
        if (bare.at(i) == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        const QChar l = bare.at(i).toLower();
        if (l == QLatin1Char('y') || l == QLatin1Char('m') || l == QLatin1Char('d') || l == QLatin1Char('h')
            || l == QLatin1Char('s'))
            return true;
    }
    return false;
}

// A spreadsheet date code in Qt's date-time format: "mm" after hours or
// before seconds is minutes, otherwise months.
QString qtDateFormat(const QString &bare)
{
    QString out;
    const bool twelveHour = bare.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive);
    QChar lastKind;
    for (int i = 0; i < bare.size();) {
        if (bare.at(i) == QLatin1Char('\\')) {
            // Quoted for Qt, which reads letters and quotes.
            const QChar literal = i + 1 < bare.size() ? bare.at(i + 1) : QChar();
            out += literal == QLatin1Char('\'') ? QStringLiteral("''") : QLatin1Char('\'') + QString(literal) + QLatin1Char('\'');
            i += 2;
            continue;
        }
        const QChar l = bare.at(i).toLower();
        int run = 1;
        while (i + run < bare.size() && bare.at(i + run).toLower() == l)
            ++run;
        const QString letters(run, l);
        if (l == QLatin1Char('y')) {
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (l == QLatin1Char('d')) {
            out += QString(std::min(run, 4), QLatin1Char('d'));
        } else if (l == QLatin1Char('h')) {
            out += QString(std::min(run, 2), twelveHour ? QLatin1Char('h') : QLatin1Char('H'));
        } else if (l == QLatin1Char('s')) {
            out += QString(std::min(run, 2), QLatin1Char('s'));
        } else if (l == QLatin1Char('m')) {
            const QString rest = unescaped(bare.mid(i + run)).trimmed();
            const bool minutes = run <= 2
                && (lastKind == QLatin1Char('h') || rest.startsWith(QLatin1Char(':'))
                    || rest.toLower().startsWith(QLatin1Char('s')));
            out += minutes ? QString(run, QLatin1Char('m')) : QString(std::min(run, 4), QLatin1Char('M'));
        } else if (bare.midRef(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AP");
            i += 5;
            continue;
        } else {
            // Literal characters; letters Qt would read are quoted.
            out += bare.at(i).isLetter() ? QLatin1Char('\'') + letters + QLatin1Char('\'') : QString(run, bare.at(i));
        }
        if (l == QLatin1Char('y') || l == QLatin1Char('m') || l == QLatin1Char('d') || l == QLatin1Char('h')
            || l == QLatin1Char('s'))
            lastKind = l;
        i += run;
    }
    return out;
}

QString formatDate(double serial, const QString &bare, const QLocale &locale)
{
    // Serial 1 is 1900-01-01 and 60 the 29 February 1900 that never was,
    // so day 0 is 1899-12-30 for every later date.
    const qint64 days = qint64(std::floor(serial));
    const qint64 milliseconds = qint64(std::llround((serial - double(days)) * 86400000.0));
    const QDateTime moment(QDate(1899, 12, 30).addDays(days), QTime(0, 0).addMSecs(int(milliseconds % 86400000)));
    return locale.toString(moment, qtDateFormat(bare));
}

// The number between the text before its first digit placeholder and the
// text after its last one, both kept as written ("No. 7", "12.50 kg").
QString formatNumber(double value, const QString &bare, const QLocale &locale)
{
    int first = -1;
    int last = -1;
    for (int i = 0; i < bare.size(); ++i) {
        if (bare.at(i) == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (QStringLiteral("0#?").contains(bare.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return unescaped(bare);
    const QString number = bare.mid(first, last - first + 1);
    const int exponent = number.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    const QString prefix = bare.left(first);
    const QString suffix = bare.mid(last + 1);
    const bool percent = unescaped(prefix + suffix).contains(QLatin1Char('%'));
    if (percent)
        value *= 100;
    const int point = number.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0) {
        for (int i = point + 1; i < number.size() && (number.at(i) == QLatin1Char('0') || number.at(i) == QLatin1Char('#'));
             ++i)
            ++decimals;
    }
    QString written;
    if (exponent >= 0) {
        written = locale.toString(value, 'E', decimals);
    } else {
        QLocale numbers = locale;
        numbers.setNumberOptions(number.contains(QLatin1Char(',')) ? QLocale::NumberOptions()
                                                                  : QLocale::OmitGroupSeparator);
        written = numbers.toString(value, 'f', decimals);
    }
    return unescaped(prefix) + written + unescaped(suffix);
}

} // namespace

bool zorTableRecIsNumber(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString zorTableRecBuiltInNumberFormat(int id)
{
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 14: return QStringLiteral("yyyy-mm-dd");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy-mm-dd h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

namespace {

// The sections of a code, split at the semicolons outside quotes, escapes
// and brackets.
QStringList sectionsOf(const QString &code)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    bool bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char(';') && !quoted && !bracket) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
        if (c == QLatin1Char('"') && !bracket)
            quoted = !quoted;
        else if (c == QLatin1Char('\\') && !quoted && i + 1 < code.size())
            current += code.at(++i);
        else if (c == QLatin1Char('[') && !quoted)
            bracket = true;
        else if (c == QLatin1Char(']') && !quoted)
            bracket = false;
    }
    sections << current;
    return sections;
}

// The section a number shows in, as spreadsheets choose it: the second for
// a negative number, which it shows without its sign, the third for zero;
// codes with conditions ("[>100]") show in their first.
QString sectionFor(const QString &code, double *number)
{
    const QStringList sections = sectionsOf(code);
    static const QRegularExpression condition(QStringLiteral("\\[[<>=]"));
    if (sections.size() < 2 || code.contains(condition))
        return code;
    if (*number < 0) {
        *number = -*number;
        return sections.at(1);
    }
    if (*number == 0 && sections.size() >= 3)
        return sections.at(2);
    return sections.at(0);
}

} // namespace

QString zorTableRecFormatValue(const QVariant &value, const QString &code, const QLocale &locale)
{
    double number = value.toDouble();
    const QString section = zorTableRecIsNumber(value) && std::isfinite(number) ? sectionFor(code, &number) : code;
    // A section left empty shows nothing ("0;;" hides negatives).
    if (section.trimmed().isEmpty() && section != code)
        return QString();
    QString bare = bareFirstSection(section).trimmed();
    // An escaped blank at the end is text of the format, not padding.
    if (bare.endsWith(QLatin1Char('\\')) && !bare.endsWith(QLatin1String("\\\\")))
        bare += QLatin1Char(' ');
    if (!zorTableRecIsNumber(value) || bare.isEmpty() || bare == QLatin1String("@")
        || bare.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return value.toString();
    if (!std::isfinite(number))
        return value.toString();
    if (isDateCode(bare))
        return number < 0 || number > 2958465 ? value.toString() : formatDate(number, bare, locale);
    return formatNumber(number, bare, locale);
}

QString zorTableRecCellText(const QVariant &value, const QString &formula, const QString &code,
                            const QLocale &locale)
{
    // Only a formula without a value: its value may be the empty text,
    // which shows as a blank cell.
    if (!formula.isEmpty() && !value.isValid())
        return QLatin1Char('=') + formula;
    return zorTableRecFormatValue(value, code, locale);
}

namespace {

// Day 0 of the serial dates spreadsheets store (see formatDate).
const QDate kSerialEpoch(1899, 12, 30);
constexpr double kLastSerialDay = 2958465; // 9999-12-31

bool isPercentCode(const QString &bare)
{
    return unescaped(bare).contains(QLatin1Char('%'));
}

QString shortestNumber(double value, const QLocale &locale)
{
    QLocale numbers = locale;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return numbers.toString(qlonglong(value));
    return numbers.toString(value, 'g', QLocale::FloatingPointShortest);
}

// A number in the locale's or the C form, whole numbers as such.
QVariant numberFromText(const QString &text, const QLocale &locale)
{
    for (const QLocale &reader : {locale, QLocale::c()}) {
        bool ok = false;
        const qlonglong whole = reader.toLongLong(text, &ok);
        if (ok)
            return whole;
        const double value = reader.toDouble(text, &ok);
        if (ok)
            return std::isfinite(value) ? QVariant(value) : QVariant();
    }
    return QVariant();
}

QVariant serialFromDateText(const QString &text, const QString &bare, const QLocale &locale)
{
    const QStringList forms = {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd H:mm"),
                               QStringLiteral("yyyy-MM-dd H:mm:ss"), QStringLiteral("yyyy-MM-ddTH:mm:ss"),
                               qtDateFormat(bare)};
    for (const QString &form : forms) {
        QDateTime moment = QDateTime::fromString(text, form);
        if (!moment.isValid())
            moment = locale.toDateTime(text, form);
        if (!moment.isValid())
            continue;
        const double serial = double(kSerialEpoch.daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
        return serial >= 0 && serial <= kLastSerialDay + 1 ? QVariant(serial) : QVariant();
    }
    // A time alone, as in "h:mm" formats.
    for (const QString &form : {QStringLiteral("H:mm"), QStringLiteral("H:mm:ss")}) {
        const QTime time = QTime::fromString(text, form);
        if (time.isValid())
            return time.msecsSinceStartOfDay() / 86400000.0;
    }
    const QVariant serial = numberFromText(text, locale);
    return serial.isValid() && serial.toDouble() >= 0 && serial.toDouble() <= kLastSerialDay ? serial : QVariant();
}

} // namespace

QString zorTableRecEditText(const QVariant &value, const QString &code, const QLocale &locale)
{
    if (!zorTableRecIsNumber(value))
        return value.toString();
    const double number = value.toDouble();
    const QString bare = bareFirstSection(code).trimmed();
    if (!std::isfinite(number))
        return value.toString();
    if (isDateCode(bare) && number >= 0 && number <= kLastSerialDay) {
        const qint64 days = qint64(std::floor(number));
        const qint64 milliseconds = qint64(std::llround((number - double(days)) * 86400000.0));
        const QDateTime moment(kSerialEpoch.addDays(days), QTime(0, 0).addMSecs(int(milliseconds % 86400000)));
        if (milliseconds == 0)
            return moment.toString(QStringLiteral("yyyy-MM-dd"));
        const QString time = moment.time().second() == 0 && moment.time().msec() == 0 ? QStringLiteral("HH:mm")
                                                                                        : QStringLiteral("HH:mm:ss");
        return days == 0 ? moment.toString(time) : moment.toString(QStringLiteral("yyyy-MM-dd ") + time);
    }
    if (isPercentCode(bare)) {
        // Fifteen digits: the hundredfold of a binary fraction has noise
        // in its last digits (0.12 * 100 = 12.000000000000002).
        QLocale numbers = locale;
        numbers.setNumberOptions(QLocale::OmitGroupSeparator);
        return numbers.toString(number * 100, 'g', 15) + QLatin1Char('%');
    }
    if (value.userType() != QMetaType::Double && value.userType() != QMetaType::Float)
        return value.toString();
    return shortestNumber(number, locale);
}

QVariant zorTableRecValueFromEditText(const QString &text, const QString &code, const QLocale &locale)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return QString();
    if (text.startsWith(QLatin1Char('\'')))
        return text.mid(1);
    const QString bare = bareFirstSection(code).trimmed();
    if (isDateCode(bare))
        return serialFromDateText(typed, bare, locale);
    const bool percentSign = typed.endsWith(QLatin1Char('%'));
    const QVariant number = numberFromText(percentSign ? typed.chopped(1).trimmed() : typed, locale);
    if (!number.isValid())
        return QVariant();
    // A percent cell reads "30" as 30 %, as spreadsheets do.
    if (percentSign || isPercentCode(bare))
        return number.toDouble() / 100;
    return number;
}

namespace {

// Digits with an optional fraction and exponent, the group separators
// taken out where they stand every three digits from the first group.
std::optional<double> plainNumber(QString text, const QLocale &locale, bool *grouped, bool *scientific)
{
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    if (!group.isEmpty() && text.contains(group)) {
        static const QRegularExpression groupedDigits(QStringLiteral("^\\d{1,3}(?:G\\d{3})+(?:D\\d*)?$"));
        QString pattern = groupedDigits.pattern();
        pattern.replace(QLatin1Char('G'), QRegularExpression::escape(group));
        pattern.replace(QLatin1Char('D'), QRegularExpression::escape(decimal));
        if (!QRegularExpression(pattern).match(text).hasMatch())
            return std::nullopt;
        text.remove(group);
        *grouped = true;
    }
    static const QRegularExpression number(QStringLiteral("^(?:\\d+(?:[.]\\d*)?|[.]\\d+)(?:[eE][+-]?\\d+)?$"));
    QString c = text;
    if (decimal != QLatin1String("."))
        c.replace(decimal, QStringLiteral("."));
    if (!number.match(c).hasMatch())
        return std::nullopt;
    *scientific = c.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    bool ok = false;
    const double value = c.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

const QDate kTextEpoch(1899, 12, 30);

std::optional<double> timeOfDay(const QString &text)
{
    static const QRegularExpression time(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}(?:[.]\\d+)?))?$"));
    const QRegularExpressionMatch match = time.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.capturedRef(1).toInt();
    const int minutes = match.capturedRef(2).toInt();
    const double seconds = match.capturedRef(3).isEmpty() ? 0 : match.captured(3).toDouble();
    if (minutes > 59 || seconds >= 60)
        return std::nullopt;
    return (hours * 3600 + minutes * 60 + seconds) / 86400.0;
}

// ISO dates, and the locale's numeric short date: its order of day, month
// and year, any of "/", "-" or "." between them.
std::optional<double> dateSerial(const QString &text, const QLocale &locale)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression numeric(QStringLiteral("^(\\d{1,4})([/.-])(\\d{1,2})\\2(\\d{1,4})$"));
    QDate date;
    QRegularExpressionMatch match = iso.match(text);
    if (match.hasMatch()) {
        date = QDate(match.capturedRef(1).toInt(), match.capturedRef(2).toInt(), match.capturedRef(3).toInt());
    } else if ((match = numeric.match(text)).hasMatch()) {
        const QString order = locale.dateFormat(QLocale::ShortFormat).toLower();
        const int day = order.indexOf(QLatin1Char('d'));
        const int month = order.indexOf(QLatin1Char('m'));
        const int year = order.indexOf(QLatin1Char('y'));
        if (day < 0 || month < 0 || year < 0)
            return std::nullopt;
        // The three fields, in the order the locale writes them.
        QVector<QPair<int, QChar>> fields = {{day, QLatin1Char('d')}, {month, QLatin1Char('m')}, {year, QLatin1Char('y')}};
        std::sort(fields.begin(), fields.end());
        const QStringList parts = {match.captured(1), match.captured(3), match.captured(4)};
        int d = 0;
        int m = 0;
        int y = 0;
        for (int i = 0; i < 3; ++i) {
            const int value = parts.at(i).toInt();
            if (fields.at(i).second == QLatin1Char('d'))
                d = value;
            else if (fields.at(i).second == QLatin1Char('m'))
                m = value;
            else
                y = parts.at(i).size() <= 2 ? (value < 30 ? 2000 + value : 1900 + value) : value;
        }
        date = QDate(y, m, d);
    } else {
        return std::nullopt;
    }
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        return std::nullopt;
    return double(kTextEpoch.daysTo(date));
}

} // namespace

std::optional<ZorTableRecTextNumber> zorTableRecNumberFromText(const QString &text, const QLocale &locale)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return ZorTableRecTextNumber{1, ZorTableRecTextNumber::Boolean};
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return ZorTableRecTextNumber{0, ZorTableRecTextNumber::Boolean};
    if (const auto date = dateSerial(t, locale))
        return ZorTableRecTextNumber{*date, ZorTableRecTextNumber::Date};
    if (const auto time = timeOfDay(t))
        return ZorTableRecTextNumber{*time, ZorTableRecTextNumber::Time};
    const int space = t.indexOf(QLatin1Char(' '));
    if (space > 0) {
        const auto date = dateSerial(t.left(space), locale);
        const auto time = timeOfDay(t.mid(space + 1).trimmed());
        if (date && time)
            return ZorTableRecTextNumber{*date + *time, ZorTableRecTextNumber::DateTime};
        return std::nullopt;
    }
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    bool percent = false;
    if (t.endsWith(QLatin1Char('%'))) {
        percent = true;
        t.chop(1);
    }
    const auto takeSign = [&] {
        if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
            if (t.startsWith(QLatin1Char('-')))
                negative = !negative;
            t.remove(0, 1);
            return true;
        }
        return false;
    };
    takeSign();
    bool currency = false;
    QString symbol = locale.currencySymbol();
    if (symbol.isEmpty())
        symbol = QStringLiteral("$");
    if (!percent && t.startsWith(symbol)) {
        currency = true;
        t.remove(0, symbol.size());
        takeSign();
    } else if (!percent && t.endsWith(symbol)) {
        currency = true;
        t.chop(symbol.size());
    }
    t = t.trimmed();
    bool grouped = false;
    bool scientific = false;
    const auto number = plainNumber(t, locale, &grouped, &scientific);
    if (!number)
        return std::nullopt;
    double value = negative ? -*number : *number;
    ZorTableRecTextNumber::Kind kind = ZorTableRecTextNumber::Plain;
    if (percent) {
        value /= 100;
        kind = ZorTableRecTextNumber::Percent;
    } else if (currency) {
        kind = ZorTableRecTextNumber::Currency;
    } else if (scientific) {
        kind = ZorTableRecTextNumber::Scientific;
    } else if (grouped) {
        kind = ZorTableRecTextNumber::Grouped;
    }
    return ZorTableRecTextNumber{value, kind};
}
