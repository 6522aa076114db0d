#pragma once

// The pin store's changes that could not be written yet, kept in a file of
// their own so that neither a quit nor a killed program loses them: beside
// the store, or where the Data folder takes no file, in the program's data
// folder or its cache. The next start carries them out first. A store held
// in memory ends with the program, so its changes are kept in no file.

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
    // Where the last save put the file.
    QString savedPath() const { return m_savedPath; }

    static constexpr const char *kSuffix = ".recovery";

private:
    QStringList places() const;
    bool isOwnChange(const PinStoreChange &change) const;

    QString m_storePath;
    bool m_inMemory = false;
    QString m_dataDir;
    QString m_savedPath;
};
