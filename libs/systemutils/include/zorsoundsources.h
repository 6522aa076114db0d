#pragma once

// The sound server's microphone, asked over PulseAudio's protocol (PipeWire's
// pulse server answers it too). The one check behind the microphone
// permission and the recording's microphone track: both record the server's
// default source, so that source is the microphone when it is one of its own
// (a capture device or a virtual source). A sink's monitor only repeats what
// an output plays and never counts.

#include "zorsystemutils_export.h"

#include <QByteArray>

struct ZorMicrophoneAnswer
{
    // False when no server answered within the time (or libpulse is missing).
    bool answered = false;
    // The default source's name when it is a microphone; empty otherwise.
    QByteArray source;
};

// `server` null means the session's default server. Blocks up to
// `timeoutMs`: callers on the GUI thread ask from a thread of their own.
ZORSYSTEMUTILS_EXPORT ZorMicrophoneAnswer zorSoundServerMicrophone(const char *server = nullptr,
                                                                    int timeoutMs = 1000);
