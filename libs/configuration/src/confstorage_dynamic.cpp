// Dynamic settings classes: members that owners and loads create and remove
// at run time, presets, and the removal markers that let a removal win over
// older copies of a member.

#include "confstorage.h"

#include "confstorage_p.h"

#include <QDebug>

const ConfStorage::DynamicConfClass *ConfStorage::findDynamicConfClass(const QString &key) const
{
    for (const DynamicConfClass &dynamicClass : mDynamicConfClasses) {
        if (key.startsWith(dynamicClass.prefix))
            return &dynamicClass;
    }
    return nullptr;
}

void ConfStorage::releaseBindings(const QStringList &keys, const QString &dynamicPrefix)
{
    for (auto it = mConfValues.begin(); it != mConfValues.end(); ++it) {
        const bool named = keys.contains(it.key()) || (!dynamicPrefix.isEmpty() && it.key().startsWith(dynamicPrefix));
        if (!named || !it->isPtr)
            continue;
        *it = it->detached();
        mConfMetas[it.key()].hook = nullptr;
        mReleasedKeys.insert(it.key());
    }
    if (dynamicPrefix.isEmpty())
        return;
    for (int i = mDynamicConfClasses.size() - 1; i >= 0; --i) {
        if (mDynamicConfClasses.at(i).prefix == dynamicPrefix)
            mDynamicConfClasses.removeAt(i);
    }
}

void ConfStorage::addDynamicConfClass(const DynamicConfClass &dynamicClass)
{
    mDynamicConfClasses.append(dynamicClass);
    const QStringList released(mReleasedKeys.cbegin(), mReleasedKeys.cend());
    for (const QString &key : released) {
        if (!key.startsWith(dynamicClass.prefix))
            continue;
        // The member comes back as a new owner's object with what it held.
        const QJsonValue value = mConfValues.value(key).toJson();
        const ConfMeta meta = mConfMetas.value(key);
        mReleasedKeys.remove(key);
        mConfValues.remove(key);
        mConfMetas.remove(key);
        createDynamicConf(key, value, nullptr);
        const auto created = mConfMetas.find(key);
        if (created != mConfMetas.end()) {
            created->time = meta.time;
            created->flags = meta.flags;
        }
    }
}

void ConfStorage::addDynamicConfPreset(const QString &key, const QJsonValue &value)
{
    if (mLocalFileLoaded) {
        qCritical("ConfStorage::addDynamicConfPreset() can't add preset after loadLocalConfFile()");
        return;
    }
    mDynamicConfPresets.insert(key, value);
}

void ConfStorage::createDynamicConf(const QString &key, const QJsonValue &value, const DynamicConfClass *dynamicClass)
{
    if (!dynamicClass)
        dynamicClass = findDynamicConfClass(key);
    if (!dynamicClass) {
        qCritical() << "ConfStorage::createDynamicConf() dynamicConfClass not found: " << keyForLog(key);
        return;
    }
    if (mConfValues.contains(key)) {
        qCritical() << "ConfStorage::createDynamicConf() key already exists: " << keyForLog(key);
        return;
    }
    mRemovedConfs.remove(key);
    const quint32 classFlags = dynamicClass->flags;   // create may append classes
    dynamicClass->create(key, &value);
    const auto meta = mConfMetas.find(key);
    if (meta == mConfMetas.end() || !mConfValues.contains(key)) {
        // The owner did not take it: an entry without a member would be
        // saved without a value.
        qWarning().noquote() << "[ConfStorage::createDynamicConf] member refused by its owner key=" + keyForLog(key);
        return;
    }
    meta->time = now();
    meta->flags |= classFlags;
    mChanged = true;
    ++mChangeCount;
}

void ConfStorage::removeDynamicConf(const QString &key)
{
    const DynamicConfClass *dynamicClass = findDynamicConfClass(key);
    if (!dynamicClass) {
        qCritical() << "ConfStorage::removeDynamicConf() dynamicConfClass not found: " << keyForLog(key);
        return;
    }
    if (!mConfValues.contains(key)) {
        qCritical() << "ConfStorage::removeDynamicConf() key not found: " << keyForLog(key);
        return;
    }
    dynamicClass->remove(key);
    mRemovedConfs.insert(key, now());
    mConfValues.remove(key);
    mConfMetas.remove(key);
    mChanged = true;
    ++mChangeCount;
}

void ConfStorage::restoreDynamicConf(const QString &prefix)
{
    const QStringList declared = mConfValues.keys();
    for (const QString &key : declared) {
        if (!key.startsWith(prefix))
            continue;
        if (mDynamicConfPresets.contains(key))
            setToDefault(key, true);
        else
            removeDynamicConf(key);
    }
    // Only this collection's presets come back: restoring actions must not
    // bring back a pin group the user deleted.
    const QStringList presets = mDynamicConfPresets.keys();
    for (const QString &key : presets) {
        if (key.startsWith(prefix) && !mConfValues.contains(key))
            createDynamicConf(key, mDynamicConfPresets.value(key), nullptr);
    }
    mChanged = true;
    ++mChangeCount;
}

void ConfStorage::loadPresetDynamicConf()
{
    const QStringList presets = mDynamicConfPresets.keys();
    for (const QString &key : presets) {
        if (mConfValues.contains(key) || mRemovedConfs.contains(key))
            continue;
        setToDefault(key, true);
        const auto meta = mConfMetas.find(key);
        if (meta != mConfMetas.end())
            meta->time = QDateTime();   // never changed: stays out of the file
    }
}

ConfStorage::LoadStep ConfStorage::planDynamicEntry(const QString &key, const QJsonObject &entry,
                                                    const DynamicConfClass *dynamicClass) const
{
    LoadStep step;
    step.key = key;
    step.entry = entry;
    step.dynamicClass = dynamicClass;
    if (!confEntryTimesValid(entry)) {
        step.kind = LoadStep::IgnoreBadTime;
        return step;
    }

    const bool removal = entry.contains(QLatin1String("d"));
    if (removal)
        step.time = QDateTime::fromSecsSinceEpoch(confEntrySeconds(entry.value(QLatin1String("d"))));
    else if (entry.contains(QLatin1String("t")))
        step.time = QDateTime::fromSecsSinceEpoch(confEntrySeconds(entry.value(QLatin1String("t"))));
    else
        step.time = now();

    QDateTime localTime;
    const bool declared = mConfValues.contains(key);
    if (declared)
        localTime = mConfMetas.value(key).time;
    else
        localTime = mRemovedConfs.value(key);
    if (localTime.isValid() && !(localTime < step.time)) {
        step.kind = LoadStep::MemberUpToDate;
        return step;
    }

    if (removal) {
        step.kind = LoadStep::RemoveMember;
    } else if (entry.contains(QLatin1String("v"))) {
        step.dropMarker = true;
        step.kind = declared ? LoadStep::Ignore : LoadStep::CreateMember;   // Ignore: the ordinary rule decides
        if (step.kind == LoadStep::CreateMember && !dynamicClassAccepts(dynamicClass, entry.value(QLatin1String("v")))) {
            step.kind = LoadStep::IgnoreRefused;
            step.dropMarker = false;
        }
    } else {
        step.kind = LoadStep::ResetMember;
    }
    return step;
}

bool ConfStorage::loadLoadDynamicConf(QString key, QJsonValue entry, const DynamicConfClass *dynamicClass)
{
    const LoadStep step = planDynamicEntry(key, entry.toObject(), dynamicClass);
    if (step.dropMarker)
        mRemovedConfs.remove(key);
    if (step.kind == LoadStep::Ignore)
        return false;
    runLoadStep(step);
    return true;
}
