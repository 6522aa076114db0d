#pragma once

// A global action: a named script with an optional system-wide hot key and
// an optional tray entry. Its record lives in the settings store under
// "Action.<title>".

#include <QAction>
#include <QJsonObject>
#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QxtGlobalShortcut;

// Accessors of an action record (one JSON object).
namespace ZorbelActionConf {
enum ScriptType { InlineScript = 256, ScriptFile = 257 };
QString title(const QJsonObject &conf);
void setTitle(QJsonObject &conf, const QString &title);
QKeySequence shortCut(const QJsonObject &conf);
void setShortCut(QJsonObject &conf, const QKeySequence &key);
QString script(const QJsonObject &conf);
int type(const QJsonObject &conf);
void setScript(QJsonObject &conf, const QString &script, int type = InlineScript);
bool showOnTray(const QJsonObject &conf);
void setShowOnTray(QJsonObject &conf, bool show);
bool isSystemAction(const QJsonObject &conf);
QString ignoreProgramList(const QJsonObject &conf);
void setIndex(QJsonObject &conf, int index);
QString getConfName(const QJsonObject &conf);
} // namespace ZorbelActionConf

class ZorbelAction : public QObject
{
    Q_OBJECT
public:
    static constexpr int kApplyDelayMs = 100;

    ZorbelAction(const QJsonObject &conf, QObject *parent);
    ~ZorbelAction() override;

    void applyConf();
    void realApplyConf();
    void onShortcutTriggered();
    void processPendingShortcutTriggers();
    void onTrigger(bool checked = false);
    void retranslateUi();
    // The title as menus and lists show it, in the user's language.
    QString displayTitle() const;
    QString getConfName() const;
    QKeySequence keySequence() const;
    QString ignoreProgramList() const;
    void deleteLater();

    QAction *tray() const { return trayAction; }
    QxtGlobalShortcut *shortcut() const { return hotKey; }

    // Bound to the settings store: every stored change lands here.
    QJsonObject conf;

private:
    QxtGlobalShortcut *hotKey = nullptr;
    bool applyPending = false;
    bool deletePending = false;
    bool processingTriggers = false;
    int pendingTriggerCount = 0;
    QPointer<QAction> trayAction;
};
