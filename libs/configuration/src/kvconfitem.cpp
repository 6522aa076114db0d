#include "kvconfitem.h"

#include "confstorage.h"
#include "configitemwidget.h"

#include <QJsonObject>

namespace KvConf {

QString ConfItem::key() const
{
    if (!explicitKey.isEmpty())
        return explicitKey;
    QString composed = className + QLatin1Char('.') + name;
    if (!subName.isEmpty())
        composed += QLatin1Char('.') + subName;
    return composed;
}

bool ConfItem::isDefaultValue()
{
    if (!ConfStorage::instance()->isDefault(key()))
        return false;
    for (auto it = subConf.begin(); it != subConf.end(); ++it) {
        if (!it->isDefaultValue())
            return false;
    }
    return true;
}

void ConfItem::restoreDefault()
{
    ConfStorage::instance()->setToDefault(key(), true);
    for (auto it = subConf.begin(); it != subConf.end(); ++it)
        it->restoreDefault();
    if (widget)
        widget->loadConf();
}

QJsonValue ConfItem::toJsonValue() { return ConfStorage::instance()->saveValueToJson(key()); }

bool ConfItem::loadFromJsonValue(QJsonValue value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.contains(QLatin1String("subConf"))) {
            const QJsonObject subEntries = object.value(QLatin1String("subConf")).toObject();
            for (auto it = subConf.begin(); it != subConf.end(); ++it) {
                if (subEntries.contains(it.key()))
                    it->loadFromJsonValue(subEntries.value(it.key()));
            }
        }
        if (object.contains(QLatin1String("value")))
            value = object.value(QLatin1String("value"));
    }
    ConfStorage::instance()->loadValueFromJson(key(), value);
    return true;
}

} // namespace KvConf
