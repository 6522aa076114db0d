#pragma once

// The registry of download tasks by name: a running task is handed back,
// a completed one replays its success, a failed or changed one is
// replaced. Tasks still running when the application quits are cancelled.

#include "zordownload_export.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ZorDownloadItem;

class ZORDOWNLOAD_EXPORT ZorDownload : public QObject
{
    Q_OBJECT
public:
    static ZorDownload *getInstance();
    ~ZorDownload() override;

    // Never null; connect to the task's signals after the call returns.
    ZorDownloadItem *download(const QString &taskName, const QStringList &urls, const QString &targetPath,
                              const QString &expectedMd5);
    ZorDownloadItem *download(const QString &taskName, const QString &url, const QString &targetPath,
                              const QString &expectedMd5);
    ZorDownloadItem *downloadItem(const QString &taskName) const;
    void cancel(ZorDownloadItem *item);
    QList<ZorDownloadItem *> downloadItems() const;

    // Characters that files may not hold become "-"; edges trimmed.
    static QString sanitizeFileName(const QString &name);

    // Cancels and deletes every task (at quit).
    void cancelAll();

    ZorDownload();

private:
    // The manager may be made before the application object.
    void watchQuit();

    QList<ZorDownloadItem *> m_items;
    bool m_watchingQuit = false;
};
