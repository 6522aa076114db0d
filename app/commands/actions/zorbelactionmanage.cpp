#include "zorbelactionmanage.h"

#include "builtinshortcutmanage.h"
#include "confstorage.h"
#include "qxtglobalshortcut.h"
#include "zoractionapproval.h"
#include "zorbelaction.h"
#include "zorbelscript.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"

#include <QAction>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace {

ZorbelActionManage *gManage = nullptr;

const char kActionPrefix[] = "Action.";
const char kSwitchModeTitle[] = "Switch screenshot mode";
constexpr int kSwitchModeId = 96;
constexpr int kPreviousModeId = 97;
const char kIgnoreListKey[] = "Shortcut.IgnoreProcessList";
const char kEnableKey[] = "globalShortcutEnable";
constexpr int kMissingIndex = 9999999;

int indexOf(const ZorbelAction *action)
{
    return action->conf.value(QLatin1String("index")).toInt(kMissingIndex);
}

// An action needs its title (its name in menus and its key) and its script.
bool isActionRecord(const QJsonValue &value)
{
    const QJsonObject record = value.toObject();
    return record.value(QLatin1String("title")).isString() && record.value(QLatin1String("script")).isString();
}

} // namespace

ZorbelActionManage *ZorbelActionManage::instance()
{
    if (!gManage) {
        // Created before reading, so the constructor's actions see the flag.
        gManage = new ZorbelActionManage;
    }
    return gManage;
}

void ZorbelActionManage::deinit()
{
    if (!gManage)
        return;
    ZorbelActionManage *manage = gManage;
    manage->actionList.clear();
    gManage = nullptr;
    delete manage;
}

ZorbelActionManage::~ZorbelActionManage()
{
    // The settings store outlives the manager (the quit saves it later):
    // it keeps the values, not pointers into the actions.
    ConfStorage::instance()->releaseBindings({QLatin1String(kIgnoreListKey)}, QLatin1String(kActionPrefix));
}

ZorbelActionManage::ZorbelActionManage()
{
    gManage = this;
    if (LocalStorage.contains(QLatin1String(kEnableKey)))
        globalShortcutEnabled = LocalStorage.get(QLatin1String(kEnableKey), true).toBool();

    ConfStorage *store = ConfStorage::instance();
    store->addConf(QLatin1String(kIgnoreListKey), &ignoreProcessList);
    store->mConfMetas[QLatin1String(kIgnoreListKey)].flags |= ConfStorage::PlatformFlag;
    store->setChangeHook(QLatin1String(kIgnoreListKey), [this](const QString &, const ConfValue *) {
        GlobalShortcutAppClass::instance()->setGlobalIgnoreProgramList(ignoreProcessList);
    });

    ConfStorage::DynamicConfClass actions;
    actions.prefix = QLatin1String(kActionPrefix);
    actions.create = [this](QString key, const QJsonValue *value) { onCreateByConfStore(key, value); };
    actions.remove = [this](QString key) { onRemoveByConfStore(key); };
    actions.accepts = &isActionRecord;
    store->addDynamicConfClass(actions);

    initSystemActions();
    GlobalShortcutAppClass::instance()->setGlobalIgnoreProgramList(ignoreProcessList);
}

void ZorbelActionManage::initSystemActions()
{
    addSysAction("Screenshot", QStringLiteral("Meta+1"), true);
    addSysAction("Custom screenshot", QStringLiteral("Alt+1"), true);
    addSysAction("Screenshot and copy", QStringLiteral("Meta+Alt+1"), true);
    addSysAction("Pin", QStringLiteral("Meta+2"), true);
    addSysAction("Restore last closed", QStringLiteral("Meta+3"), true);
    addSysAction("Switch pin group", QStringLiteral("Meta+`"), false);
    addSysAction("Close all pin window", QStringLiteral("Alt+2"), true);
    addSysAction("Hide/Show all pin window", QStringLiteral("Meta+Shift+2"), true);
    addSysAction("Hide/Show pins except selected", QString(), false);
    addSysAction("Pin selected file", QStringLiteral("Alt+`"), false);
    addSysAction("Open/Close mouse Penetration", QString(), false);
    addSysAction("Disable other shortcuts", QString(), false);
    nextIndex = kCustomIndexStart;
}

