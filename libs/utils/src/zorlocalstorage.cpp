#include "zorlocalstorage.h"

#include "zorboundedreader.h"
#include "zorfileutils.h"
#include "zorinivalues_p.h"
#include "zorlogsanitizer.h"
#include "zornofollow.h"
#include "zorsavefile.h"
#include "zorscratchsettings.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ZorLocalStorage LocalStorage;

namespace {

// QSettings decodes some values with Qt's unchecked variant reader whenever it
// reads the file; values that reader must not see are dropped first.
// A file that could not be read is left as it is: the write that follows
// reads it again and waits.
bool dropUnreadableValues(const QString &path, const char *caller)
{
    QByteArray data;
    if (readWholeFile(path, &data) != ZorFileRead::Read)
        return true;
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

// The store file's bytes: a missing file reads as empty, one that could not
// be read leaves *ok false (and is never taken for empty).
QByteArray readAll(const QString &path, bool *ok = nullptr)
{
    QByteArray bytes;
    const ZorFileRead read = readWholeFile(path, &bytes);
    if (ok)
        *ok = read != ZorFileRead::Unreadable;
    return bytes;
}

// QSettings takes a UTF-8 byte order mark (an editor's) for a format error;
// the values after it are read all the same.
QByteArray withoutByteOrderMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes;
}

// A scratch copy, in the store's own scratch folder: not synced to the disk.
bool writeScratch(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// Whether QSettings reads the scratch copy whole: a file cut short (a lone
// "[", a line cut in its key) is not, and QSettings writes no file it could
// not read. The copy is gone afterwards.
bool readsWhole(const QString &scratch)
{
    QSettings settings(scratch, QSettings::IniFormat);
    settings.allKeys();
    const bool whole = settings.status() != QSettings::FormatError;
    ZorEndScratchSettings(settings);
    return whole;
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
    // troubled: told of a store file set aside or one that could not be.
    ZorCheckedStoreFile(const QString &scratchFolder, const QString &path, const QByteArray &written,
                        std::function<void(ZorLocalStorage::Trouble)> troubled)
        : m_folder(scratchFolder), m_path(path), m_written(written), m_troubled(std::move(troubled))
    {
    }

    const QString &path() const { return m_path; }
    // The file could not be read at the start: it is never written.
    void keepUnwritten() { m_keptUnwritten = true; }
    // Why the last checkedWrite() that failed did not write.
    ZorLocalStorage::Trouble trouble() const { return m_trouble; }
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

    // The keys of the changes not yet in the store file.
    QStringList unwrittenKeys() const
    {
        QStringList keys;
        for (const ZorStoreChange &change : m_unwritten)
            keys << change.key;
        return keys;
    }

    // False when the store file was not written: its unreadable values could
    // not be dropped, the path is a link, the disk refused, the file could
    // not be read and not be set aside. The changes stay for the next write.
    // A file someone else wrote between the read here and the rename is not
    // renamed over: it is read again and the changes laid over it anew.
    bool checkedWrite(const char *caller)
    {
        m_laid = false;
        m_trouble = ZorLocalStorage::Trouble::Refused;
        if (m_keptUnwritten) {
            m_trouble = ZorLocalStorage::Trouble::Unreadable;
            return m_unwritten.isEmpty();
        }
        if (!ZorPathFreeOfLinks(m_path) || !dropUnreadableValues(m_path, caller))
            return false;
        for (int round = 0; round < kRounds; ++round) {
            bool read = false;
            const QByteArray onDisk = readAll(m_path, &read);
            if (!read) {
                // Not empty, not someone else's: unknown. Nothing is laid
                // over it; the changes wait for the next try.
                qWarning().noquote() << QStringLiteral("[%1] the store file could not be read; not written path=%2")
                                            .arg(QLatin1String(caller), ZorLogSanitizer::SafePathForLog(m_path));
                m_trouble = ZorLocalStorage::Trouble::NotRead;
                return false;
            }
            const bool knownWhole = m_writtenWhole && onDisk == m_written;
            const Reading reading =
                onDisk.isEmpty() || knownWhole ? Reading::Whole : readingOf(withoutByteOrderMark(onDisk));
            if (reading == Reading::Unchecked)
                return false;
            // A file cut short is set aside right before the new one takes
            // its name: a disk that refuses the new one leaves it as it was.
            const bool cut = reading == Reading::Cut;
            QByteArray base = m_written;
            if (cut) {
                // The run's values stand: the last whole bytes read or
                // written here, laid over nothing when there are none.
                if (m_written == onDisk || readingOf(withoutByteOrderMark(m_written)) != Reading::Whole)
                    base.clear();
            } else if (onDisk != m_written) {
                // Changed by someone else since it was read or written here.
                m_written = base = onDisk;
                m_othersChanged = true;
                m_writtenWhole = true;
            }
            if (m_unwritten.isEmpty() && !m_othersChanged && !cut)
                return true;
            QByteArray bytes;
            m_laid = laidOver(withoutByteOrderMark(base), &bytes, &m_values);
            if (!m_laid) {
                qWarning().noquote() << QStringLiteral("[%1] the scratch copy was not written whole")
                                            .arg(QLatin1String(caller));
                return false;
            }
            // Someone else's file is only read when nothing of the program's is new.
            if (cut || (!m_unwritten.isEmpty() && bytes != onDisk)) {
                bool asideRefused = false;
                ZorSaveFile file(m_path);
                file.setRenameCondition([this, onDisk, cut, &asideRefused] {
                    bool read = false;
                    if (readAll(m_path, &read) != onDisk || !read)
                        return false;
                    asideRefused = cut && !setAside();
                    return !asideRefused;
                });
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                    file.cancelWriting();
                    ZorCommitSaveFile(file);
                    return false;
                }
                if (!file.commit()) {
                    if (file.overtaken() && !asideRefused)
                        continue;
                    ZorCommitSaveFile(file);
                    return false;
                }
                m_written = bytes;
                m_writtenWhole = true;
                if (cut)
                    m_othersChanged = false;
            }
            m_unwritten.clear();
            return true;
        }
        qWarning().noquote() << QStringLiteral("[%1] the store file kept changing under the write").arg(QLatin1String(caller));
        return false;
    }

private:
    // The store's bytes with every unwritten change laid over, as QSettings
    // writes them, and the values they hold; false when the copy was not
    // written whole.
    bool laidOver(const QByteArray &base, QByteArray *bytes, QMap<QString, QVariant> *values)
    {
        const QString scratch = scratchName();
        bool whole = writePlain(scratch, base);
        bool read = false;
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
            *bytes = readAll(scratch, &read);
            ZorEndScratchSettings(settings);
        }
        QFile::remove(scratch);
        return whole && read && isWhole(*bytes, *values);
    }

