#include "zorbelaction.h"

#include "qxtglobalshortcut.h"
#include "zoractionapproval.h"
#include "zorbel.h"
#include "zorbelactionmanage.h"
#include "zorbelscript.h"
#include "zw2shortcutinput.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QJsonValue>
#include <QTimer>
#include <QWidget>

namespace ZorbelActionConf {

QString title(const QJsonObject &conf) { return conf.value(QLatin1String("title")).toString(); }
void setTitle(QJsonObject &conf, const QString &title) { conf.insert(QStringLiteral("title"), title); }
QKeySequence shortCut(const QJsonObject &conf)
{
    return QKeySequence::fromString(conf.value(QLatin1String("shortCut")).toString(), QKeySequence::PortableText);
}
void setShortCut(QJsonObject &conf, const QKeySequence &key)
{
    conf.insert(QStringLiteral("shortCut"), key.toString(QKeySequence::PortableText));
}
QString script(const QJsonObject &conf) { return conf.value(QLatin1String("script")).toString(); }
int type(const QJsonObject &conf) { return conf.value(QLatin1String("type")).toInt(InlineScript); }
void setScript(QJsonObject &conf, const QString &script, int type)
{
    conf.insert(QStringLiteral("script"), script);
    conf.insert(QStringLiteral("type"), type);
}
bool showOnTray(const QJsonObject &conf) { return conf.value(QLatin1String("showOnTray")).toBool(); }
void setShowOnTray(QJsonObject &conf, bool show) { conf.insert(QStringLiteral("showOnTray"), show); }
bool isSystemAction(const QJsonObject &conf) { return conf.value(QLatin1String("isSystemAction")).toBool(); }
QString ignoreProgramList(const QJsonObject &conf) { return conf.value(QLatin1String("ignoreProgramList")).toString(); }
void setIndex(QJsonObject &conf, int index) { conf.insert(QStringLiteral("index"), index); }
QString getConfName(const QJsonObject &conf) { return QStringLiteral("Action.") + title(conf); }

} // namespace ZorbelActionConf

ZorbelAction::ZorbelAction(const QJsonObject &record, QObject *parent)
    : QObject(parent), conf(record), trayAction(new QAction(parent))
{
    const bool enabled = ZorbelActionManage::instance()->isGlobalShortcutEnabled()
                         || ZorbelActionManage::isDisableOtherShortcut(this);
    hotKey = new QxtGlobalShortcut(QKeySequence(), enabled, this);
    connect(trayAction, &QAction::triggered, this, &ZorbelAction::onTrigger);
    connect(hotKey, &QxtGlobalShortcut::activated, this, &ZorbelAction::onShortcutTriggered);
    connect(hotKey, &QxtGlobalShortcut::shortcutSeted, this, &ZorbelAction::retranslateUi);
    // The key is grabbed now, before the tray icon shows: a press that comes
    // as soon as the icon docks waits in the grabber's queue and runs. Later
    // changes of the record are gathered by applyConf().
    realApplyConf();
}

ZorbelAction::~ZorbelAction()
{
    delete trayAction;
}

void ZorbelAction::applyConf()
{
    if (applyPending)
        return;
    applyPending = true;
    QTimer::singleShot(kApplyDelayMs, this, [this] {
        if (deletePending)
            return;
        realApplyConf();
        applyPending = false;
    });
}

void ZorbelAction::realApplyConf()
{
    trayAction->setVisible(ZorbelActionConf::showOnTray(conf));
    const QKeySequence key = ZorbelActionConf::shortCut(conf);
    hotKey->ignoreProgramList = ZorbelActionConf::ignoreProgramList(conf);
    if (hotKey->shortcut() != key)
        hotKey->setShortcut(key);
    retranslateUi();
    GlobalShortcutAppClass::instance()->onCurrentProcessChanged();
}

void ZorbelAction::onShortcutTriggered()
{
    ++pendingTriggerCount;
    qInfo().noquote() << QStringLiteral("[ZorbelAction::onShortcutTriggered] Global shortcut activated shortcut=%1 "
                                        "pendingCount=%2")
                             .arg(ZorbelActionConf::shortCut(conf).toString(QKeySequence::PortableText))
                             .arg(pendingTriggerCount);
    if (!processingTriggers)
        QTimer::singleShot(0, this, &ZorbelAction::processPendingShortcutTriggers);
}

void ZorbelAction::processPendingShortcutTriggers()
{
    if (processingTriggers)
        return;
    processingTriggers = true;
    const QString key = ZorbelActionConf::shortCut(conf).toString(QKeySequence::PortableText);
    while (pendingTriggerCount > 0) {
        --pendingTriggerCount;
        qDebug().noquote() << QStringLiteral("[ZorbelAction::processPendingShortcutTriggers] Processing global "
                                             "shortcut shortcut=%1 remainingCount=%2")
                                  .arg(key)
                                  .arg(pendingTriggerCount);
        // The system hands grabbed keys to us, never to the focused window.
        if (Zorbel::instance()->offerKeyToLongShot(ZorbelActionConf::shortCut(conf)))
            continue;
        Zorbel::instance()->beginTrigger(Zorbel::TriggerGlobalAction);
        trayAction->trigger();
        Zorbel::instance()->endTrigger(Zorbel::TriggerGlobalAction);
        qDebug().noquote() << QStringLiteral("[ZorbelAction::processPendingShortcutTriggers] Global shortcut action "
                                             "finished shortcut=%1 remainingCount=%2")
                                  .arg(key)
                                  .arg(pendingTriggerCount);
    }
    processingTriggers = false;
}

void ZorbelAction::onTrigger(bool)
{
    // An open application-modal dialog would block the command.
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    if (!ZorActionApproval::mayRun(conf))
        return;
    const int scriptType = ZorbelActionConf::type(conf);
    if (scriptType == ZorbelActionConf::ScriptFile)
        ZorbelScript::instance()->runScriptFile(ZorbelActionConf::script(conf));
    else if (scriptType == ZorbelActionConf::InlineScript)
        ZorbelScript::instance()->runScript(ZorbelActionConf::script(conf));
    else
        qCritical().noquote() << "ZorbelAction::onTrigger: unknown type: " + QString::number(scriptType);
}

// The key goes after a tab, the menu's shortcut column, in the names a
// Linux user knows ("Super", not Qt's "Meta"); the QAction itself holds no
// shortcut, as the key is a global one.
void ZorbelAction::retranslateUi()
{
    if (!trayAction)
        return;
    const QKeySequence key = keySequence();
    trayAction->setText(key.isEmpty() ? displayTitle()
                                      : displayTitle() + QLatin1Char('\t') + ZorWidget2::ShortcutInput::QKeySeqToStr(key));
}

QString ZorbelAction::displayTitle() const
{
    const QString title = ZorbelActionConf::title(conf);
    return ZorbelActionConf::isSystemAction(conf) ? QCoreApplication::translate("QObject", title.toLocal8Bit().constData())
                                                  : title;
}

QString ZorbelAction::getConfName() const
{
    return ZorbelActionConf::getConfName(conf);
}

QKeySequence ZorbelAction::keySequence() const
{
    return hotKey ? hotKey->shortcut() : QKeySequence();
}

QString ZorbelAction::ignoreProgramList() const
{
    return hotKey ? hotKey->ignoreProgramList : QString();
}

void ZorbelAction::deleteLater()
{
    deletePending = true;
    QObject::deleteLater();
}
