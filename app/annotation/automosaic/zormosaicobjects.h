#pragma once

// The objects the automatic mosaic offers to hide: what the detector finds
// in the picture, plus the text kinds (phone numbers, e-mail and IP
// addresses, web addresses, numbers) found by patterns in recognised text
// and decoded codes. Building the list works on plain values (an image and
// two JSON documents) so that it can run on a worker thread.

#include "zormosaicobjdet.h"

#include <QImage>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace ZorMosaicObjects {

struct CachedObject
{
    QRectF rect;
    int type = ZorMosaicObjDet::Object::Text;
    int id = 0;
    QString text;
    QVector<QPointF> originalGeometry;

    bool operator==(const CachedObject &other) const
    {
        return rect == other.rect && type == other.type && id == other.id && text == other.text
            && originalGeometry == other.originalGeometry;
    }
};

// One pattern match in a line: pattern index, first and last character.
struct StringObject
{
    int type = 0;
    int start = 0;
    int end = 0;
    QVector<QPointF> geometry;
};

using CodeQuad = std::array<QPointF, 4>;

struct CodeList
{
    QStringList texts;
    QList<CodeQuad> quads;
};

// The object list stops growing here; the clean-up passes compare every
// pair, so the list is cut to its highest priorities first.
constexpr int kMaxObjects = 2000;

// Width and height both above 0.
inline bool hasArea(const QRectF &rect) { return rect.width() > 0 && rect.height() > 0; }
// Their intersection covers at least share of each of the two areas.
bool overlapsBoth(const QRectF &a, const QRectF &b, double share);

bool isValidKind(int kind);
int kindPriority(int kind);
// "PhoneNumber", "Email", ...; empty for kinds that are never chosen by name.
QString kindSelectionName(int kind);
QString kindDebugLabel(int kind, int id);
int patternKind(int patternIndex);

QString normalizeText(const QString &text);
QList<StringObject> findStringObjectsByRegex(const QString &text);
void findStringGeometry(QList<StringObject> *matches, const ZorMosaicObjDet::TextLine &line);

QVector<ZorMosaicObjDet::TextBlock> readTextBlocks(const QJsonDocument &document);
CodeList readCodes(const QJsonDocument &document);

// The outline when it has three points or more, else the rectangle.
QPolygonF objectShape(const CachedObject &object);
double shapeArea(const QPolygonF &shape);
double shapeOverlap(const QPolygonF &a, const QPolygonF &b);

// The object list and the ids given to normalised texts.
class ObjectStore
{
public:
    QVector<CachedObject> objects;
    QMap<QString, int> textIds;

    int getOrAssignId(const QString &text);
    int getNextAvailableId() const;
};

// Keeps at most kMaxObjects, dropping the lowest priorities (later ones
// first among equals); logs the cut.
void capObjectCount(QVector<CachedObject> *objects);
void removeTextRepeatingTypedObject(QVector<CachedObject> *objects);
void removeNearIdenticalRects(QVector<CachedObject> *objects);
void removeShapesInsideLarger(QVector<CachedObject> *objects);
void detectNicknames(QVector<CachedObject> *objects);

// Runs the detector on the picture and builds the whole object list from it
// and the recognised text and codes; safe on any thread.
QVector<CachedObject> buildDetectedObjects(const QImage &image, const QJsonDocument &ocrResult,
                                           const QJsonDocument &qrCodeResult);
// Restore mode: kinds 0 to 9 with a size, clipped to the area.
QVector<CachedObject> clipObjectsToArea(const QVector<CachedObject> &objects, const QRectF &area);
// Rectangles of the objects whose kind has one of the selection names; all
// named kinds when names is empty.
QVector<QRectF> autoMosaicRects(const QVector<CachedObject> &objects, const QStringList &names);

} // namespace ZorMosaicObjects
