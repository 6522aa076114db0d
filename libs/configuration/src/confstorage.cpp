#include "confstorage.h"

#include "confstorage_p.h"
#include "zorfilewriterthread.h"
#include "zorlogsanitizer.h"

#include <QDebug>

ConfSaveTimer::~ConfSaveTimer() = default;

ConfStorage *ConfStorage::mInstance = nullptr;

ConfStorage::ConfStorage()
    : mOwnerContext(std::make_unique<QObject>()),
      mOutcomesMutex(std::make_unique<std::mutex>()),
      mWriter(std::make_unique<ZorFileWriterThread>(QStringLiteral("ZorConfWriter")))
{
    ConfValue::registerPointerTypes();
    setSaveTimer(std::make_unique<ConfQtSaveTimer>());
    mRereadTimer = std::make_unique<ConfQtSaveTimer>();
    mRereadTimer->setTimeoutHandler([this] { rereadLocalConfFile(); });
}

ConfStorage::~ConfStorage()
{
    // What is waiting is written before the store goes.
    mWriter.reset();
}

ConfStorage *ConfStorage::instance()
{
    if (!mInstance)
        mInstance = new ConfStorage;
    return mInstance;
}

QDateTime ConfStorage::now() const { return mClock ? mClock() : QDateTime::currentDateTime(); }

void ConfStorage::setClock(Clock clock) { mClock = std::move(clock); }

void ConfStorage::setSaveTimer(std::unique_ptr<ConfSaveTimer> timer)
{
    mSaveTimer = std::move(timer);
    mSaveTimer->setTimeoutHandler([this] { saveInBackground(); });
}

void ConfStorage::declareConf(const QString &key, const ConfValue &boundValue)
{
    if (mReleasedKeys.remove(key)) {
        ConfValue bound = boundValue;
        bound.set(mConfValues.value(key));
        mConfValues.insert(key, bound);
        return;
    }
    if (mConfValues.contains(key))
        return;   // the first declaration keeps its variable
    mConfValues.insert(key, boundValue);

    ConfMeta meta;
    meta.defaultValue = boundValue.detached();
    const auto preset = mDynamicConfPresets.constFind(key);
    if (findDynamicConfClass(key) && preset == mDynamicConfPresets.cend())
        meta.flags &= ~DefaultFlag;
    if (preset != mDynamicConfPresets.cend()) {
        meta.defaultValue = ConfValue::unbound(preset->toObject());
        if (meta.defaultValue.equals(boundValue))
            meta.flags |= DefaultFlag;
        else
            meta.flags &= ~DefaultFlag;
    }
    mConfMetas.insert(key, meta);
}

namespace {

// The family a text or a font names; a null text for other kinds of value.
QString fontFamilyOf(const ConfValue &value)
{
    if (value.type == TypeQString)
        return value.get<QString>();
    if (value.type == TypeQFont)
        return value.get<QFont>().family();
    return QString();
}

void setFontFamily(ConfValue *value, const QString &family)
{
    if (value->type == TypeQString) {
        value->set<QString>(family);
    } else if (value->type == TypeQFont) {
        QFont font = value->get<QFont>();
        font.setFamily(family);
        value->set<QFont>(font);
    }
}

} // namespace

void ConfStorage::markFontFamilyDefault(const QString &key)
{
    const auto meta = mConfMetas.constFind(key);
    if (meta == mConfMetas.cend() || (meta->defaultValue.type != TypeQString && meta->defaultValue.type != TypeQFont)) {
        qWarning().noquote() << "[ConfStorage] not a font family setting: " + keyForLog(key);
        return;
    }
    if (!mFontFamilyKeys.contains(key))
        mFontFamilyKeys.append(key);
    if (mFamilyInstalled)
        settleFontFamily(key);
}

void ConfStorage::settleFontFamilies(const QString &family, FamilyInstalled installed)
{
    mSettledFontFamily = family;
    mFamilyInstalled = std::move(installed);
    for (const QString &key : qAsConst(mFontFamilyKeys))
        settleFontFamily(key);
}

// A value loaded or set keeps its family: only the default changes under it.
void ConfStorage::settleFontFamily(const QString &key)
{
    const auto meta = mConfMetas.find(key);
    if (meta == mConfMetas.end())
        return;
    const QString declared = fontFamilyOf(meta->defaultValue);
    if (!declared.isEmpty() && mFamilyInstalled(declared))
        return;
    setFontFamily(&meta->defaultValue, mSettledFontFamily);
    if (meta->flags & DefaultFlag)
        mConfValues[key].set(meta->defaultValue);
}

