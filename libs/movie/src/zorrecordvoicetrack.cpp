#include "zorrecordvoicetrack.h"

#include "zorlogsanitizer.h"
#include "zorsavefile.h"
#include "zorsystemaudiorecord.h"
#include "zorwavfile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

using ZorLogSanitizer::SafePathForLog;

ZorRecordTrack::ZorRecordTrack(const QRect &recordArea, const QString &trackFolder)
    : m_recordArea(recordArea), m_trackFolder(trackFolder)
{
}

ZorRecordTrack::~ZorRecordTrack() = default;

namespace {

bool copyRange(QFile &from, qint64 offset, qint64 size, ZorSaveFile &to)
{
    if (!from.seek(offset))
        return false;
    constexpr qint64 kBlock = 1 << 20;
    while (size > 0) {
        const QByteArray block = from.read(qMin(size, kBlock));
        if (block.isEmpty() || to.write(block) != block.size())
            return false;
        size -= block.size();
    }
    return true;
}

bool sameFormat(const ZorWavInfo &a, const ZorWavInfo &b)
{
    return a.formatTag == b.formatTag && a.channels == b.channels && a.sampleRate == b.sampleRate &&
           a.bitsPerSample == b.bitsPerSample;
}

} // namespace

struct ZorRecordVoiceTrack::Private
{
    bool systemAudioOn = false;
    bool microphoneOn = false;
    bool recording = false;
    bool paused = false;
    QString systemAudioPath;
    QString microphonePath;
    QString voiceFolder;
    ZorSystemAudioRecord *systemAudio = nullptr;
    QString systemAudioError;
    ZorSystemAudioRecord *current = nullptr; // the microphone segment recording
    QList<ZorSystemAudioRecord *> closing; // ended segments finishing their files
    QStringList segments;
    int segmentIndex = 0;
};

ZorRecordVoiceTrack::ZorRecordVoiceTrack(const QRect &recordArea, const QString &voiceFolder)
    : ZorRecordTrack(recordArea, voiceFolder), d(std::make_unique<Private>())
{
    d->voiceFolder = voiceFolder;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    d->systemAudioPath = voiceFolder + QStringLiteral("/system_audio_") + stamp + QStringLiteral(".wav");
    d->microphonePath = voiceFolder + QStringLiteral("/microphone_") + stamp + QStringLiteral(".wav");
    QDir().mkpath(voiceFolder);
}

ZorRecordVoiceTrack::~ZorRecordVoiceTrack()
{
    if (d->recording || d->paused)
        stop(0, 0);
    finishClosedSegments();
    delete d->current;
}

void ZorRecordVoiceTrack::setSystemAudioEnabled(bool enabled) { d->systemAudioOn = enabled; }
void ZorRecordVoiceTrack::setMicrophoneEnabled(bool enabled) { d->microphoneOn = enabled; }
bool ZorRecordVoiceTrack::isSystemAudioEnabled() const { return d->systemAudioOn; }
bool ZorRecordVoiceTrack::isMicrophoneEnabled() const { return d->microphoneOn; }
QString ZorRecordVoiceTrack::systemAudioPath() const { return d->systemAudioPath; }
QString ZorRecordVoiceTrack::microphonePath() const { return d->microphonePath; }
bool ZorRecordVoiceTrack::isRecording() const { return d->recording; }
bool ZorRecordVoiceTrack::isPaused() const { return d->paused; }
QString ZorRecordVoiceTrack::systemAudioError() const { return d->systemAudioError; }

QString ZorRecordVoiceTrack::segmentPath(const QString &microphonePath, int index)
{
    QString path = microphonePath;
    return path.replace(QStringLiteral(".wav"), QStringLiteral("_part%1.wav").arg(index));
}

// The streams open on their own threads; the track begins at once, so the
// picture need not wait: an idle sound server hands a new stream its first
// samples seconds late. Each stream's file holds silence until its samples
// come, and they land at the time they sounded.
void ZorRecordVoiceTrack::start()
{
    if (d->paused) {
        if (d->microphoneOn)
            openMicrophoneSegment();
        if (d->systemAudio)
            d->systemAudio->resumeRecording();
        d->paused = false;
        emit started();
        return;
    }
    if (d->recording)
        return;
    d->recording = true;
    d->paused = false;
    d->segments.clear();
    d->segmentIndex = 0;
    d->systemAudioError.clear();
    if (d->systemAudioOn) {
        auto *audio = new ZorSystemAudioRecord(d->systemAudioPath, this);
        d->systemAudio = audio;
        connect(audio, &ZorSystemAudioRecord::failed, this, [this, audio](const QString &error) {
            if (d->systemAudio != audio)
                return;
            d->systemAudioError = error;
            d->systemAudio = nullptr;
            audio->deleteLater();
            emit systemAudioFailed(error);
        });
        if (audio->startRecording()) {
            audio->beginNow();
        } else {
            d->systemAudioError = audio->errorString();
            d->systemAudio = nullptr;
            audio->deleteLater();
            emit systemAudioFailed(d->systemAudioError);
        }
    }
    if (d->microphoneOn)
        openMicrophoneSegment();
    emit started();
}

