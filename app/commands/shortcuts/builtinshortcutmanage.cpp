#include "builtinshortcutmanage.h"

#include "zorsettings.h"

#include "confstorage.h"
#include "zorbelscript.h"
#include "zorfileutils.h"
#include "zorlogsanitizer.h"
#include "zw2shortcutinput.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMetaObject>

namespace {

BuiltInShortcutManage *gManage = nullptr;

int firstKey(const QKeySequence &key)
{
    return key.isEmpty() ? 0 : key[0];
}

QKeySequence toMainKeyboard(const QKeySequence &key)
{
    int combination = firstKey(key);
    if (!(combination & Qt::KeypadModifier))
        return key;
    combination &= ~int(Qt::KeypadModifier);
    const int modifiers = combination & int(Qt::KeyboardModifierMask);
    int code = combination & ~int(Qt::KeyboardModifierMask);
    if (code == Qt::Key_Plus)
        code = Qt::Key_Equal;
    else if (code == Qt::Key_Enter)
        code = Qt::Key_Return;
    return QKeySequence(code | modifiers);
}

QKeySequence toKeypad(const QKeySequence &key)
{
    const int combination = firstKey(key);
    const int modifiers = combination & int(Qt::KeyboardModifierMask);
    int code = combination & ~int(Qt::KeyboardModifierMask);
    if (code == Qt::Key_Equal)
        code = Qt::Key_Plus;
    else if (code == Qt::Key_Return)
        code = Qt::Key_Enter;
    return QKeySequence(code | modifiers | int(Qt::KeypadModifier));
}

QString pinTypeOf(QObject *pin)
{
    QString type;
    if (pin)
        QMetaObject::invokeMethod(pin, "pinType", Qt::DirectConnection, Q_RETURN_ARG(QString, type));
    return type;
}

bool callBool(QObject *target, const char *method)
{
    bool result = false;
    QMetaObject::invokeMethod(target, method, Qt::DirectConnection, Q_RETURN_ARG(bool, result));
    return result;
}

bool callBool(QObject *target, const char *method, int id)
{
    bool result = false;
    QMetaObject::invokeMethod(target, method, Qt::DirectConnection, Q_RETURN_ARG(bool, result), Q_ARG(int, id));
    return result;
}

void logScriptError(const BuiltInShortcutItem *item, const char *where, const ZorScriptResult &result, const QString &script,
                    bool withScript)
{
    qCritical() << "build-in Shortcut" << item->name << where << result.toString();
    if (withScript)
        qCritical() << "Script:" << ZorLogSanitizer::SafeTextForLog(script);
}

} // namespace

QString BuiltInShortcutItem::getConfName() const
{
    if (className.isEmpty())
        return QStringLiteral("BIShortcut.zorbel.%1").arg(id);
    return QStringLiteral("BIShortcut.%1.%2").arg(className).arg(id);
}

void BuiltInShortcutItem::setShortcut(const QKeySequence &key)
{
    ConfStorage::instance()->set(getConfName(), key);
}

bool BuiltInShortcutItem::hasModifier() const
{
    const QString key = getConfName();
    return ConfStorage::instance()->mConfValues.contains(key) && !ConfStorage::instance()->isDefault(key);
}

void autoSetIsPress(BuiltInShortcutItem *item)
{
    static const int releaseKeys[] = {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_Space,
                                      Qt::Key_Escape};
    bool release = false;
    for (int key : releaseKeys)
        release = release || item->shortcut == QKeySequence(key);
    if (release)
        item->flags &= ~BuiltInShortcutItem::IsPress;
    else
        item->flags |= BuiltInShortcutItem::IsPress;
}

BuiltInShortcutManage *BuiltInShortcutManage::instance()
{
    if (!gManage)
        gManage = new BuiltInShortcutManage;
    return gManage;
}

void BuiltInShortcutManage::release()
{
    delete gManage;
    gManage = nullptr;
}

BuiltInShortcutManage::~BuiltInShortcutManage() = default;

BuiltInShortcutManage::BuiltInShortcutManage()
{
    initShotAndPinShortcut();
    initScreenShotShortcut();
    initPinWindowShortcut();
    initLongShotShortcut();
    initPinClassShortcuts();
}

