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
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <mutex>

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

// One change of the store as the GUI thread made it, numbered in order.
struct ZorStoreChange
{
    quint64 number = 0;
    QString key;
    QVariant value;
    bool removal = false;   // the key and every key beneath it removed
};

// QSettings writes its own file through QSaveFile, which follows a link at
// the path and reports success for a file whose last write never reached the
// disk. So QSettings only ever writes a scratch copy in a private folder, and
// the store file itself is only ever replaced through the checked writer,
// with bytes read back and found whole.
//
// Used on the writer's thread only. It keeps every change it was given until
// the store file holds it. Each write starts from the store file's bytes in a
// scratch copy of its own, read by a QSettings of its own, and lays every
// change not yet written over them: what QSettings read of an earlier copy
// (it caches files by name) never stands in for the file, so a change that
// once failed, a removal included, is neither lost nor undone when someone
// else changed the file meanwhile.
//
// Every write passes the store file through the check first, as the first
// read in init() does, and a change on disk (another process, a sync tool)
// is the ground the changes are laid over.
class ZorCheckedStoreFile
{
public:
    // written: the store file's bytes as the program last read them.
    ZorCheckedStoreFile(const QString &scratchFolder, const QString &path, const QByteArray &written)
        : m_folder(scratchFolder), m_path(path), m_written(written)
    {
    }

    const QString &path() const { return m_path; }
    // A change replaces the earlier ones it makes void, so a disk that
    // refuses for long does not pile them up.
    void take(const QVector<ZorStoreChange> &changes)
    {
        for (const ZorStoreChange &change : changes) {
            const QString beneath = change.key + QLatin1Char('/');
            m_unwritten.erase(std::remove_if(m_unwritten.begin(), m_unwritten.end(),
                                             [&](const ZorStoreChange &earlier) {
                                                 if (change.removal)
                                                     return change.key.isEmpty() || earlier.key == change.key
                                                            || earlier.key.startsWith(beneath);
                                                 return earlier.key == change.key && !earlier.removal;
                                             }),
                              m_unwritten.end());
            m_unwritten.append(change);
        }
    }

    // Once a write laid the changes over a store file someone else changed:
    // the values it holds, once.
    bool takeOthersMerged(QMap<QString, QVariant> *values)
    {
        if (!m_othersChanged || !m_laid)
            return false;
        m_othersChanged = false;
        *values = m_values;
        return true;
    }

    // False when the store file was not written: its unreadable values could
    // not be dropped, the path is a link, the disk refused. The changes stay
    // for the next write.
    bool checkedWrite(const char *caller)
    {
        m_laid = false;
        if (!ZorPathFreeOfLinks(m_path) || !dropUnreadableValues(m_path, caller))
            return false;
        const QByteArray onDisk = readAll(m_path);
        if (onDisk != m_written) {
            // Changed by someone else since it was read or written here.
            m_written = onDisk;
            m_othersChanged = true;
        }
        if (m_unwritten.isEmpty() && !m_othersChanged)
            return true;
        QByteArray bytes;
        m_laid = laidOver(m_written, &bytes, &m_values);
        if (!m_laid) {
            qWarning().noquote() << QStringLiteral("[%1] the scratch copy was not written whole")
                                        .arg(QLatin1String(caller));
            return false;
        }
        // Someone else's file is only read when nothing of the program's is new.
        if (!m_unwritten.isEmpty() && bytes != m_written) {
            if (!ZorWriteFileAtomically(m_path, bytes))
                return false;
            m_written = bytes;
        }
        m_unwritten.clear();
        return true;
    }

private:
    // The store's bytes with every unwritten change laid over, as QSettings
    // writes them, and the values they hold; false when the copy was not
    // written whole.
    bool laidOver(const QByteArray &base, QByteArray *bytes, QMap<QString, QVariant> *values)
    {
        const QString scratch = scratchName();
        bool whole = writePlain(scratch, base);
        if (whole) {
            QSettings settings(scratch, QSettings::IniFormat);
            for (const ZorStoreChange &change : qAsConst(m_unwritten)) {
                if (!change.removal)
                    settings.setValue(change.key, change.value);
                else
                    settings.remove(change.key);
            }
            settings.sync();
            *values = valuesOf(settings);
            whole = settings.status() == QSettings::NoError;
        }
        *bytes = readAll(scratch);
        QFile::remove(scratch);
        return whole && isWhole(*bytes, *values);
    }

    // A name no QSettings of this process has read before.
    QString scratchName()
    {
        return QDir(m_folder).filePath(QStringLiteral("LocalStorage.write-") + QString::number(++m_writes));
    }

