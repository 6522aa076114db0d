#include "zorrecordfolder.h"

#include "zorsavefile.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QtEndian>

namespace {

int intValue(const QJsonObject &object, const char *key, int fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? value.toInt(fallback) : fallback;
}

double doubleValue(const QJsonObject &object, const char *key, double fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? value.toDouble() : fallback;
}

bool boolValue(const QJsonObject &object, const char *key, bool fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() ? value.toBool() : fallback;
}

QString stringValue(const QJsonObject &object, const char *key, const QString &fallback = QString())
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

qint64 int64Value(const QJsonValue &value, bool *ok)
{
    *ok = true;
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString()) {
        const qint64 parsed = value.toString().trimmed().toLongLong(ok);
        return *ok ? parsed : 0;
    }
    *ok = false;
    return 0;
}

bool readAll(const QString &path, qint64 limit, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    if (file.size() > limit) {
        *error = QStringLiteral("%1 is larger than %2 bytes").arg(QFileInfo(path).fileName()).arg(limit);
        return false;
    }
    *bytes = file.readAll();
    return true;
}

} // namespace

bool ZorReadJsonFile(const QString &path, QJsonDocument *document, QString *error)
{
    QByteArray bytes;
    if (!readAll(path, ZorRecordFolder::kMaxJsonBytes, &bytes, error))
        return false;
    QJsonParseError parseError;
    *document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1: %2 at %3").arg(QFileInfo(path).fileName(), parseError.errorString()).arg(parseError.offset);
        return false;
    }
    return true;
}

ZorRecordMeta ZorRecordMeta::fromJson(const QJsonObject &object)
{
    ZorRecordMeta meta;
    meta.version = stringValue(object, "version");
    const QJsonObject area = object.value(QLatin1String("recordArea")).toObject();
    meta.recordArea = QRect(intValue(area, "x", 0), intValue(area, "y", 0), intValue(area, "width", 0),
        intValue(area, "height", 0));
    meta.fps = intValue(object, "fps", 25);
    meta.totalFrames = intValue(object, "totalFrames", 0);
    meta.actualRecordedFrames = intValue(object, "actualRecordedFrames", 0);
    meta.pixelRatio = doubleValue(object, "pixelRatio", 1.0);
    meta.devicePixelRatio = doubleValue(object, "devicePixelRatio", 1.0);
    bool ok = false;
    meta.durationMs = int64Value(object.value(QLatin1String("duration")), &ok);
    if (!ok) {
        const QJsonValue older = object.value(QLatin1String("recordingDuration"));
        if (older.isDouble()) {
            meta.durationMs = qint64(older.toDouble());
        } else {
            meta.durationMs = 0;
            meta.durationMissing = true;
            qWarning() << "[ZorRecordMeta::fromJson] No recording length in the description";
        }
    }
    const QJsonObject tracks = object.value(QLatin1String("tracks")).toObject();
    meta.screenTrack = boolValue(tracks, "screenTrack", true);
    meta.mouseTrack = boolValue(tracks, "mouseTrack", true);
    meta.keyboardTrack = boolValue(tracks, "keyboardTrack", false);
    meta.systemAudio = boolValue(tracks, "systemAudio", false);
    meta.microphoneAudio = boolValue(tracks, "microphoneAudio", false);
    return meta;
}

QJsonObject ZorRecordMeta::toJson(bool quickRecorder) const
{
    QJsonObject object;
    object.insert(QStringLiteral("version"), version.isEmpty() ? QStringLiteral("1.0") : version);
    object.insert(QStringLiteral("recordArea"), QJsonObject{{QStringLiteral("x"), recordArea.x()},
                                                    {QStringLiteral("y"), recordArea.y()},
                                                    {QStringLiteral("width"), recordArea.width()},
                                                    {QStringLiteral("height"), recordArea.height()}});
    object.insert(QStringLiteral("fps"), fps);
    object.insert(QStringLiteral("duration"), quickRecorder ? 0 : double(durationMs));
    if (!quickRecorder) {
        object.insert(QStringLiteral("totalFrames"), totalFrames);
        object.insert(QStringLiteral("actualRecordedFrames"), actualRecordedFrames);
    }
    object.insert(QStringLiteral("pixelRatio"), pixelRatio);
    object.insert(QStringLiteral("devicePixelRatio"), devicePixelRatio);
    object.insert(QStringLiteral("tracks"), QJsonObject{{QStringLiteral("screenTrack"), quickRecorder || screenTrack},
                                                {QStringLiteral("mouseTrack"), !quickRecorder && mouseTrack},
                                                {QStringLiteral("keyboardTrack"), !quickRecorder && keyboardTrack},
                                                {QStringLiteral("systemAudio"), systemAudio},
                                                {QStringLiteral("microphoneAudio"), microphoneAudio}});
    return object;
}

