#include "zordownloaditem.h"

#include "zordownloadfilename_p.h"

#include <zorfilewriterthread.h>
#include <zorlogsanitizer.h>
#include <zorsavefile.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

constexpr qint64 kHashBlockBytes = 1048576;
constexpr int kMaxRedirects = 50;

const char kDownloadedProperty[] = "downloadedBytes";
const char kTotalProperty[] = "totalBytes";

// Every download's metadata goes through one writer; it lives as long as the
// process (a save it still holds at the exit is a resume hint, and the quit
// cancels the downloads, which removes their metadata anyway).
ZorFileWriterThread &metadataWriter()
{
    static ZorFileWriterThread *writer = new ZorFileWriterThread(QStringLiteral("ZorDownloadMeta"));
    return *writer;
}

QString md5Hex(const QCryptographicHash &hash)
{
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

ZorDownloadItem::ZorDownloadItem(QNetworkAccessManager *networkManager, const QStringList &urls, QString targetPath,
                                 QString expectedMd5, QString taskName)
    : m_networkManager(networkManager),
      m_urls(urls),
      m_taskName(std::move(taskName)),
      m_targetPath(std::move(targetPath)),
      m_lastActiveTime(QDateTime::currentDateTime())
{
    if (m_taskName.isEmpty())
        m_taskName = QFileInfo(m_targetPath).fileName();
    const QString folder = QFileInfo(m_targetPath).absolutePath();
    m_tempPath = QDir(folder).filePath(ZorDownloadDetail::temporaryBaseName(m_taskName) + ".zordownload");
    m_metadataPath = m_tempPath + ".meta";

    updateMd5Calculator(expectedMd5);
    if (!m_expectedMd5.isEmpty() && hasValidTargetFile()) {
        m_state = Completed;
        queueDownloadFinished(true);
    } else if (m_urls.isEmpty()) {
        m_error = QStringLiteral("No URLs provided");
        m_state = Failed;
        queueDownloadFinished(false);
    } else {
        tryNextUrl();
    }
}

ZorDownloadItem::ZorDownloadItem(QNetworkAccessManager *networkManager, QString url, QString targetPath,
                                 QString expectedMd5, QString taskName)
    : ZorDownloadItem(networkManager, QStringList{std::move(url)}, std::move(targetPath), std::move(expectedMd5),
                      std::move(taskName))
{
}

ZorDownloadItem::~ZorDownloadItem()
{
    m_cancelled = false; // run the cancel steps even when cancel() already ran
    cancel();
}

void ZorDownloadItem::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    ++m_generation;
    ++m_noticeSerial;
    m_queuedGeneration = 0;
    stopNetworkReply();
    closeFile();
    cleanupFiles();
}

bool ZorDownloadItem::setUrls(const QStringList &urls, const QString &expectedMd5)
{
    if (urls.isEmpty()) {
        m_error = QStringLiteral("No URLs provided");
        return false;
    }
    ++m_generation;
    ++m_noticeSerial;
    m_queuedGeneration = 0;
    m_cancelled = false;
    stopNetworkReply();
    closeFile();
    cleanupFiles();
    if (m_state == Completed)
        QFile::remove(m_targetPath);
    m_urls = urls;
    m_currentUrl.clear();
    m_currentUrlIndex = -1;
    m_downloadedBytes = 0;
    m_totalBytes = -1;
    m_resumeRequested = false;
    m_metaDataHandled = false;
    m_error.clear();
    m_state = Running;
    updateMd5Calculator(expectedMd5);
    tryNextUrl();
    return true;
}

bool ZorDownloadItem::setUrl(const QString &url, const QString &expectedMd5)
{
    return setUrls(QStringList{url}, expectedMd5);
}

int ZorDownloadItem::getProgressPercent() const
{
    if (m_state == Completed)
        return 100;
    if (!m_reply || m_totalBytes <= 0)
        return 0;
    const qint64 downloaded = qMin(m_totalBytes, m_reply->property(kDownloadedProperty).toLongLong());
    return static_cast<int>(downloaded * 100.0 / m_totalBytes);
}

void ZorDownloadItem::getProgress(int *downloaded, int *total) const
{
    const bool active = !m_reply.isNull();
    if (downloaded)
        *downloaded = active ? static_cast<int>(m_reply->property(kDownloadedProperty).toLongLong()) : 0;
    if (total)
        *total = active ? static_cast<int>(m_totalBytes) : 0;
}

QString ZorDownloadItem::getError() const
{
    return m_error;
}