// The sound server's default source, on the clock the system audio and
// the frames keep, from now on.
void ZorRecordVoiceTrack::openMicrophoneSegment()
{
    const QString path = segmentPath(d->microphonePath, d->segmentIndex);
    auto *segment = new ZorSystemAudioRecord(path, this, QByteArrayLiteral("@DEFAULT_SOURCE@"));
    const auto drop = [this, segment, path](const QString &error) {
        qWarning() << QStringLiteral("无法打开麦克风分段文件:") << SafePathForLog(path) << error;
        if (d->current == segment)
            d->current = nullptr;
        d->microphoneOn = false;
        segment->deleteLater();
    };
    connect(segment, &ZorSystemAudioRecord::failed, this, drop);
    d->current = segment;
    if (segment->startRecording())
        segment->beginNow();
    else
        drop(segment->errorString());
}

// The segment ends now; its last samples, still on their way, are in its
// file once the track stops.
void ZorRecordVoiceTrack::closeMicrophoneSegment()
{
    if (!d->current)
        return;
    ZorSystemAudioRecord *segment = d->current;
    d->current = nullptr;
    segment->endNow();
    d->closing << segment;
    d->segments << segment->outputPath();
    ++d->segmentIndex;
}

void ZorRecordVoiceTrack::finishClosedSegments()
{
    for (ZorSystemAudioRecord *segment : qAsConst(d->closing)) {
        segment->stopRecording();
        delete segment;
    }
    d->closing.clear();
}

void ZorRecordVoiceTrack::pause()
{
    if (!d->recording || d->paused)
        return;
    if (d->systemAudio)
        d->systemAudio->pauseRecording();
    closeMicrophoneSegment();
    d->paused = true;
}

void ZorRecordVoiceTrack::stop(qint64, qint64)
{
    if (!d->recording)
        return;
    pause();
    if (d->systemAudio) {
        d->systemAudio->stopRecording();
        delete d->systemAudio;
        d->systemAudio = nullptr;
    }
    finishClosedSegments();
    if (!d->segments.isEmpty()) {
        mergeMicrophoneSegments(d->segments, d->microphonePath);
        d->segments.clear();
        d->segmentIndex = 0;
    }
    d->recording = false;
    d->paused = false;
}

bool ZorRecordVoiceTrack::mergeMicrophoneSegments(const QStringList &segments, const QString &outputPath)
{
    if (segments.isEmpty()) {
        qWarning() << QStringLiteral("没有分段文件需要合并");
        return false;
    }
    if (segments.size() == 1) {
        if (QFile::rename(segments.first(), outputPath))
            return true;
        qWarning() << QStringLiteral("重命名麦克风分段文件失败:") << SafePathForLog(segments.first()) << QStringLiteral("到")
                   << SafePathForLog(outputPath);
        return false;
    }
    // Every segment is read before anything is written.
    QStringList parts;
    QVector<ZorWavInfo> infos;
    for (int i = 0; i < segments.size(); ++i) {
        ZorWavInfo info;
        QString error;
        if (!ZorReadWavInfo(segments[i], &info, &error)) {
            qWarning() << QStringLiteral("麦克风分段文件数据不足:") << SafePathForLog(segments[i]) << error;
            if (i == 0)
                return false; // no format to write: all segments stay
            continue;
        }
        if (!infos.isEmpty() && !sameFormat(info, infos.first()))
            qWarning() << QStringLiteral("麦克风WAV分段格式不匹配，播放可能失败!");
        parts << segments[i];
        infos << info;
    }
    qint64 total = 0;
    for (const ZorWavInfo &info : infos)
        total += info.dataSize;
    const ZorWavInfo &first = infos.first();
    ZorSaveFile out(outputPath);
    if (!ZorOpenSaveFile(out)) {
        qWarning() << QStringLiteral("无法打开麦克风输出文件进行合并:") << SafePathForLog(outputPath);
        return false;
    }
    out.write(ZorWavWriter::header(first.sampleRate, first.channels, first.bitsPerSample, first.formatTag == 3,
                                   quint32(total)));
    for (int i = 0; i < parts.size(); ++i) {
        QFile in(parts[i]);
        if (!in.open(QIODevice::ReadOnly) || !copyRange(in, infos[i].dataOffset, infos[i].dataSize, out)) {
            qWarning() << QStringLiteral("无法打开麦克风分段文件:") << SafePathForLog(parts[i]);
            out.cancelWriting();
            return false;
        }
    }
    if (total % 2)
        out.write("\0", 1);
    QString reason;
    if (!ZorCommitSaveFile(out, &reason)) {
        qWarning() << QStringLiteral("合并后的麦克风文件无效或不存在:") << SafePathForLog(outputPath) << reason;
        return false;
    }
    for (const QString &part : parts) {
        if (!QFile::remove(part))
            qWarning() << QStringLiteral("删除麦克风分段文件失败:") << SafePathForLog(part);
    }
    return true;
}

QString findVoiceTrackFile(const QString &folder, const QString &prefix)
{
    const QDir dir(folder);
    const QFileInfoList recovered =
        dir.entryInfoList({prefix + QStringLiteral("*_recovered.wav")}, QDir::Files, QDir::Time);
    if (!recovered.isEmpty())
        return recovered.first().absoluteFilePath();
    for (const QFileInfo &info : dir.entryInfoList({prefix + QStringLiteral("*.wav")}, QDir::Files, QDir::Time)) {
        if (!info.fileName().endsWith(QStringLiteral("_recovered.wav")))
            return info.absoluteFilePath();
    }
    return QString();
}
