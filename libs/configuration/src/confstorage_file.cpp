// The settings file and the store's other forms: loading with the
// change-time merge, the local, sync and export dumps, and saving.

#include "confstorage.h"

#include "confstorage_p.h"
#include "zorfilemodes.h"
#include "zorfilewriterthread.h"
#include "zorfileutils.h"
#include "zorlogsanitizer.h"
#include "zorsavefile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaObject>
#include <QObject>

#include <cerrno>
#include <cstring>

namespace {

const QLatin1String kTime("t");
const QLatin1String kValue("v");
const QLatin1String kRemoved("d");

qint64 secondsOf(const QDateTime &time) { return time.toSecsSinceEpoch(); }

// The settings hold the user's own service keys: the file is readable by its
// owner only, in a folder only the owner can enter, where the file system
// keeps modes. The replacement is written
// beside the file and renamed over it, so a crash or a full disk keeps the old file.
bool writeOwnerOnly(const QString &path, const QByteArray &bytes, QString *reason)
{
    const QString folder = QFileInfo(path).absolutePath();
    ZorSaveFile file(path);
    // No folder is made through a link either.
    if (!ZorPathFreeOfLinks(path, reason) || !QDir().mkpath(folder) || !ZorOpenSaveFile(file, reason)) {
        qCritical().noquote() << "can't open config file" << ZorLogSanitizer::SafePathForLog(path);
        if (reason->isEmpty())
            *reason = GetSaveFileErrorMessage(QFileDevice::OpenError, file.errorString());
        return false;
    }
    // A file system without modes (vfat) takes the file without them.
    ZorSetPathModeWhereHeld(folder, 0700);
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString cause = QString::fromLocal8Bit(::strerror(errno));
        qCritical().noquote() << "settings file not made owner-only" << ZorLogSanitizer::SafePathForLog(path) << cause;
        *reason = GetSaveFileErrorMessage(QFileDevice::UnspecifiedError, cause);
        return false;
    }
    file.write(bytes);
    if (!ZorCommitSaveFile(file, reason)) {
        qCritical().noquote() << "settings file write failed" << ZorLogSanitizer::SafePathForLog(path);
        return false;
    }
    return true;
}

} // namespace

ConfStorage::LoadStep ConfStorage::planSingleConf(const QString &name, const QJsonValue &entry, LoadConfType type) const
{
    LoadStep step;
    step.key = name;
    const int suffixAt = name.lastIndexOf(QLatin1Char('#'));
    if (suffixAt >= 0) {
        if (name.mid(suffixAt) != QLatin1String(kPlatformSuffix))
            return step;   // another platform's value
        step.key = name.left(suffixAt);
    }
    if (!entry.isObject())
        return step;
    step.entry = entry.toObject();
    if (step.entry.contains(kValue) && step.entry.value(kValue).isNull() && !step.entry.contains(kRemoved)) {
        step.kind = LoadStep::IgnoreNullValue;
        return step;
    }
    if (!confEntryTimesValid(step.entry)) {
        step.kind = LoadStep::IgnoreBadTime;
        return step;
    }
    const bool removal = step.entry.contains(kRemoved);
    // Stamped "now", such an entry would win and go back up as the newest.
    if (type == LoadSync && !removal && !step.entry.contains(kTime)) {
        step.kind = LoadStep::IgnoreNoTime;
        return step;
    }
    // A reset is never imported: the export leaves defaults out.
    if (type == LoadImport && !removal && !step.entry.contains(kValue)) {
        step.kind = LoadStep::IgnoreNoValue;
        return step;
    }

    step.dynamicClass = findDynamicConfClass(step.key);
    if (step.dynamicClass) {
        if (type != LoadLocal && (step.dynamicClass->flags & LocalOnlyFlag))
            return step;
        const LoadStep member = planDynamicEntry(step.key, step.entry, step.dynamicClass);
        if (member.kind != LoadStep::Ignore)
            return member;
        step.dropMarker = member.dropMarker;
    }

    const auto meta = mConfMetas.constFind(step.key);
    if (meta == mConfMetas.cend())
        return step;
    if (type != LoadLocal && (meta->flags & LocalOnlyFlag))
        return step;
    const bool hasTime = step.entry.contains(kTime);
    const qint64 entrySeconds = confEntrySeconds(step.entry.value(kTime));
    // A stored entry wins only when strictly newer; on a tie memory stays.
    if (meta->time.isValid() && hasTime && entrySeconds <= secondsOf(meta->time))
        return step;
    step.time = hasTime ? QDateTime::fromSecsSinceEpoch(entrySeconds) : now();
    step.kind = step.entry.contains(kValue) ? LoadStep::ApplyValue : LoadStep::ResetToDefault;
    // Applied, such a value would be lost at the next save.
    if (step.kind == LoadStep::ApplyValue && !mConfValues.value(step.key).acceptsJson(step.entry.value(kValue)))
        step.kind = LoadStep::IgnoreWrongType;
    // Taken, a record its owner refuses would replace the member now and be
    // dropped at the next start.
    if (step.kind == LoadStep::ApplyValue && !dynamicClassAccepts(step.dynamicClass, step.entry.value(kValue)))
        step.kind = LoadStep::IgnoreRefused;
    return step;
}

