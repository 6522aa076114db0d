#include "zorspeechplayer.h"

#include <QMediaPlayer>
#include <QUrl>

ZorSpeechPlayer::~ZorSpeechPlayer() = default;

ZorMediaSpeechPlayer::ZorMediaSpeechPlayer(QObject *parent)
    : ZorSpeechPlayer(parent)
    , m_player(new QMediaPlayer(this))
{
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            emit sigEnded(Ending::Finished);
        else if (status == QMediaPlayer::InvalidMedia)
            emit sigEnded(Ending::Unplayable);
    });
}

void ZorMediaSpeechPlayer::play(const QString &path)
{
    m_player->setMedia(QMediaContent(QUrl::fromLocalFile(path)));
    m_player->play();
}

void ZorMediaSpeechPlayer::stop()
{
    m_player->stop();
}