qint64 ZorDownloadItem::getSecondsSinceLastActive() const
{
    return m_lastActiveTime.secsTo(QDateTime::currentDateTime());
}

void ZorDownloadItem::updateActiveTime()
{
    m_lastActiveTime = QDateTime::currentDateTime();
}

bool ZorDownloadItem::matchesRequest(const QStringList &urls, const QString &targetPath,
                                     const QString &expectedMd5) const
{
    return urls == m_urls && targetPath == m_targetPath && expectedMd5 == m_expectedMd5;
}

bool ZorDownloadItem::hasValidTargetFile() const
{
    const QFileInfo info(m_targetPath);
    if (!info.exists() || !info.isFile())
        return false;
    if (m_expectedMd5.isEmpty())
        return true;
    QFile target(m_targetPath);
    if (!target.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&target))
        return false;
    return md5Hex(hash).compare(m_expectedMd5, Qt::CaseInsensitive) == 0;
}

void ZorDownloadItem::replayCompleted()
{
    ++m_generation;
    m_queuedGeneration = 0;
    if (!m_cancelled)
        queueDownloadFinished(true);
}

void ZorDownloadItem::tryNextUrl()
{
    if (m_cancelled)
        return;
    closeFile();
    resetMd5();
    int next = m_currentUrlIndex + 1;
    if (m_currentUrlIndex < 0)
        next = qMax(0, metadataUrlIndex());
    m_currentUrlIndex = next;
    if (next < m_urls.size()) {
        m_currentUrl = m_urls.at(next);
        QJsonObject metadata;
        if (QFile::exists(m_tempPath) && !(loadMetadata(&metadata) && metadataMatchesRequest(metadata, true))) {
            m_ownsPartialFiles = true;
            cleanupFiles();
        }
        startDownload();
        return;
    }
    m_state = Failed;
    removeMetadata();
    if (m_error.isEmpty())
        m_error = QStringLiteral("All URLs failed to download");
    if (!m_cancelled)
        queueDownloadFinished(false);
}

void ZorDownloadItem::startDownload()
{
    if (m_cancelled)
        return;
    m_ownsPartialFiles = true;
    const QString folder = QFileInfo(m_tempPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        failAtStart(QStringLiteral("Failed to create download directory"));
        return;
    }

    QJsonObject metadata;
    m_etag.clear();
    m_lastModified.clear();
    if (loadMetadata(&metadata) && metadataMatchesRequest(metadata, true)) {
        m_downloadedBytes = QFileInfo(m_tempPath).size();
        m_totalBytes = qMax<qint64>(-1, metadata.value(QLatin1String("totalBytes")).toVariant().toLongLong());
        m_etag = metadata.value(QLatin1String("etag")).toString();
        m_lastModified = metadata.value(QLatin1String("lastModified")).toString();
    } else {
        if (QFile::exists(m_tempPath)) {
            QFile::remove(m_tempPath);
            removeMetadata();
        }
        m_downloadedBytes = 0;
        m_totalBytes = -1;
    }
    m_resumeRequested = m_downloadedBytes > 0;
    m_metaDataHandled = false;
    resetMd5();
    if (!prepareMd5ForResume(m_downloadedBytes)) {
        QFile::remove(m_tempPath);
        removeMetadata();
        m_downloadedBytes = 0;
        m_totalBytes = -1;
        m_resumeRequested = false;
        resetMd5();
    }

    m_file = new QFile(m_tempPath);
    QString reason;
    // A link put in the partial file's place is not written through.
    if (!ZorOpenWithoutFollowingLinks(*m_file, QIODevice::WriteOnly | (m_resumeRequested ? QIODevice::Append : QIODevice::Truncate),
                                      &reason)) {
        failAtStart(reason);
        return;
    }
    if (!m_networkManager) {
        failAtStart(QStringLiteral("Network access manager is unavailable"));
        return;
    }

    QNetworkRequest request(QUrl(m_currentUrl, QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    if (m_resumeRequested) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_downloadedBytes) + '-');
        // A weak ETag may not validate a range; the date serves instead.
        const QString validator = (!m_etag.isEmpty() && !m_etag.startsWith(QLatin1String("W/"))) ? m_etag
                                                                                                  : m_lastModified;
        if (!validator.isEmpty())
            request.setRawHeader("If-Range", validator.toUtf8());
    }
    QNetworkReply *reply = m_networkManager->get(request);
    if (!reply) {
        failAtStart(QStringLiteral("Failed to create network request"));
        return;
    }
    m_reply = reply;
    reply->setProperty(kDownloadedProperty, m_downloadedBytes);
    reply->setProperty(kTotalProperty, m_totalBytes);
    saveMetadata();
    connect(reply, &QNetworkReply::downloadProgress, this, &ZorDownloadItem::onDownloadProgress);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ZorDownloadItem::onMetaDataChanged);
    connect(reply, &QNetworkReply::readyRead, this, &ZorDownloadItem::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &ZorDownloadItem::onFinished);
    connect(reply, &QNetworkReply::redirected, this, &ZorDownloadItem::onRedirected);
}

