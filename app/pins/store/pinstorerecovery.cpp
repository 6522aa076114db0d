#include "pinstorerecovery.h"

#include "zorboundedreader.h"
#include "zorfileutils.h"
#include "zorlogsanitizer.h"
#include "zorsavefile.h"

#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString kFormat = QStringLiteral("format");
const QString kFormatName = QStringLiteral("Zorbel pin store changes");
const QString kChanges = QStringLiteral("changes");
constexpr int kStreamVersion = QDataStream::Qt_5_15;
// Pictures ride in the file; anything far larger is no file of ours.
constexpr qint64 kMaxBytes = qint64(1) << 30;

} // namespace

PinStoreRecovery::PinStoreRecovery(const QString &storePath)
    : m_storePath(storePath)
    // SQLite's name for a store in memory, not a file's.
    , m_inMemory(storePath.startsWith(QLatin1String("file:")) && storePath.contains(QLatin1String("mode=memory")))
    , m_dataDir(QDir::cleanPath(QFileInfo(storePath).absolutePath()))
{
}

QStringList PinStoreRecovery::places() const
{
    if (m_inMemory)
        return {};
    const QString name = QFileInfo(m_storePath).fileName() + QLatin1String(kSuffix);
    QStringList paths{m_storePath + QLatin1String(kSuffix)};
    const QString appData = QDir::cleanPath(getAppDataPath(AppDataDir));
    if (appData != m_dataDir)
        paths << QDir(appData).filePath(name);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty())
        paths << QDir(cache).filePath(QStringLiteral("Zorbel/") + name);
    return paths;
}

bool PinStoreRecovery::save(const std::vector<PinStoreChange> &changes)
{
    if (changes.empty()) {
        remove();
        return true;
    }
    QVariantList list;
    for (const PinStoreChange &change : changes)
        list.append(change.toVariant());
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        stream.setVersion(kStreamVersion);
        ZorBoundedReader::writeVariantMap(stream, {{kFormat, kFormatName}, {kChanges, list}});
    }
    const QStringList paths = places();
    for (const QString &path : paths) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!ZorWriteFileAtomically(path, bytes))
            continue;
        // One file holds them all: an older one elsewhere is stale now.
        for (const QString &other : paths) {
            if (other != path && QFileInfo::exists(other))
                QFile::remove(other);
        }
        m_savedPath = path;
        return true;
    }
    m_savedPath.clear();
    return false;
}

std::vector<PinStoreChange> PinStoreRecovery::load() const
{
    // The newest one, should a former run have left more than one.
    QString newest;
    QDateTime newestTime;
    for (const QString &path : places()) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            continue;
        if (!ZorPathFreeOfLinks(path) || !info.isFile()) {
            qWarning().noquote() << "[PinStoreRecovery] not a file of the program's own, left alone:"
                                 << ZorLogSanitizer::SafePathForLog(path);
            continue;
        }
        if (newest.isEmpty() || info.lastModified() > newestTime) {
            newest = path;
            newestTime = info.lastModified();
        }
    }
    std::vector<PinStoreChange> changes;
    if (newest.isEmpty())
        return changes;
    QFile file(newest);
    QVariantMap map;
    if (file.size() <= kMaxBytes && file.open(QIODevice::ReadOnly))
        map = ZorBoundedReader::readVariantMap(file.readAll(), kStreamVersion);
    file.close();
    if (map.value(kFormat).toString() != kFormatName || map.value(kChanges).userType() != QMetaType::QVariantList) {
        const QString aside = moveFileAsideAsBroken(newest, QDateTime::currentDateTime());
        qWarning().noquote() << "[PinStoreRecovery] the kept changes do not read; set aside:"
                             << ZorLogSanitizer::SafePathForLog(aside.isEmpty() ? newest : aside);
        return changes;
    }
    int refused = 0;
    for (const QVariant &value : map.value(kChanges).toList()) {
        PinStoreChange change;
        if (PinStoreChange::fromVariant(value, &change) && isOwnChange(change))
            changes.push_back(change);
        else
            ++refused;
    }
    if (refused > 0)
        qWarning() << "[PinStoreRecovery] kept changes left out, not the pin store's own:" << refused;
    return changes;
}

void PinStoreRecovery::remove()
{
    for (const QString &path : places()) {
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
    m_savedPath.clear();
}

bool PinStoreRecovery::isOwnChange(const PinStoreChange &change) const
{
    const auto inDataDir = [this](const QString &path) {
        const QFileInfo info(QDir::cleanPath(path));
        return info.isAbsolute() && QDir::cleanPath(info.absolutePath()) == m_dataDir && !info.fileName().isEmpty()
            && !info.fileName().startsWith(QFileInfo(m_storePath).fileName());
    };
    switch (change.kind) {
    case PinStoreChange::Kind::Statement: {
        // One statement on the pin tables: nothing that reaches another file.
        static const QRegularExpression own(
            QStringLiteral("^(INSERT (OR REPLACE )?INTO|UPDATE|DELETE FROM) \"?(PinItem|PinImageItem)\"? "));
        return own.match(change.sql).hasMatch() && !change.sql.contains(QLatin1Char(';'));
    }
    case PinStoreChange::Kind::DeleteRow:
        // Of a stored row only: its files are found through the base name
        // the row holds, never one the kept change names.
        return change.id >= 0 && QDir::cleanPath(change.dataDir) == m_dataDir && inDataDir(change.path)
            && !change.base.contains(QLatin1Char('/'));
    case PinStoreChange::Kind::WriteFile:
        return inDataDir(change.path);
    case PinStoreChange::Kind::DeleteSelected: {
        // A pick of pin rows only, whose files it deletes in the Data folder.
        static const QRegularExpression own(QStringLiteral("^SELECT id, type, saveBasename FROM PinItem "));
        return own.match(change.sql).hasMatch() && !change.sql.contains(QLatin1Char(';'))
            && QDir::cleanPath(change.dataDir) == m_dataDir;
    }
    }
    return false;
}
