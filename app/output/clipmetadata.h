#pragma once

// The metadata a captured image carries in mime data and on the clipboard
// under the program's own format "ZorbelData": where a pin of it goes, its
// corner radius, pixel ratio, window and border.

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QString>

class QMimeData;

struct ClipMetaData {
    // An unset paste position has this x (y is not looked at).
    static constexpr int kUnsetPos = -2147483647;

    QPoint pastePos = QPoint(kUnsetPos, kUnsetPos);
    // The same corner as the X server's device pixel, which the logical
    // position misses where the ratio does not divide it; unset like it.
    QPoint pasteDevicePos = QPoint(kUnsetPos, kUnsetPos);
    double borderRadius = 0.0;
    double devicePixelRatio = 1.0;
    QString winTitle;
    QString processName;
    QJsonObject borderParams; // "module", "strength", "color"

    bool hasPastePos() const { return pastePos.x() != kUnsetPos; }
    bool hasPasteDevicePos() const { return pasteDevicePos.x() != kUnsetPos; }
    // Compact JSON holding only the fields that differ from the defaults.
    QByteArray toJson() const;
    // Missing or malformed fields keep their defaults.
    static ClipMetaData fromJson(const QByteArray &json);
};

extern const char kClipMetaDataMimeFormat[]; // "ZorbelData"

// A null record leaves the format present and empty.
void SetClipMetaDataToMimeData(QMimeData *mimeData, const ClipMetaData *metaData);
ClipMetaData GetClipMetaDataToMimeData(const QMimeData *mimeData);

// The raw 16-byte MD5 of the content a user sees: image pixels, colour, HTML,
// text and URLs in that order. Custom formats are left out, so the same
// pixels copied from two places digest alike.
QByteArray CalcMimieDataHash(const QMimeData *mimeData);

// That digest's input, taken on the caller's thread: the picture (shared,
// not copied) and the bytes of the other parts. The digest itself may then
// be worked out on any thread.
struct MimeDataDigestSource
{
    QImage image;
    QByteArray otherParts;
    QByteArray digest() const;
};
MimeDataDigestSource GetMimeDataDigestSource(const QMimeData *mimeData);

// One process-wide snapshot of every format of a mime data object (GUI
// thread). Saving replaces it; loading sets the formats in name order and
// keeps the snapshot, so it can be restored again.
void SaveQMimeData(const QMimeData *mimeData);
void LoadQMimeData(QMimeData *mimeData);
// Reads every part of the mime data, for stepping through in a debugger.
void ShowQMimeDataInfo(const QMimeData *mimeData);
