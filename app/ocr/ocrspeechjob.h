#pragma once

// Reads a text aloud or saves it as audio: the text is cut into chunks, each
// chunk synthesised by the speech service ("TTSSynthesize"), its WAV audio
// downloaded into the speech cache; the first chunk plays as soon as it is
// there while the next ones are fetched, or all are joined into the chosen
// file. Cached chunks are never requested
// again.

#include <QObject>
#include <QPointer>
#include <QStringList>

class ZorSpeechPlayer;
class ZorNetworkReply;

class OcrSpeechJob : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Requesting, Playing };
    static const int kChunkLimit = 600;
    // Audio larger than this is refused: a chunk is a few seconds of speech.
    static const qint64 kMaxAudioBytes = 32 * 1024 * 1024;

    // The job does not own the player.
    explicit OcrSpeechJob(ZorSpeechPlayer *player, QObject *parent = nullptr);
    ~OcrSpeechJob() override;

    static bool serviceAvailable();

    void speak(const QString &text, const QString &language);
    // Joins the chunks into target (WAV, or MP3 for a ".mp3" name).
    void download(const QString &text, const QString &language, const QString &target);
    void stop();
    State state() const { return m_state; }

Q_SIGNALS:
    void sigStateChanged(OcrSpeechJob::State state);
    // A failed job, with the reason; the job is idle again.
    void sigError(const QString &message);
    void sigSaved(const QString &path);
    void sigSaveFailed(const QString &error);

private:
    void start(const QString &text, const QString &language);
    void setState(State state);
    void requestNextChunk();
    void onSpeechReply(const QByteArray &body);
    void downloadAudio(const QString &address);
    void onAudioDownloaded(const QByteArray &body);
    void chunkReady();
    void queueForPlaying(const QString &file);
    void playNext();
    void finishDownload(const QStringList &files);
    void fail(const QString &message);
    void abortRequests();
    bool cachedFilesUsable() const;

    QPointer<ZorSpeechPlayer> m_player;
    QPointer<ZorNetworkReply> m_speechRequest;
    QPointer<ZorNetworkReply> m_audioDownload;
    State m_state = State::Idle;
    QString m_cachedText;
    QStringList m_cachedFiles;
    QStringList m_chunks;
    QStringList m_downloadedFiles;
    QStringList m_playQueue;
    QString m_language;
    QString m_currentCacheFile;
    int m_chunkIndex = 0;
    int m_playIndex = 0;
    QString m_savePath;
    bool m_fetching = false;        // chunks still being requested
    bool m_waitingForChunk = false; // played up to the last chunk fetched
};
