#pragma once

// The program-wide registry of declared settings items and settings pages.

#include "kvconfitem.h"
#include "zorconfiguration_export.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace KvConf {

// A settings page, in the order it was first named.
struct MajorConfItem {
    enum Flag { FlatPage = 1, NoRestoreDefaultButton = 4 };

    QString name;
    std::function<QWidget *(QWidget *parent)> widgetFactory;
    int flags = 0;
};

class ZORCONFIGURATION_EXPORT KvConfManage : public QObject
{
    Q_OBJECT
public:
    KvConfManage();
    ~KvConfManage() override;

    static KvConfManage *instance();

    // The stored copy; its address stays valid for the registry's lifetime.
    ConfItem *addConfItem(const ConfItem &item);
    MajorConfItem &addMajorConfItemIfNotExist(const QString &name);
    void setMajorWidget(const QString &name, std::function<QWidget *(QWidget *parent)> factory);
    void setConfigClassFlag(const QString &name, int flags);

    MajorConfItem *getMajorConfItemByName(const QString &name) const;
    QList<MajorConfItem *> majorConfItems() const;
    QList<ConfItem *> getConfItemList(const QString &name) const;
    ConfItem *getItemByName(const QString &className, const QString &name, const QString &subName) const;

    void restoreAllDefault();
    // Writes the settings file now when there are unsaved changes; false when the write failed.
    bool saveToFile();

    std::function<void()> mRestoreAllDefaultFunc;

Q_SIGNALS:
    void sigLanguageChange();

private:
    std::vector<std::unique_ptr<ConfItem>> mItems;
    std::vector<std::unique_ptr<MajorConfItem>> mPages;
};

} // namespace KvConf
