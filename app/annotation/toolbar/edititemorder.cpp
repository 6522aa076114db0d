#include "edititemorder.h"

#include "confstorage.h"

#include <QStringList>

const QString EditItemOrderClass::kConfKey = QStringLiteral("Mark.EditItemOrder");

namespace {

const QString kValid = QStringLiteral("Vaild");
const QString kRecycle = QStringLiteral("Recycle");
const QString kColumnValue = QStringLiteral("value");
const QString kColumnList = QStringLiteral("list");

struct ToolUpgrade
{
    const char *anchor;
    QStringList newTools;
};

const QList<ToolUpgrade> &toolUpgrades()
{
    static const QList<ToolUpgrade> upgrades{{"Mosaic", {QStringLiteral("AutoMosaic")}}};
    return upgrades;
}

QJsonObject column(const QStringList &tools)
{
    return QJsonObject{{kColumnValue, tools.first()}, {kColumnList, QJsonArray::fromStringList(tools)}};
}

bool placed(const QJsonArray &valid, const QJsonArray &recycle, const QString &tool)
{
    for (const QJsonValue &name : recycle) {
        if (name.toString() == tool)
            return true;
    }
    for (const QJsonValue &col : valid) {
        if (col.toObject().value(kColumnList).toArray().contains(tool))
            return true;
    }
    return false;
}

// Inserts `missing` after the anchor's first place; false when it is absent.
bool insertAfterAnchor(QJsonArray *valid, const QString &anchor, const QStringList &missing)
{
    if (anchor.isEmpty())
        return false;
    for (int c = 0; c < valid->size(); ++c) {
        QJsonObject col = valid->at(c).toObject();
        QJsonArray list = col.value(kColumnList).toArray();
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).toString() != anchor)
                continue;
            for (int k = 0; k < missing.size(); ++k)
                list.insert(i + 1 + k, missing.at(k));
            col.insert(kColumnList, list);
            valid->replace(c, col);
            return true;
        }
    }
    return false;
}

} // namespace

QJsonObject EditItemOrderClass::defaultOrder()
{
    QJsonArray valid;
    const QList<QStringList> columns{
        {QStringLiteral("Geometry"), QStringLiteral("HighLight")},
        {QStringLiteral("Pencil"), QStringLiteral("Marker")},
        {QStringLiteral("Arrow"), QStringLiteral("BrokenLine"), QStringLiteral("Magnifier")},
        {QStringLiteral("Text"), QStringLiteral("Watermark")},
        {QStringLiteral("Serial")},
        {QStringLiteral("Mosaic"), QStringLiteral("AutoMosaic")},
        {QStringLiteral("Eraser")},
    };
    for (const QStringList &tools : columns)
        valid.append(column(tools));
    return QJsonObject{{kValid, valid}, {kRecycle, QJsonArray()}};
}

void EditItemOrderClass::initConf()
{
    ConfStorage *store = ConfStorage::instance();
    // A second declaration must not put back the default over a loaded value.
    if (store->mConfValues.contains(kConfKey))
        return;
    value = defaultOrder();
    store->addConf<QJsonObject>(kConfKey, &value);
}

QJsonObject EditItemOrderClass::current() const
{
    const ConfStorage *store = ConfStorage::instance();
    return store->mConfValues.contains(kConfKey) ? store->get<QJsonObject>(kConfKey) : value;
}

QJsonArray EditItemOrderClass::validOrderList()
{
    upgradeOnce();
    return current().value(kValid).toArray();
}

QJsonArray EditItemOrderClass::recycleList()
{
    upgradeOnce();
    return current().value(kRecycle).toArray();
}

void EditItemOrderClass::set(const QJsonArray &valid, const QJsonArray &recycle)
{
    ConfStorage::instance()->set<QJsonObject>(kConfKey, QJsonObject{{kValid, valid}, {kRecycle, recycle}});
}

void EditItemOrderClass::upgradeOnce()
{
    if (mUpgraded)
        return;
    // Set first: a failing upgrade is not tried again in this run.
    mUpgraded = true;
    const ConfStorage *store = ConfStorage::instance();
    if (!store->mConfValues.contains(kConfKey))
        return;
    const QJsonObject stored = store->get<QJsonObject>(kConfKey);
    QJsonArray valid = stored.value(kValid).toArray();
    const QJsonArray recycle = stored.value(kRecycle).toArray();
    bool changed = false;
    for (const ToolUpgrade &upgrade : toolUpgrades()) {
        QStringList missing;
        for (const QString &tool : upgrade.newTools) {
            if (!placed(valid, recycle, tool))
                missing.append(tool);
        }
        if (missing.isEmpty())
            continue;
        if (!insertAfterAnchor(&valid, QString::fromLatin1(upgrade.anchor), missing))
            valid.append(column(missing));
        changed = true;
    }
    if (changed)
        set(valid, recycle);
}

EditItemOrderClass &editItemOrder()
{
    static EditItemOrderClass order;
    return order;
}
