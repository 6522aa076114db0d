#include "kvconfmanage.h"

#include "confstorage.h"

#include <QDebug>

namespace KvConf {

KvConfManage::KvConfManage() = default;
KvConfManage::~KvConfManage() = default;

KvConfManage *KvConfManage::instance()
{
    static KvConfManage registry;
    return &registry;
}

ConfItem *KvConfManage::addConfItem(const ConfItem &item)
{
    addMajorConfItemIfNotExist(item.className);
    mItems.push_back(std::make_unique<ConfItem>(item));
    return mItems.back().get();
}

MajorConfItem &KvConfManage::addMajorConfItemIfNotExist(const QString &name)
{
    if (MajorConfItem *page = getMajorConfItemByName(name))
        return *page;
    mPages.push_back(std::make_unique<MajorConfItem>());
    mPages.back()->name = name;
    return *mPages.back();
}

void KvConfManage::setMajorWidget(const QString &name, std::function<QWidget *(QWidget *parent)> factory)
{
    addMajorConfItemIfNotExist(name).widgetFactory = std::move(factory);
}

void KvConfManage::setConfigClassFlag(const QString &name, int flags)
{
    addMajorConfItemIfNotExist(name).flags = flags;
}

MajorConfItem *KvConfManage::getMajorConfItemByName(const QString &name) const
{
    for (const auto &page : mPages) {
        if (page->name == name)
            return page.get();
    }
    return nullptr;
}

QList<MajorConfItem *> KvConfManage::majorConfItems() const
{
    QList<MajorConfItem *> pages;
    for (const auto &page : mPages)
        pages << page.get();
    return pages;
}

QList<ConfItem *> KvConfManage::getConfItemList(const QString &name) const
{
    QList<ConfItem *> items;
    if (!getMajorConfItemByName(name)) {
        qWarning() << "major class not exist: " << name;
        return items;
    }
    for (const auto &item : mItems) {
        if (item->className == name)
            items << item.get();
    }
    return items;
}

ConfItem *KvConfManage::getItemByName(const QString &className, const QString &name, const QString &subName) const
{
    for (const auto &item : mItems) {
        if (item->className == className && item->name == name && item->subName == subName)
            return item.get();
    }
    return nullptr;
}

void KvConfManage::restoreAllDefault()
{
    if (mRestoreAllDefaultFunc)
        mRestoreAllDefaultFunc();
    for (const auto &item : mItems)
        item->restoreDefault();
}

bool KvConfManage::saveToFile() { return ConfStorage::instance()->saveToLocalConfFile(); }

} // namespace KvConf