bool ZorDownloadItem::loadMetadata(QJsonObject *metadata) const
{
    QFile file(m_metadataPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *metadata = document.object();
    return true;
}

bool ZorDownloadItem::metadataMatchesRequest(const QJsonObject &metadata, bool checkCurrentUrl) const
{
    if (metadata.value(QLatin1String("taskName")).toString() != m_taskName
        || metadata.value(QLatin1String("targetPath")).toString() != m_targetPath
        || metadata.value(QLatin1String("expectedMd5")).toString() != m_expectedMd5)
        return false;
    const QJsonArray urls = metadata.value(QLatin1String("urlList")).toArray();
    if (urls.size() != m_urls.size())
        return false;
    for (int i = 0; i < urls.size(); ++i) {
        if (urls.at(i).toString() != m_urls.at(i))
            return false;
    }
    return !checkCurrentUrl || metadata.value(QLatin1String("currentUrl")).toString() == m_currentUrl;
}

int ZorDownloadItem::metadataUrlIndex() const
{
    QJsonObject metadata;
    if (!loadMetadata(&metadata) || !metadataMatchesRequest(metadata, false))
        return -1;
    const int index = metadata.value(QLatin1String("currentUrlIndex")).toInt(-1);
    return (index >= 0 && index < m_urls.size()) ? index : -1;
}

void ZorDownloadItem::saveMetadata()
{
    QJsonObject metadata;
    metadata.insert(QLatin1String("taskName"), m_taskName);
    metadata.insert(QLatin1String("targetPath"), m_targetPath);
    metadata.insert(QLatin1String("expectedMd5"), m_expectedMd5);
    metadata.insert(QLatin1String("currentUrl"), m_currentUrl);
    metadata.insert(QLatin1String("currentUrlIndex"), m_currentUrlIndex);
    metadata.insert(QLatin1String("downloadedBytes"), QFileInfo::exists(m_tempPath) ? QFileInfo(m_tempPath).size() : 0);
    metadata.insert(QLatin1String("totalBytes"), m_totalBytes);
    metadata.insert(QLatin1String("updatedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    metadata.insert(QLatin1String("urlList"), QJsonArray::fromStringList(m_urls));
    metadata.insert(QLatin1String("etag"), m_etag);
    metadata.insert(QLatin1String("lastModified"), m_lastModified);

    // Written on the metadata's own thread: the progress of a download
    // saves it many times a second, and a disk slow to sync would hold the
    // GUI thread at each.
    const QString path = m_metadataPath;
    const QByteArray bytes = QJsonDocument(metadata).toJson(QJsonDocument::Compact);
    metadataWriter().post(path, [path, bytes] {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            qWarning().noquote() << "[ZorDownloadItem::saveMetadata] Failed to create metadata directory:"
                                 << ZorLogSanitizer::SafePathForLog(folder);
            return;
        }
        QString reason;
        if (!ZorWriteFileAtomically(path, bytes, &reason))
            qWarning().noquote() << "[ZorDownloadItem::saveMetadata] Failed to write metadata:" << reason;
    });
}

bool ZorDownloadItem::prepareMd5ForResume(qint64 bytes)
{
    if (bytes < 1 || !m_md5Hash)
        return true;
    QFile partial(m_tempPath);
    if (!partial.open(QIODevice::ReadOnly)) {
        m_error = partial.errorString();
        return false;
    }
    qint64 remaining = bytes;
    while (remaining > 0) {
        const QByteArray block = partial.read(qMin(remaining, kHashBlockBytes));
        if (block.isEmpty())
            break;
        m_md5Hash->addData(block);
        remaining -= block.size();
    }
    if (remaining > 0) {
        m_error = QStringLiteral("Failed to read partial download for MD5 resume");
        return false;
    }
    return true;
}

bool ZorDownloadItem::writeData(const QByteArray &data)
{
    if (data.isEmpty())
        return true;
    if (!m_file || !m_file->isOpen()) {
        m_error = QStringLiteral("Download file is not open");
        return false;
    }
    qint64 offset = 0;
    while (offset < data.size()) {
        const qint64 written = m_file->write(data.constData() + offset, data.size() - offset);
        if (written < 1)
            break;
        if (m_md5Hash)
            m_md5Hash->addData(data.constData() + offset, static_cast<int>(written));
        offset += written;
    }
    if (offset == data.size())
        return true;
    m_error = m_file->errorString().isEmpty() ? QStringLiteral("Failed to write all download data")
                                              : m_file->errorString();
    return false;
}

bool ZorDownloadItem::contentRangeContinuesPartialFile(QNetworkReply *reply, qint64 *total) const
{
    // "bytes <first>-<last>/<length or *>"
    static const QRegularExpression pattern(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
    const QRegularExpressionMatch match =
        pattern.match(QString::fromLatin1(reply->rawHeader("Content-Range")).trimmed());
    if (!match.hasMatch() || match.captured(1).toLongLong() != m_downloadedBytes)
        return false;
    if (match.captured(3) != QLatin1String("*"))
        *total = match.captured(3).toLongLong();
    return true;
}

void ZorDownloadItem::handleMetaDataChanged(QNetworkReply *reply)
{
    if (m_metaDataHandled || m_cancelled || reply != m_reply)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status <= 0 || (status >= 300 && status <= 399))
        return;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() >= 0)
        m_totalBytes = length.toLongLong() + (m_resumeRequested ? m_downloadedBytes : 0);
    else
        m_totalBytes = -1;
    m_metaDataHandled = true;

    if (m_resumeRequested && status == 200) {
        qWarning().noquote() << "[ZorDownloadItem::handleMetaDataChanged] Server ignored range request, restarting:"
                             << safeCurrentUrl();
        restartFromBeginning();
        return;
    }
    if (m_resumeRequested && status == 416) {
        qWarning().noquote() << "[ZorDownloadItem::handleMetaDataChanged] Range is not satisfiable, restarting:"
                             << safeCurrentUrl();
        restartFromBeginning();
        return;
    }
    if (m_resumeRequested && status == 206 && !contentRangeContinuesPartialFile(reply, &m_totalBytes)) {
        qWarning().noquote()
            << "[ZorDownloadItem::handleMetaDataChanged] Content-Range does not continue the partial file, restarting:"
            << safeCurrentUrl();
        restartFromBeginning();
        return;
    }
    // Validators of the file being written, for the next resume.
    if (!m_resumeRequested) {
        m_etag = QString::fromLatin1(reply->rawHeader("ETag"));
        m_lastModified = QString::fromLatin1(reply->rawHeader("Last-Modified"));
    }
    saveMetadata();
}

void ZorDownloadItem::restartFromBeginning()
{
    stopNetworkReply();
    closeFile();
    cleanupFiles();
    resetMd5();
    m_downloadedBytes = 0;
    m_totalBytes = -1;
    m_resumeRequested = false;
    m_metaDataHandled = false;
    startDownload();
}

void ZorDownloadItem::failCurrentReply(const QString &message, bool removePartialFiles)
{
    m_error = message;
    stopNetworkReply();
    closeFile();
    if (removePartialFiles)
        cleanupFiles();
    tryNextUrl();
}

void ZorDownloadItem::failAtStart(const QString &message)
{
    m_error = message;
    closeFile();
    m_state = Failed;
    queueDownloadFinished(false);
}

bool ZorDownloadItem::verifyMd5()
{
    if (m_expectedMd5.isEmpty())
        return true;
    if (!m_md5Hash) {
        m_error = QStringLiteral("MD5 calculator is unavailable");
        return false;
    }
    const QString actual = md5Hex(*m_md5Hash);
    if (actual.compare(m_expectedMd5, Qt::CaseInsensitive) == 0)
        return true;
    m_error = QStringLiteral("MD5 verification failed: expected[%1], actual[%2]").arg(m_expectedMd5, actual);
    qWarning().noquote() << "[ZorDownloadItem::verifyMd5]" << m_error;
    return false;
}

bool ZorDownloadItem::renameToFinalPath()
{
    // rename() replaces an existing target in one step, so the old file
    // stays intact until the new one is in place.
    if (std::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_targetPath).constData()) != 0) {
        m_error = QStringLiteral("Failed to move completed download to its target path");
        return false;
    }
    m_ownsPartialFiles = false;
    return true;
}