    static constexpr int kRounds = 5;

    enum class Reading { Whole, Cut, Unchecked };

    // Unchecked when the scratch copy could not be written (a full disk).
    Reading readingOf(const QByteArray &bytes)
    {
        const QString scratch = scratchName();
        const Reading reading = !writePlain(scratch, bytes) ? Reading::Unchecked
                                : readsWhole(scratch)       ? Reading::Whole
                                                            : Reading::Cut;
        QFile::remove(scratch);
        return reading;
    }

    // An unreadable store file goes aside under a name of its own, never
    // over another file; the user is told. When it cannot be moved, nothing
    // is written over it (its bytes may still be wanted) and the user is told.
    bool setAside()
    {
        const QString aside = moveFileAsideAsBroken(m_path, QDateTime::currentDateTime());
        if (aside.isEmpty()) {
            qWarning().noquote() << "[ZorLocalStorage] the store file cannot be read nor set aside; not written path="
                                        + ZorLogSanitizer::SafePathForLog(m_path);
            m_troubled(ZorLocalStorage::Trouble::Unreadable);
            return false;
        }
        qWarning().noquote() << "[ZorLocalStorage] the store file could not be read; set aside as"
                             << ZorLogSanitizer::SafePathForLog(aside);
        m_troubled(ZorLocalStorage::Trouble::SetAside);
        return true;
    }

