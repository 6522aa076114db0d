#include "tutorialshortcuts.h"

#include "builtinshortcutmanage.h"
#include "confstorage.h"
#include "qxtglobalshortcut.h"
#include "zorbelaction.h"
#include "zorbelactionmanage.h"

namespace {

QString systemActionTitle(ZorTutorial::Feature feature)
{
    switch (feature) {
    case ZorTutorial::Screenshot:
        return QStringLiteral("Screenshot");
    case ZorTutorial::PinToScreen:
        return QStringLiteral("Pin");
    default:
        return QString();
    }
}

int builtInShortcutId(ZorTutorial::Feature feature)
{
    switch (feature) {
    case ZorTutorial::LongScreenshot:
        return 23;
    case ZorTutorial::ScreenRecording:
        return 24;
    case ZorTutorial::TextRecognition:
        return 59;
    case ZorTutorial::TableRecognition:
        return 70;
    case ZorTutorial::ImageTranslation:
        return 67;
    case ZorTutorial::Shapes:
        return 49;
    default:
        return -1;
    }
}

ZorbelAction *systemAction(ZorTutorial::Feature feature)
{
    const QString title = systemActionTitle(feature);
    if (title.isEmpty())
        return nullptr;
    const QVector<ZorbelAction *> actions = ZorbelActionManage::instance()->actions();
    for (ZorbelAction *action : actions) {
        if (ZorbelActionConf::isSystemAction(action->conf) && ZorbelActionConf::title(action->conf) == title)
            return action;
    }
    return nullptr;
}

BuiltInShortcutItem *builtInItem(ZorTutorial::Feature feature)
{
    const int id = builtInShortcutId(feature);
    return id < 0 ? nullptr : BuiltInShortcutManage::instance()->getShortcutById(id, QString());
}

bool writeGlobalAction(ZorbelAction *action, const QKeySequence &sequence)
{
    const QVector<ZorbelAction *> actions = ZorbelActionManage::instance()->actions();
    for (ZorbelAction *other : actions) {
        if (other != action && ZorbelActionConf::shortCut(other->conf) == sequence)
            return false;
    }
    QxtGlobalShortcut *hotKey = action->shortcut();
    if (!hotKey)
        return false;
    const QKeySequence previous = hotKey->shortcut();
    if (!hotKey->setShortcut(sequence)) {
        hotKey->setShortcut(previous);
        return false;
    }
    QJsonObject record = action->conf;
    ZorbelActionConf::setShortCut(record, sequence);
    ConfStorage::instance()->set<QJsonObject>(action->getConfName(), record);
    return true;
}

bool writeBuiltIn(BuiltInShortcutItem *item, const QKeySequence &sequence)
{
    const auto users = BuiltInShortcutManage::instance()->getShortcutByKey(sequence, item->scripts.keys(), item->className);
    for (const auto &user : users) {
        if (user.second != item)
            return false;
    }
    item->setShortcut(sequence);
    return item->getShortcut() == sequence;
}

} // namespace

namespace TutorialShortcuts {

QKeySequence Read(ZorTutorial::Feature feature)
{
    if (ZorbelAction *action = systemAction(feature)) {
        const QxtGlobalShortcut *hotKey = action->shortcut();
        if (!hotKey || hotKey->state() == QxtGlobalShortcut::StateFailed)
            return QKeySequence();
        return action->keySequence();
    }
    if (BuiltInShortcutItem *item = builtInItem(feature))
        return item->getShortcut();
    return QKeySequence();
}

bool Write(ZorTutorial::Feature feature, const QKeySequence &sequence)
{
    if (sequence.isEmpty() || sequence.count() != 1)
        return false;
    if (ZorbelAction *action = systemAction(feature))
        return writeGlobalAction(action, sequence);
    if (BuiltInShortcutItem *item = builtInItem(feature))
        return writeBuiltIn(item, sequence);
    return false;
}

void SetListening(bool listening)
{
    const QVector<ZorbelAction *> actions = ZorbelActionManage::instance()->actions();
    for (ZorbelAction *action : actions) {
        if (QxtGlobalShortcut *hotKey = action->shortcut())
            hotKey->setEnabled(QxtGlobalShortcut::DisableByTutorial, !listening);
    }
}

} // namespace TutorialShortcuts
