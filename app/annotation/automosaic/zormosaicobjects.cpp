#include "zormosaicobjects.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QPolygonF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ZorMosaicObjects {

namespace {

using Type = ZorMosaicObjDet::Object::Type;

struct KindRow
{
    const char *selectionName;
    const char *debugLabel;
    int priority;
};

const KindRow kKinds[] = {
    {"", "Text %1", 0},         {"", "Number %1", 0},        {"PhoneNumber", "Phone %1", 4},
    {"Email", "Email %1", 4},   {"IPAddress", "IP %1", 4},   {"URL", "URL %1", 4},
    {"Nickname", "Nickname %1", 3}, {"Avatar", "Avatar %1", 3}, {"", "Button %1", 1},
    {"QRCode", "QRCode %1", 4},
};

const QRegularExpression &pattern(int index)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral(R"re(\b[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}\b)re")),
        QRegularExpression(
            QStringLiteral(R"re(\b(13[0-9]|14[01456879]|15[0-35-9]|16[2567]|17[0-8]|18[0-9]|19[0-35-9])\d{8}\b)re")),
        QRegularExpression(QStringLiteral(R"re(\b((25[0-5]|2[0-4]\d|[01]?\d\d?)\.){3}(25[0-5]|2[0-4]\d|[01]?\d\d?)\b)re")),
        QRegularExpression(QStringLiteral(R"re(\bhttps?://[^\s]+\b)re")),
        QRegularExpression(QStringLiteral(R"re(\b[\d\.,]{3,}\b)re")),
    };
    return patterns[index];
}

constexpr int kPatternCount = 5;

double area(const QRectF &rect) { return rect.width() * rect.height(); }

QVector<QPointF> readPoints(const QJsonArray &array)
{
    QVector<QPointF> points;
    points.reserve(array.size());
    for (const QJsonValue &value : array) {
        const QJsonArray pair = value.toArray();
        points.append(QPointF(pair.at(0).toDouble(), pair.at(1).toDouble()));
    }
    return points;
}

QVector<double> readNumbers(const QJsonArray &array)
{
    QVector<double> numbers;
    numbers.reserve(array.size());
    for (const QJsonValue &value : array)
        numbers.append(value.toDouble());
    return numbers;
}

QRectF pointsBounds(const QVector<QPointF> &points)
{
    if (points.isEmpty())
        return QRectF();
    return QPolygonF(points).boundingRect();
}

QRect codeRect(const CodeQuad &quad)
{
    int left = qRound(quad[0].x());
    int right = left;
    int top = qRound(quad[0].y());
    int bottom = top;
    for (const QPointF &corner : quad) {
        left = std::min(left, qRound(corner.x()));
        right = std::max(right, qRound(corner.x()));
        top = std::min(top, qRound(corner.y()));
        bottom = std::max(bottom, qRound(corner.y()));
    }
    return QRect(left, top, right - left + 1, bottom - top + 1);
}

cv::Rect blockRect(const ZorMosaicObjDet::TextBlock &block)
{
    if (block.box.isEmpty())
        return cv::Rect(0, 0, 0, 0);
    const QRectF bounds = pointsBounds(block.box);
    return cv::Rect(int(bounds.x()), int(bounds.y()), int(bounds.width()), int(bounds.height()));
}

int gap(double x, const QRectF &rect)
{
    if (rect.x() > x)
        return int(rect.x() - x);
    if (rect.x() + rect.width() < x)
        return int(x - (rect.x() + rect.width()));
    return 0;
}

bool lineWithin(double y, const QRectF &rect) { return y >= rect.y() && y <= rect.y() + rect.height(); }

bool isNicknameText(const QRectF &avatar, const QRectF &text)
{
    const double aw = avatar.width();
    const double ah = avatar.height();
    const int gapLeft = gap(avatar.x(), text);
    const int gapRight = gap(avatar.x() + aw, text);
    if (lineWithin(avatar.y() + 0.2 * ah, text)) {
        const int limit = int(0.5 * aw);
        return (gapLeft < limit || gapRight < limit) && text.height() <= ah;
    }
    if (lineWithin(avatar.y() + 0.45 * ah, text)) {
        const int limit = int(aw / 2.5);
        return (gapLeft < limit || gapRight < limit) && text.height() <= ah + ah / 10
            && text.y() + text.height() <= avatar.y() + ah + ah / 10;
    }
    return false;
}

cv::Mat toBgrMat(const QImage &image)
{
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    const cv::Mat wrapped(bgr.height(), bgr.width(), CV_8UC3, const_cast<uchar *>(bgr.constBits()),
                          size_t(bgr.bytesPerLine()));
    return wrapped.clone();
}

} // namespace

