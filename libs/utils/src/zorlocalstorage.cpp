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
#include <QThread>
#include <QTimer>

#include <atomic>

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
// The GUI thread only reads and changes values in memory (ZorHeldSettings);
// the files are written on the store's own thread (ZorLocalStoreWriter), once
// per burst of changes. Both QSettings objects are on the scratch copy, so
// they share one cache and one list of pending changes (Qt keeps those per
// file, behind a lock); a sync on the writer's thread writes the GUI's
// changes.
//
// Every sync passes the store file through the check first, as the first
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
    // The writer decides when to sync: every change asks it.
    bool event(QEvent *event) override
    {
        return event->type() == QEvent::UpdateRequest || QSettings::event(event);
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
    // they read, and would only compare the store with itself. The copy is
    // only read back here, so it is not synced to the disk.
    bool isWhole(QByteArray bytes, const QMap<QString, QVariant> &wanted) const
    {
        if (zorDropUnreadableIniValues(bytes) != 0)
            return false;
        static std::atomic<int> checks{0};
        const QString check = fileName() + QStringLiteral(".check-") + QString::number(++checks);
        QFile copy(check);
        bool whole = ZorOpenWithoutFollowingLinks(copy, QIODevice::WriteOnly | QIODevice::Truncate)
                     && copy.write(bytes) == bytes.size() && copy.flush();
        copy.close();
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
    // holds, and the next sync sets every value again.
    void keepPending(const QMap<QString, QVariant> &wanted)
    {
        ZorWriteFileAtomically(fileName(), m_written);
        m_torn = wanted;
    }

    QString m_path;
    QMap<QString, QVariant> m_torn;
    QByteArray m_written;   // the store file's bytes as last read or written here
};

// The GUI thread's view of the store: values in memory only. QSettings would
// write the scratch copy itself after each change; the writer does instead.
class ZorHeldSettings : public QSettings
{
public:
    explicit ZorHeldSettings(const QString &scratch) : QSettings(scratch, QSettings::IniFormat) {}

protected:
    bool event(QEvent *event) override
    {
        return event->type() == QEvent::UpdateRequest || QSettings::event(event);
    }
};

// Writes the store on a thread of its own: a change starts a burst, and the
// burst is written once, kBurstMs after its first change. Only flush(), for
// an explicit save, waits for the file. The thread makes its objects when
// it starts and makes the last write when it ends: once the application
// object is going, no queued call is delivered any more.
class ZorLocalStoreWriter : public QObject
{
public:
    static constexpr int kBurstMs = 50;

    ZorLocalStoreWriter(const QString &scratch, const QString &path)
    {
        m_thread.setObjectName(QStringLiteral("ZorLocalStore"));
        moveToThread(&m_thread);
        connect(&m_thread, &QThread::started, this, [this, scratch, path] {
            m_settings = new ZorCheckedSettings(scratch, path);
            m_burst = new QTimer;
            m_burst->setSingleShot(true);
            connect(m_burst, &QTimer::timeout, this, [this] { write("ZorLocalStorage::sync"); });
        }, Qt::DirectConnection);
        connect(&m_thread, &QThread::finished, this, [this] {
            delete m_burst;
            m_burst = nullptr;
            delete m_settings;   // its last sync
            m_settings = nullptr;
        }, Qt::DirectConnection);
        m_thread.start();
    }
    ~ZorLocalStoreWriter() override
    {
        m_thread.quit();
        m_thread.wait();
    }

    // From the GUI thread; returns at once.
    void changed() { request(); }

    // Writes now and waits for the result.
    bool flush(const char *caller)
    {
        bool written = false;
        QMetaObject::invokeMethod(
            this,
            [this, caller] {
                m_burst->stop();
                return write(caller);
            },
            Qt::BlockingQueuedConnection, &written);
        return written;
    }

private:
    void request()
    {
        // One request on its way at a time: the burst it starts takes every
        // change made until it is written.
        if (m_changeAsked.exchange(true))
            return;
        QMetaObject::invokeMethod(this, [this] {
            if (!m_burst->isActive())
                m_burst->start(kBurstMs);
        });
    }

    bool write(const char *caller)
    {
        m_changeAsked = false;
        if (!m_settings)
            return false;
        if (m_settings->status() == QSettings::AccessError) {
            // QSettings keeps its first error for good. A fresh object on the
            // same file shares the unsaved changes and starts clean, so this
            // write reports its own result.
            auto *fresh = new ZorCheckedSettings(m_settings->fileName(), m_settings->path());
            delete m_settings;
            m_settings = fresh;
        }
        const bool written = m_settings->checkedSync(caller);
        if (!written)
            qWarning().noquote() << "[ZorLocalStorage::save] writing the store failed path="
                                        + ZorLogSanitizer::SafePathForLog(m_settings->path());
        return written;
    }

    QThread m_thread;
    QTimer *m_burst = nullptr;                  // on m_thread
    ZorCheckedSettings *m_settings = nullptr;   // on m_thread
    std::atomic<bool> m_changeAsked{false};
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
    close();
}

void ZorLocalStorage::init(QString path)
{
    close();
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
    m_writer.reset(new ZorLocalStoreWriter(scratch, path));
    m_settings = new ZorHeldSettings(scratch);
    m_path = path;
    // Written and closed with the application: once the process ends, Qt's
    // own state is gone and no store can be read or written any more.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QObject::destroyed, this, &ZorLocalStorage::close, Qt::UniqueConnection);
}

void ZorLocalStorage::close()
{
    // The writer's last sync takes what is pending; the GUI's object then
    // has nothing left to write.
    m_writer.reset();
    delete m_settings;
    m_settings = nullptr;
    m_scratch.reset();
    m_path.clear();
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
    if (!checkInitialized())
        return;
    m_settings->setValue(key, value);
    m_writer->changed();
}

void ZorLocalStorage::remove(const QString &key)
{
    if (!checkInitialized())
        return;
    m_settings->remove(key);
    m_writer->changed();
}

bool ZorLocalStorage::save()
{
    return checkInitialized() && m_writer->flush("ZorLocalStorage::save");
}

QString ZorLocalStorage::path() const
{
    return m_path;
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
