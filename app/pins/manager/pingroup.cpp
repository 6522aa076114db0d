#include "pingroup.h"

#include "confstorage.h"
#include "zorcolordesc.h"
#include "zorsettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

namespace {

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kColor = QStringLiteral("color");
const QString kIndex = QStringLiteral("index");

QString objectText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

PinGroup::PinGroup(const QJsonObject &object)
    : m_object(object)
{
    if (!object.contains(kId) || !object.contains(kName))
        qCritical().noquote() << "PinGroup::PinGroup: id or name is not exist: " << objectText(object);
}

PinGroup::PinGroup(const QString &name)
{
    m_object.insert(kId, QString::number(QDateTime::currentMSecsSinceEpoch(), 16));
    m_object.insert(kName, name);
}

QString PinGroup::id() const
{
    return m_object.value(kId).toString();
}

void PinGroup::setId(const QString &id)
{
    m_object.insert(kId, id);
}

QString PinGroup::name() const
{
    const QString stored = m_object.value(kName).toString();
    if (stored == QLatin1String(PinGroupManage::kDefaultName))
        return QCoreApplication::translate("QObject", PinGroupManage::kDefaultName);
    return stored;
}

void PinGroup::setName(const QString &name)
{
    m_object.insert(kName, name);
}

QColor PinGroup::color() const
{
    if (!m_object.contains(kColor))
        return QColor();
    // Text that is not hexadecimal reads as 0: a transparent colour.
    return QColor::fromRgba(m_object.value(kColor).toString().toUInt(nullptr, 16));
}

void PinGroup::setColor(const QColor &color)
{
    if (color.isValid())
        m_object.insert(kColor, QString::number(color.rgba(), 16));
    else
        m_object.remove(kColor);
}

int PinGroup::index() const
{
    return m_object.contains(kIndex) ? m_object.value(kIndex).toInt() : kNoIndex;
}

void PinGroup::setIndex(int index)
{
    m_object.insert(kIndex, index);
}

QString PinGroup::confKey() const
{
    return QString::fromLatin1(PinGroupManage::kPrefix) + id();
}

QString PinGroup::countText() const
{
    return QStringLiteral("%1/%2").arg(onScreenCount, 2).arg(totalCount, -2);
}

QString PinGroup::actionText() const
{
    return QStringLiteral("%1\t  %2").arg(name(), countText());
}

void PinGroup::setByObject(const QJsonObject &object)
{
    if (object.value(kId) != m_object.value(kId)) {
        qCritical().noquote() << "PinGroup::setByObject: id is not match: " << objectText(object);
        return;
    }
    m_object = object;
}

PinGroupManage::PinGroupManage()
{
    ConfStorage *store = ConfStorage::instance();
    ConfStorage::DynamicConfClass groups;
    groups.prefix = QString::fromLatin1(kPrefix);
    groups.create = [this](QString key, const QJsonValue *value) { onCreateByConfStore(key, value); };
    groups.remove = [this](QString key) { onRemoveByConfStore(key); };
    groups.flags = ConfStorage::LocalOnlyFlag;
    store->mDynamicConfClasses.append(groups);

    PinGroup preset(QString::fromLatin1(kDefaultName));
    preset.setId(QString::fromLatin1(kDefaultId));
    preset.setColor(QColor());
    preset.setIndex(0);
    if (!store->mLocalFileLoaded)
        store->addDynamicConfPreset(preset.confKey(), preset.object());

    const QString currentKey = QString::fromLatin1(kCurrentKey);
    store->addConf<QString>(currentKey, &m_currentId);
    m_declaredKeys.append(currentKey);
    store->setChangeHook(currentKey, [this](const QString &, const ConfValue *) { onCurrentGroupConfChange(); });
    store->mConfMetas[currentKey].flags |= ConfStorage::LocalOnlyFlag;
}

PinGroupManage::~PinGroupManage()
{
    // The store outlives the registry in tests that make several managers:
    // nothing may stay bound to this object's variables.
    if (ConfStorage *store = ConfStorage::mInstance) {
        const QString prefix = QString::fromLatin1(kPrefix);
        store->mDynamicConfClasses.erase(std::remove_if(store->mDynamicConfClasses.begin(),
                                                        store->mDynamicConfClasses.end(),
                                                        [&prefix](const ConfStorage::DynamicConfClass &c) {
                                                            return c.prefix == prefix;
                                                        }),
                                         store->mDynamicConfClasses.end());
        for (const QString &key : m_declaredKeys) {
            store->mConfValues.remove(key);
            store->mConfMetas.remove(key);
        }
    }
    qDeleteAll(m_groups);
}

void PinGroupManage::onCreateByConfStore(const QString &key, const QJsonValue *value)
{
    QJsonObject object;
    if (!value || !value->isObject())
        qCritical("PinGroupManage::onCreateByConfStore: jsonValue is not object");
    else
        object = value->toObject();
    if (!object.contains(kId)) {
        qCritical("PinGroupManage::onCreateByConfStore: id is not exist");
        return;
    }
    if (!object.contains(kName)) {
        qCritical("PinGroupManage::onCreateByConfStore: name is not exist");
        return;
    }
    auto *group = new PinGroup(object);
    if (!object.contains(kIndex))
        group->setIndex(m_groups.isEmpty() ? 0 : m_groups.last()->index() + 1);
    m_groups.append(group);
    sortGroups();

    ConfStorage *store = ConfStorage::instance();
    if (!store->mConfValues.contains(key)) {
        store->addConf<QJsonObject>(key, group->objectPtr());
        m_declaredKeys.append(key);
    }
    store->setChangeHook(key, [this](const QString &, const ConfValue *v) { onGroupConfChange(v); });
}

void PinGroupManage::onGroupConfChange(const ConfValue *value)
{
    if (!value)
        return;
    const QJsonObject object = value->get<QJsonObject>();
    if (!object.contains(kId))
        return;
    const QString id = object.value(kId).toString();
    PinGroup *group = getGroupByID(id);
    if (!group) {
        qCritical().noquote() << "PinGroupManage::onCreateByConfStore: group not found: " << id;
        return;
    }
    group->setByObject(object);
    if (group == m_current)
        publishColor();
}

void PinGroupManage::onRemoveByConfStore(const QString &key)
{
    const QString id = key.mid(key.lastIndexOf(QLatin1Char('.')) + 1);
    PinGroup *group = getGroupByID(id);
    if (!group)
        return;
    m_groups.removeOne(group);
    m_declaredKeys.removeAll(key);
    const bool wasCurrent = group == m_current;
    delete group;
    // An import or a sync can drop the current group's key: the registry
    // must not keep pointing at the deleted group.
    if (wasCurrent) {
        m_current = nullptr;
        m_currentId = QString::fromLatin1(kDefaultId);
        if (ConfStorage::instance()->mConfValues.contains(QString::fromLatin1(kCurrentKey)))
            ConfStorage::instance()->set<QString>(QString::fromLatin1(kCurrentKey), m_currentId);
        if (!m_current)
            setCurrentGroup(getGroupByID(m_currentId));
    }
    if (!removingByManager && groupRemovedElsewhere)
        groupRemovedElsewhere(id);
}

void PinGroupManage::onCurrentGroupConfChange()
{
    PinGroup *group = getGroupByID(m_currentId);
    if (!group)
        return;
    setCurrentGroup(group);
}

void PinGroupManage::afterConfLoad()
{
    if (m_current)
        return;
    m_current = getGroupByID(m_currentId);
    if (!m_current) {
        m_current = getGroupByID(QString::fromLatin1(kDefaultId));
        m_currentId = QString::fromLatin1(kDefaultId);
    }
}

void PinGroupManage::setGroupRange(const QStringList &ids)
{
    ConfStorage *store = ConfStorage::instance();
    const QList<PinGroup *> groups = m_groups;
    for (PinGroup *group : groups) {
        const int position = int(ids.indexOf(group->id()));
        const int index = position >= 0 ? position : int(groups.size());
        if (index == group->index())
            continue;
        group->setIndex(index);
        const QJsonObject object = group->object();
        store->set<QJsonObject>(group->confKey(), object);
    }
    sortGroups();
}

QList<QAction *> PinGroupManage::genActions(QObject *parent)
{
    if (refreshCounts)
        refreshCounts();
    QList<QAction *> actions;
    for (PinGroup *group : m_groups) {
        auto *action = new QAction(group->actionText(), parent);
        action->setProperty("PinGroupID", group->id());
        const bool current = group == m_current;
        if (group->color().isValid()) {
            action->setIcon(ColorDotMenuIcon(group->color(), current));
        } else if (current) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        actions.append(action);
    }
    return actions;
}

PinGroup *PinGroupManage::getGroupByName(const QString &name) const
{
    for (PinGroup *group : m_groups) {
        if (group->name() == name)
            return group;
    }
    return nullptr;
}

PinGroup *PinGroupManage::getGroupByID(const QString &id) const
{
    for (PinGroup *group : m_groups) {
        if (group->id() == id)
            return group;
    }
    return nullptr;
}

void PinGroupManage::refreshGroupColor()
{
    publishColor();
}

void PinGroupManage::setCurrentGroup(PinGroup *group)
{
    m_current = group;
    publishColor();
}

QColor PinGroupManage::currentPinColor()
{
    return gSet.accentColor;
}

void PinGroupManage::sortGroups()
{
    // Equal indices keep the order in which the groups came.
    std::stable_sort(m_groups.begin(), m_groups.end(),
                     [](const PinGroup *a, const PinGroup *b) { return a->index() < b->index(); });
}

void PinGroupManage::publishColor()
{
    gSet.accentColor = m_current && m_current->color().isValid() ? m_current->color() : gSet.appearanceThemeColor;
    if (colorPublished)
        colorPublished();
}
