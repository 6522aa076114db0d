#include "confdeclare.h"

#include "kvconfmanage.h"
#include "zorlogsanitizer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QVariantList>

namespace ConfDeclare {

namespace {

ConfItem *gLanguageItem = nullptr;

ConfItem plainItem(const char *label, const QString &page, const QString &name, const QString &subName)
{
    ConfItem item;
    item.className = page;
    item.name = name;
    item.subName = subName;
    item.label = label;
    return item;
}

ConfItem choiceItem(const char *label, const QList<const char *> &texts, const QList<int> &values,
                    const QString &page, const QString &name, const QString &subName)
{
    ConfItem item = plainItem(label, page, name, subName);
    QStringList textList;
    QVariantList valueList;
    for (int i = 0; i < texts.size(); ++i) {
        textList << QString::fromUtf8(texts.at(i));
        valueList << (values.isEmpty() ? i : values.at(i));
    }
    item.params.insert(QStringLiteral("ItemTextList"), textList);
    item.params.insert(QStringLiteral("ItemValueList"), valueList);
    return item;
}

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

ConfItem *addToRegistry(const ConfItem &item) { return KvConf::KvConfManage::instance()->addConfItem(item); }

ConfItem *addConfBool(const char *label, bool *variable, const QString &page, const QString &name,
                      const QString &subName)
{
    return addItem(plainItem(label, page, name, subName), variable);
}

ConfItem *addConfInt32(const char *label, int *variable, const QString &page, const QString &name,
                       const QString &subName)
{
    return addItem(plainItem(label, page, name, subName), variable);
}

ConfItem *addConfInt32WithCombobox(const char *label, const QList<const char *> &texts, int *variable,
                                   const QString &page, const QString &name, const QString &subName)
{
    return addItem(choiceItem(label, texts, {}, page, name, subName), variable);
}

ConfItem *addConfInt32WithCombobox(const char *label, const QList<const char *> &texts, const QList<int> &values,
                                   int *variable, const QString &page, const QString &name, const QString &subName)
{
    Q_ASSERT(values.size() == texts.size());
    return addItem(choiceItem(label, texts, values, page, name, subName), variable);
}

ConfItem *addConfQString(const char *label, QString *variable, const QString &page, const QString &name,
                         const QString &subName)
{
    return addItem(plainItem(label, page, name, subName), variable);
}

ConfItem *addConfStrWithCombobox(const char *label, const QStringList &entries, QString *variable,
                                 const QString &page, const QString &name, const QString &subName)
{
    ConfItem item = plainItem(label, page, name, subName);
    item.params.insert(QStringLiteral("ItemTextList"), entries);
    return addItem(item, variable);
}

ConfItem *addConfQColor(const char *label, QColor *variable, const QString &page, const QString &name,
                        const QString &subName)
{
    return addItem(plainItem(label, page, name, subName), variable);
}

ConfItem *addConfQFont(const char *label, QFont *variable, const QString &page, const QString &name,
                       const QString &subName)
{
    return addItem(plainItem(label, page, name, subName), variable);
}

ConfItem *addConfLanguage(const char *label, QString *variable, const QString &page, const QString &name,
                          const QString &subName)
{
    gLanguageItem = addItem(plainItem(label, page, name, subName), variable);
    return gLanguageItem;
}

ConfItem *addConfMouseAction(const char *label, int *variable, int kind, const QString &page, const QString &name,
                             const QString &subName)
{
    Q_UNUSED(kind)
    ConfItem *item = addItem(plainItem(label, page, name, subName), variable);
    markConfPlatformSpecific(item);
    return item;
}

void setRange(ConfItem *item, int min, int max)
{
    item->params.insert(QStringLiteral("MaxValue"), max);
    item->params.insert(QStringLiteral("MinValue"), min);
}

void setMultiSelect(ConfItem *item) { item->params.insert(QStringLiteral("MultiSelect"), QStringLiteral("Flags")); }

ConfItem *languageItem() { return gLanguageItem; }

void loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical().noquote() << "can't open config file" << ZorLogSanitizer::SafePathForLog(path);
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCritical() << "read config faild: " << int(error.error);
        return;
    }
    const QJsonObject object = document.object();
    auto *registry = KvConf::KvConfManage::instance();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char('.'));
        if (parts.size() != 2 && parts.size() != 3)
            continue;
        if (ConfItem *item = registry->getItemByName(parts.at(0), parts.at(1), parts.value(2)))
            item->loadFromJsonValue(it.value());
    }
}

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