    // Scratch copies are only read back here: not synced to the disk.
    static bool writePlain(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        const bool written = ZorOpenWithoutFollowingLinks(file, QIODevice::WriteOnly | QIODevice::Truncate)
                             && file.write(bytes) == bytes.size() && file.flush();
        file.close();
        return written;
    }

    static QMap<QString, QVariant> valuesOf(const QSettings &settings)
    {
        QMap<QString, QVariant> all;
        for (const QString &key : settings.allKeys())
            all.insert(key, settings.value(key));
        return all;
    }

    // The copy as written holds every value wanted, read by a QSettings of
    // its own from a copy of its own.
    bool isWhole(QByteArray bytes, const QMap<QString, QVariant> &wanted)
    {
        if (zorDropUnreadableIniValues(bytes) != 0)
            return false;
        const QString check = scratchName();
        bool whole = writePlain(check, bytes);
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

    QString m_folder;
    QString m_path;
    QVector<ZorStoreChange> m_unwritten;   // given, and not yet in the store file
    QByteArray m_written;                  // the store file's bytes as last read or written here
    QMap<QString, QVariant> m_values;      // as the last write left them
    quint64 m_writes = 0;
    bool m_othersChanged = false;          // not yet handed over
    bool m_laid = false;                   // by the last write
};

// The GUI thread's view of the store: every value, in memory, read and
// changed there only, never through QSettings (not thread-safe, and its
// cache of a file is shared with the writer's thread). The writer takes the
// changes; when it merged someone else's changes it hands the merged values
// back, and the changes made since it took its last ones are laid over them
// again.
class ZorHeldValues : public QObject
{
public:
    explicit ZorHeldValues(const QString &scratch)
    {
        const QSettings read(scratch, QSettings::IniFormat);
        for (const QString &key : read.allKeys())
            m_values.insert(key, read.value(key));
    }

    bool contains(const QString &key) const { return m_values.contains(normalized(key)); }
    QVariant value(const QString &key, const QVariant &defaultValue) const
    {
        return m_values.value(normalized(key), defaultValue);
    }

    void set(const QString &key, const QVariant &value)
    {
        const QString name = normalized(key);
        m_values.insert(name, value);
        record({0, name, value, false});
    }

    void remove(const QString &key)
    {
        const QString name = normalized(key);
        removeFrom(m_values, name);
        record({0, name, QVariant(), true});
    }

    // From the writer's thread.
    QVector<ZorStoreChange> takeChanges()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QVector<ZorStoreChange> taken;
        taken.swap(m_changes);
        return taken;
    }

    // On the GUI thread: the writer has taken the changes up to number
    // `taken`; values, when given, are the store's values with them.
    void writerTook(quint64 taken, const QMap<QString, QVariant> *values)
    {
        auto seen = std::find_if(m_notTaken.begin(), m_notTaken.end(),
                                 [taken](const ZorStoreChange &change) { return change.number > taken; });
        m_notTaken.erase(m_notTaken.begin(), seen);
        if (!values)
            return;
        m_values = *values;
        for (const ZorStoreChange &change : qAsConst(m_notTaken)) {
            if (!change.removal)
                m_values.insert(change.key, change.value);
            else
                removeFrom(m_values, change.key);
        }
    }

private:
    void record(ZorStoreChange change)
    {
        change.number = ++m_lastNumber;
        m_notTaken.append(change);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changes.append(change);
    }

    // As QSettings removes: the key and every key beneath it; "" all.
    static void removeFrom(QMap<QString, QVariant> &values, const QString &name)
    {
        const QString beneath = name + QLatin1Char('/');
        for (auto it = values.begin(); it != values.end();) {
            if (name.isEmpty() || it.key() == name || it.key().startsWith(beneath))
                it = values.erase(it);
            else
                ++it;
        }
    }

    // As QSettings names keys: '\\' is '/', no empty parts.
    static QString normalized(const QString &key)
    {
        QString name = key;
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return name.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
    }

    QMap<QString, QVariant> m_values;      // GUI thread only
    QVector<ZorStoreChange> m_notTaken;    // GUI thread only: made since the writer's last report
    quint64 m_lastNumber = 0;              // GUI thread only
    std::mutex m_mutex;
    QVector<ZorStoreChange> m_changes;     // behind m_mutex: for the writer to take
};

