#include "zormovieconfig.h"

ZorMovieConfig gZorMovieConfig;
ZorConfigIO *gZorMovieConfigIO = nullptr;

void ZorMovieConfigInit(ZorConfigIO *io)
{
    gZorMovieConfigIO = io;
    if (!io)
        return;
    ZorMovieConfig &c = gZorMovieConfig;
    io->addInt(QStringLiteral("ZorMovie.record.countdown"), &c.countdownSeconds);
    io->addInt(QStringLiteral("ZorMovie.record.fps"), &c.fps);
    io->addBool(QStringLiteral("ZorMovie.record.keyboard"), &c.recordKeyboard);
    io->addBool(QStringLiteral("ZorMovie.record.mouse"), &c.recordMouse);
    io->addBool(QStringLiteral("ZorMovie.record.systemAudio"), &c.recordSystemAudio);
    io->addBool(QStringLiteral("ZorMovie.record.microphone"), &c.recordMicrophone);
    io->addBool(QStringLiteral("ZorMovie.record.dontShowRecordingWarning"), &c.dontShowRecordingWarning);
    io->addInt(QStringLiteral("ZorMovie.record.recordToolbarDisplayType"), &c.recordToolbarDisplayType);
    // The settings page shows this one under its plain key.
    io->addBool(QStringLiteral("EnableHardwareAcceleration"), &c.hardwareAcceleration);
    io->addInt(QStringLiteral("ZorMovie.record.mode"), &c.recordMode);
    io->addBool(QStringLiteral("ZorMovie.record.camera.enabled"), &c.cameraEnabled);
    for (int i = 0; i < 2; ++i) {
        ZorCameraConfig &camera = c.camera[i];
        const QString suffix = i == 0 ? QString() : QString::number(i + 1);
        io->addInt(QStringLiteral("ZorMovie.record.camera.shape") + suffix, &camera.shape);
        io->addInt(QStringLiteral("ZorMovie.record.camera.size") + suffix, &camera.size);
        io->addInt(QStringLiteral("ZorMovie.record.camera.device") + suffix, &camera.device);
        io->addColor(QStringLiteral("ZorMovie.record.camera.borderColor") + suffix, &camera.borderColor);
        io->addInt(QStringLiteral("ZorMovie.record.camera.borderWidth") + suffix, &camera.borderWidth);
        io->addInt(QStringLiteral("ZorMovie.record.camera.rotation") + suffix, &camera.rotation);
        io->addBool(QStringLiteral("ZorMovie.record.camera.mirror") + suffix, &camera.mirror);
    }

    io->addBool(QStringLiteral("ZorMovie.encode.exitRecordAfterEncode"), &c.exitRecordAfterEncode);
    io->addInt(QStringLiteral("ZorMovie.encode.format"), &c.encodeFormat);
    io->addInt(QStringLiteral("ZorMovie.encode.quality"), &c.encodeQuality);

    io->addBool(QStringLiteral("ZorMovie.playback.mouse.show"), &c.showMouse);
    io->addInt(QStringLiteral("ZorMovie.playback.mouse.clickEffect"), &c.clickEffect);
    io->addInt(QStringLiteral("ZorMovie.playback.mouse.wheelEffect"), &c.wheelEffect);
    io->addInt(QStringLiteral("ZorMovie.playback.mouse.buttonMask"), &c.mouseButtonMask);
    io->addBool(QStringLiteral("ZorMovie.playback.mouse.wheelEffectEnabled"), &c.wheelEffectEnabled);
    io->addBool(QStringLiteral("ZorMovie.playback.mouse.simplifyAnimation"), &c.simplifyMouseAnimation);
    io->addBool(QStringLiteral("ZorMovie.playback.mouse.smoothTrack"), &c.smoothMouseTrack);
    io->addDouble(QStringLiteral("ZorMovie.playback.mouse.effectSpeed"), &c.mouseEffectSpeed);
    io->addInt(QStringLiteral("ZorMovie.playback.mouse.cursorSize"), &c.cursorSize);

    io->addFont(QStringLiteral("ZorMovie.playback.keyboard.font"), &c.keyboardFont);
    io->addInt(QStringLiteral("ZorMovie.playback.keyboard.fontPixelSize"), &c.keyboardFontPixelSize);
    io->addColor(QStringLiteral("ZorMovie.playback.keyboard.textColor"), &c.keyboardTextColor);
    io->addColor(QStringLiteral("ZorMovie.playback.keyboard.backgroundColor"), &c.keyboardBackgroundColor);
    io->addInt(QStringLiteral("ZorMovie.playback.keyboard.keepTime"), &c.keyboardKeepTime);
    io->addInt(QStringLiteral("ZorMovie.playback.keyboard.maxHistoryCount"), &c.keyboardMaxHistoryCount);
    io->addInt(QStringLiteral("ZorMovie.playback.keyboard.maxContinueChar"), &c.keyboardMaxContinueChar);
    io->addInt(QStringLiteral("ZorMovie.playback.keyboard.alignment"), &c.keyboardAlignment);
    io->addInt(QStringLiteral("ZorMovie.playback.keyboard.kindMask"), &c.keyboardKindMask);

    io->addBool(QStringLiteral("ZorMovie.playback.progress.show"), &c.showProgress);
    io->addInt(QStringLiteral("ZorMovie.playback.progress.style"), &c.progressStyle);
    io->addColor(QStringLiteral("ZorMovie.playback.progress.color1"), &c.progressColor1);
    io->addColor(QStringLiteral("ZorMovie.playback.progress.background1"), &c.progressBackground1);
    io->addColor(QStringLiteral("ZorMovie.playback.progress.color2"), &c.progressColor2);
    io->addColor(QStringLiteral("ZorMovie.playback.progress.background2"), &c.progressBackground2);
    io->addInt(QStringLiteral("ZorMovie.playback.progress.size"), &c.progressSize);

    io->addInt(QStringLiteral("ZorMovie.playback.audio.systemAudioGain"), &c.systemAudioGain);
    io->addBool(QStringLiteral("ZorMovie.playback.audio.systemAudioMuted"), &c.systemAudioMuted);
    io->addInt(QStringLiteral("ZorMovie.playback.audio.microphoneGain"), &c.microphoneGain);
    io->addBool(QStringLiteral("ZorMovie.playback.audio.microphoneMuted"), &c.microphoneMuted);
}

QString ZorMovieFormatSuffix()
{
    switch (gZorMovieConfig.encodeFormat) {
    case 1:
        return QStringLiteral("gif");
    case 3:
        return QStringLiteral("webp");
    default:
        return QStringLiteral("mp4");
    }
}

QString ZorMovieFormatName(int format)
{
    switch (format) {
    case 1:
        return QStringLiteral("GIF");
    case 3:
        return QStringLiteral("WebP");
    default:
        return QStringLiteral("MP4");
    }
}