BuiltInShortcutItem *BuiltInShortcutManage::createNewItem(int id, const QKeySequence &defaultKey, const QString &name,
                                                          const QString &className)
{
    auto item = std::make_unique<BuiltInShortcutItem>();
    item->shortcut = defaultKey;
    item->id = id;
    item->name = name;
    item->className = className;
    BuiltInShortcutItem *created = item.get();
    mItemList.push_back(std::move(item));
    ConfStorage *store = ConfStorage::instance();
    const QString key = created->getConfName();
    if (!store->mConfValues.contains(key)) {
        store->addConf(key, &created->shortcut);
        store->mConfMetas[key].flags |= ConfStorage::PlatformFlag;
    }
    return created;
}

void BuiltInShortcutManage::add(BuiltInShortcutItem *item)
{
    autoSetIsPress(item);
    if (item->id == -1) {
        qCritical() << "BuiltInShortcutManage::add id not set" << item->name;
        return;
    }
    QVector<BuiltInShortcutItem *> *list = &mShortcutList;
    if (!item->className.isEmpty()) {
        if (!mPinClassShortcutListMap.contains(item->className))
            mPinClassList.append(item->className);
        list = &mPinClassShortcutListMap[item->className];
    }
    for (const BuiltInShortcutItem *other : qAsConst(*list)) {
        if (other->id == item->id) {
            qCritical().noquote() << "BuiltInShortcutManage::add id conflict" << other->name + ", " + item->name;
            break;
        }
    }
    list->append(item);
}

void BuiltInShortcutManage::addShotAndPinItem(int id, const char *name, const QKeySequence &defaultKey)
{
    const ZorbelScriptPreset *shot = ZorbelScript::findPreset(name, ZorbelScript::ShotViewPresetList);
    if (!shot) {
        qWarning() << "addShotAndPinItem shotPresetItem not found" << name;
        return;
    }
    const ZorbelScriptPreset *pin = ZorbelScript::findPreset(name, ZorbelScript::PinPresetList);
    if (!pin) {
        qWarning() << "addShotAndPinItem pinPresetItem not found" << name;
        return;
    }
    BuiltInShortcutItem *item = createNewItem(id, defaultKey, QString::fromUtf8(shot->name));
    item->scripts.insert(QLatin1String(kScreenShot), QString::fromUtf8(shot->script));
    item->scripts.insert(QLatin1String(kPinWindow), QString::fromUtf8(pin->script));
    add(item);
}

void BuiltInShortcutManage::addShotItem(int id, const char *name, const QKeySequence &defaultKey,
                                        bool rejectAutoRepeat)
{
    const ZorbelScriptPreset *preset = ZorbelScript::findPreset(name, ZorbelScript::ShotViewPresetList);
    if (!preset) {
        qWarning() << "addShotItem presetName not found" << name;
        return;
    }
    BuiltInShortcutItem *item = createNewItem(id, defaultKey, QString::fromUtf8(preset->name));
    item->scripts.insert(QLatin1String(kScreenShot), QString::fromUtf8(preset->script));
    if (rejectAutoRepeat)
        item->flags |= BuiltInShortcutItem::RejectAutoRepeat;
    add(item);
}

void BuiltInShortcutManage::addLongShotItem(int id, const char *name, const QKeySequence &defaultKey)
{
    const ZorbelScriptPreset *preset = ZorbelScript::findPreset(name, ZorbelScript::LongShotPresetList);
    if (!preset) {
        qWarning() << "[BuiltInShortcutManage::addLongShotItem] presetName not found:" << name;
        return;
    }
    BuiltInShortcutItem *item = createNewItem(id, defaultKey, QString::fromUtf8(preset->name));
    item->scripts.insert(QLatin1String(kLongShot), QString::fromUtf8(preset->script));
    add(item);
}