void ZorDownloadItem::queueDownloadFinished(bool success)
{
    if (m_cancelled || m_queuedGeneration == m_generation)
        return;
    ++m_noticeSerial;
    m_queuedGeneration = m_generation;
    const quint64 generation = m_generation;
    const quint64 serial = m_noticeSerial;
    QTimer::singleShot(0, this, [this, generation, serial, success] {
        if (m_cancelled || generation != m_generation || serial != m_noticeSerial || generation != m_queuedGeneration)
            return;
        emit sigDownloadFinished(success);
    });
}

void ZorDownloadItem::stopNetworkReply()
{
    QNetworkReply *reply = m_reply.data();
    m_reply = nullptr;
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
}

void ZorDownloadItem::closeFile()
{
    if (!m_file)
        return;
    m_file->close();
    delete m_file;
    m_file = nullptr;
}

void ZorDownloadItem::cleanupFiles()
{
    if (!m_ownsPartialFiles)
        return;
    if (!m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
    removeMetadata();
    m_ownsPartialFiles = false;
}

void ZorDownloadItem::removeMetadata()
{
    if (m_metadataPath.isEmpty())
        return;
    // Gone now, and again after a write the writer may be running (saves
    // of the path come from this thread alone, so none starts meanwhile).
    const bool writing = metadataWriter().busy(m_metadataPath);
    metadataWriter().drop(m_metadataPath);
    QFile::remove(m_metadataPath);
    if (writing)
        metadataWriter().post(m_metadataPath, [path = m_metadataPath] { QFile::remove(path); });
}

bool ZorDownloadItem::waitForMetadataWrites(int ms)
{
    return metadataWriter().waitUntilIdle(ms);
}

void ZorDownloadItem::resetMd5()
{
    if (m_md5Hash)
        m_md5Hash->reset();
}

void ZorDownloadItem::updateMd5Calculator(const QString &expectedMd5)
{
    m_expectedMd5 = expectedMd5;
    if (expectedMd5.isEmpty())
        m_md5Hash.reset();
    else
        m_md5Hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
}

QNetworkReply *ZorDownloadItem::currentReplyForSignal() const
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (m_cancelled || !reply || reply != m_reply)
        return nullptr;
    return reply;
}