bool overlapsBoth(const QRectF &a, const QRectF &b, double share)
{
    if (!hasArea(a) || !hasArea(b))
        return false;
    const QRectF inter = a.intersected(b);
    return hasArea(inter) && area(inter) >= share * area(a) && area(inter) >= share * area(b);
}

bool isValidKind(int kind) { return kind >= 0 && kind <= 9; }

int kindPriority(int kind) { return isValidKind(kind) ? kKinds[kind].priority : 0; }

QString kindSelectionName(int kind)
{
    return isValidKind(kind) ? QString::fromLatin1(kKinds[kind].selectionName) : QString();
}

QString kindDebugLabel(int kind, int id)
{
    const char *label = isValidKind(kind) ? kKinds[kind].debugLabel : "Unknown %1";
    return QString::fromLatin1(label).arg(id);
}

int patternKind(int patternIndex)
{
    static const int kinds[] = {Type::Email, Type::Phone, Type::IP, Type::URL, Type::Number};
    return patternIndex >= 0 && patternIndex < kPatternCount ? kinds[patternIndex] : int(Type::Text);
}

QString normalizeText(const QString &text)
{
    static const QPair<ushort, char> folds[] = {
        {0xFF08, '('}, {0xFF09, ')'}, {0x3010, '['}, {0x3011, ']'}, {0xFF5B, '{'},
        {0xFF5D, '}'}, {0x3014, '['}, {0x3015, ']'}, {0x300A, '<'}, {0x300B, '>'},
    };
    QString result = text;
    for (QChar &c : result) {
        for (const auto &fold : folds) {
            if (c.unicode() == fold.first) {
                c = QLatin1Char(fold.second);
                break;
            }
        }
    }
    return result;
}

QList<StringObject> findStringObjectsByRegex(const QString &text)
{
    QList<StringObject> result;
    QVector<QPair<int, int>> accepted;
    for (int index = 0; index < kPatternCount; ++index) {
        QRegularExpressionMatchIterator it = pattern(index).globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const int start = match.capturedStart();
            const int stop = match.capturedEnd();
            const bool overlaps = std::any_of(accepted.begin(), accepted.end(), [start, stop](const QPair<int, int> &r) {
                return !(r.second < start || r.first >= stop);
            });
            if (overlaps)
                continue;
            accepted.append({start, stop - 1});
            result.append(StringObject{index, start, stop - 1, {}});
        }
    }
    return result;
}

void findStringGeometry(QList<StringObject> *matches, const ZorMosaicObjDet::TextLine &line)
{
    if (!matches || matches->isEmpty() || line.box.size() < 4)
        return;
    const QPointF p0 = line.box[0];
    const QPointF p1 = line.box[1];
    const QPointF p3 = line.box[3];
    const double length = std::hypot(p1.x() - p0.x(), p1.y() - p0.y());
    const QPointF unit = (p1 - p0) / (length > 0 ? length : 1.0);
    for (StringObject &match : *matches) {
        if (match.start < 0 || match.end < 0 || match.start >= line.leftPos.size()
            || match.end >= line.rightPos.size())
            continue;
        const double l = line.leftPos[match.start];
        const double r = line.rightPos[match.end];
        match.geometry = {p0 + l * unit, p0 + r * unit, p3 + r * unit, p3 + l * unit};
    }
}

QVector<ZorMosaicObjDet::TextBlock> readTextBlocks(const QJsonDocument &document)
{
    QVector<ZorMosaicObjDet::TextBlock> blocks;
    if (document.isEmpty() || !document.isObject())
        return blocks;
    for (const QJsonValue &blockValue : document.object().value(QStringLiteral("blocks")).toArray()) {
        const QJsonObject blockObject = blockValue.toObject();
        ZorMosaicObjDet::TextBlock block;
        block.box = readPoints(blockObject.value(QStringLiteral("box")).toArray());
        for (const QJsonValue &lineValue : blockObject.value(QStringLiteral("textLines")).toArray()) {
            const QJsonObject lineObject = lineValue.toObject();
            ZorMosaicObjDet::TextLine line;
            line.box = readPoints(lineObject.value(QStringLiteral("box")).toArray());
            line.centerPos = readNumbers(lineObject.value(QStringLiteral("centerPos")).toArray());
            line.leftPos = readNumbers(lineObject.value(QStringLiteral("leftPos")).toArray());
            line.rightPos = readNumbers(lineObject.value(QStringLiteral("rightPos")).toArray());
            line.text = lineObject.value(QStringLiteral("text")).toString();
            block.textLines.append(line);
        }
        blocks.append(block);
    }
    return blocks;
}

