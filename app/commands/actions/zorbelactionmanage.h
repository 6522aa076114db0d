#pragma once

// Owns every global action: creates and deletes them as the settings store
// creates and removes "Action." keys, keeps them sorted, fills the tray menu
// and switches all hot keys on and off together.

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVector>

class QAction;
class QMenu;
class ZorbelAction;

class ZorbelActionManage : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCustomIndexStart = 1000;
    // How many actions one settings file (one load) may add; the rest are
    // refused with a warning.
    static constexpr int kMaxActionsPerLoad = 1000;

    static ZorbelActionManage *instance();
    static void deinit();
    static void init(QMenu *menu);

    QVector<ZorbelAction *> actions() const;
    ZorbelAction *findActionByTitle(const QString &title) const;
    ZorbelAction *findActionByConfName(const QString &key) const;
    // The actions whose shortcut another program holds, each as "Title (Key)".
    QStringList conflictShortcutList() const;
    void triggerConfigEnableChanged();
    static bool isDisableOtherShortcut(ZorbelAction *action);
    void resetDefault();
    void retranslateUi();
    void loadOldConfig();

    bool isGlobalShortcutEnabled() const { return globalShortcutEnabled; }
    void setGlobalShortcutEnabled(bool enabled) { globalShortcutEnabled = enabled; }
    int getNextIndex() const { return nextIndex; }

signals:
    void sigConfigEnableChanged();
    void sigNewActionAdded(ZorbelAction *action);

private:
    ZorbelActionManage();
    ~ZorbelActionManage() override;
    void initSystemActions();
    void addSysAction(const char *title, const QString &key, bool showOnTray);
    void onCreateByConfStore(const QString &key, const QJsonValue *value);
    void onRemoveByConfStore(const QString &key);
    // Puts the actions and their tray entries in index order, once for all
    // the actions one load created.
    void scheduleSort();
    void endLoad();
    void sortActions() const;

    int nextIndex = 0;
    // Sorted lazily: readers get index order, a load sorts once.
    mutable QList<ZorbelAction *> actionList;
    mutable bool sortPending = false;
    bool loadEndScheduled = false;
    int addedThisLoad = 0;
    int refusedThisLoad = 0;
    QMenu *trayMenu = nullptr;
    QAction *traySeparator = nullptr;
    bool globalShortcutEnabled = true;
    QString ignoreProcessList;
};