    // A name no QSettings of this process has read before (the folder's
    // descriptor number may be one an earlier store's folder had).
    QString scratchName()
    {
        static std::atomic<quint64> writes{0};
        return QDir(m_folder).filePath(QStringLiteral("LocalStorage.write-") + QString::number(++writes));
    }

    // Scratch copies are only read back here.
    static bool writePlain(const QString &path, const QByteArray &bytes) { return writeScratch(path, bytes); }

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
            ZorEndScratchSettings(written);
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
    std::function<void(ZorLocalStorage::Trouble)> m_troubled;
    bool m_othersChanged = false;          // not yet handed over
    bool m_writtenWhole = false;           // m_written is known to read whole
    bool m_laid = false;                   // by the last write
    ZorLocalStorage::Trouble m_trouble = ZorLocalStorage::Trouble::Refused;
    bool m_keptUnwritten = false;          // not read at the start: never written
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
    // The scratch copy is gone afterwards.
    explicit ZorHeldValues(const QString &scratch)
    {
        QSettings read(scratch, QSettings::IniFormat);
        const QStringList keys = read.allKeys();
        // A file cut short is set aside at the first write: none of it is held.
        if (read.status() != QSettings::FormatError) {
            for (const QString &key : keys)
                m_values.insert(key, read.value(key));
        }
        ZorEndScratchSettings(read);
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

    // Any thread: the keys of the changes the writer has not taken yet.
    QStringList untakenKeys()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList keys;
        for (const ZorStoreChange &change : qAsConst(m_changes))
            keys << change.key;
        return keys;
    }

    // Any thread: the number of the last change made.
    quint64 lastNumber() const { return m_lastRecorded; }

private:
    void record(ZorStoreChange change)
    {
        change.number = ++m_lastNumber;
        m_lastRecorded = m_lastNumber;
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
    std::atomic<quint64> m_lastRecorded{0};
    std::mutex m_mutex;
    QVector<ZorStoreChange> m_changes;     // behind m_mutex: for the writer to take
};

// Writes the store on a thread of its own: a change starts a burst, and the
// burst is written once, kBurstMs after its first change; writeSoon() starts
// it at once. A write the disk refused is tried again on its own, after
// kFirstRetryMs, then twice as long each time up to kLastRetryMs. Only
// writeAndWait() waits for the file. The thread makes its objects when it
// starts and makes the last write when it ends: once the application object
// is going, no queued call is delivered any more.
class ZorLocalStoreWriter : public QObject
{
public:
    static constexpr int kBurstMs = 50;
    static constexpr int kFirstRetryMs = 200;
    static constexpr int kLastRetryMs = 10000;

    // read: the store file was read at the start; when not, it is never
    // written. bytes: what was read of it, as its first scratch copy held it.
    ZorLocalStoreWriter(const QString &scratch, const QByteArray &bytes, const QString &path, bool read,
                        ZorHeldValues *held, std::function<void(ZorLocalStorage::Trouble)> troubled)
        : m_held(held), m_troubled(std::move(troubled))
    {
        m_thread.setObjectName(QStringLiteral("ZorLocalStore"));
        moveToThread(&m_thread);
        connect(&m_thread, &QThread::started, this, [this, scratch, bytes, path, read] {
            m_file = new ZorCheckedStoreFile(QFileInfo(scratch).absolutePath(), path, bytes, m_troubled);
            if (!read)
                m_file->keepUnwritten();
            m_burst = new QTimer;
            m_burst->setSingleShot(true);
            connect(m_burst, &QTimer::timeout, this, [this] { write("ZorLocalStorage::sync"); });
        }, Qt::DirectConnection);
        connect(&m_thread, &QThread::finished, this, [this] {
            delete m_burst;
            m_burst = nullptr;
            write("ZorLocalStorage::sync");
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
                m_burst->start(m_retryMs > 0 ? m_retryMs : kBurstMs);
        });
    }
    void writeSoon()
    {
        if (m_writeAsked.exchange(true))
            return;
        QMetaObject::invokeMethod(this, [this] {
            m_writeAsked = false;
            // A disk that refuses is not pressed harder than its back-off.
            if (m_retryMs > 0)
                return;
            m_burst->stop();
            write("ZorLocalStorage::save");
        });
    }

