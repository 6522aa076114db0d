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

    QString editTypeName() const { return mParams.value(kTypeKey).toString(); }
    QVariant getParams(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void setParams(const QString &key, const QVariant &value);
    const QMap<QString, QVariant> &dumpSaveParams() const { return mParams; }
    // Replaces the whole map (keeping the tool name) and notifies the tool.
    virtual void loadSaveParams(const QMap<QString, QVariant> &values);

protected:
    virtual void afterParamsLoaded() {}

    QMap<QString, QVariant> mParams;
};