void ConfStorage::runLoadStep(const LoadStep &step)
{
    const QString &key = step.key;
    if (step.dropMarker)
        mRemovedConfs.remove(key);
    switch (step.kind) {
    case LoadStep::Ignore:
    case LoadStep::MemberUpToDate:
        return;
    case LoadStep::IgnoreNullValue:
        qWarning().noquote() << "[ConfStorage::loadSingleConf] null value ignored key=" + keyForLog(key);
        return;
    case LoadStep::IgnoreBadTime:
        qWarning().noquote() << "[ConfStorage::loadSingleConf] time out of range ignored key=" + keyForLog(key);
        return;
    case LoadStep::IgnoreWrongType:
        qWarning().noquote() << "[ConfStorage::loadSingleConf] value of the wrong type ignored key=" + keyForLog(key);
        return;
    case LoadStep::IgnoreRefused:
        qWarning().noquote() << "[ConfStorage::loadSingleConf] value its owner refuses ignored key=" + keyForLog(key);
        return;
    case LoadStep::IgnoreNoTime:
        qWarning().noquote() << "[ConfStorage::loadSingleConf] synced entry without a change time ignored key="
                + keyForLog(key);
        return;
    case LoadStep::IgnoreNoValue:
        qWarning().noquote() << "[ConfStorage::loadSingleConf] imported entry without a value ignored key="
                + keyForLog(key);
        return;
    case LoadStep::RemoveMember:
        if (mConfValues.contains(key))
            removeDynamicConf(key);
        mRemovedConfs.insert(key, step.time);
        return;
    case LoadStep::CreateMember: {
        createDynamicConf(key, step.entry.value(kValue), step.dynamicClass);
        const auto meta = mConfMetas.find(key);
        if (meta != mConfMetas.end())
            meta->time = step.time;
        return;
    }
    case LoadStep::ResetMember: {
        setToDefault(key, true);
        const auto meta = mConfMetas.find(key);
        if (meta != mConfMetas.end() && step.entry.contains(kTime))
            meta->time = step.time;
        return;
    }
    case LoadStep::ApplyValue: {
        ConfMeta &meta = mConfMetas[key];
        meta.time = step.time;
        mConfValues[key].fromJson(step.entry.value(kValue));
        meta.flags &= ~DefaultFlag;
        callHook(key);
        return;
    }
    case LoadStep::ResetToDefault:
        mConfMetas[key].time = step.time;
        setToDefault(key, false);
        return;
    }
}

int ConfStorage::memberChangeOf(const LoadStep &step) const
{
    if (!findDynamicConfClass(step.key))
        return MemberUnchanged;
    const bool declared = mConfValues.contains(step.key);
    switch (step.kind) {
    case LoadStep::CreateMember:
        return MemberAdded;
    case LoadStep::ResetMember:
        if (!declared)
            return mDynamicConfPresets.contains(step.key) ? MemberAdded : MemberUnchanged;
        return isDefault(step.key) ? MemberUnchanged : MemberChanged;
    case LoadStep::ResetToDefault:
        return isDefault(step.key) ? MemberUnchanged : MemberChanged;
    case LoadStep::ApplyValue: {
        const ConfValue current = mConfValues.value(step.key);
        ConfValue candidate = current.detached();
        candidate.fromJson(step.entry.value(kValue));
        return candidate.equals(current) ? MemberUnchanged : MemberChanged;
    }
    default:
        return MemberUnchanged;
    }
}

void ConfStorage::recordMemberChange(const LoadStep &step, int change)
{
    if (change == MemberAdded)
        mLastLoadChanges.added << step.key;
    else if (change == MemberChanged)
        mLastLoadChanges.changed << step.key;
}