    // Writes now and waits for the result. The answer and its wait live on
    // the heap, held by both threads: a blocking queued call would keep its
    // semaphore on this thread's stack, which Qt Core's release writes once
    // more after the answer is out (zorsemaphorerelease.h).
    bool writeAndWait()
    {
        struct Answer {
            std::mutex mutex;
            std::condition_variable given;
            bool ready = false;
            bool written = false;
        };
        const auto answer = std::make_shared<Answer>();
        QMetaObject::invokeMethod(this, [this, answer] {
            m_burst->stop();
            const bool written = write("ZorLocalStorage::save");
            std::lock_guard<std::mutex> lock(answer->mutex);
            answer->written = written;
            answer->ready = true;
            answer->given.notify_all();
        });
        bool written = false;
        {
            std::unique_lock<std::mutex> lock(answer->mutex);
            answer->given.wait(lock, [&answer] { return answer->ready; });
            written = answer->written;
        }
        // Values merged from the file reach the GUI thread's view now.
        QCoreApplication::sendPostedEvents(m_held, QEvent::MetaCall);
        return written;
    }

    // Any thread: every change made so far is in the file.
    bool allWritten() const { return m_writtenUpTo >= m_held->lastNumber(); }

    // Any thread: the keys of the changes not in the file yet.
    QStringList unwrittenKeys()
    {
        // Held over both reads: the writer takes changes under it.
        std::lock_guard<std::mutex> lock(m_keysMutex);
        QStringList keys = m_held->untakenKeys();
        keys += m_unwrittenKeys;
        keys.removeDuplicates();
        return keys;
    }

private:
    bool write(const char *caller)
    {
        m_changeAsked = false;
        {
            // Taken and named unwritten in one step, so unwrittenKeys() never
            // misses the changes on their way from the held values to the file.
            std::lock_guard<std::mutex> lock(m_keysMutex);
            const QVector<ZorStoreChange> changes = m_held->takeChanges();
            if (!changes.isEmpty())
                m_taken = changes.last().number;
            m_file->take(changes);
            m_unwrittenKeys = m_file->unwrittenKeys();
        }
        const bool written = m_file->checkedWrite(caller);
        if (written) {
            m_writtenUpTo = m_taken;
            m_retryMs = 0;
        } else {
            warnUnwritten();
            m_retryMs = m_retryMs == 0 ? kFirstRetryMs : std::min(2 * m_retryMs, kLastRetryMs);
            if (m_burst)
                m_burst->start(m_retryMs);
            m_troubled(m_file->trouble());
        }
        rememberUnwritten();
        tellHeld();
        return written;
    }