// Writes the store on a thread of its own: a change starts a burst, and the
// burst is written once, kBurstMs after its first change; save() asks for a
// write at once. Only saveAndWait() waits for the file. The thread makes its
// objects when it starts and makes the last write when it ends: once the
// application object is going, no queued call is delivered any more.
class ZorLocalStoreWriter : public QObject
{
public:
    static constexpr int kBurstMs = 50;

    ZorLocalStoreWriter(const QString &scratch, const QString &path, ZorHeldValues *held) : m_held(held)
    {
        m_thread.setObjectName(QStringLiteral("ZorLocalStore"));
        moveToThread(&m_thread);
        connect(&m_thread, &QThread::started, this, [this, scratch, path] {
            m_file = new ZorCheckedStoreFile(QFileInfo(scratch).absolutePath(), path, readAll(scratch));
            m_burst = new QTimer;
            m_burst->setSingleShot(true);
            connect(m_burst, &QTimer::timeout, this, [this] { write("ZorLocalStorage::sync"); });
        }, Qt::DirectConnection);
        connect(&m_thread, &QThread::finished, this, [this] {
            delete m_burst;
            m_burst = nullptr;
            m_file->take(m_held->takeChanges());
            if (!m_file->checkedWrite("ZorLocalStorage::sync"))
                warnUnwritten();
            delete m_file;
            m_file = nullptr;
        }, Qt::DirectConnection);
        m_thread.start();
    }
    ~ZorLocalStoreWriter() override
    {
        m_thread.quit();
        m_thread.wait();
    }

    // From the GUI thread; these return at once.
    void changed()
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
    void writeSoon()
    {
        if (m_writeAsked.exchange(true))
            return;
        QMetaObject::invokeMethod(this, [this] {
            m_writeAsked = false;
            m_burst->stop();
            write("ZorLocalStorage::save");
        });
    }
    bool lastWriteFailed() const { return m_failed; }

    // Writes now and waits for the result.
    bool writeAndWait()
    {
        bool written = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_burst->stop();
                return write("ZorLocalStorage::save");
            },
            Qt::BlockingQueuedConnection, &written);
        // Values merged from the file reach the GUI thread's view now.
        QCoreApplication::sendPostedEvents(m_held, QEvent::MetaCall);
        return written;
    }

private:
    bool write(const char *caller)
    {
        m_changeAsked = false;
        const QVector<ZorStoreChange> changes = m_held->takeChanges();
        if (!changes.isEmpty())
            m_taken = changes.last().number;
        m_file->take(changes);
        const bool written = m_file->checkedWrite(caller);
        m_failed = !written;
        if (!written)
            warnUnwritten();
        tellHeld();
        return written;
    }

    void warnUnwritten() const
    {
        qWarning().noquote() << "[ZorLocalStorage::save] writing the store failed path="
                                    + ZorLogSanitizer::SafePathForLog(m_file->path());
    }

    void tellHeld()
    {
        const quint64 taken = m_taken;
        QMap<QString, QVariant> values;
        if (!m_file->takeOthersMerged(&values)) {
            QMetaObject::invokeMethod(m_held, [held = m_held, taken] { held->writerTook(taken, nullptr); });
            return;
        }
        QMetaObject::invokeMethod(m_held, [held = m_held, taken, values] { held->writerTook(taken, &values); });
    }

    QThread m_thread;
    QTimer *m_burst = nullptr;                  // on m_thread
    ZorCheckedStoreFile *m_file = nullptr;      // on m_thread
    quint64 m_taken = 0;                        // on m_thread: the last change taken
    ZorHeldValues *m_held;                      // outlives the writer
    std::atomic<bool> m_changeAsked{false};
    std::atomic<bool> m_writeAsked{false};
    std::atomic<bool> m_failed{false};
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
    m_settings = new ZorHeldValues(scratch);
    m_writer.reset(new ZorLocalStoreWriter(scratch, path, m_settings));
    m_path = path;
    // Written and closed with the application: once the process ends, Qt's
    // own state is gone and no store can be read or written any more.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QObject::destroyed, this, &ZorLocalStorage::close, Qt::UniqueConnection);
}

void ZorLocalStorage::close()
{
    // The writer's last sync takes what is pending.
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
    return m_settings->value(key, QVariant());
}

void ZorLocalStorage::set(const QString &key, const QVariant &value)
{
    if (!checkInitialized())
        return;
    m_settings->set(key, value);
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
    if (!checkInitialized())
        return false;
    m_writer->writeSoon();
    return !m_writer->lastWriteFailed();
}

bool ZorLocalStorage::saveAndWait()
{
    return checkInitialized() && m_writer->writeAndWait();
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
