#include "zortranslateblock.h"

#include <QJsonArray>

namespace {

const QString kCornerKeys[4] = {QStringLiteral("pt0"), QStringLiteral("pt1"), QStringLiteral("pt2"),
                                QStringLiteral("pt3")};

void appendBlocks(const QJsonArray &array, QVector<TranslateBlock> *blocks)
{
    for (const QJsonValue &value : array)
        blocks->append(TranslateBlock::fromJson(value.toObject()));
}

} // namespace

QJsonObject TranslateBlock::toJson() const
{
    QJsonObject object;
    for (int i = 0; i < 4; ++i)
        object.insert(kCornerKeys[i], QStringLiteral("%1,%2").arg(points[i].x()).arg(points[i].y()));
    object.insert(QStringLiteral("text"), text);
    object.insert(QStringLiteral("srcText"), srcText);
    return object;
}

TranslateBlock TranslateBlock::fromJson(const QJsonObject &object)
{
    TranslateBlock block;
    std::array<QPoint, 4> points{};
    for (int i = 0; i < 4; ++i) {
        if (!object.contains(kCornerKeys[i]))
            return TranslateBlock();
        const QStringList parts = object.value(kCornerKeys[i]).toString().split(QLatin1Char(','));
        if (parts.size() != 2)
            return TranslateBlock();
        points[i] = QPoint(parts.at(0).toInt(), parts.at(1).toInt());
    }
    block.points = points;
    block.text = object.value(QStringLiteral("text")).toString();
    block.srcText = object.value(QStringLiteral("srcText")).toString();
    return block;
}

TranslateBlockList TranslateBlockList::fromJson(const QJsonDocument &document)
{
    TranslateBlockList list;
    if (document.isArray()) {
        appendBlocks(document.array(), &list.blocks);
    } else if (document.isObject()) {
        const QJsonObject object = document.object();
        list.lang = object.value(QStringLiteral("lang")).toString();
        list.isLogical = object.value(QStringLiteral("coordinateSpace")).toString() == QLatin1String("logical");
        appendBlocks(object.value(QStringLiteral("blocks")).toArray(), &list.blocks);
    }
    return list;
}

QJsonDocument TranslateBlockList::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("lang"), lang);
    if (isLogical)
        object.insert(QStringLiteral("coordinateSpace"), QStringLiteral("logical"));
    QJsonArray array;
    for (const TranslateBlock &block : blocks)
        array.append(block.toJson());
    object.insert(QStringLiteral("blocks"), array);
    return QJsonDocument(object);
}

void TranslateBlockList::scaleCoordinates(double factor)
{
    if (isLogical)
        return;
    if (!qFuzzyCompare(factor, 1.0)) {
        for (TranslateBlock &block : blocks) {
            for (QPoint &point : block.points)
                point = QPoint(qRound(point.x() * factor), qRound(point.y() * factor));
        }
    }
    isLogical = true;
}
