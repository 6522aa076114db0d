#pragma once

// The "Built-in Shortcut" page: every window-local shortcut in tabs (capture
// and pins together, capture, long screenshot, pins, then one tab per pin
// kind). A recorded key that another built-in shortcut of a shared context
// holds is refused or, when the user agrees, taken from that shortcut.

#include "configitemwidget.h"

#include <QMap>
#include <QVector>

class BuiltInShortcutItem;
class KeySequenceEdit;
class QGridLayout;
class QLabel;
class QTabWidget;

namespace KvConf {

class ConfWidgetBuiltInShortcut : public ConfigItemWidget
{
    Q_OBJECT
public:
    struct ReleteWidget {
        QLabel *label = nullptr;
        QFrame *line = nullptr;
        KeySequenceEdit *edit = nullptr;
    };

    ConfWidgetBuiltInShortcut(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    QWidget *getLabelWidget() override { return nullptr; }
    void retranslateUi() override {}
    void refreshLabelState() override;
    void restoreDefault() override;
    void loadConf() override {}

    bool KeySequencePreCheck(KeySequenceEdit *edit, const QKeySequence &key);
    void onKeySequenceChanged(const QKeySequence &key);
    void onTabBarCurrentChanged(int index);

    QTabWidget *tabWidget() const { return mTabs; }
    // The row of an item: "<pin class>/<id>".
    const ReleteWidget *row(const QString &pinClass, int id) const;

private:
    void addClassLabelWidget(const QString &title, const QVector<BuiltInShortcutItem *> &items,
                             const QString &pinClass);
    void addActionWidget(const BuiltInShortcutItem *item, QGridLayout *grid, QWidget *page, const QString &pinClass);
    void refreshActionWidget(const BuiltInShortcutItem *item, const ReleteWidget *row);
    BuiltInShortcutItem *itemOf(const KeySequenceEdit *edit) const;

    QMap<QString, ReleteWidget> mRows;
    QTabWidget *mTabs = nullptr;
};

} // namespace KvConf

Q_DECLARE_METATYPE(KvConf::ConfWidgetBuiltInShortcut *)
