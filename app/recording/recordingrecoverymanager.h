#pragma once

// Recordings cut off by the end of the program: at start the working
// folders are moved out of the way into "RecordingRecovery", and the user
// is offered to repair the newest session and open it in playback (one
// already exported stays in the archive, not offered). Old
// archives are pruned so they cannot fill the disk.

#include <QDateTime>
#include <QString>
#include <QStringList>

class QIODevice;
class QWidget;

struct WavRepairResult
{
    bool repaired = false;
    qint64 trimmedBytes = 0;
    QString error;
};

class RecordingRecoveryManager
{
public:
    // tempRoot: the application's Temp folder.
    explicit RecordingRecoveryManager(const QString &tempRoot);

    void prepare(const QDateTime &now = QDateTime::currentDateTime());
    void prompt(QWidget *parent);
    // Repairs one session folder and opens it in playback.
    bool recoverFolder(const QString &folder);
    QStringList pendingFolders() const { return mPending; }

    static WavRepairResult repairWavFile(const QString &inputPath, const QString &outputPath);
    static bool copyDeviceBytes(QIODevice *input, QIODevice *output, qint64 count);
    // Keeps the newest archives and those younger than the age limit.
    static QStringList pruneArchives(const QString &recoveryRoot, const QDateTime &now, const QString &keep);

    static constexpr int kKeptArchives = 5;
    static constexpr int kArchiveDays = 30;

private:
    // The recordings in these working folders, offered for recovery.
    void offerInPlace(const QStringList &folders);

    QString mTempRoot;
    QStringList mPending;
};
