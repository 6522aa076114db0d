#pragma once

// The recorder's settings record. ZorMovieConfigInit binds every member to
// its store key through the program's ZorConfigIO; the member initialisers
// are the defaults.

#include "zorconfigio.h"
#include "zormovie_export.h"

#include <QColor>
#include <QFont>
#include <QString>

struct ZorCameraConfig
{
    int shape = 0;       // 0 circle, 1 rounded rectangle, 2 rectangle
    int size = 240;      // content size in logical pixels
    int device = 0;      // index in the camera list
    QColor borderColor = QColor(0xff, 0xff, 0xff);
    int borderWidth = 2;
    int rotation = 0;    // degrees, multiples of 90
    bool mirror = true;
};

struct ZorMovieConfig
{
    // Recording.
    int countdownSeconds = 3;
    int fps = 25;
    bool recordKeyboard = false;
    bool recordMouse = true;
    bool recordSystemAudio = false;
    bool recordMicrophone = false;
    bool dontShowRecordingWarning = false;
    int recordToolbarDisplayType = 0; // 0 ask, 1 show, 2 hide in capture
    bool hardwareAcceleration = false;
    int recordMode = 0; // 0 multi-track, 1 quick
    bool cameraEnabled = false;
    // The second camera stays off until one is chosen for it: both on the
    // first device would show the same picture twice.
    ZorCameraConfig camera[2] = {ZorCameraConfig(), ZorCameraConfig{0, 240, -1}};

    // Export.
    bool exitRecordAfterEncode = false;
    int encodeFormat = 0; // 0 MP4, 1 GIF, 3 WebP
    int encodeQuality = 1; // index: 0 low, 1 medium, 2 high

    // Playback: mouse.
    bool showMouse = true;
    int clickEffect = 5;
    int wheelEffect = 1;
    int mouseButtonMask = 7;
    bool wheelEffectEnabled = true;
    bool simplifyMouseAnimation = false;
    bool smoothMouseTrack = true;
    double mouseEffectSpeed = 1.0;
    int cursorSize = 100;

    // Playback: keyboard.
    QFont keyboardFont = QFont(QStringLiteral("Sans Serif"), 14);
    int keyboardFontPixelSize = 24;
    QColor keyboardTextColor = QColor(0xff, 0xff, 0xff);
    QColor keyboardBackgroundColor = QColor(0, 0, 0, 0xb3);
    int keyboardKeepTime = 3;
    int keyboardMaxHistoryCount = 5;
    int keyboardMaxContinueChar = 20;
    int keyboardAlignment = 1; // 1 bottom centre, 2 bottom left, 3 bottom right
    int keyboardKindMask = 0xff;

    // Playback: progress overlay.
    bool showProgress = false;
    int progressStyle = 0;
    QColor progressColor1 = QColor(0x33, 0x88, 0xff);
    QColor progressBackground1 = QColor(0, 0, 0, 0x80);
    QColor progressColor2 = QColor(0xff, 0xff, 0xff);
    QColor progressBackground2 = QColor(0, 0, 0, 0xb3);
    int progressSize = 100;

    // Playback: audio.
    int systemAudioGain = 100; // percent
    bool systemAudioMuted = false;
    int microphoneGain = 100; // percent
    bool microphoneMuted = false;
};

ZORMOVIE_EXPORT extern ZorMovieConfig gZorMovieConfig;
// The writer of the settings; null until ZorMovieConfigInit ran.
ZORMOVIE_EXPORT extern ZorConfigIO *gZorMovieConfigIO;

// Declares every setting of the record, in a fixed order.
ZORMOVIE_EXPORT void ZorMovieConfigInit(ZorConfigIO *io);
// "mp4", "gif" or "webp" for the configured export format.
ZORMOVIE_EXPORT QString ZorMovieFormatSuffix();
// The export format's name as the playback bar shows it: "MP4", "GIF", "WebP".
ZORMOVIE_EXPORT QString ZorMovieFormatName(int format);
