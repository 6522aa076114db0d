#include "zorrecordvoicetrack.h"

#include "zorlogsanitizer.h"
#include "zorsavefile.h"
#include "zorsystemaudiorecord.h"
#include "zorwavfile.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <functional>

using ZorLogSanitizer::SafePathForLog;

ZorRecordTrack::ZorRecordTrack(const QRect &recordArea, const QString &trackFolder)
    : m_recordArea(recordArea), m_trackFolder(trackFolder)
{
}

ZorRecordTrack::~ZorRecordTrack() = default;

// One microphone segment: an input pushing into its WAV file. The server
// may hand samples over late (a monitor source lags by its sink's latency),
// so a segment that is asked to close at a moment keeps its input open
// until the samples up to that moment have come, at most kCloseWaitMs, and
// only then finishes its file.
class ZorMicrophoneSegment : public QIODevice
{
public:
    static constexpr int kCloseWaitMs = 3000;

    ZorMicrophoneSegment(const QString &path, const QAudioDeviceInfo &device, const QAudioFormat &format)
        : m_path(path), m_format(format)
    {
        if (!m_writer.open(path, format.sampleRate(), format.channelCount(), format.sampleSize(),
                           format.sampleType() == QAudioFormat::Float))
            return;
        open(QIODevice::WriteOnly);
        m_input = new QAudioInput(device, format);
        m_input->start(this);
        // Samples count from the moment the input runs (starting it may take a while).
        m_clock.start();
        if (m_input->error() != QAudio::NoError)
            finish();
    }
    ~ZorMicrophoneSegment() override { finish(); }

    bool isOpen() const { return m_input && !m_finished; }
    bool isFinished() const { return m_finished; }
    QString path() const { return m_path; }
    QString errorText() const { return m_writer.errorString(); }
    QAudioInput *input() const { return m_input; }

    // Keeps what was recorded up to now.
    void requestClose(const std::function<void()> &closed)
    {
        m_closed = closed;
        m_limitFrames = m_clock.elapsed() * m_format.sampleRate() / 1000;
        if (m_frames >= m_limitFrames || !m_input) {
            finishLater();
            return;
        }
        QTimer::singleShot(kCloseWaitMs, this, [this] { finish(); });
    }

    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        if (m_input) {
            m_input->stop();
            delete m_input;
            m_input = nullptr;
        }
        close();
        if (!m_writer.close())
            qWarning() << QStringLiteral("麦克风分段文件写入失败:") << m_writer.errorString();
        if (m_closed)
            m_closed();
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const int frameBytes = m_format.bytesPerFrame();
        if (m_finished || frameBytes <= 0)
            return size;
        qint64 frames = size / frameBytes;
        if (m_limitFrames >= 0)
            frames = qBound<qint64>(0, m_limitFrames - m_frames, frames);
        if (frames > 0 && !m_writer.write(data, frames * frameBytes))
            return -1;
        m_frames += frames;
        if (m_limitFrames >= 0 && m_frames >= m_limitFrames)
            finishLater();
        return size;
    }

private:
    // Not from inside the input's own delivery.
    void finishLater()
    {
        QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
    }

    QString m_path;
    QAudioFormat m_format;
    ZorWavWriter m_writer;
    QAudioInput *m_input = nullptr;
    QElapsedTimer m_clock;
    qint64 m_frames = 0;
    qint64 m_limitFrames = -1;
    bool m_finished = false;
    std::function<void()> m_closed;
};

namespace {

QAudioFormat microphoneFormat(const QAudioDeviceInfo &device)
{
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    if (!device.isNull() && !device.isFormatSupported(format))
        format = device.nearestFormat(format);
    return format;
}

bool copyRange(QFile &from, qint64 offset, qint64 size, QSaveFile &to)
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
    ZorMicrophoneSegment *current = nullptr; // recording
    QList<ZorMicrophoneSegment *> closing;    // asked to close, finishing their files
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
    delete d->current;
    qDeleteAll(d->closing);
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

void ZorRecordVoiceTrack::start()
{
    if (d->paused) {
        if (d->systemAudio)
            d->systemAudio->resumeRecording();
        if (d->microphoneOn && !openMicrophoneSegment())
            qCritical() << QStringLiteral("恢复麦克风录制时发生异常");
        d->paused = false;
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
        d->systemAudio = new ZorSystemAudioRecord(d->systemAudioPath, this);
        if (!d->systemAudio->startRecording()) {
            d->systemAudioError = d->systemAudio->errorString();
            delete d->systemAudio;
            d->systemAudio = nullptr;
            emit systemAudioFailed(d->systemAudioError);
        }
    }
    if (d->microphoneOn && !openMicrophoneSegment())
        qCritical() << QStringLiteral("启动麦克风录制时发生异常");
}

bool ZorRecordVoiceTrack::openMicrophoneSegment()
{
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
    if (device.isNull()) {
        d->microphoneOn = false;
        return false;
    }
    const QString path = segmentPath(d->microphonePath, d->segmentIndex);
    auto *segment = new ZorMicrophoneSegment(path, device, microphoneFormat(device));
    if (!segment->isOpen()) {
        qWarning() << QStringLiteral("无法打开麦克风分段文件:") << SafePathForLog(path) << segment->errorText();
        delete segment;
        d->microphoneOn = false;
        return false;
    }
    connect(segment->input(), &QAudioInput::stateChanged, this, &ZorRecordVoiceTrack::onMicrophoneStateChanged);
    d->current = segment;
    return true;
}

// The segment is listed now; its file is complete once it has closed.
void ZorRecordVoiceTrack::closeMicrophoneSegment()
{
    if (!d->current)
        return;
    ZorMicrophoneSegment *segment = d->current;
    d->current = nullptr;
    d->segments << segment->path();
    ++d->segmentIndex;
    d->closing << segment;
    segment->requestClose([] {});
}

// Waits until every segment has finished its file, at most the close bound.
void ZorRecordVoiceTrack::finishClosingSegments()
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        for (ZorMicrophoneSegment *segment : d->closing) {
            if (!segment->isFinished())
                return;
        }
        loop.quit();
    });
    poll.start();
    QTimer::singleShot(ZorMicrophoneSegment::kCloseWaitMs + 500, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    qDeleteAll(d->closing); // finishes any that still wait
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
    finishClosingSegments();
    if (!d->segments.isEmpty()) {
        mergeMicrophoneSegments(d->segments, d->microphonePath);
        d->segments.clear();
        d->segmentIndex = 0;
    }
    d->recording = false;
    d->paused = false;
}

void ZorRecordVoiceTrack::onMicrophoneStateChanged(QAudio::State state)
{
    auto *input = qobject_cast<QAudioInput *>(sender());
    if (state != QAudio::StoppedState || !input || input->error() == QAudio::NoError)
        return;
    qWarning() << QStringLiteral("麦克风录制器错误:") << input->error();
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
    QSaveFile out(outputPath);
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
