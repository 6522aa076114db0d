#pragma once

// Audio operations of exports: mixing WAV tracks under a video, and MP3.

#include "zoravcodec_export.h"

#include <QList>
#include <QString>

#include <functional>

struct AudioTrack
{
    QString path;
    qint64 reserved = 0;
    double startMs = -1.0; // -1: from the start
    double endMs = -1.0;   // -1: to the end
    double gain = 1.0;
};

// Copies the video stream of videoPath into outputPath with the tracks
// resampled to 48 kHz stereo, cut to [start, end), placed at 0, scaled by
// their gain, summed through a soft limiter and encoded as AAC. Written to
// a temporary name and renamed; false on any failure, leaving no output.
ZORAVCODEC_EXPORT bool MixAudioVideoTracks(const QString &videoPath, const QList<AudioTrack> &tracks,
    const QString &outputPath, const std::function<void(int)> &progress = {});

// Keeps ftyp, moov and every complete moof+mdat pair of a fragmented MP4
// whose writer was killed; the copy is written atomically, the input is
// left as it was. False when nothing playable could be kept.
ZORAVCODEC_EXPORT bool RecoverFragmentedMp4Tail(const QString &inputPath, const QString &outputPath);

class ZORAVCODEC_EXPORT ZorAudioConverter
{
public:
    static bool ConvertWavToMp3(const QString &wavPath, const QString &mp3Path, QString *error = nullptr);
};

// The soft limiter of amplified audio: samples beyond ±0.95 bend into the
// last 0.05 with tanh, so the output never leaves -1..1.
ZORAVCODEC_EXPORT float ZorSoftLimit(float x);
