#pragma once

// Parameters a tool keeps for a whole canvas rather than per item, saved
// with the canvas under the key "EditItemTypeParams" (the tool name).

#include <QMap>
#include <QString>
#include <QVariant>

class EditItemTypeParams
{
public:
    static const QString kTypeKey;

    explicit EditItemTypeParams(const QString &editTypeName);
    virtual ~EditItemTypeParams();

    // True for a saved map of type parameters; `typeName` then gets its tool
    // name and is left alone otherwise.
    static bool isEditItemTypeParams(const QMap<QString, QVariant> &map, QString &typeName);

    QString editTypeName() const { return mParams.value(kTypeKey).toString(); }
    QVariant getParams(const QString &key, const QVariant &defaultValue = QVariant()) const;
    virtual void setParams(const QString &key, const QVariant &value);
    const QMap<QString, QVariant> &dumpSaveParams() const { return mParams; }
    // Replaces the whole map and lets the tool apply it.
    void loadSaveParams(const QMap<QString, QVariant> &values);
    // Replaces the whole map without telling the tool.
    void setByVarMap(const QMap<QString, QVariant> &values) { mParams = values; }

protected:
    virtual void afterParamsChanged() = 0;

    QMap<QString, QVariant> mParams;
};
