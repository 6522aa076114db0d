#pragma once

// Readers and writers of a recording folder: the "TrackManager.meta"
// description, the screen track's frame map, the keyboard and mouse tracks
// and the cursor list. Readers check every count against the bytes that
// are left, refuse JSON above kMaxJsonBytes and never change the files.

#include "zormovie_export.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include <thread>

namespace ZorRecordFolder {

// Names appended to the folder path (and then to the sub-folder path).
inline const char *const kMetaFile = "/TrackManager.meta";
inline const char *const kScreenDir = "/Screen";
inline const char *const kVoiceDir = "/Voice";
inline const char *const kMouseDir = "/Mouse";
inline const char *const kKeyboardDir = "/Keyboard";
inline const char *const kScreenMkv = "/screen_record.mkv";
inline const char *const kScreenRecoveredMp4 = "/screen_record_recovered.mp4";
inline const char *const kScreenMp4 = "/screen_record.mp4";
inline const char *const kFrameIndexesFile = "/frame_indexes.dat";
inline const char *const kMouseMovesFile = "/mousemoves-0.json";
inline const char *const kMouseClicksFile = "/mouseclicks-0.json";
inline const char *const kCursorFile = "/cursor.json";
inline const char *const kCursorImagesDir = "/cursors";
inline const char *const kKeyMetaFile = "/keyboard.keymeta";
// Beside the description once the recording has been saved to a file of
// the user's: the recovery keeps such a folder in its archive and does not
// offer it again.
inline const char *const kExportedFile = "/exported";

constexpr qint64 kMaxJsonBytes = 64 * 1024 * 1024;
constexpr int kMaxFrameIndexes = 1000000;
constexpr qint64 kMaxKeyRecords = 16 * 1000 * 1000;

} // namespace ZorRecordFolder

struct ZORMOVIE_EXPORT ZorRecordMeta
{
    QString version;
    QRect recordArea;
    int fps = 25;
    int totalFrames = 0;
    int actualRecordedFrames = 0;
    double pixelRatio = 1.0;
    double devicePixelRatio = 1.0;
    qint64 durationMs = 0;
    bool durationMissing = false; // neither "duration" nor "recordingDuration"
    bool screenTrack = true;
    bool mouseTrack = true;
    bool keyboardTrack = false;
    bool systemAudio = false;
    bool microphoneAudio = false;

    // A missing key or a value of the wrong type takes the default.
    static ZorRecordMeta fromJson(const QJsonObject &object);
    // The full description; `quickRecorder` writes the quick recorder's keys
    // only ("duration" 0, no frame counts, no mouse or keyboard track).
    QJsonObject toJson(bool quickRecorder) const;

    static bool read(const QString &folder, ZorRecordMeta *meta, QString *error);
    // Indented JSON, replacing the earlier file atomically.
    bool write(const QString &folder, bool quickRecorder, QString *error) const;
};

// The description a recording's folder gets as the recording starts (so an
// interrupted recording can be found again), written on a thread of its
// own: the write syncs to the disk, which a busy machine takes seconds to
// do, and a recording starts on the GUI thread.
//
// Contract: start() returns at once, before the write; wait() returns once
// the last write started has ended (at once when none runs). Whatever
// writes the folder's description after it, or removes the folder, waits
// first, so no later description is replaced by the starting one; the
// destructor waits too. A write that fails is logged, and the recording
// goes on without it. Callers: ZorMultiTrackRecorder (its start; its stop
// waits before writing the whole description), QuickScreenRecorder (its
// start; its pipeline's disposal waits).
class ZORMOVIE_EXPORT ZorRecordMetaWriter
{
public:
    ZorRecordMetaWriter() = default;
    ZorRecordMetaWriter(const ZorRecordMetaWriter &) = delete;
    ZorRecordMetaWriter &operator=(const ZorRecordMetaWriter &) = delete;
    ~ZorRecordMetaWriter();

    void start(const ZorRecordMeta &meta, const QString &folder, bool quickRecorder);
    void wait();

private:
    std::thread m_thread;
};