bool ZorRecordMeta::read(const QString &folder, ZorRecordMeta *meta, QString *error)
{
    QJsonDocument document;
    if (!ZorReadJsonFile(folder + QLatin1String(ZorRecordFolder::kMetaFile), &document, error))
        return false;
    if (!document.isObject()) {
        *error = QStringLiteral("TrackManager.meta is not a JSON object");
        return false;
    }
    *meta = fromJson(document.object());
    return true;
}

bool ZorRecordMeta::write(const QString &folder, bool quickRecorder, QString *error) const
{
    return ZorWriteFileAtomically(folder + QLatin1String(ZorRecordFolder::kMetaFile),
        QJsonDocument(toJson(quickRecorder)).toJson(QJsonDocument::Indented), error);
}

ZorRecordMetaWriter::~ZorRecordMetaWriter()
{
    wait();
}

void ZorRecordMetaWriter::start(const ZorRecordMeta &meta, const QString &folder, bool quickRecorder)
{
    wait();
    m_thread = std::thread([meta, folder, quickRecorder] {
        QString error;
        if (!meta.write(folder, quickRecorder, &error))
            qWarning().noquote() << "[ZorRecordMetaWriter] The recording's description is not written:" << error;
    });
}

void ZorRecordMetaWriter::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool ZorMarkRecordingExported(const QString &folder, QString *error)
{
    return ZorWriteFileAtomically(folder + QLatin1String(ZorRecordFolder::kExportedFile), QByteArrayLiteral("1\n"), error);
}

bool ZorRecordingExported(const QString &folder)
{
    return QFileInfo(folder + QLatin1String(ZorRecordFolder::kExportedFile)).isFile();
}

QByteArray ZorFrameIndexes::encodeHeader(qint32 count)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_12);
    out << qint32(1) << count;
    return bytes;
}

QByteArray ZorFrameIndexes::encodeEntries(const QVector<int> &indexes)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_12);
    for (int index : indexes)
        out << qint32(index);
    return bytes;
}

QByteArray ZorFrameIndexes::encode(const QVector<int> &indexes)
{
    return encodeHeader(indexes.size()) + encodeEntries(indexes);
}

bool ZorFrameIndexes::decode(const QByteArray &bytes, QVector<int> *indexes, QString *error)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_12);
    qint32 version = 0;
    qint32 count = 0;
    in >> version >> count;
    if (in.status() != QDataStream::Ok || version != 1) {
        *error = QStringLiteral("frame index map: unknown version %1").arg(version);
        return false;
    }
    // The count must fit its range and the bytes that follow, before anything is allocated.
    const qint64 left = bytes.size() - 8;
    if (count == kOpenCount)
        count = qint32(qMin<qint64>(left / 4, ZorRecordFolder::kMaxFrameIndexes));
    if (count < 1 || count > ZorRecordFolder::kMaxFrameIndexes || qint64(count) * 4 > left) {
        *error = QStringLiteral("frame index map: count %1 does not fit %2 bytes").arg(count).arg(left);
        return false;
    }
    QVector<int> result(count);
    for (int i = 0; i < count; ++i) {
        qint32 value = 0;
        in >> value;
        result[i] = value;
    }
    if (in.status() != QDataStream::Ok) {
        *error = QStringLiteral("frame index map: truncated");
        return false;
    }
    *indexes = result;
    return true;
}

bool ZorFrameIndexes::read(const QString &path, QVector<int> *indexes, QString *error)
{
    QByteArray bytes;
    return readAll(path, 8 + qint64(ZorRecordFolder::kMaxFrameIndexes) * 4, &bytes, error)
        && decode(bytes, indexes, error);
}

