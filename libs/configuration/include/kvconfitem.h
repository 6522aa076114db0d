#pragma once

// One entry of the settings registry: the store key it shows, its type,
// label, editor factory and parameters, and its sub-items.

#include "confvalue.h"
#include "zorconfiguration_export.h"

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace KvConf {

class ConfigItemWidget;

class ZORCONFIGURATION_EXPORT ConfItem
{
public:
    QMap<QString, ConfItem> subConf;
    ConfValueType type = TypeNone;
    QString className;
    QString name;
    QString subName;
    QString explicitKey;
    const char *label = nullptr;
    std::function<QString()> labelFunc;
    std::function<ConfigItemWidget *(ConfItem *item, QWidget *parent)> widgetFactory;
    QVariantMap params;
    ConfigItemWidget *widget = nullptr;
    std::function<void(QJsonValue value, ConfItem *item)> valueChangedHook;

    QString key() const;
    bool isDefaultValue();
    void restoreDefault();
    QJsonValue toJsonValue();
    // Applies this item's entry of the older settings file; always true.
    bool loadFromJsonValue(QJsonValue value);
};

} // namespace KvConf
