#pragma once

// Pin groups: each group is a JSON object kept in the settings store under
// "PinGroup.<id>", and the registry knows their order and the current one.
// Group keys and the current id are local-only: they are never exported,
// imported or synced.

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QJsonValue;
class QObject;
class ConfValue;

class PinGroup
{
public:
    static constexpr int kNoIndex = 9999999;

    explicit PinGroup(const QJsonObject &object);
    // A new group from a name: its id is the current epoch milliseconds in hex.
    explicit PinGroup(const QString &name);

    QString id() const;
    void setId(const QString &id);
    // "Default Group" reads translated, whichever group carries the name.
    QString name() const;
    void setName(const QString &name);
    // Invalid when the group has no colour.
    QColor color() const;
    void setColor(const QColor &color);
    int index() const;
    void setIndex(int index);
    QString confKey() const;
    QString countText() const;
    QString actionText() const;
    // Replaces the object when the other one has the same id.
    void setByObject(const QJsonObject &object);
    const QJsonObject &object() const { return m_object; }
    QJsonObject *objectPtr() { return &m_object; }

    // Filled by the pin manager before menus and lists show them.
    int onScreenCount = 0;
    int totalCount = 0;

private:
    QJsonObject m_object;
};

class PinGroupManage
{
public:
    static constexpr const char *kDefaultId = "default";
    static constexpr const char *kCurrentKey = "PinGroup.Config.CurrentID";
    static constexpr const char *kPrefix = "PinGroup.";
    static constexpr const char *kDefaultName = "Default Group";

    PinGroupManage();
    ~PinGroupManage();
    PinGroupManage(const PinGroupManage &) = delete;
    PinGroupManage &operator=(const PinGroupManage &) = delete;

    void onCreateByConfStore(const QString &key, const QJsonValue *value);
    void onRemoveByConfStore(const QString &key);
    void onCurrentGroupConfChange();
    void afterConfLoad();
    void setGroupRange(const QStringList &ids);
    // One action per group, with fresh counts.
    QList<QAction *> genActions(QObject *parent);
    PinGroup *getGroupByName(const QString &name) const;
    PinGroup *getGroupByID(const QString &id) const;
    void refreshGroupColor();
    void setCurrentGroup(PinGroup *group);

    const QList<PinGroup *> &groups() const { return m_groups; }
    PinGroup *currentGroup() const { return m_current; }
    // The id new pins join: the stored current id.
    QString currentId() const { return m_currentId; }
    int currentIndex() const { return int(m_groups.indexOf(m_current)); }

    // Runs after the current pin colour changed (open pins repaint).
    std::function<void()> colorPublished;
    // Runs before actions show counts (the pin manager's statistics).
    std::function<void()> refreshCounts;
    // The settings store removed a group by another road than the pin
    // manager (an import or a sync): the manager looks after its rows.
    std::function<void(const QString &id)> groupRemovedElsewhere;
    // Set while the pin manager removes a group itself.
    bool removingByManager = false;

    // The colour of the current group, else the theme colour.
    static QColor currentPinColor();

private:
    void sortGroups();
    void publishColor();
    void onGroupConfChange(const ConfValue *value);

    QList<PinGroup *> m_groups;
    QString m_currentId = QString::fromLatin1(kDefaultId);
    PinGroup *m_current = nullptr;
    QStringList m_declaredKeys;
};
