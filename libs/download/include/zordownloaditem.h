#pragma once

// One resumable download: the file comes from the first URL of a list that
// works, into "<task>.zordownload" beside the target with a JSON ".meta"
// file beside it, so an interrupted run continues with a range request.
// With an expected MD5 the file is accepted only when it matches; the
// finished file replaces the target in one rename.
//
// The metadata is written on a writer thread of its own
// (ZorFileWriterThread): no durable write and no unbounded wait on the GUI
// thread, where the downloads run. Its callers: the recognition language's
// model fetched when a pin is made or a language chosen (app/ocr
// LanguageConfig), the program's other downloads (ZorDownload).

#include "zordownload_export.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QCryptographicHash;
class QFile;
class QJsonObject;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

class ZORDOWNLOAD_EXPORT ZorDownloadItem : public QObject
{
    Q_OBJECT
public:
    enum DownloadState { Running = 0, Completed = 1, Failed = 2 };

    ZorDownloadItem(QNetworkAccessManager *networkManager, const QStringList &urls, QString targetPath,
                    QString expectedMd5, QString taskName);
    ZorDownloadItem(QNetworkAccessManager *networkManager, QString url, QString targetPath, QString expectedMd5,
                    QString taskName);
    ~ZorDownloadItem() override;

    // Stops for good and removes the partial files; no signal follows.
    void cancel();
    bool setUrls(const QStringList &urls, const QString &expectedMd5);
    bool setUrl(const QString &url, const QString &expectedMd5);

    int getProgressPercent() const;
    void getProgress(int *downloaded, int *total) const;
    QString getError() const;
    qint64 getSecondsSinceLastActive() const;
    void updateActiveTime();
    bool matchesRequest(const QStringList &urls, const QString &targetPath, const QString &expectedMd5) const;
    bool hasValidTargetFile() const;
    // Queues another success signal for a completed task.
    void replayCompleted();
    DownloadState state() const { return m_state; }
    QString taskName() const { return m_taskName; }

    QString temporaryFilePath() const { return m_tempPath; }
    QString metadataFilePath() const { return m_metadataPath; }
    // Any thread: waits up to ms until every download's metadata asked for
    // so far is written; false when the time passed first.
    static bool waitForMetadataWrites(int ms);

Q_SIGNALS:
    void sigDownloadProgress(int percent);
    // Once per run, always from the event loop.
    void sigDownloadFinished(bool success);

private:
    void tryNextUrl();
    void startDownload();
    bool loadMetadata(QJsonObject *metadata) const;
    bool metadataMatchesRequest(const QJsonObject &metadata, bool checkCurrentUrl) const;
    int metadataUrlIndex() const;
    void saveMetadata();
    bool prepareMd5ForResume(qint64 bytes);
    bool writeData(const QByteArray &data);
    void handleMetaDataChanged(QNetworkReply *reply);
    bool contentRangeContinuesPartialFile(QNetworkReply *reply, qint64 *total) const;
    void restartFromBeginning();
    void failCurrentReply(const QString &message, bool removePartialFiles);
    void failAtStart(const QString &message);
    bool verifyMd5();
    bool renameToFinalPath();
    void queueDownloadFinished(bool success);
    void stopNetworkReply();
    void closeFile();
    void cleanupFiles();
    void removeMetadata();
    void resetMd5();
    void updateMd5Calculator(const QString &expectedMd5);
    QNetworkReply *currentReplyForSignal() const;
    // The signalling reply after its pending bytes are written, or null when
    // it is stale, being restarted or the write failed (already reported).
    QNetworkReply *writeCurrentReplyData();
    QString safeCurrentUrl() const;

    void onDownloadProgress(qint64 received, qint64 total);
    void onMetaDataChanged();
    void onReadyRead();
    void onFinished();
    void onRedirected(const QUrl &url);

    QNetworkAccessManager *m_networkManager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QFile *m_file = nullptr;
    std::unique_ptr<QCryptographicHash> m_md5Hash;
    QString m_currentUrl;
    QStringList m_urls;
    int m_currentUrlIndex = -1;
    qint64 m_downloadedBytes = 0;
    qint64 m_totalBytes = -1;
    bool m_resumeRequested = false;
    bool m_metaDataHandled = false;
    bool m_cancelled = false;
    bool m_ownsPartialFiles = true;
    quint64 m_generation = 1;
    quint64 m_noticeSerial = 0;
    quint64 m_queuedGeneration = 0;
    QString m_taskName;
    QString m_targetPath;
    QString m_tempPath;
    QString m_metadataPath;
    QString m_error;
    QString m_expectedMd5;
    DownloadState m_state = Running;
    QDateTime m_lastActiveTime;
    // Validators of the response that produced the partial file, sent back
    // with If-Range so a changed file is fetched whole.
    QString m_etag;
    QString m_lastModified;
};