    void rememberUnwritten()
    {
        std::lock_guard<std::mutex> lock(m_keysMutex);
        m_unwrittenKeys = m_file->unwrittenKeys();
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
    QTimer *m_burst = nullptr;                  // on m_thread: the burst, or the next try
    ZorCheckedStoreFile *m_file = nullptr;      // on m_thread
    quint64 m_taken = 0;                        // on m_thread: the last change taken
    int m_retryMs = 0;                          // on m_thread: 0 while the disk takes the writes
    ZorHeldValues *m_held;                      // outlives the writer
    std::function<void(ZorLocalStorage::Trouble)> m_troubled;
    std::atomic<quint64> m_writtenUpTo{0};      // the last change in the file
    std::atomic<bool> m_changeAsked{false};
    std::atomic<bool> m_writeAsked{false};
    std::mutex m_keysMutex;
    QStringList m_unwrittenKeys;                // behind m_keysMutex: taken, not in the file
                                                // (taken from m_held under it too)
};

// QSettings' copies of a store live in a folder of their own inside the
// program's Temp folder, named for the store. Temp is opened once, with no
// step a link, the folder made and opened inside it, and every copy is named
// through that folder's descriptor (/proc/self/fd/N/name): a link put in
// place of Temp or of the folder meanwhile is never written through. The
// folders a killed program left go when the store opens again.
class ZorStoreScratch
{
public:
    explicit ZorStoreScratch(const QString &storePath)
    {
        const QByteArray prefix = "LocalStorage-"
            + QCryptographicHash::hash(QFile::encodeName(storePath), QCryptographicHash::Sha1).toHex().left(12) + '-';
        const QString temp = getAppDataPath(TempDir);
        m_temp = std::make_unique<ZorFolderHandle>(temp, true);
        // A Temp folder that is a link is left alone: the system's then.
        if (!m_temp->isOpen()) {
            if (m_temp->isLink())
                ZorReportLinkedFolder(m_temp->path());
            m_temp = std::make_unique<ZorFolderHandle>(QDir::tempPath());
        }
        if (!m_temp->isOpen())
            return;
        removeLeftCopies(prefix);
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            const QByteArray name = prefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            if (::mkdirat(m_temp->fd(), name.constData(), 0700) != 0) {
                if (errno == EEXIST)
                    continue;
                return;
            }
            m_name = name;
            m_fd = ::openat(m_temp->fd(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
    }
    ~ZorStoreScratch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.isEmpty())
            ZorRemoveTreeAt(m_temp->fd(), m_name);
    }