void ConfStorage::loadSingleConf(QString name, const QJsonValue &entry, LoadConfType type)
{
    const LoadStep step = planSingleConf(name, entry, type);
    const int change = memberChangeOf(step);
    runLoadStep(step);
    recordMemberChange(step, change);
}

void ConfStorage::loadConf(const QJsonObject &object, LoadConfType type)
{
    mLastLoadChanges = MemberChanges();
    for (auto it = object.begin(); it != object.end(); ++it)
        loadSingleConf(it.key(), it.value(), type);
}

bool ConfStorage::parseConfText(const QString &json, QJsonObject *object)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (document.isNull() || !document.isObject())
        return false;
    *object = document.object();
    migrateBuiltInKeys(object);
    return true;
}

bool ConfStorage::loadConf(const QString &json, LoadConfType type)
{
    QJsonObject object;
    if (!parseConfText(json, &object)) {
        qCritical("ConfStorage::importConf() parse json failed");
        return false;
    }
    loadConf(object, type);
    mChanged = true;
    ++mChangeCount;
    return true;
}

ConfStorage::MemberChanges ConfStorage::previewMemberChanges(const QJsonObject &object, LoadConfType type,
                                                             const QString &prefix) const
{
    MemberChanges changes;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const LoadStep step = planSingleConf(it.key(), it.value(), type);
        if (!step.key.startsWith(prefix))
            continue;
        const int change = memberChangeOf(step);
        if (change == MemberAdded)
            changes.added << step.key;
        else if (change == MemberChanged)
            changes.changed << step.key;
    }
    return changes;
}

ConfStorage::MemberChanges ConfStorage::previewMemberChanges(const QString &json, LoadConfType type,
                                                             const QString &prefix) const
{
    QJsonObject object;
    if (!parseConfText(json, &object))
        return MemberChanges();
    return previewMemberChanges(object, type, prefix);
}

ConfStorage::MemberChanges ConfStorage::lastLoadMemberChanges(const QString &prefix) const
{
    MemberChanges changes;
    for (const QString &key : mLastLoadChanges.added) {
        if (key.startsWith(prefix))
            changes.added << key;
    }
    for (const QString &key : mLastLoadChanges.changed) {
        if (key.startsWith(prefix))
            changes.changed << key;
    }
    return changes;
}

QJsonObject ConfStorage::dumpConf(DumpConfType type) const
{
    QJsonObject result;
    for (auto it = mConfMetas.cbegin(); it != mConfMetas.cend(); ++it) {
        const ConfMeta &meta = it.value();
        if (!meta.time.isValid())
            continue;
        if (type != DumpLocal && (meta.flags & LocalOnlyFlag))
            continue;
        QJsonObject entry;
        if (type == DumpExport) {
            if (meta.flags & DefaultFlag)
                continue;
            entry.insert(kValue, saveValueToJson(it.key()));
        } else {
            const qint64 seconds = secondsOf(meta.time);
            if (seconds == 0)
                continue;
            entry.insert(kTime, seconds);
            if (!(meta.flags & DefaultFlag))
                entry.insert(kValue, saveValueToJson(it.key()));
        }
        result.insert((meta.flags & PlatformFlag) ? it.key() + QLatin1String(kPlatformSuffix) : it.key(), entry);
    }
    if (type == DumpExport)
        return result;
    for (auto it = mRemovedConfs.cbegin(); it != mRemovedConfs.cend(); ++it) {
        const DynamicConfClass *dynamicClass = findDynamicConfClass(it.key());
        if (!dynamicClass)
            qCritical() << "dumpConf findDynamicConfClass error : " << keyForLog(it.key());
        // A removal of a member that stays on this computer is no news for the account either.
        if (type != DumpLocal && dynamicClass && (dynamicClass->flags & LocalOnlyFlag))
            continue;
        const bool platform = dynamicClass && (dynamicClass->flags & PlatformFlag);
        result.insert(platform ? it.key() + QLatin1String(kPlatformSuffix) : it.key(), QJsonObject{{kRemoved, secondsOf(it.value())}});
    }
    return result;
}

void ConfStorage::migrateBuiltInKeys(QJsonObject *object)
{
    const QString saveAndCopy = QStringLiteral("Save.SaveAndCopy");
    const QString afterSaveActions = QStringLiteral("Save.AfterSaveActions");
    if (object->contains(saveAndCopy) && !object->contains(afterSaveActions)) {
        QJsonObject entry = object->value(saveAndCopy).toObject();
        entry.insert(kValue, 1);
        object->insert(afterSaveActions, entry);
        object->remove(saveAndCopy);
    }
    const QString pinAutoText = QStringLiteral("Pin.Image.PinAutoText");
    if (object->contains(pinAutoText)) {
        const QJsonObject old = object->value(pinAutoText).toObject();
        if (old.contains(kValue)) {
            QJsonObject entry{{kValue, old.value(kValue).toBool()}};
            if (old.contains(kTime))
                entry.insert(kTime, old.value(kTime));
            object->insert(QStringLiteral("Pin.defalutTextSelectable"), entry);
        }
        object->remove(pinAutoText);
    }
}

