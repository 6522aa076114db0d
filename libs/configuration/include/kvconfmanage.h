#pragma once

// The program-wide registry of declared settings items and settings pages.

#include "kvconfitem.h"
#include "zorconfiguration_export.h"

#include <QChar>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QColor;
class QFont;
class QKeySequence;
class QWidget;

namespace KvConf {

class ConfigurationWindow;

using WidgetFactory = std::function<ConfigItemWidget *(ConfItem *item, QWidget *parent)>;

// The declaration parameters of one settings item.
struct ConfParams {
    QString explicitKey;
    QString className;
    QString name;
    QString subName;
    bool bindToStorage = true;
    const char *label = nullptr;
    std::function<QString()> labelFunc;
    WidgetFactory widgetFactory;
    QVariantMap params;
};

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

    // Declarations: each binds the variable (whose value now is the default)
    // to the item's key in the settings store and appends the item under its page.
    ConfItem *addConfInt32(const char *label, qint32 *variable, const QString &className, const QString &name,
                           const QString &subName, WidgetFactory factory = {});
    ConfItem *addConfInt32(qint32 *variable, ConfParams &params, WidgetFactory factory = {});
    ConfItem *addConfBool(const char *label, bool *variable, const QString &className, const QString &name,
                          const QString &subName, WidgetFactory factory = {});
    ConfItem *addConfBool(bool *variable, ConfParams &params, WidgetFactory factory = {});
    ConfItem *addConfQString(const char *label, QString *variable, const QString &className, const QString &name,
                             const QString &subName, WidgetFactory factory = {});
    ConfItem *addConfQColor(const char *label, QColor *variable, const QString &className, const QString &name,
                            const QString &subName, WidgetFactory factory = {});
    ConfItem *addConfQColor(QColor *variable, ConfParams &params, WidgetFactory factory = {});
    ConfItem *addConfQFont(const char *label, QFont *variable, const QString &className, const QString &name,
                           const QString &subName, WidgetFactory factory = {});
    ConfItem *addConfQFont(QFont *variable, ConfParams &params, WidgetFactory factory = {});
    ConfItem *addConfQKeySequence(const char *label, QKeySequence *variable, const QString &className,
                                  const QString &name, const QString &subName, WidgetFactory factory = {});
    ConfItem *addConfQKeySequence(QKeySequence *variable, ConfParams &params, WidgetFactory factory = {});
    ConfItem *addConfStrWithCombobox(const char *label, const QStringList &entries, QString *variable,
                                     const QString &className, const QString &name, const QString &subName);
    // The entries are asked for when the row is first built: a list that
    // costs to find (the installed font families) waits for the window.
    ConfItem *addConfStrWithCombobox(const char *label, std::function<QStringList()> entries, QString *variable,
                                     const QString &className, const QString &name, const QString &subName);
    ConfItem *addConfInt32WithCombobox(const char *label, const QList<const char *> &texts, qint32 *variable,
                                       const QString &className, const QString &name, const QString &subName);
    ConfItem *addConfInt32WithCombobox(const char *label, const QList<const char *> &texts, const QList<int> &values,
                                       qint32 *variable, const QString &className, const QString &name,
                                       const QString &subName);
    ConfItem *addConfInt32WithCombobox(qint32 *variable, ConfParams &params);
    // Action kind: 0 wheel, 1 click, 2 drag. The key is kept per platform.
    ConfItem *addConfMouseAction(const char *label, qint32 *variable, int actionKind, const QString &className,
                                 const QString &name, const QString &subName);
    // Becomes the language item; storing a new code switches the translators.
    ConfItem *addConfLanguage(const char *label, QString *variable, const QString &className, const QString &name,
                              const QString &subName);
    ConfItem *addConfAutoRun(const char *label, bool *variable, const QString &className, const QString &name,
                             const QString &subName);

    // The settings window: opened or brought forward, on a page when one is named.
    ConfigurationWindow *ShowWindow(QString pageName);
    void setWindowStayOnTop(bool stayOnTop);
    void closeConfigWindow();
    void setIconMap(const QMap<QString, QChar> &iconMap);

    ConfItem *languageItem() const { return mLanguageItem; }

    // Imports the older settings file, then applies the interface language.
    // False when the file is there and could not be read (its open or a
    // read failed; *cause the system's words): nothing was imported, and
    // the caller reads it again later instead of taking it for none.
    bool loadFromFile(QString path, QString *cause = nullptr);
    bool _loadFromFile(QString path, QString *cause = nullptr);
    // Installs the translators for the language item's stored value.
    void runAfterLoadFromFile();

    void restoreAllDefault();
    // Writes the settings file now when there are unsaved changes; false when the write failed.
    // Now, on the calling thread: the quit's last save.
    bool saveToFile();
    // On the settings' writer thread: a change the user made.
    void saveSoon();

    std::function<void()> mRestoreAllDefaultFunc;

Q_SIGNALS:
    void sigLanguageChange();

private:
    std::vector<std::unique_ptr<ConfItem>> mItems;
    std::vector<std::unique_ptr<MajorConfItem>> mPages;
    ConfItem *mLanguageItem = nullptr;
};

} // namespace KvConf
