#include "ocrspeechplayer.h"

#include <QMediaPlayer>
#include <QUrl>

OcrMediaSpeechPlayer::OcrMediaSpeechPlayer(QObject *parent)
    : OcrSpeechPlayer(parent), m_player(new QMediaPlayer(this))
{
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (!m_active)
            return;
        if (status == QMediaPlayer::EndOfMedia) {
            m_active = false;
            emit sigFinished();
        } else if (status == QMediaPlayer::InvalidMedia) {
            m_active = false;
            emit sigError(m_player->errorString().isEmpty() ? QStringLiteral("The audio cannot be played")
                                                            : m_player->errorString());
        }
    });
    connect(m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, [this](QMediaPlayer::Error) {
        if (!m_active)
            return;
        m_active = false;
        emit sigError(m_player->errorString());
    });
}

void OcrMediaSpeechPlayer::play(const QString &file)
{
    m_active = true;
    m_player->setMedia(QUrl::fromLocalFile(file));
    m_player->play();
}

void OcrMediaSpeechPlayer::stop()
{
    m_active = false;
    m_player->stop();
}
