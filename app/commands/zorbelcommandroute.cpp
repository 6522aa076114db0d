#include "zorbelcommandroute.h"

#include "builtinshortcutmanage.h"
#include "zorbel.h"

void ZorbelCommandRoute::reportFeatureUsed(int feature)
{
    Q_EMIT Zorbel::instance()->sigFeatureUsed(feature);
}

void ZorbelCommandRoute::reportScreenShotFinished(const QJsonObject &result)
{
    Q_EMIT Zorbel::instance()->sigScreenShotFinished(result);
}

bool ZorbelCommandRoute::startedFromShortcutOrScript() const
{
    return Zorbel::instance()->triggerFlags() & (Zorbel::TriggerGlobalAction | Zorbel::TriggerScript);
}

QKeySequence ZorbelCommandRoute::viewShortcut(int id) const
{
    return BuiltInShortcutManage::instance()->getKeySequenceById(id, QString());
}

QString ZorbelCommandRoute::viewShortcutText(int id) const
{
    return BuiltInShortcutManage::instance()->getShortcutStringById(id);
}

bool ZorbelCommandRoute::runViewShortcut(const QKeySequence &key, QObject *view, bool isPress)
{
    return BuiltInShortcutManage::instance()->execScreenShot(key, view, isPress);
}

bool ZorbelCommandRoute::rejectsViewAutoRepeat(const QKeyEvent *event, bool isPress) const
{
    return BuiltInShortcutManage::instance()->shouldRejectAutoRepeat(QLatin1String(BuiltInShortcutManage::kScreenShot),
                                                                     event, isPress);
}
