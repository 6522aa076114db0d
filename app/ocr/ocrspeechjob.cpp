#include "ocrspeechjob.h"

#include <zornetwork.h>
#include <zornetworkreply.h>
#include <zorspeechaudioutils.h>
#include <zorspeechsegments.h>
#include <zorspeechplayer.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

namespace {

const char kEndpoint[] = "TTSSynthesize";
const int kTimeoutMs = 30000;

} // namespace

OcrSpeechJob::OcrSpeechJob(ZorSpeechPlayer *player, QObject *parent) : QObject(parent), m_player(player)
{
    if (!player)
        return;
    connect(player, &ZorSpeechPlayer::sigEnded, this, [this](ZorSpeechPlayer::Ending ending) {
        if (m_state != State::Playing)
            return;
        if (ending == ZorSpeechPlayer::Ending::Unplayable) {
            fail(QStringLiteral("The audio cannot be played"));
            return;
        }
        ++m_playIndex;
        // A short pause between chunks, as between sentences.
        QTimer::singleShot(100, this, [this, index = m_playIndex] {
            if (m_state == State::Playing && index == m_playIndex)
                playNext();
        });
    });
}

OcrSpeechJob::~OcrSpeechJob()
{
    abortRequests();
}

bool OcrSpeechJob::serviceAvailable()
{
    return ZorNetwork::instance()->hasEndpoint(QLatin1String(kEndpoint));
}

void OcrSpeechJob::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit sigStateChanged(state);
}

bool OcrSpeechJob::cachedFilesUsable() const
{
    if (m_cachedFiles.isEmpty())
        return false;
    for (const QString &file : m_cachedFiles) {
        if (!ZorSpeechAudioUtils::IsUsableCacheFile(file))
            return false;
    }
    return true;
}

void OcrSpeechJob::speak(const QString &text, const QString &language)
{
    stop();
    m_language = language;
    if (text == m_cachedText && cachedFilesUsable()) {
        m_playQueue = m_cachedFiles;
        m_playIndex = 0;
        setState(State::Playing);
        playNext();
        return;
    }
    start(text, language);
}

void OcrSpeechJob::download(const QString &text, const QString &language, const QString &target)
{
    stop();
    m_savePath = target;
    if (text == m_cachedText && cachedFilesUsable()) {
        finishDownload(m_cachedFiles);
        return;
    }
    if (!serviceAvailable()) {
        fail(QStringLiteral("Speech service is not available"));
        return;
    }
    start(text, language);
}

void OcrSpeechJob::start(const QString &text, const QString &language)
{
    m_language = language;
    m_cachedText = text;
    m_cachedFiles.clear();
    m_chunks = splitTextForTTS(text, kChunkLimit);
    m_downloadedFiles.clear();
    m_playQueue.clear();
    m_playIndex = 0;
    m_chunkIndex = 0;
    m_fetching = true;
    m_waitingForChunk = false;
    setState(State::Requesting);
    requestNextChunk();
}

void OcrSpeechJob::requestNextChunk()
{
    while (m_chunkIndex < m_chunks.size()) {
        m_currentCacheFile = ZorSpeechAudioUtils::CacheFilePath(m_chunks[m_chunkIndex], m_language);
        if (m_currentCacheFile.isEmpty()) {
            fail(QStringLiteral("Failed to cache audio"));
            return;
        }
        if (ZorSpeechAudioUtils::IsUsableCacheFile(m_currentCacheFile)) {
            m_downloadedFiles.append(m_currentCacheFile);
            ++m_chunkIndex;
            queueForPlaying(m_currentCacheFile);
            continue;
        }
        const QJsonObject body{{"text", m_chunks[m_chunkIndex]}, {"language", m_language}, {"voice", "Cherry"}};
        ZorNetwork::PostParams params;
        params.endpoint = QLatin1String(kEndpoint);
        params.body = QJsonDocument(body).toJson(QJsonDocument::Indented);
        params.timeoutMs = kTimeoutMs;
        m_speechRequest = ZorNetwork::instance()->post(params, this);
        if (!m_speechRequest) {
            fail(QStringLiteral("Speech service is not available"));
            return;
        }
        connect(m_speechRequest, &ZorNetworkReply::replyFinished, this, &OcrSpeechJob::onSpeechReply);
        connect(m_speechRequest, &ZorNetworkReply::replyError, this, [this](const QString &error) {
            m_speechRequest = nullptr;
            fail(error);
        });
        return;
    }
    m_cachedFiles = m_downloadedFiles;
    m_fetching = false;
    if (!m_savePath.isEmpty()) {
        finishDownload(m_downloadedFiles);
        return;
    }
    if (m_state == State::Requesting) {
        // No chunk at all: nothing to hear.
        setState(State::Playing);
        m_waitingForChunk = true;
    }
    if (m_waitingForChunk) {
        m_waitingForChunk = false;
        playNext();
    }
}

