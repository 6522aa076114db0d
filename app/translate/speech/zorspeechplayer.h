#pragma once

// Plays one local audio file at a time and reports how it ends. The program
// plays through QMediaPlayer; tests put a fake in its place.

#include <QObject>
#include <QString>

class QMediaPlayer;

class ZorSpeechPlayer : public QObject
{
    Q_OBJECT
public:
    enum class Ending { Finished, Unplayable };

    using QObject::QObject;
    ~ZorSpeechPlayer() override;

    virtual void play(const QString &path) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    // Once per play() that was not stopped.
    void sigEnded(ZorSpeechPlayer::Ending ending);
};

class ZorMediaSpeechPlayer : public ZorSpeechPlayer
{
    Q_OBJECT
public:
    explicit ZorMediaSpeechPlayer(QObject *parent = nullptr);

    void play(const QString &path) override;
    void stop() override;

private:
    void end(Ending ending);

    QMediaPlayer *m_player = nullptr;
    bool m_active = false;
};

Q_DECLARE_METATYPE(ZorSpeechPlayer::Ending)
