#include "pinstorerecovery.h"

#include "zorboundedreader.h"
#include "zorfileutils.h"
#include "zorlogsanitizer.h"
#include "zorsavefile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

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
    // A home that is full or refuses writes at a quit nobody watches: the
    // second places, on other file systems, hold the changes until the next
    // start takes them back. Shared by every data folder of the user, each
    // keeps its own file there.
    const QString own = secondPlaceName(name, m_dataDir);
    for (const QString &folder : secondPlaces())
        paths << QDir(folder).filePath(own);
    return paths;
}

QStringList PinStoreRecovery::secondPlaces()
{
    QStringList folders;
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime))
        folders << QDir(runtime).filePath(QStringLiteral("Zorbel"));
    folders << QDir(QDir::tempPath()).filePath(QStringLiteral("Zorbel-%1").arg(::getuid()));
    return folders;
}

QString PinStoreRecovery::secondPlaceName(const QString &name, const QString &dataDir)
{
    const QByteArray key = QCryptographicHash::hash(QFile::encodeName(dataDir), QCryptographicHash::Sha256).toHex();
    return name + QLatin1Char('-') + QString::fromLatin1(key.left(16));
}

bool PinStoreRecovery::isPrivateFolder(const QString &folder, bool make)
{
    const QByteArray path = QFile::encodeName(folder);
    if (make)
        ::mkdir(path.constData(), 0700);
    // Another user may have made the folder first in a shared $TMPDIR.
    struct stat info = {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & 077) == 0;
}

bool PinStoreRecovery::isUsablePlace(const QString &path, bool make) const
{
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString &second : secondPlaces()) {
        if (QDir::cleanPath(second) == QDir::cleanPath(folder))
            return isPrivateFolder(folder, make);
    }
    if (make)
        QDir().mkpath(folder);
    return true;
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
        if (!isUsablePlace(path, true) || !ZorWriteFileAtomically(path, bytes))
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
        if (!isUsablePlace(path, false) || !ZorPathFreeOfLinks(path) || !info.isFile()) {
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
    // A second place another user made first (or a link on the way) is
    // never deleted from, as it is never read or written.
    for (const QString &path : places()) {
        if (QFileInfo::exists(path) && isUsablePlace(path, false) && ZorPathFreeOfLinks(path))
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

QStringList PinStoreRecovery::lostPlaces() const
{
    QStringList paths;
    for (const QString &recovery : places()) {
        const QFileInfo info(recovery);
        paths << info.dir().filePath(info.fileName().replace(QLatin1String(kSuffix), QLatin1String(kLostSuffix)));
    }
    return paths;
}

bool PinStoreRecovery::saveLost(const QStringList &names)
{
    if (names.isEmpty())
        return true;
    // A few names: where the changes did not fit, they may.
    const QByteArray bytes = names.join(QLatin1Char('\n')).toUtf8() + '\n';
    for (const QString &path : lostPlaces()) {
        if (isUsablePlace(path, true) && ZorWriteFileAtomically(path, bytes))
            return true;
    }
    return false;
}

QStringList PinStoreRecovery::takeLost()
{
    QStringList names;
    for (const QString &path : lostPlaces()) {
        const QFileInfo info(path);
        if (!info.exists() || !isUsablePlace(path, false) || !ZorPathFreeOfLinks(path) || !info.isFile()
            || info.size() > kMaxLostBytes)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // A read that failed keeps the note for the next start.
        if (file.error() != QFileDevice::NoError)
            continue;
        file.close();
        for (const QString &name : QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (!names.contains(name))
                names << name;
        }
        QFile::remove(path);
    }
    return names;
}

QStringList PinStoreRecovery::namesOf(const std::vector<PinStoreChange> &changes)
{
    // A pin by its title where its row gives one, else by its file's name.
    QStringList bases;
    QHash<QString, QString> titles;
    for (const PinStoreChange &change : changes) {
        QString base;
        if (change.kind == PinStoreChange::Kind::Statement) {
            base = change.bindings.value(QStringLiteral(":saveBasename")).toString();
            const QString title = change.bindings.value(QStringLiteral(":title")).toString().simplified();
            if (!base.isEmpty() && !title.isEmpty())
                titles.insert(base, title);
        } else if (change.kind == PinStoreChange::Kind::WriteFile) {
            base = QFileInfo(change.path).completeBaseName();
        } else if (change.kind == PinStoreChange::Kind::DeleteRow) {
            base = change.base;
        }
        if (!base.isEmpty() && !bases.contains(base))
            bases << base;
    }
    QStringList names;
    for (const QString &base : bases)
        names << titles.value(base, base).left(200);
    return names;
}
