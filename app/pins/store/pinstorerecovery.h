#pragma once

// The pin store's changes that could not be written yet, kept in a file of
// their own so that neither a quit nor a killed program loses them: beside
// the store, or where the Data folder takes no file, in the program's data
// folder or its cache, and where the home takes none (full, read-only,
// failing), in a second place on another file system: the user's runtime
// folder or $TMPDIR, in a folder only the user may enter. The next start
// carries them out first. What no place takes is named in a short note (the
// pins' titles) kept the same way, and told at the next start. A store held
// in memory ends with the program, so its changes are kept in no file.
//
// What the program holds for the user is either on disk where it belongs,
// in a second place it takes back at the next start, or named to the user
// as lost; a read error changes nothing stored and is told.

#include "pinstorechange.h"

#include <QString>
#include <QStringList>

#include <vector>

class PinStoreRecovery
{
public:
    explicit PinStoreRecovery(const QString &storePath);

    // Replaces what is kept by `changes`, in the first place that takes the
    // file; false when none does. An empty list removes the file.
    bool save(const std::vector<PinStoreChange> &changes);
    // What a former run kept. Only changes of the pin store's own tables and
    // of files directly in the Data folder are taken; a file that does not
    // read is moved aside.
    std::vector<PinStoreChange> load() const;
    void remove();
    // The pins of changes no place took, named for the next start; false
    // when no place takes even the names.
    bool saveLost(const QStringList &names);
    // What a former run named as lost, once: the note goes.
    QStringList takeLost();
    // The pins the changes touch, by title, else by base name.
    static QStringList namesOf(const std::vector<PinStoreChange> &changes);
    // Where the last save put the file.
    QString savedPath() const { return m_savedPath; }

    static constexpr const char *kSuffix = ".recovery";
    static constexpr const char *kLostSuffix = ".lost";
    static constexpr qint64 kMaxLostBytes = 1 << 20;
    // The folders on other file systems, runtime folder first.
    static QStringList secondPlaces();

private:
    QStringList places() const;
    QStringList lostPlaces() const;
    static QString secondPlaceName(const QString &name, const QString &dataDir);
    // A second place is a folder of the user's own, closed to others.
    static bool isPrivateFolder(const QString &folder, bool make);
    bool isUsablePlace(const QString &path, bool make) const;
    bool isOwnChange(const PinStoreChange &change) const;

    QString m_storePath;
    bool m_inMemory = false;
    QString m_dataDir;
    QString m_savedPath;
};
