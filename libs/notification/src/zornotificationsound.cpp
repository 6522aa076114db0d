// The notification chime: our own short sound, loaded once into one sound
// effect and played through the sound server without waiting.

#include "zornotification.h"
#include "zorlazylibrary.h"
#include "zormissinglibrary.h"
#include "zorsignalrelay.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <QtDebug>

// Qt Multimedia is loaded with the first chime (cmake/ZorLazyLink.cmake).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(Qt5Multimedia);

namespace {

std::function<void()> &soundPlayer()
{
    static std::function<void()> player;
    return player;
}

void warnOnce()
{
    static bool warned = false;
    if (!warned) {
        warned = true;
        qWarning("[playNotificationSound] The notification sound cannot be played (no sound server?)");
    }
}

bool &playWhenLoaded()
{
    static bool pending = false;
    return pending;
}

QSoundEffect *chime()
{
    static QPointer<QSoundEffect> effect;
    if (!effect) {
        // Parented to the application so it goes before the sound backend does.
        effect = new QSoundEffect(QCoreApplication::instance());
        // By name: Qt Multimedia loads with the first sound.
        ZorSignalRelay::connect(effect, SIGNAL(statusChanged()), effect, [] {
            if (effect->status() == QSoundEffect::Error)
                warnOnce();
        });
        ZorSignalRelay::connect(effect, SIGNAL(loadedChanged()), effect, [] {
            if (effect->isLoaded() && playWhenLoaded()) {
                playWhenLoaded() = false;
                effect->play();
            }
        });
        effect->setSource(QUrl(QStringLiteral("qrc:/ZorNotification/sound/notification.wav")));
        effect->setVolume(1.0);
    }
    return effect;
}

} // namespace

void playNotificationSound()
{
    if (soundPlayer()) {
        soundPlayer()();
        return;
    }
    if (!QCoreApplication::instance())
        return;
    if (!ZorMissingLibrary::ensureOnce({&ZOR_LAZY_LIBRARY(Qt5Multimedia)},
                                       QCoreApplication::translate("ZorNotification", "Playing sounds"),
                                       QStringLiteral("Qt Multimedia")))
        return;
    // No output device means no sound server: the effect would wait for one
    // for ever.
    if (QAudioDeviceInfo::defaultOutputDevice().isNull()) {
        warnOnce();
        return;
    }
    QSoundEffect *effect = chime();
    if (effect->status() == QSoundEffect::Error)
        return;
    // A sound still loading plays as soon as it is ready.
    if (effect->isLoaded())
        effect->play();
    else
        playWhenLoaded() = true;
}

namespace ZorNotification {
void SetSoundPlayer(std::function<void()> player)
{
    soundPlayer() = std::move(player);
}
} // namespace ZorNotification