void BuiltInShortcutManage::addPinItem(int id, const char *name, const QKeySequence &defaultKey)
{
    const ZorbelScriptPreset *preset = ZorbelScript::findPreset(name, ZorbelScript::PinPresetList);
    if (!preset) {
        qWarning() << "[BuiltInShortcutManage::addPinItem] presetName not found:" << name;
        return;
    }
    BuiltInShortcutItem *item = createNewItem(id, defaultKey, QString::fromUtf8(preset->name));
    item->scripts.insert(QLatin1String(kPinWindow), QString::fromUtf8(preset->script));
    add(item);
}

void BuiltInShortcutManage::addClsPinItem(const QString &className, int id, const QKeySequence &defaultKey,
                                          const char *name, const char *script)
{
    BuiltInShortcutItem *item = createNewItem(id, defaultKey, QString::fromUtf8(name), className);
    item->scripts.insert(QLatin1String(kPinWindow), QString::fromUtf8(script));
    add(item);
}

BuiltInShortcutItem *BuiltInShortcutManage::getShortcutById(int id, const QString &className) const
{
    const QVector<BuiltInShortcutItem *> list =
        className.isEmpty() ? mShortcutList : mPinClassShortcutListMap.value(className);
    for (BuiltInShortcutItem *item : list) {
        if (item->id == id)
            return item;
    }
    return nullptr;
}

QKeySequence BuiltInShortcutManage::getKeySequenceById(int id, const QString &className) const
{
    const BuiltInShortcutItem *item = getShortcutById(id, className);
    return item ? item->shortcut : QKeySequence();
}

QString BuiltInShortcutManage::getShortcutStringById(int id, const QString &className) const
{
    const BuiltInShortcutItem *item = getShortcutById(id, className);
    return item ? ZorWidget2::ShortcutInput::QKeySeqToStr(item->shortcut) : QString();
}

BuiltInShortcutItem *BuiltInShortcutManage::findCommon(const QString &context, const QKeySequence &key,
                                                       bool isPress) const
{
    for (BuiltInShortcutItem *item : mShortcutList) {
        if (item->isPress() == isPress && item->shortcut == key && item->scripts.contains(context))
            return item;
    }
    return nullptr;
}

BuiltInShortcutItem *BuiltInShortcutManage::findShortcutItem(const QString &context, const QKeySequence &key,
                                                             bool isPress) const
{
    if (key.isEmpty())
        return nullptr;
    const QKeySequence searched = gSet.builtInShortcutMixingKeypadMainKeyboard ? toMainKeyboard(key) : key;
    if (BuiltInShortcutItem *item = findCommon(context, searched, isPress))
        return item;
    if (gSet.builtInShortcutMixingKeypadMainKeyboard && !(firstKey(searched) & Qt::KeypadModifier))
        return findCommon(context, toKeypad(searched), isPress);
    return nullptr;
}

BuiltInShortcutItem *BuiltInShortcutManage::findPinOnce(const QString &pinType, const QKeySequence &key,
                                                        bool isPress) const
{
    const auto classList = mPinClassShortcutListMap.constFind(pinType);
    if (classList != mPinClassShortcutListMap.cend()) {
        for (BuiltInShortcutItem *item : *classList) {
            if (item->shortcut == key && item->isPress() == isPress)
                return item;
        }
    }
    return findCommon(QLatin1String(kPinWindow), key, isPress);
}

BuiltInShortcutItem *BuiltInShortcutManage::findPinShortcutItem(QObject *pin, const QKeySequence &key,
                                                                bool isPress) const
{
    if (key.isEmpty() || !pin)
        return nullptr;
    const QString pinType = pinTypeOf(pin);
    const QKeySequence searched = gSet.builtInShortcutMixingKeypadMainKeyboard ? toMainKeyboard(key) : key;
    if (BuiltInShortcutItem *item = findPinOnce(pinType, searched, isPress))
        return item;
    if (gSet.builtInShortcutMixingKeypadMainKeyboard && !(firstKey(searched) & Qt::KeypadModifier))
        return findPinOnce(pinType, toKeypad(searched), isPress);
    return nullptr;
}

QKeySequence BuiltInShortcutManage::keyInPinContext(int id, const QString &className, QObject *pin) const
{
    BuiltInShortcutItem *item = getShortcutById(id, className);
    if (!item || item->shortcut.isEmpty())
        return QKeySequence();
    return findPinShortcutItem(pin, item->shortcut, item->isPress()) == item ? item->shortcut : QKeySequence();
}

