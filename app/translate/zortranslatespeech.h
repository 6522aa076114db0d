#pragma once

// Reading a text aloud through the speech service: the text is cut into
// segments, each is synthesised ("TTSSynthesize") and downloaded into the
// segment cache in order; the first plays as soon as it is there while the
// rest are fetched, or all are saved as one file.
// One run at a time; a run belongs to side 1 (source) or 2 (translation).

#include "zorspeechplayer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class ZorNetworkReply;

// The text last spoken on one side and its segment files.
struct StringListPair
{
    QString text;
    QStringList files;
};

class TranslateSpeech : public QObject
{
    Q_OBJECT
public:
    enum Side { NoSide = 0, SourceSide = 1, TranslatedSide = 2 };

    // Takes the player over; it plays segment files one after another.
    explicit TranslateSpeech(ZorSpeechPlayer *player, QObject *parent = nullptr);
    ~TranslateSpeech() override;

    // A pin's caches, copied in now and written after every completed run
    // while owner lives.
    void setOwnerCaches(QObject *owner, StringListPair *source, StringListPair *translated);

    // Starts speaking, or stops when this side is already speaking.
    void speak(Side side, const QString &text, const QString &language);
    // Synthesises (or reuses) the side's segments and writes them to path.
    void save(Side side, const QString &text, const QString &language, const QString &path);
    void stop();

    Side side() const { return m_side; }
    // Waiting for audio: nothing plays yet, or the next segment is not there.
    bool isLoading() const { return m_loading && (!m_playing || m_waitingForSegment); }
    bool isPlaying() const { return m_playing; }
    StringListPair cache(Side side) const { return side == SourceSide ? m_source : m_translated; }

    static constexpr int kMaxSegmentWeight = 600;
    static constexpr int kGapMs = 100;

Q_SIGNALS:
    void sigStateChanged();
    // The run ended with a failure; the text is for the user.
    void sigError(QString errorString);
    void sigSaved(QString path);
    // Joining or converting failed; the text is for the log.
    void sigSaveFailed(QString errorText);

private:
    StringListPair &sideCache(Side side) { return side == SourceSide ? m_source : m_translated; }
    static bool allUsable(const QStringList &files);
    void startSynthesis(Side side, const QString &text, const QString &language);
    void requestNextChunk();
    void onSynthesised(const QByteArray &reply);
    void download(const QString &audioUrl);
    void onDownloaded(const QByteArray &audio);
    void segmentReady(const QString &file);
    void finishRun();
    void playNext();
    void onPlayerEnded(ZorSpeechPlayer::Ending ending);
    void finishSave(const QStringList &files);
    void fail(const QString &errorString);
    void abortReplies();

    ZorSpeechPlayer *m_player;
    QPointer<ZorNetworkReply> m_speechReply;
    QPointer<ZorNetworkReply> m_downloadReply;
    QString m_currentFile;
    StringListPair m_source;
    StringListPair m_translated;
    QPointer<QObject> m_owner;
    StringListPair *m_ownerSource = nullptr;
    StringListPair *m_ownerTranslated = nullptr;
    Side m_side = NoSide;
    bool m_playing = false;
    bool m_loading = false; // segments still being fetched
    bool m_waitingForSegment = false; // played up to the last one fetched
    QStringList m_segments;
    QString m_language;
    int m_segmentIndex = 0;
    QStringList m_generated;
    int m_playIndex = 0;
    QStringList m_playQueue;
    QString m_pendingSavePath;
};
