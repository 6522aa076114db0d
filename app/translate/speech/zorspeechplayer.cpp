#include "zorspeechplayer.h"

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"
#include "zorsignalrelay.h"

#include <QCoreApplication>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

// Qt Multimedia is loaded with the first player (cmake/ZorLazyLink.cmake).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(Qt5Multimedia);

namespace {

QString playingSpeech()
{
    return QCoreApplication::translate("ZorSpeechPlayer", "Playing speech");
}

QString qtMultimedia()
{
    return QStringLiteral("Qt Multimedia");
}

} // namespace

ZorSpeechPlayer::~ZorSpeechPlayer() = default;

ZorMediaSpeechPlayer::ZorMediaSpeechPlayer(QObject *parent)
    : ZorSpeechPlayer(parent)
{
    // Without Qt Multimedia there is no player, and each play is told why.
    if (!ZorMissingLibrary::missingMessage({&ZOR_LAZY_LIBRARY(Qt5Multimedia)}, playingSpeech(), qtMultimedia())
             .isEmpty())
        return;
    m_player = new QMediaPlayer(this);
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
    if (!m_player) {
        ZorMissingLibrary::ensure({&ZOR_LAZY_LIBRARY(Qt5Multimedia)}, playingSpeech(), qtMultimedia());
        QTimer::singleShot(0, this, [this] { end(Ending::Unplayable); });
        return;
    }
    m_player->setMedia(QMediaContent(QUrl::fromLocalFile(path)));
    m_player->play();
}

void ZorMediaSpeechPlayer::stop()
{
    m_active = false;
    if (m_player)
        m_player->stop();
}

void ZorMediaSpeechPlayer::end(Ending ending)
{
    if (!m_active)
        return;
    m_active = false;
    emit sigEnded(ending);
}
