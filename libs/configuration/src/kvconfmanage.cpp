#include "kvconfmanage.h"

#include "zorfileutils.h"

#include "confstorage.h"
#include "configurationwindow.h"
#include "confwidgetlanguage.h"

#include <zorlogsanitizer.h>
#include <zorwidgetutils.h>
#include <zorwindowlevel.h>

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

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

bool KvConfManage::loadFromFile(QString path, QString *cause)
{
    const bool read = _loadFromFile(std::move(path), cause);
    runAfterLoadFromFile();
    return read;
}

bool KvConfManage::_loadFromFile(QString path, QString *cause)
{
    QByteArray bytes;
    QString why;
    const ZorFileRead read = readWholeFile(path, &bytes, &why);
    if (read == ZorFileRead::Missing)
        return true;
    if (read == ZorFileRead::Unreadable) {
        qWarning().noquote() << "[KvConfManage::loadFromFile] the older settings file could not be read; kept: " + why
                             << "file=" + ZorLogSanitizer::SafePathForLog(path);
        if (cause)
            *cause = why;
        return false;
    }
    const QString text = QString::fromUtf8(bytes);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCritical() << "read config faild: " << int(error.error);
        return true;
    }
    const QJsonObject object = document.object();
    for (const QString &member : object.keys()) {
        const QStringList parts = member.split(QLatin1Char('.'), Qt::KeepEmptyParts);
        if (parts.size() != 2 && parts.size() != 3)
            continue;
        const QString subName = parts.size() == 3 ? parts.at(2) : QString();
        if (ConfItem *item = getItemByName(parts.at(0), parts.at(1), subName))
            item->loadFromJsonValue(object.value(member));
    }
    return true;
}

void KvConfManage::runAfterLoadFromFile()
{
    if (!mLanguageItem)
        return;
    ConfWidgetLanguage::installTranslator(ConfStorage::instance()->get<QString>(mLanguageItem->key()));
}

ConfigurationWindow *KvConfManage::ShowWindow(QString pageName)
{
    ConfigurationWindow *window = ConfigurationWindow::showSingleWindow(this);
    ZorApplicationWindowManager::TrackWindow(window);
    if (!pageName.isEmpty())
        window->switchToView(pageName);
    ShowUserWindow(window);
    return window;
}

void KvConfManage::setWindowStayOnTop(bool stayOnTop) { ConfigurationWindow::setStayOnTop(stayOnTop); }

void KvConfManage::closeConfigWindow()
{
    if (ConfigurationWindow *window = ConfigurationWindow::instance())
        window->close();
}

void KvConfManage::setIconMap(const QMap<QString, QChar> &iconMap) { ConfigurationWindow::mIconMap = iconMap; }

bool KvConfManage::saveToFile() { return ConfStorage::instance()->saveToLocalConfFile(); }

void KvConfManage::saveSoon() { ConfStorage::instance()->saveInBackground(); }

} // namespace KvConf
