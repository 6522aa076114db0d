#include "confdeclare.h"

#include "configitemwidget.h"
#include "kvconfmanage.h"

namespace ConfDeclare {

namespace {

KvConf::KvConfManage *registry() { return KvConf::KvConfManage::instance(); }

void setFlagRecursively(ConfItem *item, quint32 flag)
{
    ConfStorage::instance()->mConfMetas[item->key()].flags |= flag;
    for (auto it = item->subConf.begin(); it != item->subConf.end(); ++it)
        setFlagRecursively(&it.value(), flag);
}

template <typename T> ConfItem *addSub(ConfItem *parent, const QString &name, T *variable, const char *label)
{
    ConfItem sub;
    sub.className = parent->className;
    sub.name = name;
    sub.explicitKey = parent->key() + QLatin1Char('.') + name;
    sub.label = label;
    sub.type = ConfTypeOf<T>::value;
    ConfStorage::instance()->addConf(sub.explicitKey, variable);
    auto it = parent->subConf.insert(name, sub);
    return &it.value();
}

} // namespace

ConfItem *addConfBool(const char *label, bool *variable, const QString &page, const QString &name,
                      const QString &subName)
{
    return registry()->addConfBool(label, variable, page, name, subName);
}

ConfItem *addConfInt32(const char *label, int *variable, const QString &page, const QString &name,
                       const QString &subName)
{
    return registry()->addConfInt32(label, variable, page, name, subName);
}

ConfItem *addConfInt32WithCombobox(const char *label, const QList<const char *> &texts, int *variable,
                                   const QString &page, const QString &name, const QString &subName)
{
    QList<int> positions;
    for (int i = 0; i < texts.size(); ++i)
        positions << i;
    return addConfInt32WithCombobox(label, texts, positions, variable, page, name, subName);
}

// The choices travel in the item's parameters, read when the row is made, so a
// multi-select flag set after declaring still reaches the row.
ConfItem *addConfInt32WithCombobox(const char *label, const QList<const char *> &texts, const QList<int> &values,
                                   int *variable, const QString &page, const QString &name, const QString &subName)
{
    Q_ASSERT(values.size() == texts.size());
    KvConf::ConfParams params;
    params.className = page;
    params.name = name;
    params.subName = subName;
    params.label = label;
    params.params.insert(QStringLiteral("ItemTextList"), QVariant::fromValue(texts));
    params.params.insert(QStringLiteral("ItemValueList"), QVariant::fromValue(values));
    return registry()->addConfInt32WithCombobox(variable, params);
}

ConfItem *addConfQString(const char *label, QString *variable, const QString &page, const QString &name,
                         const QString &subName)
{
    return registry()->addConfQString(label, variable, page, name, subName);
}

ConfItem *addConfStrWithCombobox(const char *label, std::function<QStringList()> entries, QString *variable,
                                 const QString &page, const QString &name, const QString &subName)
{
    return registry()->addConfStrWithCombobox(label, std::move(entries), variable, page, name, subName);
}

ConfItem *addConfQColor(const char *label, QColor *variable, const QString &page, const QString &name,
                        const QString &subName)
{
    return registry()->addConfQColor(label, variable, page, name, subName);
}

ConfItem *addConfQFont(const char *label, QFont *variable, const QString &page, const QString &name,
                       const QString &subName)
{
    return registry()->addConfQFont(label, variable, page, name, subName);
}

ConfItem *addConfLanguage(const char *label, QString *variable, const QString &page, const QString &name,
                          const QString &subName)
{
    return registry()->addConfLanguage(label, variable, page, name, subName);
}

ConfItem *addConfMouseAction(const char *label, int *variable, int kind, const QString &page, const QString &name,
                             const QString &subName)
{
    return registry()->addConfMouseAction(label, variable, kind, page, name, subName);
}

void setRange(ConfItem *item, int min, int max)
{
    item->params.insert(QStringLiteral("MaxValue"), max);
    item->params.insert(QStringLiteral("MinValue"), min);
}

void setMultiSelect(ConfItem *item) { item->params.insert(QStringLiteral("MultiSelect"), QStringLiteral("Flags")); }

} // namespace ConfDeclare

void setConfChangeHook(KvConf::ConfItem *item, ConfStorage::ChangeHook hook)
{
    ConfStorage::instance()->setChangeHook(item->key(), std::move(hook));
}

ConfStorage::ChangeHook memberHook(std::function<void()> action)
{
    return [action = std::move(action)](const QString &, const ConfValue *) { action(); };
}

void markConfLocalOnly(KvConf::ConfItem *item) { ConfDeclare::setFlagRecursively(item, ConfStorage::LocalOnlyFlag); }

void markConfPlatformSpecific(KvConf::ConfItem *item)
{
    ConfDeclare::setFlagRecursively(item, ConfStorage::PlatformFlag);
}

KvConf::ConfItem *addSubConfBool(KvConf::ConfItem *item, const QString &name, bool *variable, const char *label)
{
    return ConfDeclare::addSub(item, name, variable, label);
}

KvConf::ConfItem *addSubConfInt32(KvConf::ConfItem *item, const QString &name, int *variable, const char *label)
{
    return ConfDeclare::addSub(item, name, variable, label);
}

KvConf::ConfItem *addSubConfQString(KvConf::ConfItem *item, const QString &name, QString *variable,
                                    const char *label)
{
    return ConfDeclare::addSub(item, name, variable, label);
}

KvConf::ConfItem *addSubConfQColor(KvConf::ConfItem *item, const QString &name, QColor *variable, const char *label)
{
    return ConfDeclare::addSub(item, name, variable, label);
}