QVector<QPair<QString, BuiltInShortcutItem *>> BuiltInShortcutManage::getShortcutByKey(
    const QKeySequence &key, const QStringList &contexts, const QString &className) const
{
    QVector<QPair<QString, QVector<BuiltInShortcutItem *>>> groups{{QString(), mShortcutList}};
    for (auto it = mPinClassShortcutListMap.cbegin(); it != mPinClassShortcutListMap.cend(); ++it)
        groups.append({it.key(), it.value()});
    auto normalised = [this](const QKeySequence &sequence) {
        const QKeySequence first(firstKey(sequence));
        return gSet.builtInShortcutMixingKeypadMainKeyboard ? toMainKeyboard(first) : first;
    };
    const QKeySequence wanted = normalised(key);
    QVector<QPair<QString, BuiltInShortcutItem *>> hits;
    for (const auto &group : qAsConst(groups)) {
        for (BuiltInShortcutItem *item : group.second) {
            if (normalised(item->shortcut) != wanted)
                continue;
            if (!className.isEmpty() && !item->className.isEmpty() && item->className != className)
                continue;
            for (const QString &context : contexts) {
                if (item->scripts.contains(context)) {
                    hits.append({group.first, item});
                    break;
                }
            }
        }
    }
    return hits;
}

namespace {

QVector<BuiltInShortcutItem *> onlyContext(const QVector<BuiltInShortcutItem *> &items, const char *context)
{
    QVector<BuiltInShortcutItem *> result;
    for (BuiltInShortcutItem *item : items) {
        if (item->scripts.size() == 1 && item->scripts.contains(QLatin1String(context)))
            result.append(item);
    }
    return result;
}

} // namespace

QVector<BuiltInShortcutItem *> BuiltInShortcutManage::shortcutShotAndPinList() const
{
    QVector<BuiltInShortcutItem *> result;
    for (BuiltInShortcutItem *item : mShortcutList) {
        if (item->scripts.contains(QLatin1String(kScreenShot)) && item->scripts.contains(QLatin1String(kPinWindow)))
            result.append(item);
    }
    return result;
}

QVector<BuiltInShortcutItem *> BuiltInShortcutManage::shortcutShotList() const
{
    return onlyContext(mShortcutList, kScreenShot);
}

QVector<BuiltInShortcutItem *> BuiltInShortcutManage::shortcutLongShotList() const
{
    return onlyContext(mShortcutList, kLongShot);
}

QVector<BuiltInShortcutItem *> BuiltInShortcutManage::shortcutPinList() const
{
    return onlyContext(mShortcutList, kPinWindow);
}

QVector<BuiltInShortcutItem *> BuiltInShortcutManage::shortcutClsPinList(const QString &className) const
{
    return mPinClassShortcutListMap.value(className);
}

bool BuiltInShortcutManage::execScreenShot(const QKeySequence &key, QObject *view, bool isPress)
{
    BuiltInShortcutItem *item = findShortcutItem(QLatin1String(kScreenShot), key, isPress);
    if (!item)
        return false;
    // "Show Auxiliary Lines" set to "Do not show" swallows the key.
    if (item->id == 9 && gSet.screenshotShowAuxiliaryTiming == 0)
        return true;
    if (item->id == 10 && isPress && view && callBool(view, "copyScreenColorAndApplyToMark"))
        return true;
    const QString script = item->scripts.value(QLatin1String(kScreenShot));
    const ZorScriptResult result = ZorbelScript::instance()->runScriptWithShotView(view, script);
    if (result.isError()) {
        logScriptError(item, "onScreenShotShortCut error", result, script, true);
        return false;
    }
    return true;
}