void ZorbelActionManage::addSysAction(const char *title, const QString &key, bool showOnTray)
{
    const ZorbelScriptPreset *preset = ZorbelScript::findPreset(title);
    QJsonObject record;
    ZorbelActionConf::setTitle(record, QString::fromUtf8(title));
    ZorbelActionConf::setShortCut(record, QKeySequence::fromString(key, QKeySequence::NativeText));
    ZorbelActionConf::setScript(record, preset ? QString::fromUtf8(preset->script) : QString());
    ZorbelActionConf::setShowOnTray(record, showOnTray);
    record.insert(QStringLiteral("isSystemAction"), true);
    ZorbelActionConf::setIndex(record, nextIndex++);
    ConfStorage::instance()->addDynamicConfPreset(ZorbelActionConf::getConfName(record), record);
}

void ZorbelActionManage::init(QMenu *menu)
{
    ZorbelActionManage *manage = instance();
    manage->trayMenu = menu;
    manage->traySeparator = menu->addSeparator();
    manage->sortActions();
    for (ZorbelAction *action : qAsConst(manage->actionList))
        menu->insertAction(manage->traySeparator, action->tray());
}

QVector<ZorbelAction *> ZorbelActionManage::actions() const
{
    sortActions();
    return actionList.toVector();
}

ZorbelAction *ZorbelActionManage::findActionByTitle(const QString &title) const
{
    for (ZorbelAction *action : actionList) {
        if (ZorbelActionConf::title(action->conf) == title)
            return action;
    }
    return nullptr;
}

ZorbelAction *ZorbelActionManage::findActionByConfName(const QString &key) const
{
    for (ZorbelAction *action : actionList) {
        if (action->getConfName() == key)
            return action;
    }
    return nullptr;
}

QStringList ZorbelActionManage::conflictShortcutList() const
{
    sortActions();
    QStringList titles;
    for (ZorbelAction *action : actionList) {
        const QKeySequence key = action->shortcut()->shortcut();
        if (!key.isEmpty() && !action->shortcut()->isValid())
            titles << action->displayTitle() + QStringLiteral(" (") + key.toString(QKeySequence::NativeText)
                    + QLatin1Char(')');
    }
    return titles;
}

void ZorbelActionManage::triggerConfigEnableChanged()
{
    for (ZorbelAction *action : qAsConst(actionList)) {
        action->shortcut()->setEnabled(QxtGlobalShortcut::DisableByConfig,
                                       globalShortcutEnabled || isDisableOtherShortcut(action));
    }
    LocalStorage.set(QLatin1String(kEnableKey), globalShortcutEnabled);
    emit sigConfigEnableChanged();
}

bool ZorbelActionManage::isDisableOtherShortcut(ZorbelAction *action)
{
    return ZorbelActionConf::title(action->conf) == QLatin1String("Disable other shortcuts")
           || ZorbelActionConf::script(action->conf).contains(QLatin1String("zorbel.disableShortcuts"));
}

void ZorbelActionManage::resetDefault()
{
    ConfStorage::instance()->restoreDynamicConf(QLatin1String(kActionPrefix));
}

void ZorbelActionManage::retranslateUi()
{
    for (ZorbelAction *action : qAsConst(actionList))
        action->retranslateUi();
}

void ZorbelActionManage::onCreateByConfStore(const QString &key, const QJsonValue *value)
{
    QJsonObject record = value ? value->toObject() : QJsonObject();
    const QJsonValue index = record.value(QLatin1String("index"));
    if (index.isDouble())
        nextIndex = qMax(nextIndex, index.toInt() + 1);
    else
        ZorbelActionConf::setIndex(record, nextIndex++);
    if (!isActionRecord(record)) {
        qCritical() << "ZorbelActionManage::addAction: title or script is not a string";
        return;
    }
    // The program's own actions are never refused.
    const bool ownAction = ConfStorage::instance()->mDynamicConfPresets.contains(key);
    if (!ownAction && addedThisLoad >= kMaxActionsPerLoad) {
        ++refusedThisLoad;
        scheduleSort();
        return;
    }
    if (!ownAction)
        ++addedThisLoad;
    auto *action = new ZorbelAction(record, this);
    actionList.append(action);
    if (trayMenu)
        trayMenu->insertAction(traySeparator, action->tray());
    scheduleSort();

    ConfStorage *store = ConfStorage::instance();
    store->addConf(key, &action->conf);
    store->setChangeHook(key, [this](const QString &changed, const ConfValue *) {
        if (ZorbelAction *target = findActionByConfName(changed))
            target->applyConf();
    });
    emit sigNewActionAdded(action);
}

