#include "zordownloadfilename_p.h"

#include <QCryptographicHash>

namespace ZorDownloadDetail {

QString sanitizeFileName(const QString &name)
{
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    QString safe = name;
    for (QChar &c : safe) {
        if (c.unicode() < 0x20 || forbidden.contains(c))
            c = QLatin1Char('-');
    }
    // Trailing dots and spaces go together, so " . . " ends up empty too.
    safe = safe.trimmed();
    while (safe.endsWith(QLatin1Char('.')))
        safe = safe.chopped(1).trimmed();
    return safe.isEmpty() ? QStringLiteral("download") : safe;
}

QString temporaryBaseName(const QString &taskName)
{
    const QString safe = sanitizeFileName(taskName);
    if (safe == taskName)
        return safe;
    const QByteArray digest = QCryptographicHash::hash(taskName.toUtf8(), QCryptographicHash::Md5).toHex();
    return safe + QLatin1Char('-') + QString::fromLatin1(digest.left(8));
}

} // namespace ZorDownloadDetail
