#include "zordownload.h"

#include "zordownloadfilename_p.h"
#include "zordownloaditem.h"

#include <zornetwork.h>

#include <QCoreApplication>

ZorDownload *ZorDownload::getInstance()
{
    static ZorDownload instance;
    return &instance;
}

ZorDownload::ZorDownload()
{
    watchQuit();
}

void ZorDownload::watchQuit()
{
    // Unfinished tasks release their files while the event loop and the
    // network manager still exist, not during static destruction.
    QCoreApplication *app = QCoreApplication::instance();
    if (m_watchingQuit || !app)
        return;
    m_watchingQuit = true;
    connect(app, &QCoreApplication::aboutToQuit, this, &ZorDownload::cancelAll);
}

ZorDownload::~ZorDownload()
{
    const QList<ZorDownloadItem *> items = std::move(m_items);
    m_items.clear();
    for (ZorDownloadItem *item : items) {
        item->cancel();
        delete item;
    }
}

void ZorDownload::cancelAll()
{
    const QList<ZorDownloadItem *> items = m_items;
    for (ZorDownloadItem *item : items)
        cancel(item);
}

ZorDownloadItem *ZorDownload::download(const QString &taskName, const QStringList &urls, const QString &targetPath,
                                       const QString &expectedMd5)
{
    watchQuit();
    ZorDownloadItem *existing = downloadItem(taskName);
    if (existing && existing->matchesRequest(urls, targetPath, expectedMd5)) {
        if (existing->state() == ZorDownloadItem::Running)
            return existing;
        if (existing->state() == ZorDownloadItem::Completed && existing->hasValidTargetFile()) {
            existing->replayCompleted();
            return existing;
        }
    }
    if (existing)
        cancel(existing);
    auto *item = new ZorDownloadItem(ZorNetwork::instance()->networkAccessManager(), urls, targetPath, expectedMd5,
                                     taskName);
    item->setObjectName(taskName);
    m_items.append(item);
    return item;
}

ZorDownloadItem *ZorDownload::download(const QString &taskName, const QString &url, const QString &targetPath,
                                       const QString &expectedMd5)
{
    return download(taskName, QStringList{url}, targetPath, expectedMd5);
}

ZorDownloadItem *ZorDownload::downloadItem(const QString &taskName) const
{
    for (ZorDownloadItem *item : m_items) {
        if (item->objectName() == taskName)
            return item;
    }
    return nullptr;
}

void ZorDownload::cancel(ZorDownloadItem *item)
{
    if (!item || !m_items.removeOne(item))
        return;
    item->cancel();
    item->deleteLater();
}

QList<ZorDownloadItem *> ZorDownload::downloadItems() const
{
    return m_items;
}

QString ZorDownload::sanitizeFileName(const QString &name)
{
    return ZorDownloadDetail::sanitizeFileName(name);
}
