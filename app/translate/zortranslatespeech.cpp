#include "zortranslatespeech.h"

#include "zorspeechaudioutils.h"
#include "zorspeechsegments.h"

#include <zorlogsanitizer.h>
#include <zornetwork.h>
#include <zornetworkreply.h>

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

namespace {

bool isAbsoluteWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

TranslateSpeech::TranslateSpeech(ZorSpeechPlayer *player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
    m_player->setParent(this);
    connect(m_player, &ZorSpeechPlayer::sigEnded, this, &TranslateSpeech::onPlayerEnded);
}

TranslateSpeech::~TranslateSpeech()
{
    abortReplies();
}

void TranslateSpeech::setOwnerCaches(QObject *owner, StringListPair *source, StringListPair *translated)
{
    m_owner = owner;
    m_ownerSource = source;
    m_ownerTranslated = translated;
    if (owner && source)
        m_source = *source;
    if (owner && translated)
        m_translated = *translated;
}

bool TranslateSpeech::allUsable(const QStringList &files)
{
    for (const QString &file : files) {
        if (!ZorSpeechAudioUtils::IsUsableCacheFile(file))
            return false;
    }
    return !files.isEmpty();
}

void TranslateSpeech::speak(Side side, const QString &text, const QString &language)
{
    if (m_playing || m_loading) {
        const Side running = m_side;
        stop();
        if (running == side)
            return;
    }
    if (language.isEmpty() || side == NoSide)
        return;
    m_side = side;
    m_loading = false;
    m_waitingForSegment = false;
    const StringListPair &cached = sideCache(side);
    if (cached.text == text && allUsable(cached.files)) {
        m_playIndex = 0;
        m_playQueue = cached.files;
        m_playing = true;
        playNext();
        return;
    }
    startSynthesis(side, text, language);
}

void TranslateSpeech::save(Side side, const QString &text, const QString &language, const QString &path)
{
    if (text.isEmpty() || language.isEmpty() || path.isEmpty() || side == NoSide)
        return;
    stop();
    m_pendingSavePath = path;
    m_side = side;
    const StringListPair &cached = sideCache(side);
    if (cached.text == text && allUsable(cached.files)) {
        finishSave(cached.files);
        return;
    }
    if (!ZorNetwork::instance()->hasEndpoint(QStringLiteral("TTSSynthesize"))) {
        fail(tr("Speech service is not available"));
        return;
    }
    startSynthesis(side, text, language);
}

void TranslateSpeech::startSynthesis(Side side, const QString &text, const QString &language)
{
    StringListPair &cached = sideCache(side);
    cached.text = text;
    cached.files.clear();
    m_segments = splitTextForTTS(text, kMaxSegmentWeight);
    m_language = language;
    m_segmentIndex = 0;
    m_generated.clear();
    m_playQueue.clear();
    m_playIndex = 0;
    m_playing = false;
    m_waitingForSegment = false;
    m_loading = true;
    emit sigStateChanged();
    requestNextChunk();
}

void TranslateSpeech::requestNextChunk()
{
    while (m_segmentIndex < m_segments.size()) {
        m_currentFile = ZorSpeechAudioUtils::CacheFilePath(m_segments.at(m_segmentIndex), m_language);
        if (m_currentFile.isEmpty()) {
            fail(tr("Failed to cache audio"));
            return;
        }
        if (!ZorSpeechAudioUtils::IsUsableCacheFile(m_currentFile))
            break;
        ++m_segmentIndex;
        segmentReady(m_currentFile);
    }
    if (m_segmentIndex >= m_segments.size()) {
        finishRun();
        return;
    }
    const QJsonObject body{{"text", m_segments.at(m_segmentIndex)}, {"language", m_language}, {"voice", "Cherry"}};
    ZorNetwork::PostParams params;
    params.endpoint = QStringLiteral("TTSSynthesize");
    params.body = QJsonDocument(body).toJson(QJsonDocument::Indented);
    params.timeoutMs = 30000;
    params.checkJsonError = true;
    ZorNetworkReply *reply = ZorNetwork::instance()->post(params, this);
    m_speechReply = reply;
    if (!reply) {
        fail(tr("Speech service is not available"));
        return;
    }
    connect(reply, &ZorNetworkReply::replyFinished, this, &TranslateSpeech::onSynthesised);
    connect(reply, &ZorNetworkReply::replyError, this, &TranslateSpeech::fail);
}

void TranslateSpeech::onSynthesised(const QByteArray &reply)
{
    m_speechReply = nullptr;
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    const QJsonValue data = document.object().value(QStringLiteral("data"));
    if (!document.isObject() || !data.isObject()) {
        fail(tr("Invalid response format"));
        return;
    }
    download(data.toObject().value(QStringLiteral("audioUrl")).toString());
}

void TranslateSpeech::download(const QString &audioUrl)
{
    // Only a web address: the client would also take an endpoint name here.
    if (!isAbsoluteWebAddress(audioUrl)) {
        fail(tr("Audio URL is empty"));
        return;
    }
    if (m_downloadReply)
        m_downloadReply->abortAndDeleteLater();
    ZorNetwork::GetParams params;
    params.endpoint = audioUrl;
    params.timeoutMs = 30000;
    params.checkJsonError = false;
    params.followRedirects = true;
    params.namedBy = QStringLiteral("TTSSynthesize");
    ZorNetworkReply *reply = ZorNetwork::instance()->get(params, this);
    m_downloadReply = reply;
    if (!reply) {
        fail(tr("Failed to download audio"));
        return;
    }
    connect(reply, &ZorNetworkReply::replyFinished, this, &TranslateSpeech::onDownloaded);
    connect(reply, &ZorNetworkReply::replyError, this, [this](const QString &error) {
        qWarning().noquote() << "[TranslateSpeech::download] download failed:" << ZorLogSanitizer::SafeTextForLog(error);
        m_downloadReply = nullptr;
        fail(error);
    });
}

void TranslateSpeech::onDownloaded(const QByteArray &audio)
{
    if (!m_downloadReply)
        return;
    m_downloadReply = nullptr;
    if (audio.isEmpty()) {
        fail(tr("Downloaded audio is empty"));
        return;
    }
    if (!ZorSpeechAudioUtils::WriteCacheFile(m_currentFile, audio)) {
        fail(tr("Failed to cache audio"));
        return;
    }
    ++m_segmentIndex;
    segmentReady(m_currentFile);
    requestNextChunk();
}

void TranslateSpeech::segmentReady(const QString &file)
{
    m_generated << file;
    if (!m_pendingSavePath.isEmpty())
        return;
    m_playQueue << file;
    if (!m_playing) {
        // The first segment plays while the next ones are fetched.
        m_playing = true;
        m_playIndex = 0;
        playNext();
    } else if (m_waitingForSegment) {
        m_waitingForSegment = false;
        playNext();
    }
}

void TranslateSpeech::finishRun()
{
    if (m_side != NoSide) {
        StringListPair &cached = sideCache(m_side);
        cached.files = m_generated;
        StringListPair *ownerCache = m_side == SourceSide ? m_ownerSource : m_ownerTranslated;
        // The pin may be gone; its caches are written only while it lives.
        if (m_owner && ownerCache)
            *ownerCache = cached;
    }
    if (!m_pendingSavePath.isEmpty()) {
        finishSave(m_generated);
        return;
    }
    m_loading = false;
    if (!m_playing) {
        // A text without segments: nothing to hear.
        m_playing = true;
        m_playIndex = 0;
    }
    if (m_waitingForSegment || m_playQueue.isEmpty()) {
        m_waitingForSegment = false;
        playNext();
    } else {
        emit sigStateChanged();
    }
}

void TranslateSpeech::playNext()
{
    if (!m_playing)
        return;
    if (m_playIndex >= m_playQueue.size()) {
        if (m_loading) {
            // The next segment is still on its way; it plays when it arrives.
            m_waitingForSegment = true;
            emit sigStateChanged();
            return;
        }
        m_playIndex = 0;
        m_playing = false;
        m_side = NoSide;
        emit sigStateChanged();
        return;
    }
    emit sigStateChanged();
    m_player->play(m_playQueue.at(m_playIndex));
}

void TranslateSpeech::onPlayerEnded(ZorSpeechPlayer::Ending ending)
{
    if (!m_playing)
        return;
    const Side side = m_side;
    ++m_playIndex;
    // An unplayable file is skipped at once; between files a short pause.
    const int gap = ending == ZorSpeechPlayer::Ending::Unplayable ? 0 : kGapMs;
    QTimer::singleShot(gap, this, [this, side] {
        if (m_playing && m_side == side)
            playNext();
    });
}

void TranslateSpeech::stop()
{
    abortReplies();
    m_player->stop();
    m_playing = false;
    m_loading = false;
    m_waitingForSegment = false;
    m_side = NoSide;
    m_playIndex = 0;
    m_playQueue.clear();
    m_pendingSavePath.clear();
    emit sigStateChanged();
}

void TranslateSpeech::finishSave(const QStringList &files)
{
    const QString path = m_pendingSavePath;
    m_pendingSavePath.clear();
    m_playing = false;
    m_loading = false;
    m_side = NoSide;
    emit sigStateChanged();
    QString errorText;
    if (ZorSpeechAudioUtils::SaveCombinedFiles(files, path, &errorText)) {
        emit sigSaved(path);
        return;
    }
    qWarning().noquote() << "[TranslateSpeech::finishSave]" << errorText;
    emit sigSaveFailed(errorText);
}

void TranslateSpeech::fail(const QString &errorString)
{
    m_speechReply = nullptr;
    if (m_downloadReply)
        m_downloadReply->abortAndDeleteLater();
    m_downloadReply = nullptr;
    // A segment that cannot be fetched ends the reading, also when the
    // first ones are playing.
    if (m_playing)
        m_player->stop();
    m_playing = false;
    m_loading = false;
    m_waitingForSegment = false;
    m_playQueue.clear();
    m_side = NoSide;
    m_pendingSavePath.clear();
    emit sigStateChanged();
    emit sigError(errorString);
}

void TranslateSpeech::abortReplies()
{
    if (m_speechReply)
        m_speechReply->abortAndDeleteLater();
    if (m_downloadReply)
        m_downloadReply->abortAndDeleteLater();
    m_speechReply = nullptr;
    m_downloadReply = nullptr;
}
