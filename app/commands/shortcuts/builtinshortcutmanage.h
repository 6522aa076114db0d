#pragma once

// Window-local shortcuts of the capture view, the long screenshot and pin
// windows: fixed items with ids, default keys and one script per context,
// rebindable through the settings store.

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QKeyEvent;
class QObject;

class BuiltInShortcutItem
{
public:
    enum Flag : quint8 { IsPress = 1, RejectAutoRepeat = 4 };

    QString getConfName() const;
    const QKeySequence &getShortcut() const { return shortcut; }
    void setShortcut(const QKeySequence &key);
    bool hasModifier() const;
    bool isPress() const { return flags & IsPress; }
    bool rejectsAutoRepeat() const { return flags & RejectAutoRepeat; }

    QKeySequence shortcut;
    int id = -1;
    QString name;
    QString className;
    quint8 flags = IsPress;
    QMap<QString, QString> scripts;
};

void autoSetIsPress(BuiltInShortcutItem *item);

class BuiltInShortcutManage
{
public:
    static constexpr const char *kScreenShot = "ScreenShot";
    static constexpr const char *kPinWindow = "PinWindow";
    static constexpr const char *kLongShot = "LongShot";

    static BuiltInShortcutManage *instance();
    static void release();
    ~BuiltInShortcutManage();

    BuiltInShortcutItem *createNewItem(int id, const QKeySequence &defaultKey, const QString &name,
                                       const QString &className = QString());
    void add(BuiltInShortcutItem *item);
    void addShotAndPinItem(int id, const char *name, const QKeySequence &defaultKey);
    void addShotItem(int id, const char *name, const QKeySequence &defaultKey, bool rejectAutoRepeat = false);
    void addLongShotItem(int id, const char *name, const QKeySequence &defaultKey);
    void addPinItem(int id, const char *name, const QKeySequence &defaultKey);
    void addClsPinItem(const QString &className, int id, const QKeySequence &defaultKey, const char *name,
                       const char *script);

    BuiltInShortcutItem *getShortcutById(int id, const QString &className = QString()) const;
    QKeySequence getKeySequenceById(int id, const QString &className = QString()) const;
    QString getShortcutStringById(int id, const QString &className = QString()) const;
    BuiltInShortcutItem *findShortcutItem(const QString &context, const QKeySequence &key, bool isPress) const;
    // `pin` answers pinType() through its meta-object.
    BuiltInShortcutItem *findPinShortcutItem(QObject *pin, const QKeySequence &key, bool isPress) const;
    // The key of the item of that id and class when pressing it on `pin`
    // runs that item (no class row or other row takes it first); else none.
    QKeySequence keyInPinContext(int id, const QString &className, QObject *pin) const;
    QVector<QPair<QString, BuiltInShortcutItem *>> getShortcutByKey(const QKeySequence &key,
                                                                   const QStringList &contexts,
                                                                   const QString &className = QString()) const;
    QVector<BuiltInShortcutItem *> shortcutShotAndPinList() const;
    QVector<BuiltInShortcutItem *> shortcutShotList() const;
    QVector<BuiltInShortcutItem *> shortcutLongShotList() const;
    QVector<BuiltInShortcutItem *> shortcutPinList() const;
    QVector<BuiltInShortcutItem *> shortcutClsPinList(const QString &className) const;
    QStringList pinClassList() const { return mPinClassList; }

    // The windows' key handlers; true when the key was consumed.
    bool execScreenShot(const QKeySequence &key, QObject *view, bool isPress);
    bool execLongShot(const QKeySequence &key, QObject *widget, bool isPress);
    bool execPinWindow(const QKeySequence &key, QObject *pin, bool isPress);
    bool shouldRejectAutoRepeat(const QString &context, const QKeyEvent *event, bool isPress) const;

    void resetDefault();
    bool loadConfig();

private:
    BuiltInShortcutManage();
    void initShotAndPinShortcut();
    void initScreenShotShortcut();
    void initPinWindowShortcut();
    void initLongShotShortcut();
    void initPinClassShortcuts();
    BuiltInShortcutItem *findCommon(const QString &context, const QKeySequence &key, bool isPress) const;
    BuiltInShortcutItem *findPinOnce(const QString &pinType, const QKeySequence &key, bool isPress) const;

    std::vector<std::unique_ptr<BuiltInShortcutItem>> mItemList;
    QVector<BuiltInShortcutItem *> mShortcutList;
    QMap<QString, QVector<BuiltInShortcutItem *>> mPinClassShortcutListMap;
    QStringList mPinClassList;
};
