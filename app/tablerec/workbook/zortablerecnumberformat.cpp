#include "zortablerecnumberformat.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

// The first section of a code, without quoted text, escapes, fill and
// colour or condition brackets; elapsed-time brackets ([h]) keep their letter.
QString bareFirstSection(const QString &code)
{
    QString out;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == QLatin1Char(';')) {
            break;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int close = code.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                break;
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

bool isDateCode(const QString &bare)
{
    for (const QChar c : bare) {
        const QChar l = c.toLower();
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
            const QString rest = bare.mid(i + run).trimmed();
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

QString formatNumber(double value, const QString &bare, const QLocale &locale)
{
    const bool percent = bare.contains(QLatin1Char('%'));
    if (percent)
        value *= 100;
    const int point = bare.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0) {
        for (int i = point + 1; i < bare.size() && (bare.at(i) == QLatin1Char('0') || bare.at(i) == QLatin1Char('#'));
             ++i)
            ++decimals;
    }
    if (bare.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        return locale.toString(value, 'E', decimals);
    QLocale numbers = locale;
    numbers.setNumberOptions(bare.contains(QLatin1Char(',')) ? QLocale::NumberOptions()
                                                            : QLocale::OmitGroupSeparator);
    return numbers.toString(value, 'f', decimals) + (percent ? QStringLiteral("%") : QString());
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

QString zorTableRecFormatValue(const QVariant &value, const QString &code, const QLocale &locale)
{
    const QString bare = bareFirstSection(code).trimmed();
    if (!zorTableRecIsNumber(value) || bare.isEmpty() || bare == QLatin1String("@")
        || bare.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return value.toString();
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return value.toString();
    if (isDateCode(bare))
        return number < 0 || number > 2958465 ? value.toString() : formatDate(number, bare, locale);
    return formatNumber(number, bare, locale);
}

QString zorTableRecCellText(const QVariant &value, const QString &formula, const QString &code,
                            const QLocale &locale)
{
    if (!formula.isEmpty() && (!value.isValid() || value.isNull()))
        return QLatin1Char('=') + formula;
    return zorTableRecFormatValue(value, code, locale);
}
