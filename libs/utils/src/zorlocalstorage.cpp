#include "zorlocalstorage.h"

#include "zorboundedreader.h"
#include "zorfileutils.h"
#include "zorinivalues_p.h"
#include "zorlogsanitizer.h"
#include "zornofollow.h"
#include "zorsavefile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

ZorLocalStorage LocalStorage;

namespace {

// QSettings decodes some values with Qt's unchecked variant reader whenever it
// reads the file; values that reader must not see are dropped first.
bool dropUnreadableValues(const QString &path, const char *caller)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return true;   // nothing QSettings could read either
    QByteArray data = file.readAll();
    file.close();
    const int dropped = zorDropUnreadableIniValues(data);
    if (dropped == 0)
        return true;
    qWarning().noquote() << QStringLiteral("[%1] dropped %2 unreadable values path=%3")
                                .arg(QLatin1String(caller))
                                .arg(dropped)
                                .arg(ZorLogSanitizer::SafePathForLog(path));
    if (ZorWriteFileAtomically(path, data))
        return true;
    qWarning().noquote() << QStringLiteral("[%1] cannot rewrite the store path=%2")
                                .arg(QLatin1String(caller), ZorLogSanitizer::SafePathForLog(path));
    return false;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QSettings writes its own file through QSaveFile, which follows a link at
// the path and reports success for a file whose last write never reached the
// disk. So QSettings keeps a scratch copy in a private folder, and the store
// file itself is only ever replaced through the checked writer, with bytes
// read back and found whole.
//
// QSettings reads its file again whenever it syncs, and it syncs on its own:
// after a change (a posted update request) and when it is destroyed. Every
// such sync comes here: the store file passes the check first, as the first
// read in init() does, and a change on disk (another process) reaches the
// scratch copy so QSettings merges it.
class ZorCheckedSettings : public QSettings
{
public:
    ZorCheckedSettings(const QString &scratch, const QString &path)
        : QSettings(scratch, QSettings::IniFormat), m_path(path), m_written(readAll(path))
    {
    }
    // QSettings' own destructor writes what is still pending to the scratch
    // copy only; synced here first, the store file gets it.
    ~ZorCheckedSettings() override { checkedSync("ZorLocalStorage::sync"); }

    const QString &path() const { return m_path; }

    // False when the store file was not written: its unreadable values could
    // not be dropped, the path is a link, the disk refused. The changes stay
    // pending for the next sync.
    bool checkedSync(const char *caller)
    {
        if (!ZorPathFreeOfLinks(m_path) || !dropUnreadableValues(m_path, caller))
            return false;
        // Values a torn scratch write lost are set again, and written now.
        for (auto it = m_torn.cbegin(); it != m_torn.cend(); ++it)
            setValue(it.key(), it.value());
        m_torn.clear();
        const QByteArray onDisk = readAll(m_path);
        if (onDisk != m_written) {
            // Changed by someone else since it was written here.
            if (!ZorWriteFileAtomically(fileName(), onDisk))
                return false;
            m_written = onDisk;
        }
        sync();
        // What QSettings holds now, merged with the file it read back.
        const QMap<QString, QVariant> wanted = values();
        QByteArray bytes = readAll(fileName());
        if (status() == QSettings::AccessError || !isWhole(bytes, wanted)) {
            qWarning().noquote() << QStringLiteral("[%1] the scratch copy was not written whole")
                                        .arg(QLatin1String(caller));
            keepPending(wanted);
            return false;
        }
        if (bytes == m_written)
            return true;
        if (!ZorWriteFileAtomically(m_path, bytes))
            return false;   // the scratch copy keeps the changes; the next sync writes them
        m_written = bytes;
        return true;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QSettings::event(event);
        checkedSync("ZorLocalStorage::sync");
        return true;
    }

private:
    QMap<QString, QVariant> values() const
    {
        QMap<QString, QVariant> all;
        for (const QString &key : allKeys())
            all.insert(key, value(key));
        return all;
    }

    // The scratch copy as written holds every value the store holds. It is
    // read from a copy of its own: QSettings objects on one path share what
    // they read, and would only compare the store with itself.
    bool isWhole(QByteArray bytes, const QMap<QString, QVariant> &wanted) const
    {
        if (zorDropUnreadableIniValues(bytes) != 0)
            return false;
        static int checks = 0;
        const QString check = fileName() + QStringLiteral(".check-") + QString::number(++checks);
        bool whole = ZorWriteFileAtomically(check, bytes);
        if (whole) {
            QSettings written(check, QSettings::IniFormat);
            whole = written.status() != QSettings::AccessError && written.allKeys().size() == wanted.size();
            for (auto it = wanted.cbegin(); whole && it != wanted.cend(); ++it)
                whole = sameWhenRead(written.value(it.key()), it.value());
        }
        QFile::remove(check);
        return whole;
    }

    // INI has no empty list: QSettings writes one as no value.
    static bool sameWhenRead(const QVariant &read, const QVariant &held)
    {
        if (read == held)
            return true;
        const bool emptyList = (held.type() == QVariant::List || held.type() == QVariant::StringList)
                               && held.toList().isEmpty();
        return emptyList && !read.isValid();
    }

