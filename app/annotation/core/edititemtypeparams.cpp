#include "edititemtypeparams.h"

const QString EditItemTypeParams::kTypeKey = QStringLiteral("EditItemTypeParams");

EditItemTypeParams::EditItemTypeParams(const QString &editTypeName)
{
    mParams.insert(kTypeKey, editTypeName);
}

EditItemTypeParams::~EditItemTypeParams() = default;

bool EditItemTypeParams::isEditItemTypeParams(const QMap<QString, QVariant> &map, QString &typeName)
{
    const auto found = map.constFind(kTypeKey);
    if (found == map.constEnd())
        return false;
    typeName = found.value().toString();
    return true;
}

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
    mParams = values;
    afterParamsChanged();
}