void OcrSpeechJob::queueForPlaying(const QString &file)
{
    if (!m_savePath.isEmpty())
        return;
    m_playQueue.append(file);
    if (m_state == State::Requesting) {
        // The first chunk plays while the next ones are fetched.
        setState(State::Playing);
        playNext();
    } else if (m_waitingForChunk) {
        m_waitingForChunk = false;
        playNext();
    }
}

void OcrSpeechJob::onSpeechReply(const QByteArray &body)
{
    m_speechRequest = nullptr;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        fail(QStringLiteral("Invalid response format"));
        return;
    }
    const QString address = document.object().value("data").toObject().value("audioUrl").toString();
    if (address.isEmpty()) {
        fail(QStringLiteral("Audio URL is empty"));
        return;
    }
    downloadAudio(address);
}

void OcrSpeechJob::downloadAudio(const QString &address)
{
    // The address comes from the service's reply: only a plain web address is
    // fetched, without the program's identity.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        fail(QStringLiteral("Invalid audio URL"));
        return;
    }
    if (ZorSpeechAudioUtils::IsUsableCacheFile(m_currentCacheFile)) {
        chunkReady();
        return;
    }
    if (m_audioDownload)
        m_audioDownload->abortAndDeleteLater();
    ZorNetwork::GetParams params;
    params.endpoint = url.toString(QUrl::FullyEncoded);
    params.timeoutMs = kTimeoutMs;
    params.checkJsonError = false;
    params.followRedirects = true;
    params.anonymous = true;
    params.maxResponseBytes = kMaxAudioBytes;
    m_audioDownload = ZorNetwork::instance()->get(params, this);
    if (!m_audioDownload) {
        fail(QStringLiteral("Failed to download audio"));
        return;
    }
    connect(m_audioDownload, &ZorNetworkReply::replyFinished, this, &OcrSpeechJob::onAudioDownloaded);
    connect(m_audioDownload, &ZorNetworkReply::replyError, this, [this](const QString &error) {
        m_audioDownload = nullptr;
        fail(error);
    });
}

void OcrSpeechJob::onAudioDownloaded(const QByteArray &body)
{
    if (!m_audioDownload)
        return;
    m_audioDownload = nullptr;
    if (body.isEmpty()) {
        fail(QStringLiteral("Downloaded audio is empty"));
        return;
    }
    if (!ZorSpeechAudioUtils::WriteCacheFile(m_currentCacheFile, body)) {
        fail(QStringLiteral("Failed to cache audio"));
        return;
    }
    chunkReady();
}

void OcrSpeechJob::chunkReady()
{
    m_downloadedFiles.append(m_currentCacheFile);
    ++m_chunkIndex;
    queueForPlaying(m_currentCacheFile);
    // A chunk the player refused at once has ended the job.
    if (m_state != State::Idle)
        requestNextChunk();
}

void OcrSpeechJob::playNext()
{
    if (m_state != State::Playing)
        return;
    if (m_playIndex >= m_playQueue.size() && m_fetching && m_player) {
        // The next chunk is still on its way; it plays when it arrives.
        m_waitingForChunk = true;
        return;
    }
    if (m_playIndex >= m_playQueue.size() || !m_player) {
        m_playIndex = 0;
        setState(State::Idle);
        return;
    }
    m_player->play(m_playQueue[m_playIndex]);
}

void OcrSpeechJob::finishDownload(const QStringList &files)
{
    const QString path = m_savePath;
    m_savePath.clear();
    setState(State::Idle);
    QString error;
    if (ZorSpeechAudioUtils::SaveCombinedFiles(files, path, &error)) {
        emit sigSaved(path);
    } else {
        qWarning().noquote() << "[OcrConfirmedDialog::finishTTSDownload]" << error;
        emit sigSaveFailed(error);
    }
}

void OcrSpeechJob::abortRequests()
{
    if (m_speechRequest)
        m_speechRequest->abortAndDeleteLater();
    m_speechRequest = nullptr;
    if (m_audioDownload)
        m_audioDownload->abortAndDeleteLater();
    m_audioDownload = nullptr;
}

void OcrSpeechJob::fail(const QString &message)
{
    abortRequests();
    if (m_player)
        m_player->stop();
    m_savePath.clear();
    m_fetching = false;
    m_waitingForChunk = false;
    setState(State::Idle);
    emit sigError(message);
}

void OcrSpeechJob::stop()
{
    abortRequests();
    if (m_player)
        m_player->stop();
    m_playIndex = 0;
    m_savePath.clear();
    m_fetching = false;
    m_waitingForChunk = false;
    setState(State::Idle);
}
