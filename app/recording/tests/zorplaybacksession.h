#pragma once

// Writes a recording folder through the recorder's own writers, so tests
// play real files: FFV1 screen video whose frame k is a colour numbered k,
// its map, the description, mouse moves and clicks with one cursor PNG,
// key records and two sine WAVs.

#include "zorrecordfolder.h"
#include "zorsavefile.h"
#include "zortesttone.h"
#include "zorvideoencoder.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

namespace ZorPlaybackSession {

struct Layout
{
    QSize size = QSize(160, 120);
    int fps = 10;
    int storedFrames = 30;
    QVector<int> map;      // empty: no map file
    bool writeMap = true;  // the identity map when map is empty
    bool meta = true;
    QJsonObject metaOverrides;
    bool mouse = true;
    bool keyboard = true;
    bool voice = true;
    double toneSeconds = 3.0;
};

// The colour of stored frame k: red counts up by 8, green and blue fixed.
inline QColor frameColour(int k)
{
    return QColor((k * 8) % 256, 140, 60);
}

inline bool writeVideo(const QString &path, const QSize &size, int fps, int frames)
{
    ffv1Encoder::Params params;
    params.frameSize = size;
    params.outputPath = path;
    params.fps = fps;
    ffv1Encoder encoder(params);
    if (!encoder.isValid())
        return false;
    for (int k = 0; k < frames; ++k) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(frameColour(k));
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(k * 4 % size.width(), 10), QSize(8, 8)), Qt::white);
        painter.end();
        if (!encoder.addFrame(quint64(k), image))
            return false;
    }
    encoder.close();
    return true;
}

inline bool write(const QString &folder, const Layout &layout = Layout())
{
    QString error;
    const QDir root(folder);
    if (!root.mkpath(QStringLiteral("Screen")))
        return false;
    const QString screen = folder + ZorRecordFolder::kScreenDir;
    if (!writeVideo(screen + ZorRecordFolder::kScreenMkv, layout.size, layout.fps, layout.storedFrames))
        return false;
    QVector<int> map = layout.map;
    if (map.isEmpty()) {
        for (int k = 0; k < layout.storedFrames; ++k)
            map << k;
    }
    if (layout.writeMap && !ZorFrameIndexes::write(screen + ZorRecordFolder::kFrameIndexesFile, map, &error))
        return false;
    if (layout.mouse) {
        const QString mouse = folder + ZorRecordFolder::kMouseDir;
        root.mkpath(QStringLiteral("Mouse/cursors"));
        QVector<MouseTrackEvent> moves;
        for (int f = 0; f < map.size(); ++f) {
            MouseTrackEvent move;
            move.frame = f;
            move.action = QStringLiteral("move");
            move.pos = QPoint(20 + f * 4, 30 + f * 2);
            move.cursor = QStringLiteral("arrow");
            move.timestamp = qint64(f) * 1000 / layout.fps;
            moves << move;
        }
        QVector<MouseTrackEvent> clicks;
        for (const auto &[action, frame] : {std::pair<const char *, int>{"click", 10}, {"release", 12}}) {
            MouseTrackEvent click;
            click.frame = frame;
            click.action = QLatin1String(action);
            click.button = QStringLiteral("left");
            click.pos = moves.value(frame).pos;
            click.timestamp = qint64(frame) * 1000 / layout.fps;
            clicks << click;
        }
        QImage cursor(16, 16, QImage::Format_ARGB32_Premultiplied);
        cursor.fill(Qt::transparent);
        QPainter painter(&cursor);
        painter.setBrush(Qt::black);
        painter.setPen(Qt::white);
        painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(0, 14), QPoint(10, 10)}));
        painter.end();
        ZorCursorDescription arrow;
        arrow.id = QStringLiteral("arrow");
        arrow.image = QStringLiteral("arrow.png");
        if (!cursor.save(mouse + ZorRecordFolder::kCursorImagesDir + QStringLiteral("/arrow.png"))
            || !ZorMouseFiles::writeEvents(mouse + ZorRecordFolder::kMouseMovesFile, true, moves, &error)
            || !ZorMouseFiles::writeEvents(mouse + ZorRecordFolder::kMouseClicksFile, false, clicks, &error)
            || !ZorMouseFiles::writeCursors(mouse + ZorRecordFolder::kCursorFile, {arrow}, &error))
            return false;
    }
    if (layout.keyboard) {
        root.mkpath(QStringLiteral("Keyboard"));
        ZorKeyMeta keys;
        keys.fps = layout.fps;
        keys.areaWidth = layout.size.width();
        keys.areaHeight = layout.size.height();
        keys.records = {{Qt::Key_Shift, true, 5}, {Qt::Key_C, true, 6}, {Qt::Key_C, false, 7}, {Qt::Key_Shift, false, 8}};
        if (!keys.write(folder + ZorRecordFolder::kKeyboardDir + ZorRecordFolder::kKeyMetaFile, &error))
            return false;
    }
    if (layout.voice) {
        root.mkpath(QStringLiteral("Voice"));
        if (!ZorTestTone::writeToneWav(folder + ZorRecordFolder::kVoiceDir + QStringLiteral("/system_audio.wav"), 440,
                                       layout.toneSeconds)
            || !ZorTestTone::writeToneWav(folder + ZorRecordFolder::kVoiceDir + QStringLiteral("/microphone.wav"), 660,
                                          layout.toneSeconds))
            return false;
    }
    if (layout.meta) {
        ZorRecordMeta meta;
        meta.recordArea = QRect(QPoint(0, 0), layout.size);
        meta.fps = layout.fps;
        meta.totalFrames = map.size();
        meta.actualRecordedFrames = map.size();
        meta.durationMs = qint64(map.size()) * 1000 / layout.fps;
        meta.mouseTrack = layout.mouse;
        meta.keyboardTrack = layout.keyboard;
        meta.systemAudio = layout.voice;
        meta.microphoneAudio = layout.voice;
        QJsonObject object = meta.toJson(false);
        for (auto it = layout.metaOverrides.begin(); it != layout.metaOverrides.end(); ++it) {
            if (it.value().isNull())
                object.remove(it.key());
            else
                object.insert(it.key(), it.value());
        }
        if (!ZorWriteFileAtomically(folder + ZorRecordFolder::kMetaFile, QJsonDocument(object).toJson(), &error))
            return false;
    }
    return true;
}

} // namespace ZorPlaybackSession
