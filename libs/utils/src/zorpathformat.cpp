#include "zorpathformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

#include <array>
#include <climits>
#include <cstring>

namespace {

const QString kDefaultName = QStringLiteral("Zorbel_$yyyy-MM-dd_HH-mm-ss$.png");

QMutex &clockMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<QDateTime()> &testClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime now()
{
    QMutexLocker lock(&clockMutex());
    return testClock() ? testClock()() : QDateTime::currentDateTime();
}

QString translated(const char *text) { return QCoreApplication::translate("QObject", text); }

// RFC 9562 version 7 with a 42-bit counter, so values of one process never
// go backwards, even within one millisecond or after a small clock step back.
QString makeUuidV7(qint64 nowMs)
{
    static QMutex mutex;
    static std::array<std::uint8_t, 16> last{};
    QMutexLocker lock(&mutex);

    quint32 random[3];
    QRandomGenerator::global()->fillRange(random);
    std::uint8_t randomBytes[12];
    std::memcpy(randomBytes, random, sizeof(randomBytes));

    qint64 lastMs = 0;
    for (int i = 0; i < 6; ++i)
        lastMs = (lastMs << 8) | last[std::size_t(i)];

    std::array<std::uint8_t, 16> u{};
    auto fresh = [&](qint64 ms) {
        for (int i = 0; i < 6; ++i)
            u[std::size_t(i)] = std::uint8_t(ms >> (8 * (5 - i)));
        std::memcpy(u.data() + 6, randomBytes, 10);
    };
    if (nowMs > lastMs) {
        fresh(nowMs);
    } else if (lastMs - nowMs <= 10000) {
        std::uint64_t counter = (std::uint64_t(last[6] & 0x0F) << 38) | (std::uint64_t(last[7]) << 30)
            | (std::uint64_t(last[8] & 0x3F) << 24) | (std::uint64_t(last[9]) << 16)
            | (std::uint64_t(last[10]) << 8) | last[11];
        if (counter == (std::uint64_t(1) << 42) - 1) {
            fresh(lastMs + 1);
        } else {
            ++counter;
            u = last;
            u[6] = std::uint8_t((counter >> 38) & 0x0F);
            u[7] = std::uint8_t(counter >> 30);
            u[8] = std::uint8_t((counter >> 24) & 0x3F);
            u[9] = std::uint8_t(counter >> 16);
            u[10] = std::uint8_t(counter >> 8);
            u[11] = std::uint8_t(counter);
            std::memcpy(u.data() + 12, randomBytes, 4);
        }
    } else {
        fresh(nowMs);
    }
    u[6] = std::uint8_t((u[6] & 0x0F) | 0x70);
    u[8] = std::uint8_t((u[8] & 0x3F) | 0x80);
    last = u;

    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(u.data()), 16).toHex();
    return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4)
                               + '-' + hex.mid(20));
}

QString firstNonEmptyEnv(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

bool isFolderVariable(const QString &name)
{
    const QString upper = name.toUpper();
    return upper == QLatin1String("MYDOCUMENTS") || upper == QLatin1String("MYDESKTOP")
        || upper == QLatin1String("ONEDRIVE");
}

// A value from outside (a window title, a process name) may keep its
// slashes with "&", but it never adds an absolute start or empty steps.
QString confineToFolder(const QString &value)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList parts = value.split(separators);
    QStringList kept;
    for (int i = 0; i < parts.size(); ++i) {
        // Empty steps would make "//" or an absolute start; keep a trailing one.
        if (parts[i].isEmpty() && !(i == parts.size() - 1 && i > 0))
            continue;
        kept << parts[i];
    }
    return kept.join(QLatin1Char('/'));
}

struct Reference
{
    QString name;
    bool keepSlashes = false;
    bool dropSuffix = false;
    bool limited = false;
    int limit = 0;
};

Reference parseReference(QString segment)
{
    Reference ref;
    const int hash = segment.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        bool ok = false;
        const uint n = segment.mid(hash + 1).toUInt(&ok);
        ref.limited = true;
        ref.limit = ok && n <= uint(INT_MAX) ? int(n) : 0;
        segment.truncate(hash);
    }
    if (segment.endsWith(QLatin1Char('!'))) {
        ref.dropSuffix = true;
        segment.chop(1);
    }
    if (segment.endsWith(QLatin1Char('&'))) {
        ref.keepSlashes = true;
        segment.chop(1);
    }
    ref.name = segment;
    return ref;
}

// Looks the name up; false when no source knows it. fromCaller tells that
// the value came from the caller's variable function (outside input).
bool lookUp(const QString &name, const ZorPathVarFunc &varFunc, QString *value, bool *fromCaller)
{
    *fromCaller = false;
    const bool titleOrProcess = name == QLatin1String("title") || name == QLatin1String("process");
    if (varFunc && titleOrProcess) {
        const QString other = name == QLatin1String("title") ? QStringLiteral("process") : QStringLiteral("title");
        for (const QString &candidate : {name, other}) {
            bool known = false;
            const QString v = varFunc(candidate, &known);
            if (known && !v.isEmpty()) {
                *value = v;
                *fromCaller = true;
                return true;
            }
        }
        *value = QStringLiteral("unknown");
        return true;
    }
    if (varFunc) {
        bool known = false;
        const QString v = varFunc(name, &known);
        if (known) {
            *value = v;
            *fromCaller = true;
            return true;
        }
    }
    bool known = false;
    *value = defaultVarFunc(name, &known);
    return known;
}

bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

QString replaceCharacters(QString value, bool keepSlashes)
{
    static const QString always = QStringLiteral(":*?\"<>|");
    for (QChar &c : value) {
        if (always.contains(c) || (!keepSlashes && isSeparator(c)))
            c = QLatin1Char('-');
    }
    // A part made of dots only would be a "." or ".." step, or become one
    // beside a dot of the template: its dots count as forbidden too.
    int start = 0;
    for (int i = 0; i <= value.size(); ++i) {
        if (i < value.size() && !isSeparator(value.at(i)))
            continue;
        const int length = i - start;
        if (length > 0 && value.midRef(start, length).count(QLatin1Char('.')) == length)
            value.replace(start, length, QString(length, QLatin1Char('-')));
        start = i + 1;
    }
    return value;
}

QString completed(const QString &format)
{
    if (format.isEmpty() || format.endsWith(QLatin1Char('/')))
        return format + kDefaultName;
    if (format.endsWith(QLatin1Char('.')))
        return format + QStringLiteral("png");
    // A dot in a folder name ("my.shots/name") is no suffix of the file.
    if (!format.midRef(format.lastIndexOf(QLatin1Char('/')) + 1).contains(QLatin1Char('.')))
        return format + QStringLiteral(".png");
    return format;
}

} // namespace

namespace ZorPathFormatDetail {

void setClockForTests(std::function<QDateTime()> clock)
{
    QMutexLocker lock(&clockMutex());
    testClock() = std::move(clock);
}

} // namespace ZorPathFormatDetail

QString defaultVarFunc(QString name, bool *known)
{
    bool dummy = false;
    bool &isKnown = known ? *known : dummy;
    const QString upper = name.toUpper();
    isKnown = true;
    if (upper == QLatin1String("MYDOCUMENTS") || upper == QLatin1String("MYDESKTOP")) {
        const QString path = QStandardPaths::writableLocation(
            upper == QLatin1String("MYDOCUMENTS") ? QStandardPaths::DocumentsLocation
                                                  : QStandardPaths::DesktopLocation);
        isKnown = !path.isEmpty();
        return path;
    }
    if (upper == QLatin1String("ONEDRIVE")) {
        QString path = firstNonEmptyEnv({"OneDrive", "OneDriveConsumer", "OneDriveCommercial"});
        if (path.isEmpty()) {
            const QString home = QDir::homePath() + QStringLiteral("/OneDrive");
            if (QFileInfo(home).isDir())
                path = home;
        }
        isKnown = !path.isEmpty();
        return path;
    }
    if (upper == QLatin1String("COMPUTERNAME"))
        return QSysInfo::machineHostName();
    if (upper == QLatin1String("USERNAME")) {
        QString user = firstNonEmptyEnv({"USERNAME", "USER", "LOGNAME"});
        if (user.isEmpty())
            user = QFileInfo(QDir::homePath()).fileName();
        isKnown = !user.isEmpty();
        return user;
    }
    if (name == QLatin1String("title") || name == QLatin1String("process"))
        return QStringLiteral("Zorbel");
    if (name == QLatin1String("os"))
        return QStringLiteral("linux");
    if (name == QLatin1String("width") || name == QLatin1String("height"))
        return QStringLiteral("0");
    if (name == QLatin1String("uuid"))
        return QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (name == QLatin1String("uuidv7"))
        return makeUuidV7(now().toMSecsSinceEpoch());
    if (name == QLatin1String("timestampS"))
        return QString::number(now().toSecsSinceEpoch());
    if (name == QLatin1String("timestampMS"))
        return QString::number(now().toMSecsSinceEpoch());
    // Only the documented names expand: a template must not read the
    // program's environment (tokens, paths) into a file name.
    isKnown = false;
    return QString();
}

QString parseFormattedPath(const QString &format, const ZorPathVarFunc &varFunc, QString *error)
{
    const QString path = completed(format);
    QString result;
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return QString();
    };
    for (int i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c != QLatin1Char('$') && c != QLatin1Char('%')) {
            result += c;
            continue;
        }
        const int close = path.indexOf(c, i + 1);
        if (close < 0)
            return fail(c == QLatin1Char('$') ? translated("Unclosed dollar sign ('$') in formatted path.")
                                              : translated("Unclosed percent sign ('%') in formatted path."));
        const QString segment = path.mid(i + 1, close - i - 1);
        i = close;
        if (segment.isEmpty()) {
            result += c;
            continue;
        }
        if (c == QLatin1Char('$')) {
            result += now().toString(segment);
            continue;
        }
        const Reference ref = parseReference(segment);
        QString value;
        bool fromCaller = false;
        if (!lookUp(ref.name, varFunc, &value, &fromCaller))
            return fail(translated("Variable '%1' not found.").arg(ref.name));
        if (ref.dropSuffix) {
            const int dot = value.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0)
                value.truncate(dot);
        }
        if (ref.limited && value.size() > ref.limit)
            value.truncate(ref.limit);
        const bool keepSlashes = ref.keepSlashes || isFolderVariable(ref.name);
        value = replaceCharacters(value, keepSlashes);
        if (fromCaller)
            value = confineToFolder(value);
        result += value;
    }
    static const QString removed = QStringLiteral("*?\"<>:|");
    QString cleaned;
    cleaned.reserve(result.size());
    for (const QChar c : result)
        if (!removed.contains(c))
            cleaned += c;
    return cleaned;
}