void ConfStorage::setConfigPreprocessingFunc(std::function<void(QJsonObject *)> func)
{
    mPreprocessingFunc = std::move(func);
}

void ConfStorage::loadLocalConfFile()
{
    if (mLocalSaveFile.isEmpty()) {
        qCritical("ConfStorage::loadLocalConfFile() mLocalSaveFile.isEmpty()");
        return;
    }
    readLocalConfFile();
    loadPresetDynamicConf();
    mChanged = false;
    mLocalFileLoaded = true;
    if (!mFileNotReadYet)
        return;
    mRereadTimer->start(kRereadIntervalMs);
    if (!mReadFailureReported && mReadFailedHandler) {
        mReadFailureReported = true;
        mReadFailedHandler(mLocalSaveFile, mReadFailure);
    }
}

void ConfStorage::waitForUnreadSource(SourceReader read, const QString &cause)
{
    mUnreadSource = std::move(read);
    mReadFailure = cause;
    mRereadTimer->start(kRereadIntervalMs);
    if (!mReadFailureReported && mReadFailedHandler) {
        mReadFailureReported = true;
        mReadFailedHandler(mLocalSaveFile, cause);
    }
}

bool ConfStorage::readUnreadSource()
{
    if (!mUnreadSource)
        return true;
    QString cause;
    if (!mUnreadSource(&cause)) {
        mReadFailure = cause;
        return false;
    }
    mUnreadSource = nullptr;
    mChanged = true;
    qInfo() << "[ConfStorage::loadLocalConfFile] the older settings file reads again; its values are taken up";
    return true;
}

void ConfStorage::rereadLocalConfFile()
{
    if (mUnreadSource) {
        if (!readUnreadSource()) {
            mRereadTimer->start(kRereadIntervalMs);
            return;
        }
        saveToLocalConfFileLater();
        if (mReadBackHandler)
            mReadBackHandler(mLocalSaveFile);
        return;
    }
    if (!mFileNotReadYet)
        return;
    if (!readLocalConfFile()) {
        mRereadTimer->start(kRereadIntervalMs);
        return;
    }
    qInfo().noquote() << "[ConfStorage::loadLocalConfFile] the settings file reads again; its values are taken up file="
                             + ZorLogSanitizer::SafePathForLog(mLocalSaveFile);
    // What this run changed meanwhile is laid over the file's values.
    if (mChanged)
        saveToLocalConfFileLater();
    if (mReadBackHandler)
        mReadBackHandler(mLocalSaveFile);
}

bool ConfStorage::readLocalConfFile()
{
    QByteArray bytes;
    QString why;
    const ZorFileRead read = readWholeFile(mLocalSaveFile, &bytes, &why);
    // A file that could not be read is not damaged: it is left as it is and
    // read again before a save would replace it.
    mFileNotReadYet = read == ZorFileRead::Unreadable;
    if (mFileNotReadYet) {
        mReadFailure = why;
        qWarning().noquote() << "[ConfStorage::loadLocalConfFile] the settings file could not be read; kept, and read "
                                "again before it is saved: "
                                    + why
                             << "file=" + ZorLogSanitizer::SafePathForLog(mLocalSaveFile);
        return false;
    }
    if (read == ZorFileRead::Missing)
        return true;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) {
        moveBrokenFileAside(QStringLiteral("not_a_json_object"));
        return true;
    }
    QJsonObject object = document.object();
    migrateBuiltInKeys(&object);
    if (mPreprocessingFunc)
        mPreprocessingFunc(&object);
    // Values changed in this run are newer than the file's and stay.
    loadConf(object, LoadLocal);
    return true;
}