// All the actions of one load arrive before the event loop runs again: they
// are sorted once when it does, and the next load counts from zero.
void ZorbelActionManage::scheduleSort()
{
    sortPending = true;
    if (loadEndScheduled)
        return;
    loadEndScheduled = true;
    QTimer::singleShot(0, this, &ZorbelActionManage::endLoad);
}

void ZorbelActionManage::endLoad()
{
    loadEndScheduled = false;
    sortActions();
    if (refusedThisLoad > 0)
        qWarning("[ZorbelActionManage] A settings file may add at most %d actions: %d more were ignored",
                 kMaxActionsPerLoad, refusedThisLoad);
    addedThisLoad = 0;
    refusedThisLoad = 0;
}

void ZorbelActionManage::sortActions() const
{
    if (!sortPending)
        return;
    sortPending = false;
    std::stable_sort(actionList.begin(), actionList.end(),
                     [](const ZorbelAction *a, const ZorbelAction *b) { return indexOf(a) < indexOf(b); });
    if (!trayMenu)
        return;
    for (ZorbelAction *action : qAsConst(actionList))
        trayMenu->insertAction(traySeparator, action->tray());
}

void ZorbelActionManage::onRemoveByConfStore(const QString &key)
{
    ZorbelAction *action = findActionByConfName(key);
    if (!action)
        return;
    action->shortcut()->setShortcut(QKeySequence());
    action->deleteLater();
    actionList.removeOne(action);
}

void ZorbelActionManage::loadOldConfig()
{
    const QJsonDocument document = readJsonFromFile(getActionConfigFilePath());
    if (!document.isObject())
        return;
    const QJsonObject old = document.object();
    ConfStorage *store = ConfStorage::instance();
    // The older "Switch screenshot mode" action became the capture view's
    // built-in shortcuts: forward and, with Shift, backward.
    BuiltInShortcutItem *modeItem = BuiltInShortcutManage::instance()->getShortcutById(kSwitchModeId);
    BuiltInShortcutItem *previousModeItem = BuiltInShortcutManage::instance()->getShortcutById(kPreviousModeId);
    auto setModeKeys = [&](const QKeySequence &key) {
        if (modeItem)
            modeItem->setShortcut(key);
        if (!previousModeItem)
            return;
        const int first = key.isEmpty() ? 0 : key[0];
        previousModeItem->setShortcut(first && !(first & Qt::ShiftModifier) ? QKeySequence(first | Qt::ShiftModifier)
                                                                             : QKeySequence());
    };

    const QJsonArray disabled = old.value(QLatin1String("disableSystemActions")).toArray();
    for (const QJsonValue &title : disabled) {
        if (!title.isString())
            continue;
        if (title.toString() == QLatin1String(kSwitchModeTitle)) {
            setModeKeys(QKeySequence());
            continue;
        }
        store->removeDynamicConf(QLatin1String(kActionPrefix) + title.toString());
    }

    const QJsonObject systemActions = old.value(QLatin1String("systemActions")).toObject();
    for (const QJsonValue &entry : systemActions) {
        if (!entry.isObject())
            continue;
        const QString title = entry.toObject().value(QLatin1String("title")).toString();
        const QString key = QKeySequence::fromString(entry.toObject().value(QLatin1String("shortCut")).toString(),
                                                     QKeySequence::PortableText)
                                .toString(QKeySequence::PortableText);
        const QString confName = QLatin1String(kActionPrefix) + title;
        if (title == QLatin1String(kSwitchModeTitle)) {
            setModeKeys(QKeySequence::fromString(key, QKeySequence::PortableText));
            continue;
        }
        if (!store->mConfValues.contains(confName))
            continue;
        QJsonObject record = store->get<QJsonObject>(confName);
        if (record.value(QLatin1String("shortCut")).toString() != key) {
            record.insert(QStringLiteral("shortCut"), key);
            store->set(confName, record);
        }
    }

    const QJsonArray custom = old.value(QLatin1String("customActions")).toArray();
    for (const QJsonValue &entry : custom) {
        if (!entry.isObject())
            continue;
        QJsonObject record = entry.toObject();
        const QJsonValue index = record.value(QLatin1String("index"));
        if (index.isDouble())
            nextIndex = qMax(nextIndex, index.toInt() + 1);
        else
            ZorbelActionConf::setIndex(record, nextIndex++);
        // The user's own actions from the older version run without asking.
        ZorActionApproval::approve(record);
        store->createDynamicConf(ZorbelActionConf::getConfName(record), record, nullptr);
    }
}