CodeList readCodes(const QJsonDocument &document)
{
    CodeList codes;
    if (document.isEmpty() || !document.isObject())
        return codes;
    const QJsonObject root = document.object();
    for (const QJsonValue &text : root.value(QStringLiteral("textList")).toArray())
        codes.texts.append(text.toString());
    for (const QJsonValue &value : root.value(QStringLiteral("posList")).toArray()) {
        const QJsonArray numbers = value.toArray();
        CodeQuad quad;
        for (int corner = 0; corner < 4; ++corner)
            quad[size_t(corner)] = QPointF(numbers.at(2 * corner).toDouble(), numbers.at(2 * corner + 1).toDouble());
        codes.quads.append(quad);
    }
    return codes;
}

QPolygonF objectShape(const CachedObject &object)
{
    if (object.originalGeometry.size() >= 3)
        return QPolygonF(object.originalGeometry);
    if (!hasArea(object.rect))
        return QPolygonF();
    const QRectF &r = object.rect;
    return QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
}

double shapeArea(const QPolygonF &shape)
{
    if (shape.size() < 3)
        return 0;
    double sum = 0;
    for (int i = 0; i < shape.size(); ++i) {
        const QPointF &a = shape[i];
        const QPointF &b = shape[(i + 1) % shape.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(sum) / 2.0;
}

double shapeOverlap(const QPolygonF &a, const QPolygonF &b)
{
    if (a.size() < 3 || b.size() < 3)
        return 0;
    return shapeArea(a.intersected(b));
}

int ObjectStore::getNextAvailableId() const
{
    if (objects.isEmpty())
        return 0;
    int largest = objects.first().id;
    for (const CachedObject &object : objects)
        largest = std::max(largest, object.id);
    return largest + 1;
}

int ObjectStore::getOrAssignId(const QString &text)
{
    if (!text.isEmpty()) {
        const auto found = textIds.constFind(text);
        if (found != textIds.constEnd())
            return found.value();
    }
    const int id = getNextAvailableId();
    if (!text.isEmpty())
        textIds.insert(text, id);
    return id;
}

void capObjectCount(QVector<CachedObject> *objects)
{
    if (objects->size() <= kMaxObjects)
        return;
    QVector<int> order(objects->size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [objects](int a, int b) {
        return kindPriority((*objects)[a].type) > kindPriority((*objects)[b].type);
    });
    order.resize(kMaxObjects);
    std::sort(order.begin(), order.end());
    QVector<CachedObject> kept;
    kept.reserve(kMaxObjects);
    for (int index : order)
        kept.append((*objects)[index]);
    qWarning("[ZorMosaicObjects] %d objects found; kept the %d of highest priority", int(objects->size()),
             kMaxObjects);
    *objects = kept;
}

void removeTextRepeatingTypedObject(QVector<CachedObject> *objects)
{
    int i = 0;
    while (i < objects->size()) {
        bool removed = false;
        const CachedObject &current = (*objects)[i];
        if (current.type == Type::Text && !current.text.isEmpty()) {
            for (int j = 0; j < objects->size(); ++j) {
                const CachedObject &other = (*objects)[j];
                if (j != i && other.type >= 2 && current.text == other.text
                    && overlapsBoth(current.rect, other.rect, 0.9)) {
                    objects->remove(i);
                    removed = true;
                    break;
                }
            }
        }
        if (!removed)
            ++i;
    }
}

void removeNearIdenticalRects(QVector<CachedObject> *objects)
{
    int i = 0;
    while (i < objects->size()) {
        bool removedCurrent = false;
        for (int j = i + 1; j < objects->size(); ++j) {
            const CachedObject &a = (*objects)[i];
            const CachedObject &b = (*objects)[j];
            if (!overlapsBoth(a.rect, b.rect, 0.92))
                continue;
            const int pa = kindPriority(a.type);
            const int pb = kindPriority(b.type);
            if (pa > pb || (pa == pb && a.text.size() >= b.text.size())) {
                objects->remove(j);
            } else {
                objects->remove(i);
                removedCurrent = true;
            }
            break;
        }
        if (!removedCurrent)
            ++i;
    }
}

void removeShapesInsideLarger(QVector<CachedObject> *objects)
{
    int i = 0;
    while (i < objects->size()) {
        const QPolygonF shape = objectShape((*objects)[i]);
        const double areaI = shapeArea(shape);
        const int typeI = (*objects)[i].type;
        bool removed = false;
        for (int j = 0; j < objects->size(); ++j) {
            if (j == i)
                continue;
            const QPolygonF other = objectShape((*objects)[j]);
            const double areaJ = shapeArea(other);
            const double smaller = std::min(areaI, areaJ);
            if (smaller <= 0 || areaJ <= areaI)
                continue;
            const double overlap = shapeOverlap(shape, other);
            if (overlap > 0 && overlap > 0.95 * smaller
                && ((*objects)[j].type >= 2 || typeI == Type::Text || typeI == Type::Number)) {
                objects->remove(i);
                removed = true;
                break;
            }
        }
        if (!removed)
            ++i;
    }
}

void detectNicknames(QVector<CachedObject> *objects)
{
    for (int a = 0; a < objects->size(); ++a) {
        if ((*objects)[a].type != Type::Avatar)
            continue;
        const QRectF avatar = (*objects)[a].rect;
        for (int t = 0; t < objects->size(); ++t) {
            if ((*objects)[t].type != Type::Text || !isNicknameText(avatar, (*objects)[t].rect))
                continue;
            const int id = (*objects)[t].id;
            for (CachedObject &object : *objects) {
                if (object.id == id)
                    object.type = Type::Nickname;
            }
            break;
        }
    }
}

QVector<CachedObject> buildDetectedObjects(const QImage &image, const QJsonDocument &ocrResult,
                                           const QJsonDocument &qrCodeResult)
{
    const QVector<ZorMosaicObjDet::TextBlock> blocks = readTextBlocks(ocrResult);
    const CodeList codes = readCodes(qrCodeResult);
    ObjectStore store;

    if (!image.isNull()) {
        const cv::Mat matrix = toBgrMat(image);
        ZorMosaicObjDet::DetectParams params;
        params.image = &matrix;
        for (const ZorMosaicObjDet::TextBlock &block : blocks)
            params.shieldedRects.push_back(blockRect(block));
        for (const CodeQuad &quad : codes.quads) {
            const QRect r = codeRect(quad);
            params.shieldedRects.emplace_back(r.x(), r.y(), r.width(), r.height());
        }
        for (const ZorMosaicObjDet::Object &found : ZorMosaicObjDet::detect(params)) {
            if (isValidKind(found.type))
                store.objects.append(CachedObject{
                    QRectF(found.rect.x, found.rect.y, found.rect.width, found.rect.height), found.type, found.id, {}, {}});
        }
        std::stable_sort(store.objects.begin(), store.objects.end(),
                         [](const CachedObject &a, const CachedObject &b) { return a.id < b.id; });
    }

    for (const ZorMosaicObjDet::TextBlock &block : blocks) {
        QString text;
        for (const ZorMosaicObjDet::TextLine &line : block.textLines) {
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            text += line.text;
        }
        const QString normalized = normalizeText(text);
        const int id = store.getOrAssignId(normalized);
        store.objects.append(CachedObject{pointsBounds(block.box), Type::Text, id, normalized, block.box});
        for (const ZorMosaicObjDet::TextLine &line : block.textLines) {
            QList<StringObject> matches = findStringObjectsByRegex(line.text);
            findStringGeometry(&matches, line);
            for (const StringObject &match : matches) {
                if (match.geometry.size() < 4)
                    continue;
                const QString matchText = normalizeText(line.text.mid(match.start, match.end - match.start + 1));
                const int matchId = store.getOrAssignId(matchText);
                store.objects.append(CachedObject{pointsBounds(match.geometry), patternKind(match.type), matchId,
                                                  matchText, match.geometry});
            }
        }
    }

    for (int i = 0; i < codes.texts.size() && i < codes.quads.size(); ++i) {
        const CodeQuad &quad = codes.quads[i];
        const QString text = normalizeText(codes.texts[i]);
        const int id = store.getOrAssignId(text);
        store.objects.append(CachedObject{QRectF(codeRect(quad)), Type::QRCode, id, text,
                                          {quad[0], quad[1], quad[2], quad[3]}});
    }

    capObjectCount(&store.objects);
    removeTextRepeatingTypedObject(&store.objects);
    removeNearIdenticalRects(&store.objects);
    removeShapesInsideLarger(&store.objects);
    detectNicknames(&store.objects);
    return store.objects;
}

QVector<CachedObject> clipObjectsToArea(const QVector<CachedObject> &objects, const QRectF &area)
{
    QVector<CachedObject> kept;
    kept.reserve(objects.size());
    for (const CachedObject &object : objects) {
        if (!isValidKind(object.type) || !hasArea(object.rect) || !hasArea(area))
            continue;
        const QRectF clipped = object.rect.intersected(area);
        if (clipped.isEmpty())
            continue;
        CachedObject copy = object;
        copy.rect = clipped;
        kept.append(copy);
    }
    return kept;
}

QVector<QRectF> autoMosaicRects(const QVector<CachedObject> &objects, const QStringList &names)
{
    QVector<QRectF> rects;
    for (const CachedObject &object : objects) {
        const QString name = kindSelectionName(object.type);
        if (name.isEmpty())
            continue;
        if (names.isEmpty() || names.contains(name))
            rects.append(object.rect);
    }
    return rects;
}

} // namespace ZorMosaicObjects