void ConfStorage::moveBrokenFileAside(const QString &reason)
{
    // The next save would replace the file: keep what the user had for inspection or repair.
    const QString target = moveFileAsideAsBroken(mLocalSaveFile, now());
    if (!target.isEmpty()) {
        qWarning().noquote() << "[ConfStorage::loadLocalConfFile] settings file not loaded, moved aside reason=" + reason
                                    << "file=" + ZorLogSanitizer::SafePathForLog(mLocalSaveFile)
                                    << "backup=" + ZorLogSanitizer::SafePathForLog(target);
    } else {
        qCritical().noquote() << "[ConfStorage::loadLocalConfFile] settings file not loaded and not moved aside reason=" + reason
                                     << "file=" + ZorLogSanitizer::SafePathForLog(mLocalSaveFile);
        mUnreadableFileKept = true;
    }
}

bool ConfStorage::saveToLocalConfFile()
{
    return save(SaveRoad::Now);
}

void ConfStorage::saveInBackground()
{
    save(SaveRoad::Background);
}

bool ConfStorage::save(SaveRoad road)
{
    if (mLocalSaveFile.isEmpty()) {
        qCritical("ConfStorage::saveToLocalConfFile() mLocalSaveFile.isEmpty()");
        return false;
    }
    // A save now also stands for one the writer has not finished; asked
    // before the outcomes are taken in, so a save that ended meanwhile has
    // told its outcome.
    const bool writing = mWriter->busy(mLocalSaveFile);
    takeInBackgroundOutcomes();
    if (!mChanged && (road == SaveRoad::Background || !writing))
        return true;
    // What the file holds is merged first; nothing is written over a file
    // that could not be read.
    const bool unread = (mFileNotReadYet && !readLocalConfFile()) || !readUnreadSource();
    const QByteArray bytes = QJsonDocument(dumpConf(DumpLocal)).toJson(QJsonDocument::Compact);
    // The user's damaged file may still be wanted: it is never saved over.
    if (mUnreadableFileKept || unread) {
        QString reason = QStringLiteral("the settings file could not be read nor moved aside");
        if (unread)
            reason = QStringLiteral("the settings file can't be read now (%1); it is left as it is and the save is "
                                    "tried again")
                         .arg(mReadFailure);
        saveFailed(reason, mUnreadableFileKept);
        if (unread)
            saveToLocalConfFileLater();
        return false;
    }
    const QString path = mLocalSaveFile;
    if (road == SaveRoad::Background) {
        // Pending again if the write fails.
        mChanged = false;
        mWriter->post(path, [this, path, bytes] {
            BackgroundOutcome outcome;
            outcome.written = writeOwnerOnly(path, bytes, &outcome.reason);
            {
                std::lock_guard<std::mutex> lock(*mOutcomesMutex);
                mOutcomes.append(outcome);
            }
            QMetaObject::invokeMethod(mOwnerContext.get(), [this] { takeInBackgroundOutcomes(); },
                                      Qt::QueuedConnection);
        });
        return true;
    }
    QString reason;
    bool written = false;
    mWriter->runNow(path, [&] { written = writeOwnerOnly(path, bytes, &reason); });
    if (!written) {
        mChanged = true;
        saveFailed(reason, false);
        return false;
    }
    mChanged = false;
    return true;
}

void ConfStorage::saveFailed(const QString &reason, bool kept)
{
    qCritical().noquote() << (kept ? "ConfStorage::saveToLocalConfFile() kept the unreadable file: "
                                   : "ConfStorage::saveToLocalConfFile() open file failed: ")
                                 + ZorLogSanitizer::SafePathForLog(mLocalSaveFile);
    if (!mSaveFailureReported && mSaveFailedHandler) {
        mSaveFailureReported = true;
        mSaveFailedHandler(mLocalSaveFile, reason);
    }
}

void ConfStorage::takeInBackgroundOutcomes()
{
    QList<BackgroundOutcome> outcomes;
    {
        std::lock_guard<std::mutex> lock(*mOutcomesMutex);
        outcomes.swap(mOutcomes);
    }
    for (const BackgroundOutcome &outcome : outcomes) {
        if (outcome.written)
            continue;
        mChanged = true;
        saveFailed(outcome.reason, false);
    }
}

bool ConfStorage::waitUntilSaved(int ms)
{
    const bool idle = mWriter->waitUntilIdle(ms);
    takeInBackgroundOutcomes();
    return idle;
}

QDateTime ConfStorage::calcLastConfTime() const
{
    QDateTime latest;
    for (const ConfMeta &meta : mConfMetas) {
        if (meta.time.isValid() && !(meta.flags & LocalOnlyFlag) && (!latest.isValid() || meta.time > latest))
            latest = meta.time;
    }
    for (const QDateTime &removed : mRemovedConfs) {
        if (!latest.isValid() || removed > latest)
            latest = removed;
    }
    return latest;
}
