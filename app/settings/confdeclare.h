#pragma once

// Declaring settings items: each call binds a program variable (whose value
// now is the default) to the item's key in the settings store and appends
// the item, with its default editor row, to its page in the registry.

#include "confstorage.h"
#include "kvconfitem.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ConfDeclare {

using KvConf::ConfItem;

// Mouse-action categories.
enum MouseActionKind { WheelActions = 0, ClickActions = 1, DragActions = 2 };

ConfItem *addConfBool(const char *label, bool *variable, const QString &page, const QString &name,
                      const QString &subName = QString());
ConfItem *addConfInt32(const char *label, int *variable, const QString &page, const QString &name,
                       const QString &subName = QString());
// Without values the stored value is the chosen text's index.
ConfItem *addConfInt32WithCombobox(const char *label, const QList<const char *> &texts, int *variable,
                                   const QString &page, const QString &name, const QString &subName = QString());
ConfItem *addConfInt32WithCombobox(const char *label, const QList<const char *> &texts, const QList<int> &values,
                                   int *variable, const QString &page, const QString &name,
                                   const QString &subName = QString());
ConfItem *addConfQString(const char *label, QString *variable, const QString &page, const QString &name,
                         const QString &subName = QString());
ConfItem *addConfStrWithCombobox(const char *label, std::function<QStringList()> entries, QString *variable,
                                 const QString &page, const QString &name, const QString &subName = QString());
ConfItem *addConfQColor(const char *label, QColor *variable, const QString &page, const QString &name,
                        const QString &subName = QString());
ConfItem *addConfQFont(const char *label, QFont *variable, const QString &page, const QString &name,
                       const QString &subName = QString());
ConfItem *addConfLanguage(const char *label, QString *variable, const QString &page, const QString &name,
                          const QString &subName = QString());
// The key (and its sub-items') is kept per platform.
ConfItem *addConfMouseAction(const char *label, int *variable, int kind, const QString &page, const QString &name,
                             const QString &subName = QString());

// Spin-box limits and the multi-select flag, stored in the item's parameters.
void setRange(ConfItem *item, int min, int max);
void setMultiSelect(ConfItem *item);

} // namespace ConfDeclare

// Applied to an item that a declaring call returned.
void setConfChangeHook(KvConf::ConfItem *item, ConfStorage::ChangeHook hook);
// A hook that ignores the key and the value and reads the bound member instead.
ConfStorage::ChangeHook memberHook(std::function<void()> action);
void markConfLocalOnly(KvConf::ConfItem *item);
void markConfPlatformSpecific(KvConf::ConfItem *item);
KvConf::ConfItem *addSubConfBool(KvConf::ConfItem *item, const QString &name, bool *variable,
                                 const char *label = nullptr);
KvConf::ConfItem *addSubConfInt32(KvConf::ConfItem *item, const QString &name, int *variable,
                                  const char *label = nullptr);
KvConf::ConfItem *addSubConfQString(KvConf::ConfItem *item, const QString &name, QString *variable,
                                    const char *label = nullptr);
KvConf::ConfItem *addSubConfQColor(KvConf::ConfItem *item, const QString &name, QColor *variable,
                                   const char *label = nullptr);