bool BuiltInShortcutManage::execLongShot(const QKeySequence &key, QObject *widget, bool isPress)
{
    BuiltInShortcutItem *item = findShortcutItem(QLatin1String(kLongShot), key, isPress);
    if (!item) {
        BuiltInShortcutItem *shared = findShortcutItem(QLatin1String(kScreenShot), key, isPress);
        if (!widget || !shared || !callBool(widget, "canExecSharedShortcut", shared->id))
            return false;
        if (!callBool(widget, "activateForShortcut"))
            return true;
        return callBool(widget, "execSharedShortcut", shared->id);
    }
    if (widget && !callBool(widget, "activateForShortcut"))
        return true;
    const QString script = item->scripts.value(QLatin1String(kLongShot));
    const ZorScriptResult result = ZorbelScript::instance()->runScriptWithLongShot(widget, script);
    if (result.isError()) {
        logScriptError(item, "onLongShotShortCut error", result, script, true);
        return false;
    }
    return true;
}

bool BuiltInShortcutManage::execPinWindow(const QKeySequence &key, QObject *pin, bool isPress)
{
    if (isPress && pin && pinTypeOf(pin) == QLatin1String("WinRoi")
        && (firstKey(key) & ~int(Qt::KeyboardModifierMask)) == Qt::Key_Alt) {
        QMetaObject::invokeMethod(pin, "showUnsupportedMagnifierToast", Qt::DirectConnection);
        return true;
    }
    BuiltInShortcutItem *item = findPinShortcutItem(pin, key, isPress);
    if (!item)
        return false;
    if (item->id == 10 && item->className.isEmpty() && isPress && pin && callBool(pin, "copyScreenColorAndApplyToMark"))
        return true;
    const QString script = item->scripts.value(QLatin1String(kPinWindow));
    const ZorScriptResult result = ZorbelScript::instance()->runScriptWithPinWindow(pin, script);
    if (result.isError()) {
        logScriptError(item, "onPinWindowShortCut error", result, script, false);
        return false;
    }
    return true;
}

bool BuiltInShortcutManage::shouldRejectAutoRepeat(const QString &context, const QKeyEvent *event,
                                                   bool isPress) const
{
    if (!event || !event->isAutoRepeat())
        return false;
    const QKeySequence key(event->key() | int(event->modifiers()));
    const BuiltInShortcutItem *item = findShortcutItem(context, key, isPress);
    return item && item->rejectsAutoRepeat();
}

void BuiltInShortcutManage::resetDefault()
{
    for (const auto &item : mItemList)
        ConfStorage::instance()->setToDefault(item->getConfName(), true);
}

bool BuiltInShortcutManage::loadConfig()
{
    const QString path = getBuiltInShortcutFilePath();
    if (!QFile::exists(path))
        return false;
    const QJsonDocument document = readJsonFromFile(path);
    if (document.isNull()) {
        qWarning().noquote() << "BuiltInShortcutManage::loadConfig readJsonFromFile error "
                                    + ZorLogSanitizer::SafePathForLog(path);
        return false;
    }
    const QJsonObject root = document.object();
    auto store = [](const QString &key, const QJsonValue &entry) {
        const QKeySequence sequence = QKeySequence::fromString(
            entry.toObject().value(QLatin1String("shortcut")).toString(), QKeySequence::NativeText);
        ConfStorage::instance()->set(key, sequence);
    };
    const QJsonArray common = root.value(QLatin1String("builtInShortcutList")).toArray();
    for (const QJsonValue &entry : common)
        store(QStringLiteral("BIShortcut.zorbel.%1").arg(entry.toObject().value(QLatin1String("id")).toInt()), entry);
    const QJsonValue classes = root.value(QLatin1String("builtInClassPin"));
    if (classes.isObject()) {
        const QJsonObject classObject = classes.toObject();
        for (auto it = classObject.constBegin(); it != classObject.constEnd(); ++it) {
            if (!it.value().isArray())
                continue;
            if (!mPinClassShortcutListMap.contains(it.key())) {
                qCritical().noquote() << "mPinClassShortcutListMap don't has class: " + it.key();
                continue;
            }
            const QJsonArray entries = it.value().toArray();
            for (const QJsonValue &entry : entries) {
                store(QStringLiteral("BIShortcut.%1.%2")
                          .arg(it.key())
                          .arg(entry.toObject().value(QLatin1String("id")).toInt()),
                      entry);
            }
        }
    }
    return true;
}