bool ZorFrameIndexes::write(const QString &path, const QVector<int> &indexes, QString *error)
{
    return ZorWriteFileAtomically(path, encode(indexes), error);
}

namespace {

void appendLe32(QByteArray &bytes, qint32 value)
{
    char raw[4];
    qToLittleEndian<qint32>(value, raw);
    bytes.append(raw, 4);
}

} // namespace

QByteArray ZorKeyMeta::encodeHeader(bool open, qint32 count) const
{
    QByteArray bytes("ZORK", 4);
    appendLe32(bytes, open ? 0 : count);
    appendLe32(bytes, fps);
    bytes.append(open ? '\1' : '\0');
    bytes.append(11, '\0');
    appendLe32(bytes, areaWidth);
    appendLe32(bytes, areaHeight);
    return bytes;
}

QByteArray ZorKeyMeta::encodeRecords(const QVector<ZorKeyRecord> &records)
{
    QByteArray bytes;
    bytes.reserve(12 * records.size());
    for (const ZorKeyRecord &record : records) {
        appendLe32(bytes, record.key);
        bytes.append(record.pressed ? '\1' : '\0');
        bytes.append(3, '\0');
        appendLe32(bytes, record.frame);
    }
    return bytes;
}

QByteArray ZorKeyMeta::encode() const
{
    return encodeHeader(false, records.size()) + encodeRecords(records);
}

bool ZorKeyMeta::decode(const QByteArray &bytes, ZorKeyMeta *meta, QString *error)
{
    if (bytes.size() < 32) {
        *error = QStringLiteral("keyboard.keymeta: header truncated");
        return false;
    }
    const char *p = bytes.constData();
    const bool open = p[12] == 1 && qFromLittleEndian<qint32>(p + 4) == 0;
    const qint32 count = open ? qint32(qMin<qint64>((bytes.size() - 32) / 12, ZorRecordFolder::kMaxKeyRecords))
                              : qFromLittleEndian<qint32>(p + 4);
    // In 64 bits, so a huge count cannot wrap into a matching size.
    if (count < 0 || (!open && 32 + 12 * qint64(count) != qint64(bytes.size()))) {
        *error = QStringLiteral("keyboard.keymeta: %1 records do not fit %2 bytes").arg(count).arg(bytes.size());
        return false;
    }
    ZorKeyMeta result;
    result.fps = qFromLittleEndian<qint32>(p + 8);
    result.areaWidth = qFromLittleEndian<qint32>(p + 24);
    result.areaHeight = qFromLittleEndian<qint32>(p + 28);
    result.records.resize(count);
    for (int i = 0; i < count; ++i) {
        const char *r = p + 32 + 12 * i;
        result.records[i] = {qFromLittleEndian<qint32>(r), r[4] != 0, qFromLittleEndian<qint32>(r + 8)};
    }
    *meta = result;
    return true;
}

bool ZorKeyMeta::read(const QString &path, ZorKeyMeta *meta, QString *error)
{
    QByteArray bytes;
    return readAll(path, 32 + 12 * ZorRecordFolder::kMaxKeyRecords, &bytes, error)
        && decode(bytes, meta, error);
}

bool ZorKeyMeta::write(const QString &path, QString *error) const
{
    return ZorWriteFileAtomically(path, encode(), error);
}

MouseTrackEvent MouseTrackEvent::fromJson(const QJsonObject &object, bool isMove)
{
    MouseTrackEvent event;
    event.frame = intValue(object, "frame", 0);
    event.pos = QPoint(intValue(object, "x", 0), intValue(object, "y", 0));
    event.action = stringValue(object, "action", isMove ? QStringLiteral("move") : QString());
    event.cursor = stringValue(object, "cursor");
    bool ok = false;
    event.timestamp = int64Value(object.value(QLatin1String("timestamp")), &ok);
    if (!isMove) {
        event.button = stringValue(object, "button");
        event.delta = intValue(object, "delta", 0);
        event.horizontal = boolValue(object, "horizontal", false);
    }
    return event;
}

QJsonObject MouseTrackEvent::toJson(bool isMove) const
{
    QJsonObject object{{QStringLiteral("frame"), frame}, {QStringLiteral("x"), pos.x()}, {QStringLiteral("y"), pos.y()},
        {QStringLiteral("action"), action}, {QStringLiteral("cursor"), cursor},
        {QStringLiteral("timestamp"), double(timestamp)}};
    if (!isMove) {
        object.insert(QStringLiteral("button"), button);
        object.insert(QStringLiteral("delta"), delta);
        object.insert(QStringLiteral("horizontal"), horizontal);
    }
    return object;
}