bool ConfStorage::isDefault(const QString &key) const
{
    const auto meta = mConfMetas.constFind(key);
    if (meta == mConfMetas.cend() || (meta->flags & DefaultFlag))
        return true;
    return meta->defaultValue.equals(mConfValues.value(key));
}

void ConfStorage::setChangeHook(const QString &key, ChangeHook hook)
{
    const auto meta = mConfMetas.find(key);
    if (meta != mConfMetas.end())
        meta->hook = std::move(hook);
}

void ConfStorage::valueWasSet(const QString &key)
{
    ConfMeta &meta = mConfMetas[key];
    meta.time = now();
    meta.flags &= ~DefaultFlag;
    callHook(key);
    mChanged = true;
    ++mChangeCount;
    saveToLocalConfFileLater();
}

void ConfStorage::callHook(const QString &key)
{
    const auto meta = mConfMetas.constFind(key);
    if (meta == mConfMetas.cend() || !meta->hook)
        return;
    // A hook that sets its own key would call itself without end.
    if (mHooksRunning.contains(key))
        return;
    const ChangeHook hook = meta->hook;   // the hook may replace itself or remove the key
    mHooksRunning.insert(key);
    hook(key, &mConfValues[key]);
    mHooksRunning.remove(key);
}

void ConfStorage::setToDefault(const QString &key, bool stampTime)
{
    mSaveTimer->start(kSaveDelayMs);
    const auto meta = mConfMetas.find(key);
    if (meta != mConfMetas.end()) {
        if (meta->flags & DefaultFlag)
            return;
        mConfValues[key].set(meta->defaultValue);
        if (stampTime)
            meta->time = now();
        meta->flags |= DefaultFlag;
        callHook(key);
        mChanged = true;
        ++mChangeCount;
        return;
    }
    const auto preset = mDynamicConfPresets.constFind(key);
    if (preset != mDynamicConfPresets.cend()) {
        createDynamicConf(key, *preset, nullptr);
        const auto created = mConfMetas.find(key);
        if (created != mConfMetas.end())
            created->flags |= DefaultFlag;
        mChanged = true;
        ++mChangeCount;
        return;
    }
    qCritical() << "ConfStorage::set key not found: " << keyForLog(key);
}

void ConfStorage::loadValueFromJson(QString key, QJsonValue value)
{
    const auto it = mConfValues.find(key);
    if (it == mConfValues.end())
        return;
    if (value.isNull() || value.isUndefined()) {
        qWarning().noquote() << "[ConfStorage::loadValueFromJson] null value ignored key=" + keyForLog(key);
        return;
    }
    if (!it->acceptsJson(value)) {
        qWarning().noquote() << "[ConfStorage::loadValueFromJson] value of the wrong type ignored key=" + keyForLog(key);
        return;
    }
    it->fromJson(value);
    ConfMeta &meta = mConfMetas[key];
    meta.time = now();
    meta.flags &= ~DefaultFlag;
    callHook(key);
    mChanged = true;
    ++mChangeCount;
}

QJsonValue ConfStorage::saveValueToJson(const QString &key) const
{
    const auto it = mConfValues.constFind(key);
    if (it == mConfValues.cend())
        return QJsonValue();
    return it->detached().toJson();
}

void ConfStorage::saveToLocalConfFileLater() { mSaveTimer->start(kSaveDelayMs); }

void ConfStorage::logKeyNotFoundOnGet(const QString &key) const
{
    qCritical() << "ConfStorage::get key not found: " << keyForLog(key);
}

void ConfStorage::logKeyNotFoundOnSet(const QString &key) const
{
    qWarning() << "ConfStorage::set key not found: " << keyForLog(key);
}

QString ConfStorage::keyForLog(const QString &key) const
{
    // Member keys carry user texts (action titles, group ids): only the prefix goes out in the clear.
    const DynamicConfClass *dynamicClass = findDynamicConfClass(key);
    if (!dynamicClass)
        return key;
    return dynamicClass->prefix + ZorLogSanitizer::SafeIdForLog(key.mid(dynamicClass->prefix.size()));
}