    // After a torn scratch write: the copy goes back to what the store file
    // holds, and the next sync sets every value again. Not set here: each
    // change asks for a sync of its own, and a full disk would spin on it.
    void keepPending(const QMap<QString, QVariant> &wanted)
    {
        ZorWriteFileAtomically(fileName(), m_written);
        m_torn = wanted;
    }

    QString m_path;
    QMap<QString, QVariant> m_torn;
    QByteArray m_written;   // the store file's bytes as last read or written here
};

namespace {

// QSettings' copy of a store lives in the program's Temp folder, named for
// the store; the copies a killed program left go when the store opens again.
QString freshScratchTemplate(const QString &storePath)
{
    const QString prefix = QStringLiteral("LocalStorage-")
        + QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(storePath), QCryptographicHash::Sha1).toHex().left(12))
        + QLatin1Char('-');
    const QString temp = getAppDataPath(TempDir);
    // A Temp folder that is a link is left alone: the system's then.
    if (!ZorCleanFolder(temp, [&](const ZorFolderEntry &entry) { return entry.isFolder && entry.name.startsWith(prefix); })
        && ZorFolderHandle(temp).isLink())
        return QDir::temp().filePath(prefix + QStringLiteral("XXXXXX"));
    return pathAppend(temp, prefix + QStringLiteral("XXXXXX"));
}

} // namespace

ZorLocalStorage::ZorLocalStorage() = default;

ZorLocalStorage::~ZorLocalStorage()
{
    delete m_settings;
}

void ZorLocalStorage::init(QString path)
{
    delete m_settings;
    m_settings = nullptr;
    m_scratch.reset(new QTemporaryDir(freshScratchTemplate(path)));
    // A store whose unreadable values cannot be dropped stays closed.
    if (!dropUnreadableValues(path, "ZorLocalStorage::init"))
        return;
    const QString scratch = m_scratch->filePath(QStringLiteral("LocalStorage.scratch"));
    if (!m_scratch->isValid() || !ZorWriteFileAtomically(scratch, readAll(path))) {
        qWarning().noquote() << "[ZorLocalStorage::init] no scratch copy; the store stays closed path="
                                    + ZorLogSanitizer::SafePathForLog(path);
        return;
    }
    m_settings = new ZorCheckedSettings(scratch, path);
    // Written and closed with the application: once the process ends, Qt's
    // own state is gone and no store can be read or written any more.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QObject::destroyed, this, &ZorLocalStorage::close, Qt::UniqueConnection);
}

void ZorLocalStorage::close()
{
    delete m_settings;
    m_settings = nullptr;
    m_scratch.reset();
}

bool ZorLocalStorage::contains(const QString &key) const
{
    if (!m_settings) {
        qWarning("[ZorLocalStorage::contains] LocalStorage not initialized, please call init() first.");
        return false;
    }
    return m_settings->contains(key);
}

bool ZorLocalStorage::checkInitialized() const
{
    if (m_settings)
        return true;
    qWarning("ZorLocalStorage not initialized, please call init() first.");
    return false;
}

QVariant ZorLocalStorage::get(const QString &key, const QVariant &defaultValue) const
{
    if (!m_settings) {
        qWarning("[ZorLocalStorage::get] LocalStorage not initialized, please call init() first.");
        return defaultValue;
    }
    return m_settings->value(key, defaultValue);
}

QVariant ZorLocalStorage::operator[](const QString &key) const
{
    if (!checkInitialized())
        return QVariant();
    return m_settings->value(key);
}

void ZorLocalStorage::set(const QString &key, const QVariant &value)
{
    if (checkInitialized())
        m_settings->setValue(key, value);
}

void ZorLocalStorage::remove(const QString &key)
{
    if (checkInitialized())
        m_settings->remove(key);
}

bool ZorLocalStorage::save()
{
    if (!checkInitialized())
        return false;
    if (m_settings->status() == QSettings::AccessError) {
        // QSettings keeps its first error for good. A fresh object on the same
        // file shares the unsaved changes and starts clean, so this save
        // reports its own result.
        auto *fresh = new ZorCheckedSettings(m_settings->fileName(), m_settings->path());
        delete m_settings;
        m_settings = fresh;
    }
    // Writing re-reads the file when it changed on disk since.
    if (m_settings->checkedSync("ZorLocalStorage::save"))
        return true;
    qWarning().noquote() << "[ZorLocalStorage::save] writing the store failed path="
                                + ZorLogSanitizer::SafePathForLog(m_settings->path());
    return false;
}

namespace {

template <typename T>
QByteArray writeStream(const T &value)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream << value;
    return bytes;
}

} // namespace

QByteArray toQByteArray(const QMap<QString, QVariant> &map)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    ZorBoundedReader::writeVariantMap(stream, map);
    return bytes;
}
QByteArray toQByteArray(const QList<QVariant> &list) { return writeStream(list); }
QMap<QString, QVariant> toQVariantMap(const QByteArray &bytes) { return ZorBoundedReader::readVariantMap(bytes); }
QList<QVariant> toQVariantList(const QByteArray &bytes) { return ZorBoundedReader::readVariantList(bytes); }