bool ZorMouseFiles::readEvents(const QString &path, bool isMove, QVector<MouseTrackEvent> *events, QString *error)
{
    QByteArray bytes;
    if (!readAll(path, ZorRecordFolder::kMaxJsonBytes, &bytes, error))
        return false;
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // A file the recorder did not get to close: its whole chunks.
    if (parseError.error != QJsonParseError::NoError && bytes.startsWith(kEventsHead)) {
        QJsonParseError closedError;
        const QJsonDocument closed =
            QJsonDocument::fromJson(bytes.left(bytes.lastIndexOf('\n') + 1) + kEventsTail, &closedError);
        if (closedError.error == QJsonParseError::NoError) {
            document = closed;
            parseError = closedError;
        }
    }
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1: %2 at %3").arg(QFileInfo(path).fileName(), parseError.errorString()).arg(parseError.offset);
        return false;
    }
    if (!document.isArray()) {
        *error = QStringLiteral("%1 is not a JSON array").arg(QFileInfo(path).fileName());
        return false;
    }
    const QJsonArray array = document.array();
    QVector<MouseTrackEvent> result;
    result.reserve(array.size());
    for (const QJsonValue &value : array)
        result.append(MouseTrackEvent::fromJson(value.toObject(), isMove));
    *events = result;
    return true;
}

QByteArray ZorMouseFiles::encodeEventChunk(bool isMove, const QVector<MouseTrackEvent> &events, bool first)
{
    QByteArray bytes;
    for (const MouseTrackEvent &event : events) {
        if (!first || !bytes.isEmpty())
            bytes += ',';
        bytes += QJsonDocument(event.toJson(isMove)).toJson(QJsonDocument::Compact);
    }
    // Compact JSON escapes line breaks in strings: the only ones in the file end chunks.
    return bytes + '\n';
}

bool ZorMouseFiles::writeEvents(const QString &path, bool isMove, const QVector<MouseTrackEvent> &events, QString *error)
{
    QJsonArray array;
    for (const MouseTrackEvent &event : events)
        array.append(event.toJson(isMove));
    return ZorWriteFileAtomically(path, QJsonDocument(array).toJson(QJsonDocument::Compact), error);
}

bool ZorMouseFiles::readCursors(const QString &path, QVector<ZorCursorDescription> *cursors, QString *error)
{
    QJsonDocument document;
    if (!ZorReadJsonFile(path, &document, error))
        return false;
    if (!document.isObject() || !document.object().value(QLatin1String("cursors")).isArray()) {
        *error = QStringLiteral("cursor.json has no \"cursors\" array");
        return false;
    }
    QVector<ZorCursorDescription> result;
    for (const QJsonValue &value : document.object().value(QLatin1String("cursors")).toArray()) {
        const QJsonObject object = value.toObject();
        ZorCursorDescription cursor;
        cursor.id = stringValue(object, "id");
        cursor.image = stringValue(object, "image");
        cursor.devicePixelRatio = doubleValue(object, "device_pixel_ratio", 1.0);
        cursor.hotspot = QPoint(intValue(object, "hotspot_x", 0), intValue(object, "hotspot_y", 0));
        result.append(cursor);
    }
    *cursors = result;
    return true;
}

bool ZorMouseFiles::writeCursors(const QString &path, const QVector<ZorCursorDescription> &cursors, QString *error)
{
    QJsonArray array;
    for (const ZorCursorDescription &cursor : cursors) {
        array.append(QJsonObject{{QStringLiteral("id"), cursor.id}, {QStringLiteral("image"), cursor.image},
            {QStringLiteral("device_pixel_ratio"), cursor.devicePixelRatio},
            {QStringLiteral("hotspot_x"), cursor.hotspot.x()}, {QStringLiteral("hotspot_y"), cursor.hotspot.y()}});
    }
    return ZorWriteFileAtomically(path,
        QJsonDocument(QJsonObject{{QStringLiteral("cursors"), array}}).toJson(QJsonDocument::Indented), error);
}
