#include "edititemtypeparams.h"

const QString EditItemTypeParams::kTypeKey = QStringLiteral("EditItemTypeParams");

EditItemTypeParams::EditItemTypeParams(const QString &editTypeName)
{
    mParams.insert(kTypeKey, editTypeName);
}

EditItemTypeParams::~EditItemTypeParams() = default;

QVariant EditItemTypeParams::getParams(const QString &key, const QVariant &defaultValue) const
{
    return mParams.value(key, defaultValue);
}

void EditItemTypeParams::setParams(const QString &key, const QVariant &value)
{
    mParams.insert(key, value);
}

void EditItemTypeParams::loadSaveParams(const QMap<QString, QVariant> &values)
{
    const QString name = editTypeName();
    mParams = values;
    mParams.insert(kTypeKey, name);
    afterParamsLoaded();
}
