#pragma once

// The user's arrangement of the tool buttons: columns of tools (one popup
// button each, "value" the tool the button shows) and the tools put away.
// Held in the settings key "Mark.EditItemOrder". Tools added to the program
// after an arrangement was saved are placed next to a related tool the first
// time the arrangement is read in a run.

#include <QJsonArray>
#include <QJsonObject>

class EditItemOrderClass
{
public:
    static const QString kConfKey;

    // Runs the upgrade once per run, then answers from the store.
    QJsonArray validOrderList();
    QJsonArray recycleList();
    void set(const QJsonArray &valid, const QJsonArray &recycle);

    static QJsonObject defaultOrder();
    // Declares the key bound to `value`, the default order its default.
    void initConf();

    QJsonObject value;

private:
    // The stored arrangement once the key is declared.
    QJsonObject current() const;
    void upgradeOnce();

    bool mUpgraded = false;
};

EditItemOrderClass &editItemOrder();
