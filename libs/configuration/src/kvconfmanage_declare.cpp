#include "kvconfmanage.h"

#include "confdefwidgets.h"
#include "confstorage.h"
#include "configitemwidget.h"
#include "confwidgetlanguage.h"
#include "confwidgetmouseaction.h"
#include "keysequenceedit.h"

namespace KvConf {

namespace {

ConfParams labelParams(const char *label, const QString &className, const QString &name, const QString &subName)
{
    ConfParams params;
    params.className = className;
    params.name = name;
    params.subName = subName;
    params.label = label;
    return params;
}

WidgetFactory chooseFactory(const WidgetFactory &argument, const ConfParams &params, const WidgetFactory &kindDefault)
{
    if (argument)
        return argument;
    if (params.widgetFactory)
        return params.widgetFactory;
    return kindDefault;
}

ConfItem itemFrom(const ConfParams &params, ConfValueType type, WidgetFactory factory)
{
    ConfItem item;
    item.explicitKey = params.explicitKey;
    item.className = params.className;
    item.name = params.name;
    item.subName = params.subName;
    item.label = params.label;
    item.labelFunc = params.labelFunc;
    item.params = params.params;
    item.widgetFactory = std::move(factory);
    item.type = type;
    return item;
}

void markPlatformSpecific(ConfStorage *store, const ConfItem &item)
{
    store->mConfMetas[item.key()].flags |= ConfStorage::PlatformFlag;
    for (const ConfItem &sub : item.subConf)
        markPlatformSpecific(store, sub);
}

} // namespace

template <typename T>
static ConfItem *declare(KvConfManage *registry, T *variable, const ConfParams &params, WidgetFactory factory)
{
    ConfItem item = itemFrom(params, ConfTypeOf<T>::value, std::move(factory));
    if (params.bindToStorage)
        ConfStorage::instance()->addConf(item.key(), variable);
    return registry->addConfItem(item);
}

#define ZOR_DECLARE_PLAIN_KIND(Operation, Type, DefaultFactory)                                                        \
    ConfItem *KvConfManage::Operation(const char *label, Type *variable, const QString &className,                    \
                                      const QString &name, const QString &subName, WidgetFactory factory)              \
    {                                                                                                                  \
        ConfParams params = labelParams(label, className, name, subName);                                             \
        return Operation(variable, params, std::move(factory));                                                        \
    }                                                                                                                  \
    ConfItem *KvConfManage::Operation(Type *variable, ConfParams &params, WidgetFactory factory)                      \
    {                                                                                                                  \
        return declare(this, variable, params, chooseFactory(factory, params, DefaultFactory));                        \
    }

ZOR_DECLARE_PLAIN_KIND(addConfInt32, qint32, &ConfDefWidgetInt32::CreatConfWidget)
ZOR_DECLARE_PLAIN_KIND(addConfBool, bool, &ConfDefWidgetBool::CreatConfWidget)
ZOR_DECLARE_PLAIN_KIND(addConfQColor, QColor, &ConfDefWidgetQColor::CreatConfWidget)
ZOR_DECLARE_PLAIN_KIND(addConfQFont, QFont, &ConfDefWidgetQFont::CreatConfWidget)
ZOR_DECLARE_PLAIN_KIND(addConfQKeySequence, QKeySequence, &ConfDefWidgetQKeySequence::CreatConfWidget)

#undef ZOR_DECLARE_PLAIN_KIND

ConfItem *KvConfManage::addConfQString(const char *label, QString *variable, const QString &className,
                                       const QString &name, const QString &subName, WidgetFactory factory)
{
    return declare(this, variable, labelParams(label, className, name, subName), std::move(factory));
}

ConfItem *KvConfManage::addConfStrWithCombobox(const char *label, const QStringList &entries, QString *variable,
                                               const QString &className, const QString &name, const QString &subName)
{
    return addConfStrWithCombobox(label, [entries] { return entries; }, variable, className, name, subName);
}

ConfItem *KvConfManage::addConfStrWithCombobox(const char *label, std::function<QStringList()> entries,
                                               QString *variable, const QString &className, const QString &name,
                                               const QString &subName)
{
    auto factory = [entries = std::move(entries)](ConfItem *item, QWidget *parent) -> ConfigItemWidget * {
        auto *row = new ConfWidgetCombobox(item, parent);
        row->setSelectItem(entries());
        return row;
    };
    return declare(this, variable, labelParams(label, className, name, subName), factory);
}

ConfItem *KvConfManage::addConfInt32WithCombobox(const char *label, const QList<const char *> &texts,
                                                 qint32 *variable, const QString &className, const QString &name,
                                                 const QString &subName)
{
    return addConfInt32WithCombobox(label, texts, QList<int>(), variable, className, name, subName);
}

ConfItem *KvConfManage::addConfInt32WithCombobox(const char *label, const QList<const char *> &texts,
                                                 const QList<int> &values, qint32 *variable, const QString &className,
                                                 const QString &name, const QString &subName)
{
    auto factory = [texts, values](ConfItem *item, QWidget *parent) -> ConfigItemWidget * {
        auto *row = new ConfWidgetCombobox(item, parent);
        row->setSelectItem(texts, values);
        return row;
    };
    return declare(this, variable, labelParams(label, className, name, subName), factory);
}

ConfItem *KvConfManage::addConfInt32WithCombobox(qint32 *variable, ConfParams &params)
{
    return declare(this, variable, params, &ConfWidgetCombobox::CreatConfWidget);
}

ConfItem *KvConfManage::addConfMouseAction(const char *label, qint32 *variable, int actionKind,
                                           const QString &className, const QString &name, const QString &subName)
{
    auto factory = [actionKind](ConfItem *item, QWidget *parent) -> ConfigItemWidget * {
        return new ConfWidgetMouseAction(item, parent, actionKind);
    };
    ConfItem *item = declare(this, variable, labelParams(label, className, name, subName), factory);
    markPlatformSpecific(ConfStorage::instance(), *item);
    return item;
}

ConfItem *KvConfManage::addConfLanguage(const char *label, QString *variable, const QString &className,
                                        const QString &name, const QString &subName)
{
    auto factory = [](ConfItem *item, QWidget *parent) -> ConfigItemWidget * {
        return new ConfWidgetLanguage(item, parent);
    };
    ConfItem *item = declare(this, variable, labelParams(label, className, name, subName), factory);
    mLanguageItem = item;
    ConfStorage::instance()->setChangeHook(item->key(), [](const QString &, const ConfValue *value) {
        ConfWidgetLanguage::installTranslator(value->get<QString>());
    });
    return item;
}

ConfItem *KvConfManage::addConfAutoRun(const char *label, bool *variable, const QString &className,
                                       const QString &name, const QString &subName)
{
    ConfItem *item = declare(this, variable, labelParams(label, className, name, subName),
                             &ConfDefWidgetBool::CreatConfWidget);
    // Starting at login follows the program's own hook on its own key.
    ConfStorage::instance()->setChangeHook(item->key(),
                                           [](const QString &, const ConfValue *value) { value->get<bool>(); });
    return item;
}

} // namespace KvConf