    bool isValid() const { return m_fd >= 0; }
    // Every name is new to this process: QSettings keeps what it read of a
    // file by its name, and a folder's descriptor number comes back.
    QString freshPath(const char *kind) const
    {
        static std::atomic<quint64> names{0};
        return QStringLiteral("/proc/self/fd/%1/%2-%3").arg(m_fd).arg(QLatin1String(kind)).arg(++names);
    }

private:
    void removeLeftCopies(const QByteArray &prefix)
    {
        const int listFd = ::openat(m_temp->fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
        if (!dir) {
            if (listFd >= 0)
                ::close(listFd);
            return;
        }
        QVector<QByteArray> names;
        while (const dirent *entry = ::readdir(dir)) {
            if (QByteArray(entry->d_name).startsWith(prefix))
                names.append(entry->d_name);
        }
        ::closedir(dir);
        for (const QByteArray &name : qAsConst(names)) {
            struct stat info;
            if (::fstatat(m_temp->fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
                ZorRemoveTreeAt(m_temp->fd(), name);
        }
    }

    std::unique_ptr<ZorFolderHandle> m_temp;
    QByteArray m_name;
    int m_fd = -1;
};

ZorLocalStorage::ZorLocalStorage() = default;

ZorLocalStorage::~ZorLocalStorage()
{
    close();
}

void ZorLocalStorage::init(QString path)
{
    close();
    m_scratch.reset(new ZorStoreScratch(path));
    // A file whose open or read fails (a FUSE or network home's hiccup) is
    // tried again for about 3 s: the program's start reads its values now.
    bool read = false;
    readAll(path, &read);
    for (int waitMs = kFirstReadRetryMs; !read && waitMs <= kLastReadRetryMs; waitMs *= 2) {
        qWarning().noquote() << "[ZorLocalStorage::init] the store file could not be read; tried again in"
                             << waitMs << "ms path=" + ZorLogSanitizer::SafePathForLog(path);
        QThread::msleep(static_cast<unsigned long>(waitMs));
        readAll(path, &read);
    }
    // A store whose unreadable values cannot be dropped stays closed.
    if (!dropUnreadableValues(path, "ZorLocalStorage::init"))
        return;
    const QString scratch = m_scratch->isValid() ? m_scratch->freshPath("LocalStorage.scratch") : QString();
    const QByteArray bytes = readAll(path, &read);
    // Still not read: the run starts with no values, and what it sets would
    // stand for values the file may hold (a device id made anew): the file
    // is not written this run, and the user is told.
    if (!read)
        qWarning().noquote() << "[ZorLocalStorage::init] the store file could not be read; not written this run path="
                                    + ZorLogSanitizer::SafePathForLog(path);
    const QByteArray scratchBytes = withoutByteOrderMark(bytes);
    if (scratch.isEmpty() || !writeScratch(scratch, scratchBytes)) {
        qWarning().noquote() << "[ZorLocalStorage::init] no scratch copy; the store stays closed path="
                                    + ZorLogSanitizer::SafePathForLog(path);
        return;
    }
    m_settings = new ZorHeldValues(scratch);
    {
        std::lock_guard<std::timed_mutex> lock(m_writerMutex);
        m_writer.reset(new ZorLocalStoreWriter(scratch, scratchBytes, path, read, m_settings,
                                               [this](Trouble trouble) { troubled(trouble); }));
    }
    m_path = path;
    m_read = read;
    // A read error is told at once, not only once something is to be written.
    if (!read)
        troubled(Trouble::Unreadable);
    // Written and closed with the application: once the process ends, Qt's
    // own state is gone and no store can be read or written any more.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QObject::destroyed, this, &ZorLocalStorage::close, Qt::UniqueConnection);
    // exit() with the application still there ends the process without it:
    // the program's store then closed as its library unloaded, after Qt's
    // own state had gone, and its last write crashed. Registered now, after
    // that state was made, the store closes before it goes.
    if (this == &LocalStorage) {
        static std::once_flag closesAtExit;
        std::call_once(closesAtExit, [] { std::atexit([] { LocalStorage.close(); }); });
    }
}

void ZorLocalStorage::close()
{
    // The writer's last sync takes what is pending.
    {
        std::lock_guard<std::timed_mutex> lock(m_writerMutex);
        m_writer.reset();
    }
    delete m_settings;
    m_settings = nullptr;
    m_scratch.reset();
    m_path.clear();
}

void ZorLocalStorage::setTroubleNotice(std::function<void(Trouble)> notice)
{
    QList<int> met;
    {
        std::lock_guard<std::mutex> lock(m_noticeMutex);
        m_notice = std::move(notice);
        // Troubles met before anyone could be told are told now.
        if (m_notice) {
            met = m_metUntold.values();
            m_metUntold.clear();
        }
    }
    for (const int trouble : met)
        troubled(Trouble(trouble));
}

void ZorLocalStorage::troubled(Trouble trouble)
{
    // From the writer's thread; the user hears of each trouble once a run.
    std::function<void(Trouble)> notice;
    {
        std::lock_guard<std::mutex> lock(m_noticeMutex);
        if (m_told.contains(int(trouble)))
            return;
        if (!m_notice) {
            m_metUntold.insert(int(trouble));
            return;
        }
        m_told.insert(int(trouble));
        notice = m_notice;
    }
    if (notice)
        QMetaObject::invokeMethod(this, [notice, trouble] { notice(trouble); }, Qt::QueuedConnection);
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
    const bool written = m_writer->writeAndWait();
    // What the write met is told before the caller goes on.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return written;
}

void ZorLocalStorage::saveSoon()
{
    if (checkInitialized())
        m_writer->writeSoon();
}

bool ZorLocalStorage::waitUntilWritten(int ms)
{
    // Called from another thread while the GUI thread may close the store.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Held while the store closes (its last write) or opens.
        if (!m_writerMutex.try_lock_until(deadline))
            return false;
        const bool written = !m_writer || m_writer->allWritten();
        m_writerMutex.unlock();
        if (written)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

QStringList ZorLocalStorage::unwrittenKeys()
{
    std::lock_guard<std::timed_mutex> lock(m_writerMutex);
    return m_writer ? m_writer->unwrittenKeys() : QStringList();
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
