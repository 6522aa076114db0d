#pragma once

// Plays one audio file at a time for the text recognition window's speech.
// An interface so that tests can watch playback without a sound device.

#include <QObject>
#include <QString>

class QMediaPlayer;

class OcrSpeechPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~OcrSpeechPlayer() override = default;

    virtual void play(const QString &file) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    // The file played to its end.
    void sigFinished();
    // The file cannot be played.
    void sigError(const QString &message);
};

// The real player: Qt Multimedia over GStreamer.
class OcrMediaSpeechPlayer : public OcrSpeechPlayer
{
    Q_OBJECT
public:
    explicit OcrMediaSpeechPlayer(QObject *parent = nullptr);

    void play(const QString &file) override;
    void stop() override;

private:
    QMediaPlayer *m_player = nullptr;
    bool m_active = false;
};
