#include "zorspeechplayer.h"

#include "zorsignalrelay.h"

#include <QMediaPlayer>
#include <QUrl>

ZorSpeechPlayer::~ZorSpeechPlayer() = default;

ZorMediaSpeechPlayer::ZorMediaSpeechPlayer(QObject *parent)
    : ZorSpeechPlayer(parent)
    , m_player(new QMediaPlayer(this))
{
    // Statuses and errors after stop() belong to no play() call. Connected
    // by name: Qt Multimedia loads with the first player.
    ZorSignalRelay::connect(m_player, SIGNAL(mediaStatusChanged(QMediaPlayer::MediaStatus)), this, [this] {
        const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
        if (status == QMediaPlayer::EndOfMedia)
            end(Ending::Finished);
        else if (status == QMediaPlayer::InvalidMedia)
            end(Ending::Unplayable);
    });
    // A missing decoder or sound device reports an error without InvalidMedia.
    ZorSignalRelay::connect(m_player, SIGNAL(error(QMediaPlayer::Error)), this, [this] { end(Ending::Unplayable); });
}

void ZorMediaSpeechPlayer::play(const QString &path)
{
    m_active = true;
    m_player->setMedia(QMediaContent(QUrl::fromLocalFile(path)));
    m_player->play();
}

void ZorMediaSpeechPlayer::stop()
{
    m_active = false;
    m_player->stop();
}

void ZorMediaSpeechPlayer::end(Ending ending)
{
    if (!m_active)
        return;
    m_active = false;
    emit sigEnded(ending);
}
