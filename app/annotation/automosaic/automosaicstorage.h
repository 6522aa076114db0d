#pragma once

// The stored forms of the automatic mosaic: the selection as a binary
// stream, the detected objects as compact JSON, stored rectangles brought
// into the detection's local coordinates, and decoded codes cut to the edit
// rectangle. All of it is read from files and synced settings, so reading
// never trusts a count or a type.

#include "zormosaicobjects.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QPointF>
#include <QRectF>
#include <QVector>

class AutoMosaicGeneratedItem;

struct AutoMosaicState
{
    QRectF rect;
    bool enabled = false;
    // Owned by the automatic mosaic item; never stored.
    AutoMosaicGeneratedItem *generatedItem = nullptr;
};

QByteArray serializeStates(const QVector<AutoMosaicState> &states);
// Reads no more states than the data holds, and stops at the first
// incomplete one.
QVector<AutoMosaicState> deserializeStates(const QByteArray &data);

QByteArray serializeCachedObjects(const QVector<ZorMosaicObjects::CachedObject> &objects);
QVector<ZorMosaicObjects::CachedObject> deserializeCachedObjects(const QByteArray &data);

// A stored rectangle in local coordinates of the detection area at origin:
// kept when it lies inside the area, else read as a scene rectangle and
// moved; an all-zero rectangle when neither reaches the area.
QRectF normalizeStoredStateRect(const QRectF &rect, const QRectF &detectionRect, const QPointF &origin);

// The codes the capture decoded ("textList", "posList" in scene
// coordinates) that lie wholly inside editRect, moved to its top-left.
QJsonDocument convertQrCodeResultToLocalJson(const QJsonDocument &codes, const QRectF &editRect);