QString ZorDownloadItem::safeCurrentUrl() const
{
    return ZorLogSanitizer::SafeUrlForLog(m_currentUrl);
}

void ZorDownloadItem::onDownloadProgress(qint64 received, qint64 total)
{
    QNetworkReply *reply = currentReplyForSignal();
    if (!reply || reply->error() != QNetworkReply::NoError)
        return;
    updateActiveTime();
    m_totalBytes = total < 0 ? -1 : total + (m_resumeRequested ? m_downloadedBytes : 0);
    reply->setProperty(kDownloadedProperty, received + m_downloadedBytes);
    reply->setProperty(kTotalProperty, m_totalBytes);
    saveMetadata();
    emit sigDownloadProgress(getProgressPercent());
}

void ZorDownloadItem::onMetaDataChanged()
{
    if (QNetworkReply *reply = currentReplyForSignal())
        handleMetaDataChanged(reply);
}

QNetworkReply *ZorDownloadItem::writeCurrentReplyData()
{
    QNetworkReply *reply = currentReplyForSignal();
    if (!reply)
        return nullptr;
    updateActiveTime();
    // Bytes of a response that is about to be dropped (a restart) never land.
    handleMetaDataChanged(reply);
    if (reply != m_reply)
        return nullptr;
    if (!writeData(reply->readAll())) {
        failCurrentReply(m_error, true);
        return nullptr;
    }
    return reply;
}

void ZorDownloadItem::onReadyRead()
{
    QNetworkReply *reply = writeCurrentReplyData();
    if (!reply)
        return;
    reply->setProperty(kDownloadedProperty, m_file->size());
    reply->setProperty(kTotalProperty, m_totalBytes);
    saveMetadata();
}

void ZorDownloadItem::onFinished()
{
    QNetworkReply *reply = writeCurrentReplyData();
    if (!reply)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        failCurrentReply(reply->errorString(), false);
        return;
    }
    if (!m_file || !m_file->isOpen()) {
        failCurrentReply(QStringLiteral("Download file is not open"), true);
        return;
    }
    if (!m_file->flush()) {
        failCurrentReply(m_file->errorString(), true);
        return;
    }
    closeFile();
    stopNetworkReply();
    if (verifyMd5() && renameToFinalPath()) {
        m_state = Completed;
        removeMetadata();
        queueDownloadFinished(true);
        return;
    }
    cleanupFiles();
    tryNextUrl();
}

void ZorDownloadItem::onRedirected(const QUrl &)
{
    if (currentReplyForSignal())
        updateActiveTime();
}
