#pragma once

// Turns a playback session into one file: renders every output frame
// through the track manager, encodes MP4 (H.264), GIF, PNG frames or WebP,
// and for MP4 mixes the system audio and microphone under the video. The
// target appears only complete: everything is written to a temporary name
// and renamed on success, so a failure or a cancel leaves an earlier file
// of that name as it was.

#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class ZorPrivateFolder;

class ZorPlaybackTrackManager;
class ZorPlaybackVoiceTrack;
struct AudioTrack;

struct ExportParams
{
    bool useAsyncH264Encoder = false;
    int format = 0; // 0 MP4, 1 GIF, 2 PNG frames, 3 WebP
    int fps = 30;
    int quality = 55;
    double speed = 1.0;
    QString outputPath;
    QString sessionDir; // empty: no audio
    ZorPlaybackTrackManager *trackManager = nullptr;
    int rangeStartMs = -1; // -1 in either: the whole recording
    int rangeEndMs = -1;
    bool showCompletion = false;
    bool autoExit = false;
    std::function<void(bool)> storeAutoExit;
    // Called once the output file is complete, before the completion page.
    std::function<void()> onExported;
};

class ZorPlaybackExporter
{
public:
    struct Plan
    {
        int effectiveFps = 1;
        int startFrame = 0;
        int endFrame = 0;
        int outputFrames = 1;
    };

    explicit ZorPlaybackExporter(const ExportParams &params);

    // The output rate, the source frames and the output frame count.
    // `sourceFps` is the rate the recording was made at; without one it
    // follows from `totalFrames` over `durationMs`.
    static Plan plan(const ExportParams &params, int totalFrames, qint64 durationMs, int sourceFps = 0);
    // The source frame of output frame u.
    static int sourceFrame(const Plan &plan, int u);
    // The timeline's frames from `start` to `end` that first show each
    // stored frame, given the stored frame of every timeline frame. A frame
    // the recorder dropped under load repeats the one before on the
    // timeline; a GIF keeps one frame per recorded frame and shows the one
    // before a gap for as long as the gap lasts instead.
    static QVector<int> firstShowings(const QVector<int> &storedOfFrame, int start, int end);
    static int webpQuality(int quality);

    // progress gets 0..89 while frames render; cancelled is polled between
    // frames. False with errorString() on failure or cancel.
    using Progress = std::function<void(int)>;
    using Cancelled = std::function<bool()>;
    bool generateVideoTrack(const Progress &progress, const Cancelled &cancelled);
    // MP4: the rendered video with the audio mixed in, moved to the output.
    // Other formats: the rendered file moved to the output.
    bool finishOutput();
    QString errorString() const { return mError; }
    // The audio tracks the mix gets (prepared for the speed).
    QList<AudioTrack> audioTracks();

private:
    bool fail(const QString &error);
    QString prepareForSpeed(const QString &source);

    ExportParams mParams;
    std::shared_ptr<ZorPrivateFolder> mWorkDir;
    QString mVideoFile;
    QString mError;
};
