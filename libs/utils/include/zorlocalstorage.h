#pragma once

// The program-wide store for small remembered state ("don't ask again"
// flags, device id, region, tutorial progress): an INI file, one instance.

#include "zorutils_export.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>

class ZorHeldValues;
class ZorLocalStoreWriter;
class ZorStoreScratch;

// The store has two kinds of save; each caller uses the one it relies on.
//
// Durable, save(): every change made so far is in the file and on the disk
// (file and folder synced) when it returns true; false tells the caller it
// is not (the disk refused, the file could not be read nor set aside), and
// the changes stay and are tried again on their own. The GUI thread waits
// for the write. For what a later run or another program must find:
//   - guards: the pin restore guard (app/pins pinwindowmanager), the
//     upgrade plan, its cancel and its failed version (app/shell/upgrade);
//   - hand-overs: the quit's last write (app/shell/core zorquit), the
//     region a restarted program reads (zormetadataclass), the statistics
//     profile id (libs/stat), auto-save records moved to their own file
//     (app/output autosaverecords);
//   - answers the user gave once: "don't ask again" and "don't show again"
//     flags (app/annotation, app/pins, app/translate, app/recording,
//     app/output, app/settingspages, app/imageedit, app/commands,
//     libs/notification), the kept select mode and the dismissed guide
//     (app/capture), the desk bar closed for today (app/toolball), the
//     long screenshot's prompts (app/longshotwindow).
//
// Burst, set()/remove() alone, or saveSoon(): the change reaches the file on
// the store's own thread a few tens of milliseconds later, once per burst;
// the GUI thread never waits. For what a kill in that moment may lose:
// positions, opacity, "on top" states, last-used folders, modes and
// choices, counters (app/toolball, app/tablerec, app/translate, app/ocr,
// app/imageedit, libs/formularec, app/recording, app/output's save panel,
// app/capture's coordinate mode, app/annotation's serial number, app/pins'
// hide-all and stacking order, libs/tutorial's progress, the start-up's
// removal of an obsolete key).
//
// Both kinds: a write the disk refused is tried again after 0.2 s, then
// twice as long each time up to 10 s, and the user is told once a run.
// Nothing is written over a file that could not be read: a store file whose
// open or read fails (EIO, EACCES, EMFILE: a FUSE or network home) is never
// taken for empty nor set aside; the changes wait, the values in memory stay,
// the write is tried again so, and the user is told once a run. One that
// cannot be read at init() is tried again for about 3 s; one still unread
// then is never written that run (the run's values would stand for the
// file's), and the user is told (Unreadable). A
// store file that cannot be read (cut short) is set aside under a new name
// (".broken-" and the time) and the user told; the run's values are written
// anew. Someone else's change of the file (another program, a sync tool) is
// merged at the next write; one made between that write's read and its
// rename is not renamed over: it is read again and merged.
//
// At the end: what is pending is written when the application object goes,
// or, for the program's one store, when the process exits with it still
// there (exit()).
class ZORUTILS_EXPORT ZorLocalStorage : public QObject
{
public:
    // What the user is told of, once a run each.
    enum class Trouble {
        Refused,      // the disk refused a write; it is tried again
        SetAside,     // the file could not be read and was set aside
        Unreadable,   // the file could not be read (at the start), nor set aside: not written
        NotRead,      // the open or a read of the file failed; nothing is written
                      // over it, and the write is tried again
    };

    ZorLocalStorage();
    ~ZorLocalStorage() override;

    // Attaches the store to its INI file; called once at start-up. A second
    // call moves the store to the new file after writing the old one. Values
    // that would reach Qt's unchecked variant reader and fail the bounded one
    // are dropped from the file first, with a warning; so they are before
    // every later read of the file (each save, QSettings' own syncs).
    void init(QString path);
    // Called on the GUI thread when a trouble is first met.
    void setTroubleNotice(std::function<void(Trouble)> notice);

    // Values as the program set them, at once. What another program changed
    // in the file is merged at the store's next write and reads back from
    // then on; a value set here since wins.

    QVariant get(const QString &key, const QVariant &defaultValue = QVariant()) const;
    QVariant operator[](const QString &key) const;
    void set(const QString &key, const QVariant &value);
    // Removes the key and every key beneath it ("A" also removes "A/B").
    void remove(const QString &key);

    // The durable save (above): true when every change is on the disk.
    bool save();
    // The burst: asks for the pending changes to be written now, and
    // returns at once.
    void saveSoon();

    // Any thread (the quit's watchdog): waits up to ms until every change
    // made so far is in the file; false when some are not.
    bool waitUntilWritten(int ms);
    // Any thread: the keys of the changes not in the file yet.
    QStringList unwrittenKeys();

    // The store's file; empty before init().
    QString path() const;
    // False when the store file could not be read at init() (its open or a
    // read failed all through the tries): what it holds is unknown, so a
    // value's absence says nothing (a read error is not a first run).
    bool wasRead() const { return m_read; }

    bool contains(const QString &key) const;

private:
    // The waits between reads of a store file that could not be read at init().
    static constexpr int kFirstReadRetryMs = 200;
    static constexpr int kLastReadRetryMs = 1600;

    bool checkInitialized() const;
    // Writes what is pending and closes the file.
    void close();
    void troubled(Trouble trouble);

    ZorHeldValues *m_settings = nullptr;             // the values, in memory
    std::unique_ptr<ZorLocalStoreWriter> m_writer;   // writes the file
    std::timed_mutex m_writerMutex;                  // m_writer, for other threads
    std::unique_ptr<ZorStoreScratch> m_scratch;      // QSettings' own copies of the file
    QString m_path;
    bool m_read = true;
    std::mutex m_noticeMutex;
    std::function<void(Trouble)> m_notice;           // behind m_noticeMutex
    QSet<int> m_told;                                // behind m_noticeMutex
    QSet<int> m_metUntold;                           // met with no notice set yet; behind m_noticeMutex
};

// The one store every deliverable shares.
ZORUTILS_EXPORT extern ZorLocalStorage LocalStorage;

// Byte forms of variant containers, as QDataStream writes them. Reading goes
// through the bounded reader (zorboundedreader.h): bytes holding a type it
// does not accept read as empty.
ZORUTILS_EXPORT QByteArray toQByteArray(const QMap<QString, QVariant> &map);
ZORUTILS_EXPORT QByteArray toQByteArray(const QList<QVariant> &list);
ZORUTILS_EXPORT QMap<QString, QVariant> toQVariantMap(const QByteArray &bytes);
ZORUTILS_EXPORT QList<QVariant> toQVariantList(const QByteArray &bytes);