// "frame_indexes.dat": QDataStream Qt_5_12, big-endian: version 1, count
// 1..1000000, count entries of int32. While the recorder writes it the
// count is kOpenCount and the entries are as many as the bytes hold (a cut
// entry at the end is left out).
struct ZORMOVIE_EXPORT ZorFrameIndexes
{
    static constexpr qint32 kOpenCount = -1;

    static bool read(const QString &path, QVector<int> *indexes, QString *error);
    static bool write(const QString &path, const QVector<int> &indexes, QString *error);
    static QByteArray encode(const QVector<int> &indexes);
    static bool decode(const QByteArray &bytes, QVector<int> *indexes, QString *error);
    // The pieces of encode(), for a file written as the recording runs.
    static QByteArray encodeHeader(qint32 count);
    static QByteArray encodeEntries(const QVector<int> &indexes);
};

struct ZorKeyRecord
{
    int key = 0;          // Qt::Key; 0 switches the key display
    bool pressed = false;
    int frame = 0;
};

// "keyboard.keymeta": little-endian, a 32-byte header ("ZORK", count, fps,
// reserved, area width and height) and 12-byte records. While the recorder
// writes it the first reserved byte is 1 and the count 0: the records are
// as many as the bytes hold (a cut record at the end is left out).
struct ZORMOVIE_EXPORT ZorKeyMeta
{
    int fps = 25;
    int areaWidth = 0;
    int areaHeight = 0;
    QVector<ZorKeyRecord> records;

    static bool read(const QString &path, ZorKeyMeta *meta, QString *error);
    bool write(const QString &path, QString *error) const;
    QByteArray encode() const;
    static bool decode(const QByteArray &bytes, ZorKeyMeta *meta, QString *error);
    // The pieces of encode(), for a file written as the recording runs: the
    // header of a file still open, or of the finished one with its count.
    QByteArray encodeHeader(bool open, qint32 count) const;
    static QByteArray encodeRecords(const QVector<ZorKeyRecord> &records);
};

struct ZORMOVIE_EXPORT MouseTrackEvent
{
    bool horizontal = false;
    int frame = 0;
    QPoint pos;
    QString action; // "move", "hide", "click", "release", "wheel"
    QString button; // "left", "right", "middle"
    QString cursor;
    int delta = 0;
    qint64 timestamp = 0;

    static MouseTrackEvent fromJson(const QJsonObject &object, bool isMove);
    QJsonObject toJson(bool isMove) const;
};

struct ZorCursorDescription
{
    QString id;
    QString image;
    double devicePixelRatio = 1.0;
    QPoint hotspot;
};

struct ZORMOVIE_EXPORT ZorMouseFiles
{
    // A JSON array of events, moves or clicks. While the recorder writes it
    // the array is kEventsHead, then chunks that each end in a line break,
    // closed by kEventsTail at the end; a file without the tail reads up to
    // its last whole chunk.
    static bool readEvents(const QString &path, bool isMove, QVector<MouseTrackEvent> *events, QString *error);
    static bool writeEvents(const QString &path, bool isMove, const QVector<MouseTrackEvent> &events, QString *error);
    static constexpr const char *kEventsHead = "[\n";
    static constexpr const char *kEventsTail = "]";
    // One chunk of the array; first: no event of the file before it.
    static QByteArray encodeEventChunk(bool isMove, const QVector<MouseTrackEvent> &events, bool first);
    // "cursor.json": {"cursors": [...]}.
    static bool readCursors(const QString &path, QVector<ZorCursorDescription> *cursors, QString *error);
    static bool writeCursors(const QString &path, const QVector<ZorCursorDescription> &cursors, QString *error);
};

// The mark of a recording saved to a file of the user's (kExportedFile).
ZORMOVIE_EXPORT bool ZorMarkRecordingExported(const QString &folder, QString *error);
ZORMOVIE_EXPORT bool ZorRecordingExported(const QString &folder);

// Reads a JSON document of at most kMaxJsonBytes.
ZORMOVIE_EXPORT bool ZorReadJsonFile(const QString &path, QJsonDocument *document, QString *error);
